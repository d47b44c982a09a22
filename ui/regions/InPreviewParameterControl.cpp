/*
 * Constructs the widget side with its parent; the item side starts without one.
 */
#include "ui/regions/InPreviewParameterControl.h"

InPreviewParameterControl::InPreviewParameterControl(QWidget* parent)
    : ParameterControl(parent)
{
}

InPreviewParameterControl::~InPreviewParameterControl() = default;
