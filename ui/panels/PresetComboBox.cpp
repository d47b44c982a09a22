/*
 * Replaces the combo box's list with a preset menu and reports its opening and closing through
 * menuExpanded() and menuCollapsed(). An event filter on the menu and its submenus notices the
 * hide, which clears popupShown and starts a short pause before the menu may open again. Up and
 * Down do not change the combo itself: they emit movetoItem() with the neighbour of the current
 * action, which the owner must keep up to date.
 */
#include "ui/panels/PresetComboBox.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTime>
#include <QToolTip>

namespace {

constexpr int kMsPerDay = 24 * 60 * 60 * 1000;
// A click that closes the menu reaches showPopup right after the hide: it
// must not open the menu again.
constexpr int kReopenDelayMs = 50;

} // namespace

PresetComboBox::PresetComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void PresetComboBox::setPresetMenu(QMenu* newMenu)
{
    menu = newMenu;
    if (!menu)
        return;
    // Installing again on the same object moves it to the front, it does not filter twice.
    menu->installEventFilter(this);
    for (QMenu* sub : menu->findChildren<QMenu*>())
        sub->installEventFilter(this);
}

void PresetComboBox::showPopup()
{
    // With a hide at 1000 ms, reopenAfter is 1050: a click at 1020 is refused and one at 1051
    // opens the menu. The initial -1 lets the first click through.
    if (!popupShown && QTime::currentTime().msecsSinceStartOfDay() > reopenAfter && menu) {
        popupShown = true;
        emit menuExpanded();
        menu->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    emit menuCollapsed();
    popupShown = false;
}

bool PresetComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == menu && event->type() == QEvent::Hide) {
        // The remainder keeps the mark inside the day: 86,399,980 + 50 becomes 30. Without it the
        // mark would lie above any clock reading and the menu would stay shut.
        reopenAfter = (QTime::currentTime().msecsSinceStartOfDay() + kReopenDelayMs) % kMsPerDay;
        popupShown = false;
        emit menuCollapsed();
        // The menu still has to handle its own hide.
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* watchedMenu = qobject_cast<QMenu*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = watchedMenu ? watchedMenu->actionAt(help->pos()) : nullptr;
        if (action) {
            QToolTip::showText(help->globalPos(), action->toolTip().isEmpty() ? action->text() : action->toolTip());
            return true;
        }
    }
    return false;
}

void PresetComboBox::keyPressEvent(QKeyEvent* event)
{
    // Every key is taken here: the standard combo keys would pick list items.
    event->accept();
    if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) || !currentAction || !menu)
        return;
    // Submenus are flattened in menu order, so Down on the last preset of a category goes on to
    // the entry after that submenu.
    QList<QAction*> presets;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            presets += action->menu()->actions();
        else
            presets.append(action);
    }
    const int index = presets.indexOf(currentAction);
    if (index < 0)
        return;
    const int next = event->key() == Qt::Key_Down ? index + 1 : index - 1;
    // The ends do not wrap round.
    if (next >= 0 && next < presets.size())
        emit movetoItem(presets.at(next));
}

void PresetComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(2, 2, -2, -2);
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
