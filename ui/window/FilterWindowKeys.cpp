// The keys the effect window handles for the whole application: Enter,
// the before view, the next and previous image, Z, undo, the next and
// previous look, and what edit fields keep for themselves.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/SettingsWidget.h"

#include "app/shell/BaseGraphicsApplication.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using namespace FilterWindowPrivate;

namespace {

// Fields that take typed text, the preset search and the sliders' number
// boxes among them: Return there ends the typing, never a save.
bool isEditField(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

bool isReturnKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isLookStepKey(int key)
{
    return key == Qt::Key_Period || key == Qt::Key_Comma;
}

// A real-valued number box reads its text in the C locale, so a comma typed
// as the decimal separator (the keypad's key on many layouts, the habit of
// many locales) is entered as the box's point.
bool typesDecimalComma(const QWidget* focus, const QKeyEvent* event)
{
    const auto* box = qobject_cast<const SliderEditBox*>(focus);
    if (!box || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const auto* validator = qobject_cast<const QDoubleValidator*>(box->validator());
    if (!validator || validator->locale().decimalPoint() != QLatin1Char('.'))
        return false;
    const QString text = event->text();
    return text == QLatin1String(",") ||
           (text.size() == 1 && text != QLatin1String(".") && text.at(0) == QLocale().decimalPoint());
}

bool pointerOver(const QWidget* widget, const QEvent* event)
{
    const QPoint global = static_cast<const QMouseEvent*>(event)->globalPos();
    return widget->rect().contains(widget->mapFromGlobal(global));
}

} // namespace

void FilterWindow::OnEnterKey()
{
    if (isEditField(QApplication::focusWidget()))
        return;
    // Enter is the OK button's key: nothing while the button is disabled
    // (a standalone run with nothing selected has nothing to save).
    if (m_okButton && !m_okButton->isEnabled())
        return;
    OnOk();
}

bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange)
        m_applicationState = QGuiApplication::applicationState();
    const bool textTarget = qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched) ||
                            qobject_cast<QPlainTextEdit*>(watched);
    auto isBeforeAfterKey = [](int key) { return key == Qt::Key_Space || key == Qt::Key_Backslash; };
    if (type == QEvent::ShortcutOverride && isReturnKey(static_cast<QKeyEvent*>(event)) &&
        isEditField(QApplication::focusWidget())) {
        // The field gets the key press and commits what was typed; the
        // window's Enter command is for a focus outside edit fields.
        event->accept();
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        // A greyed box takes no focus, so only the press tells that the user
        // means it; the press then goes on to the box's parents, which keep
        // the mark while the pointer is over the box.
        auto* pressed = qobject_cast<QWidget*>(watched);
        if (pressed && !pressed->isEnabled() && isEditField(pressed))
            m_pressedGreyedBox = pressed;
        else if (m_pressedGreyedBox &&
                 !(pressed && pressed->isAncestorOf(m_pressedGreyedBox) && pointerOver(m_pressedGreyedBox, event)))
            m_pressedGreyedBox = nullptr;
    } else if (m_pressedGreyedBox && ((type == QEvent::Leave && watched == m_pressedGreyedBox) ||
                                      (type == QEvent::MouseMove && !pointerOver(m_pressedGreyedBox, event)))) {
        m_pressedGreyedBox = nullptr;
    }
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        QWidget* focus = QApplication::focusWidget();
        if (watched == focus && typesDecimalComma(focus, key)) {
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                            key->isAutoRepeat());
            QCoreApplication::sendEvent(focus, &point);
            return true;
        }
        // Period and comma step the looks only where no field types them:
        // in a number box they are its decimal separator.
        const bool lookStep = isLookStepKey(k) && !isEditField(focus);
        // Typed where a greyed number box is drawn: the point or comma was
        // meant for the box (which refuses it), not for the looks.
        if (lookStep && m_pressedGreyedBox)
            return true;
        if (key->isAutoRepeat()) {
            if ((isBeforeAfterKey(k) || lookStep) && !textTarget)
                return true;
        } else {
            if (m_originalButton)
                m_originalButton->setDown(false);
            auto* combo = qobject_cast<QComboBox*>(focus);
            const bool textEntry = (qobject_cast<QLineEdit*>(focus) && !qobject_cast<SliderEditBox*>(focus)) ||
                                   (combo && combo->isEditable()) || qobject_cast<QTextEdit*>(focus) ||
                                   qobject_cast<QPlainTextEdit*>(focus);
            if (!textEntry) {
                const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
                if (isBeforeAfterKey(k)) {
                    originalPressed();
                    if (BaseGraphicsApplication* app = application())
                        app->originalShown = true;
                    return true;
                }
                if (modifiers == Qt::NoModifier && (k == Qt::Key_Left || k == Qt::Key_Right) &&
                    !qobject_cast<SliderEditBox*>(focus) && !qobject_cast<SliderControl*>(focus) &&
                    !qobject_cast<SettingsView*>(focus)) {
                    if (MainScene* scene = mainScene())
                        k == Qt::Key_Left ? scene->previousImage() : scene->nextImage();
                    return true;
                }
                if (k == Qt::Key_H && modifiers == Qt::NoModifier)
                    return true;
                if (k == Qt::Key_Z && modifiers == Qt::ControlModifier) {
                    Undo();
                    return true;
                }
                if (k == Qt::Key_Z && modifiers == Qt::NoModifier) {
                    toggleZoom();
                    return true;
                }
                if (lookStep) {
                    if (!qobject_cast<QComboBox*>(watched) && m_settingsWidget)
                        stepSetting(k == Qt::Key_Period ? 1 : -1);
                    return true;
                }
                if (k == Qt::Key_D && modifiers == Qt::ControlModifier)
                    return true;
                if (k == Qt::Key_Enter && !isEditField(focus)) {
                    event->ignore();
                    return true;
                }
            }
        }
    } else if (type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isBeforeAfterKey(key->key()) && !textTarget) {
            if (!key->isAutoRepeat()) {
                if (BaseGraphicsApplication* app = application())
                    app->originalShown = false;
                originalReleased();
            }
            return true;
        }
    }
    if (type == QEvent::Wheel && (qobject_cast<QComboBox*>(watched) || qobject_cast<QCheckBox*>(watched) ||
                                  qobject_cast<QToolButton*>(watched) || qobject_cast<QPushButton*>(watched))) {
        event->ignore();
        return true;
    }
    if (type == QEvent::ToolTip && !m_tooltipsEnabled)
        return true;
    return QMainWindow::eventFilter(watched, event);
}
