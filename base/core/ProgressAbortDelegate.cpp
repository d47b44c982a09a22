/*
 * The out-of-line destructor makes this source the home of the class's virtual table.
 */
#include "base/core/ProgressAbortDelegate.h"

ProgressAbortDelegate::~ProgressAbortDelegate() = default;
