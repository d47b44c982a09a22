#pragma once

#include <QGraphicsView>

// The browser's view: the pointer entering it starts a hover-preview visit,
// leaving it restores the parameters from before.
class SettingsView : public QGraphicsView
{
    Q_OBJECT
public:
    using QGraphicsView::QGraphicsView;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
