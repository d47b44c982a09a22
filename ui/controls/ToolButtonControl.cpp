/*
 * Offers the values of one integer parameter as a row of checkable buttons, each driven by its own
 * action. A click triggers the action, and selectionChanged finds its button, switches the row and
 * reports the value and an undo step. A value arriving through SetValueWithKey only switches the
 * row and reports nothing back.
 */
#include "ui/controls/ToolButtonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The button and its action together: the button redraws from its action
// whenever the action changes, so both must agree.
void setOn(QToolButton* button, bool on)
{
    // The earlier blocking state is put back at the end, so a caller's own block survives.
    const bool blocked = button->blockSignals(true);
    if (QAction* action = button->defaultAction()) {
        const bool actionBlocked = action->blockSignals(true);
        action->setChecked(on);
        action->blockSignals(actionBlocked);
    }
    button->setChecked(on);
    button->blockSignals(blocked);
}

} // namespace

ToolButtonControl::ToolButtonControl(int key)
    : m_key(key)
{
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
    m_layout->addStretch();
    m_layout->addStretch();
}

ToolButtonControl::~ToolButtonControl() = default;

void ToolButtonControl::addButton(int value, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("NavigatorZoomButton"));
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    action->setToolTip(toolTip);
    button->setDefaultAction(action);
    // triggered comes from a user's activation and not from setChecked, so setOn cannot lead back
    // into the slot.
    connect(action, &QAction::triggered, this, &ToolButtonControl::selectionChanged);
    // Stored first, because the size gives the layout index: the first button gets 1, behind the
    // stretch at 0.
    m_buttons[value] = button;
    // After the leading stretch, in the order the buttons were added.
    m_layout->insertWidget(int(m_buttons.size()), button, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

QToolButton* ToolButtonControl::button(int value) const
{
    const auto it = m_buttons.find(value);
    return it == m_buttons.end() ? nullptr : it->second;
}

void ToolButtonControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != m_key)
        return;
    const int value = val.toInt();
    // A value without a button switches the whole row off.
    for (const auto& [buttonValue, button] : m_buttons)
        setOn(button, buttonValue == value);
}

void ToolButtonControl::selectionChanged()
{
    QObject* from = sender();
    int selection = 0;
    for (const auto& [buttonValue, button] : m_buttons) {
        // Clicking the button that is already on has just unchecked its action; setOn checks it
        // again.
        const bool hit = from && button->actions().contains(static_cast<QAction*>(from));
        setOn(button, hit);
        if (hit)
            selection = buttonValue;
    }
    emit ValueChanged(m_key, selection);
    emit AddUndoStep();
}
