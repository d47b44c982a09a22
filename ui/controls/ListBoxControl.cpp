/*
 * Ties a labelled drop-down list to one integer parameter, translating between entry positions and
 * the values stored as item data. A pick by the user announces the value first and the undo step
 * second, while a value set from outside is shown with the list's signals blocked.
 */
#include "ui/controls/ListBoxControl.h"

#include "ui/controls/ComboBox.h"

#include <QHBoxLayout>
#include <QLabel>

ListBoxControl::ListBoxControl(int key, const QString& label, const QString& toolTip)
    : key(key)
{
    combo = new ComboBoxKeyReject;
    combo->setToolTip(toolTip);
    auto* text = new QLabel(label);
    text->setToolTip(toolTip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text, 1);
    layout->addWidget(combo, 3);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ListBoxControl::OnSelectionChanged);
    // activated comes only from the user and also when the same entry is picked again;
    // currentIndexChanged needs a real change.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ListBoxControl::OnActivated);
}

void ListBoxControl::AddItem(int value, const QString& text)
{
    // The first entry added to an empty list becomes current, which announces its value through
    // OnSelectionChanged.
    combo->addItem(text, value);
}

void ListBoxControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    int index = combo->findData(val.toInt(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        const int n = val.toInt();
        // With five entries and none carrying 3, the value 3 selects index 2, while 0 or 9 selects
        // index 0.
        index = (n >= 1 && n <= combo->count()) ? n - 1 : 0;
    }
    combo->blockSignals(true);
    combo->setCurrentIndex(index);
    combo->blockSignals(false);
}

void ListBoxControl::OnSelectionChanged(int newIndex)
{
    if (newIndex == -1) {
        combo->blockSignals(true);
        combo->setCurrentIndex(0);
        combo->blockSignals(false);
        newIndex = 0;
    }
    emit ValueChanged(key, combo->itemData(newIndex).toInt());
}

void ListBoxControl::OnActivated(int)
{
    emit AddUndoStep();
}
