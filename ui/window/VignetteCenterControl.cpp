/*
 * Turns the pick button's signals into new values for one centre parameter. Positions arrive as
 * global points, become image fractions through the main scene and leave as text in ValueChanged.
 * The control keeps no current centre, only the value saved when SaveLastValue arrives, which
 * RestoreLastValue sends out again.
 */
#include "ui/window/VignetteCenterControl.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "params/ParameterRegistry.h"
#include "render/film/CenterPoint.h"
#include "ui/browser/MainScene.h"
#include "ui/window/CenterPickButton.h"
#include "ui/window/FilterWindow.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kDefaultCenter = QStringLiteral("0.5 0.5");

// The set the parameter flow edits: the application's main window's, or the
// control's own window when the application has none (the overlay panel's
// tests, a window not yet installed).
MediaParamsPtr currentSet(FilterWindow* own)
{
    // The application's main window wins over the control's own; if there is none, or it is no
    // FilterWindow, the own window's set is used, and without that a null pointer.
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    if (app) {
        if (auto* main = dynamic_cast<FilterWindow*>(app->mainWindowPtr().get()))
            return main->currentParameters();
    }
    return own ? own->currentParameters() : MediaParamsPtr();
}

} // namespace

VignetteCenterControl::VignetteCenterControl(int key, FilterWindow* window, QString labelText, QString toolTip,
                                             int labelWidth)
    : m_window(window)
    , m_key(key)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    setLayout(layout);

    m_label = new QLabel(labelText);
    // A width of 0 leaves the label at its natural size; any other fixes it, so labels given the
    // same width line up.
    if (labelWidth != 0) {
        m_label->setMinimumWidth(labelWidth);
        m_label->setMaximumWidth(labelWidth);
    }
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setToolTip(toolTip);
    layout->addWidget(m_label);

    m_button = new CenterPickButton;
    m_button->setIcon(CenterPickButton::idleIcon());
    connect(m_button, &QToolButton::clicked, m_button, &CenterPickButton::GetPosition);
    m_button->setStyleSheet(QStringLiteral("QToolButton{ border: 0px;}"));
    m_button->setIconSize(QSize(17, 17));
    m_button->setAutoRaise(true);
    m_button->setToolTip(toolTip);
    layout->addWidget(m_button);

    if (m_window) {
        // Looked up each time the button asks, since the scene and its views may come or change
        // after this constructor. The raw window pointer must stay valid as long as the button can
        // ask.
        m_button->setPreviewView([window = m_window]() -> QGraphicsView* {
            MainScene* scene = window->mainScene();
            return scene && !scene->views().isEmpty() ? scene->views().first() : nullptr;
        });
    }

    connect(m_button, &CenterPickButton::positionSelected, this, &VignetteCenterControl::setPosition);
    connect(m_button, &CenterPickButton::resetToDefaultPosition, this, &VignetteCenterControl::setDefaultPosition);
    connect(m_button, &CenterPickButton::SaveLastValue, this, &VignetteCenterControl::saveLastValue);
    connect(m_button, &CenterPickButton::RestoreLastValue, this, &VignetteCenterControl::restoreLastValue);
}

VignetteCenterControl::~VignetteCenterControl() = default;

// The 'g' format turns 0.3333333 into "0.333333" and 0.50 into "0.5"; values below 0.0001 come out
// with an exponent, such as "1e-05".
QString VignetteCenterControl::centerText(double x, double y)
{
    return QStringLiteral("%1 %2").arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6));
}

void VignetteCenterControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != m_key)
        return;
    // The control shows no position; reading the text is all there is to do.
    parseCenterPoint(val.toString());
}

// Without a scene the centre falls back to the middle. While the pick moves, set_value is false
// and only the value goes out; true adds the undo step, after the value it is meant to cover.
void VignetteCenterControl::setPosition(QPoint pos, bool set_value)
{
    QPointF at(0.5, 0.5);
    if (MainScene* scene = m_window ? m_window->mainScene() : nullptr)
        at = scene->globalToImagePosition(QPointF(pos));
    emit ValueChanged(m_key, centerText(at.x(), at.y()));
    if (set_value)
        emit AddUndoStep();
}

void VignetteCenterControl::setDefaultPosition(bool set_value)
{
    emit ValueChanged(m_key, kDefaultCenter);
    if (set_value)
        emit AddUndoStep();
}

void VignetteCenterControl::saveLastValue()
{
    const MediaParamsPtr set = currentSet(m_window);
    // A parameter missing from the set is saved as its registry default, so a restore has a
    // definite value to send.
    const QVariant value =
        set && set->contains(m_key) ? set->value(m_key) : ParameterRegistry::instance().defaultValue(m_key);
    m_lastValue = value.canConvert<QString>() ? value.toString() : QString();
}

void VignetteCenterControl::restoreLastValue()
{
    // Needs saveLastValue to have run first. No undo step is asked for, as the pick is being taken
    // back.
    emit ValueChanged(m_key, m_lastValue);
}

void VignetteCenterControl::onChangeShowOriginal(bool val)
{
    emit ChangeShowOriginal(val);
}
