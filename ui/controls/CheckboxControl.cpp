/*
 * Passes a boolean parameter between its key and one inner widget, either a check box or a tool
 * button depending on the constructor. Changes leave as ValueChanged, and AddUndoStep follows once
 * the value is out.
 */
#include "ui/controls/CheckboxControl.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

CheckboxControl::CheckboxControl(int key, const QString& label, const QString& toolTip)
    : key(key)
{
    setToolTip(toolTip);
    checkBox = new QCheckBox(label, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox);
    // stateChanged fires for clicks and for setChecked, clicked only for the user. So a value set
    // by the program adds no undo step in this form, and on a click the value goes out first.
    connect(checkBox, &QCheckBox::stateChanged, this, &CheckboxControl::OnCheckboxStateChanged);
    connect(checkBox, &QCheckBox::clicked, this, &CheckboxControl::OnClicked);
}

CheckboxControl::CheckboxControl(int key, const QIcon& icon, const QString& toolTip)
    : key(key)
{
    setToolTip(toolTip);
    toolButton = new QToolButton(this);
    toolButton->setAutoRaise(true);
    toolButton->setCheckable(true);
    toolButton->setIcon(icon);
    toolButton->setContentsMargins(0, 0, 0, 0);
    toolButton->setObjectName(QStringLiteral("ToolButtonCheckbox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolButton);
    connect(toolButton, &QToolButton::toggled, this, &CheckboxControl::OnToolButtonCheckboxClicked);
}

bool CheckboxControl::isChecked() const
{
    return checkBox ? checkBox->isChecked() : toolButton->isChecked();
}

void CheckboxControl::OnCheckboxStateChanged(int state)
{
    // A partially checked box counts as on.
    emit ValueChanged(key, state != Qt::Unchecked);
}

void CheckboxControl::SetValueWithKey(int in_key, QVariant val)
{
    // Values for other parameters arrive here too and are ignored.
    if (in_key != key)
        return;
    const bool checked = val.toBool();
    // Deliberately not blocked: see the class comment.
    if (checkBox)
        checkBox->setChecked(checked);
    if (toolButton)
        toolButton->setChecked(checked);
}

void CheckboxControl::OnClicked(bool)
{
    emit AddUndoStep();
}

void CheckboxControl::OnToolButtonCheckboxClicked(bool val)
{
    emit ValueChanged(key, val);
    emit AddUndoStep();
}
