/*
 * Defines the destructor of ProgressAbortDelegate out of line, with default behaviour.
 */
#include "render/pipeline/ProgressAbortDelegate.h"

ProgressAbortDelegate::~ProgressAbortDelegate() = default;
