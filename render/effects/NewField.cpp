/*
 * Holds the out-of-line virtual destructor shared by the random fields.
 */
#include "render/effects/NewField.h"

NewField::~NewField() = default;
