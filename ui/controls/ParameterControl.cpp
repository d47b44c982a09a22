#include "ui/controls/ParameterControl.h"

#include "params/ParameterRegistry.h"

ParameterControl::ParameterControl(QWidget* parent)
    : QWidget(parent)
{
}

ParameterControl::~ParameterControl() = default;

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
