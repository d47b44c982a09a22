#pragma once

#include "params/FourCharCode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

class QWidget;

// Keys the tests register, with their defaults.
constexpr int kTestIntKey = fourCharCode("TsIn");    // int, 25
constexpr int kTestDoubleKey = fourCharCode("TsDb"); // double, 0.5
constexpr int kTestBoolKey = fourCharCode("TsBo");   // bool, true
constexpr int kTestListKey = fourCharCode("TsLi");   // int, 'l4bw'
constexpr int kTestUnregisteredKey = fourCharCode("TsNo");
constexpr int kSeedKey = fourCharCode("RndS");      // int, 1
constexpr int kConverterKey = fourCharCode("BWcc"); // text, "0 40 -10 0 -40 10"
constexpr int kRotationKey = fourCharCode("BKro");  // int, 0 (registered default 90 here)
constexpr int kSwitchKey = fourCharCode("BScn");    // bool, true

void registerControlTestKeys();

// Records what a control emits, in order, connected by the same signature
// strings the window uses, so a missing "AddUndoStep()" fails the connect.
// Each entry reads "V <key> <value>" or "U".
class ControlSpy : public QObject
{
    Q_OBJECT
public:
    explicit ControlSpy(QObject* control);

    QStringList events;
    bool connected = false;

    void clear() { events.clear(); }
    int undoCount() const { return events.count(QStringLiteral("U")); }
    int valueCount() const;
    // The values of the ValueChanged entries, in order.
    QList<QVariant> values() const { return valueList; }

private slots:
    void onValue(int key, QVariant value);
    void onUndo();

private:
    QList<QVariant> valueList;
};

// "V <key> <value>" as the spy records it.
QString valueEvent(int key, const QVariant& value);

// Calls SetValueWithKey the way the window does: signals blocked, their
// previous state restored afterwards.
void showBlocked(QObject* control, int key, const QVariant& value);
