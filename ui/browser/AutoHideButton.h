#pragma once

#include <QToolButton>

// The dock button under the film strip; it reports moves and crossings so
// the strip can slide up while the mouse is over it.
class AutoHideButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;

signals:
    void mouseEvent();
    void crossed();

protected:
    void mouseMoveEvent(QMouseEvent*) override { emit mouseEvent(); }
    void enterEvent(QEvent*) override { emit crossed(); }
    void leaveEvent(QEvent*) override { emit crossed(); }
};
