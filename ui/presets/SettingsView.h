#pragma once

#include <QGraphicsView>

// The browser's view: the pointer leaving it ends the hover-preview visit,
// which gives the photographs their own parameters back. A visit starts with
// the first look shown, not with the pointer's entry.
class SettingsView : public QGraphicsView
{
    Q_OBJECT
public:
    using QGraphicsView::QGraphicsView;

protected:
    void leaveEvent(QEvent* event) override;
};
