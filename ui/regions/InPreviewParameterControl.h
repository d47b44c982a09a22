#pragma once

#include "ui/controls/ParameterControl.h"

#include <QGraphicsItem>

// The base of controls that are a panel widget and, at the same time, a
// graphics item drawn over the photograph in the preview. Key and focus
// handlers have the same signature on both sides, so one override serves
// the widget and the item.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit InPreviewParameterControl(QWidget* parent = nullptr);
    ~InPreviewParameterControl() override;
};
