/*
 * Gives the control tests known registry defaults, a recorder for what a control emits and a way
 * to set values silently. The keys have to be registered before a control is tested, since a reset
 * is judged against the registry. After that a test attaches a spy and compares its recorded
 * strings with those valueEvent() builds.
 */
#include "tests/ui/controls/ControlSpy.h"

#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <QMetaObject>

void registerControlTestKeys()
{
    ParameterRegistry& registry = ParameterRegistry::instance();
    registry.registerParameter(kTestIntKey, kTypeInt, 25, QStringLiteral("Test Int"), kModeAllFilters, true);
    registry.registerParameter(kTestDoubleKey, kTypeDouble, 0.5, QStringLiteral("Test Double"), kModeAllFilters, true);
    registry.registerParameter(kTestBoolKey, kTypeBool, true, QStringLiteral("Test Bool"), kModeAllFilters, true);
    registry.registerParameter(kTestListKey, kTypeInt, int(kModeBlackAndWhite), QStringLiteral("Test List"),
                               kModeAllFilters, true);
    registry.registerParameter(kSeedKey, kTypeInt, 1, QStringLiteral("Random Seed"), kModeAllFilters, true);
    registry.registerParameter(kConverterKey, kTypeText, QStringLiteral("0 40 -10 0 -40 10"),
                               QStringLiteral("Color Converter"), kModeBlackAndWhite, true);
    registry.registerParameter(kRotationKey, kTypeInt, 90, QStringLiteral("Aperture Rotation"), kModeAllFilters, true);
    registry.registerParameter(kSwitchKey, kTypeBool, true, QStringLiteral("Enable Basic"), kModeAllFilters, true);
}

ControlSpy::ControlSpy(QObject* control)
{
    // connect() with signature strings reports a missing signal only by returning false at run
    // time, so both results are kept for the test to assert on.
    const bool a = connect(control, SIGNAL(ValueChanged(int, QVariant)), this, SLOT(onValue(int, QVariant)));
    const bool b = connect(control, SIGNAL(AddUndoStep()), this, SLOT(onUndo()));
    connected = a && b;
}

int ControlSpy::valueCount() const
{
    return valueList.size();
}

void ControlSpy::onValue(int key, QVariant value)
{
    events.append(valueEvent(key, value));
    valueList.append(value);
}

void ControlSpy::onUndo()
{
    events.append(QStringLiteral("U"));
}

QString valueEvent(int key, const QVariant& value)
{
    // The type name is part of the text: int 25 under kTestIntKey reads "V TsIn int:25" and does
    // not match a double 25.
    return QStringLiteral("V %1 %2:%3").arg(fourCharCodeText(key), QLatin1String(value.typeName()), value.toString());
}

void showBlocked(QObject* control, int key, const QVariant& value)
{
    const bool was = control->blockSignals(true);
    // A direct call returns after SetValueWithKey has finished, so the signals stay blocked for
    // its whole run.
    QMetaObject::invokeMethod(control, "SetValueWithKey", Qt::DirectConnection, Q_ARG(int, key),
                              Q_ARG(QVariant, value));
    control->blockSignals(was);
}
