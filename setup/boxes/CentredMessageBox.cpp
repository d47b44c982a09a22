/*
 * Places a message box over its owner's window, or over the primary screen when no visible owner
 * exists, each time it is shown.
 */
#include "setup/boxes/CentredMessageBox.h"

#include <QGuiApplication>
#include <QScreen>

CentredMessageBox::CentredMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                                     QWidget* owner)
    : QMessageBox(icon, caption, text, buttons, owner)
{
}

void CentredMessageBox::showEvent(QShowEvent* event)
{
    // The box has its final size once its own show handling ran.
    QMessageBox::showEvent(event);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // On a 1000 x 800 area at the origin, a 400 x 200 frame lands at (299, 299).
    if (area.isValid())
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2) +
             (pos() - frameGeometry().topLeft()));
}
