#include "ui/controls/ParameterControl.h"

#include "params/ParameterRegistry.h"

ParameterControl::ParameterControl(QWidget* parent)
    : QWidget(parent)
{
}

ParameterControl::~ParameterControl()
{
    // QWidget takes the children down after this, and they still signal on
    // the way (an edit box losing the focus finishes its edit). The derived
    // control their connections call is gone by then: silence them, so a
    // closing window hears no edit either.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void ParameterControl::ResetToDefaults()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const QVector<int> keys = GetKeys();
    for (int key : keys) {
        if (!registry.isRegistered(key))
            continue;
        const QVariant value = registry.defaultValue(key);
        SetValueWithKey(key, value);
        emit ValueChanged(key, value);
    }
}
