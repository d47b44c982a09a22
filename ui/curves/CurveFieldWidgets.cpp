/*
 * Turns raw key, mouse and paint events into what the tone-curve editor needs: number fields whose
 * steps and clicks end in editingFinished(), a button that samples a screen pixel, and a list
 * delegate that draws shortcut hints. DoubleSpinBox installs DoubleLineEdit as its editor, so undo
 * keys are taken out before the text field acts on them. A pick runs from GetColor() to the mouse
 * release caught in eventFilter(); in between, an application-wide event filter and an override
 * cursor are in force.
 */
#include "ui/curves/CurveFieldWidgets.h"

#include <QApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

void DoubleLineEdit::keyPressEvent(QKeyEvent* e)
{
    const bool undoKey = (e->key() == Qt::Key_Z || e->key() == Qt::Key_Y) && (e->modifiers() & Qt::ControlModifier);
    if (undoKey && !e->isAutoRepeat()) {
        // The spin box's parent, so the key reaches the window's undo.
        QWidget* target = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        if (target) {
            // sendEvent() delivers before it returns, so an event on the stack is enough.
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
            QApplication::sendEvent(target, &copy);
        }
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

DoubleSpinBox::DoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setLineEdit(new DoubleLineEdit(this));
    setFocusPolicy(Qt::StrongFocus);
}

void DoubleSpinBox::stepBy(int steps)
{
    // Single steps become tens under Shift; larger steps, such as a page step of 10, pass
    // unchanged.
    if ((steps == 1 || steps == -1) && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        steps *= 10;
    QDoubleSpinBox::stepBy(steps);
}

void DoubleSpinBox::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::ShiftModifier) {
        if (e->key() == Qt::Key_Up) {
            QDoubleSpinBox::stepBy(10);
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Down) {
            QDoubleSpinBox::stepBy(-10);
            e->accept();
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(e);
}

void DoubleSpinBox::keyReleaseEvent(QKeyEvent* e)
{
    QDoubleSpinBox::keyReleaseEvent(e);
    const bool stepKey = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                         e->key() == Qt::Key_PageDown;
    // A held arrow key sends auto-repeat releases too. Skipping them leaves one editingFinished()
    // for the whole run, at the real release.
    if (!(stepKey && e->isAutoRepeat()))
        emit editingFinished();
}

void DoubleSpinBox::mouseReleaseEvent(QMouseEvent* e)
{
    // On a release, buttons() holds the buttons still down, so the left bit is clear once the left
    // button is up.
    if (!(e->buttons() & Qt::LeftButton))
        emit editingFinished();
    QDoubleSpinBox::mouseReleaseEvent(e);
}

void DoubleSpinBox::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}

void DoubleSpinBox::focusOutEvent(QFocusEvent* e)
{
    lineEdit()->deselect();
    QDoubleSpinBox::focusOutEvent(e);
}

ColorPickButton::ColorPickButton(QWidget* parent, int level)
    : QToolButton(parent)
    , level(level)
{
    connect(this, &QToolButton::clicked, this, &ColorPickButton::GetColor);
}

QString ColorPickButton::iconPath(int level)
{
    if (level < 0)
        return QStringLiteral(":/icons/eyedropper_black_16_normal.png");
    if (level == 0)
        return QStringLiteral(":/icons/eyedropper_gray_16_normal.png");
    return QStringLiteral(":/icons/eyedropper_white_16_normal.png");
}

void ColorPickButton::GetColor()
{
    emit ChangeShowOriginal(true);
    picking = true;
    qApp->installEventFilter(this);
    // The hot spot is the pixel at x 0, y 15, the bottom left of a 16-pixel icon. Override cursors
    // stack, so this call needs the one restore in eventFilter().
    QApplication::setOverrideCursor(QCursor(QPixmap(iconPath(level)), 0, 15));
}

bool ColorPickButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!picking)
        return QToolButton::eventFilter(watched, event);
    switch (event->type()) {
    // Swallowed, so that the widget under the cursor does not react to the click that picks.
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease: {
        // The pick is undone before the position is tested, so a release outside the preview also
        // ends it, just without a colour.
        qApp->removeEventFilter(this);
        picking = false;
        QApplication::restoreOverrideCursor();
        emit ChangeShowOriginal(false);
        const QPoint global = QCursor::pos();
        QWidget* under = QApplication::widgetAt(global);
        // The widget under the cursor in a graphics view is its viewport, hence the test on the
        // parent.
        if (under && qobject_cast<QGraphicsView*>(under->parentWidget())) {
            if (QScreen* screen = QGuiApplication::screenAt(global)) {
                const QImage pixel = screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
                if (!pixel.isNull())
                    emit colorSelected(level, pixel.pixel(0, 0));
            }
        }
        return true;
    }
    default: return false;
    }
}

void ChannelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    static const char* const hints[4] = {
        QT_TRANSLATE_NOOP("ChannelItemDelegate", "Ctrl+2"), QT_TRANSLATE_NOOP("ChannelItemDelegate", "Ctrl+3"),
        QT_TRANSLATE_NOOP("ChannelItemDelegate", "Ctrl+4"), QT_TRANSLATE_NOOP("ChannelItemDelegate", "Ctrl+5")};
    const int row = index.row();
    if (row < 0 || row > 3)
        return;
    painter->save();
    // Both edges move left by 2, which keeps the width and leaves a small gap at the right.
    painter->drawText(option.rect.adjusted(-2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QCoreApplication::translate("ChannelItemDelegate", hints[row]));
    painter->restore();
}
