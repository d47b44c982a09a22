// One conformance table run over every parameter control class: keys,
// reset to the registered defaults, showing values without echo, and a real
// user edit that ends with exactly one undo step.
#include "tests/ui/controls/ControlSpy.h"

#include "params/ParameterRegistry.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/ColorConverterControl.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RandomSeedControl.h"
#include "ui/controls/RotationControl.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/panels/VxRollUpControl.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// Describes one control to the shared test body, which knows it only as a ParameterControl. The
// callbacks cast down without a check, so make must build the class that shown and userEdit
// expect. The type of a value counts too, because valueEvent() writes it out: 70 suits the int
// key, 1.25 the double one.
struct ControlCase
{
    // Must stay unique once the name generator below has replaced its blanks, since googletest
    // refuses duplicate test names.
    const char* name;
    std::function<ParameterControl*()> make;
    // Compared with GetKeys() as a whole, order included. The first key is the one that receives
    // `other`.
    QVector<int> keys;
    // A value for the first key that differs from its default, and what the
    // control shows for it.
    QVariant other;
    // Reads the state back from the widgets. Its text has to differ from shownOther both after a
    // reset and after userEdit, or the test fails.
    std::function<QString(ParameterControl*)> shown;
    QString shownOther;
    // A real edit by mouse or keyboard.
    std::function<void(ParameterControl*)> userEdit;
    // Showing a value with the control's signals free re-emits it (the check
    // box and the section switch do; every other control stays silent).
    bool reemitsWhenFree = false;
    // Undo steps that ResetToDefaults emits from the shown `other` value:
    // only the tool-button switch re-emits one through its own change.
    int resetUndoSteps = 0;
};

QString checkState(ParameterControl* c)
{
    // Also reads the switch of a section, which is a CheckboxControl of its own.
    return static_cast<CheckboxControl*>(c)->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
}

QString switchState(ParameterControl* c)
{
    auto* section = static_cast<VxRollUpControl*>(c);
    // Joins the switch and the content frame in one text, so "off disabled" fails if the switch
    // flips but the section is not greyed.
    return QStringLiteral("%1 %2").arg(checkState(section->OnOffSwitch()), section->ContentFrame()->isEnabled()
                                                                               ? QStringLiteral("enabled")
                                                                               : QStringLiteral("disabled"));
}

QString boxText(ParameterControl* c)
{
    return static_cast<SliderControl*>(c)->EditBox()->text();
}

void clickSliderAt(ParameterControl* c, int position)
{
    CustomSlider* slider = static_cast<SliderControl*>(c)->Slider();
    // PointForValue() turns the slider position into a pixel of the widget, so the click does not
    // depend on the width of the slider.
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->PointForValue(position));
}

QString bandsShown(ParameterControl* c)
{
    auto* converter = static_cast<ColorConverterControl*>(c);
    QStringList parts;
    // The band texts are joined in channel order with single blanks, which gives the same form as
    // the stored value, such as "10 20 30 40 50 60".
    for (int i = 0; i < ColorConverterControl::kChannels; ++i)
        parts << static_cast<SliderControl*>(converter->Slider(i))->EditBox()->text();
    return parts.join(' ');
}

QString dialShown(ParameterControl* c)
{
    auto* rotation = static_cast<RotationControl*>(c);
    // The canvas and the edit box hold the angle separately; "120 120" proves that both followed
    // the value.
    return QStringLiteral("%1 %2").arg(rotation->Canvas()->angle).arg(rotation->EditBox()->text());
}

void turnDial(ParameterControl* c)
{
    RotationCanvas* canvas = static_cast<RotationControl*>(c)->Canvas();
    // Ten pixels straight above the pivot, as y grows downwards. The angle of that point must not
    // be the 120 shown before the edit.
    const QPoint global = canvas->PivotGlobal() + QPoint(0, -10);
    QMouseEvent press(QEvent::MouseButtonPress, canvas->mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers before it returns, so an event on the stack is enough. The release
    // below reports no button held, the state after the button has gone up.
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, canvas->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}

// The table is built when googletest registers the tests, so it holds factories instead of
// widgets, which need a running QApplication. Each test then makes a fresh control and shares no
// state with the others through it.
std::vector<ControlCase> allControlCases()
{
    std::vector<ControlCase> cases;
    // A slider reset is an edit of its own: one undo step.
    cases.push_back({"IntSliderControl",
                     [] { return new IntSliderControl(kTestIntKey, "Int", "tip", 0, 100, 0); },
                     {kTestIntKey},
                     70,
                     boxText,
                     "70",
                     [](ParameterControl* c) { clickSliderAt(c, 10); },
                     false,
                     1});
    cases.push_back({"DoubleSliderControl",
                     [] { return new DoubleSliderControl(kTestDoubleKey, "Real", "tip", 0, 2, 0.1, 0); },
                     {kTestDoubleKey},
                     1.25,
                     boxText,
                     "1.25",
                     [](ParameterControl* c) { clickSliderAt(c, 100); },
                     false,
                     1});
    cases.push_back({"CheckboxControl",
                     [] { return new CheckboxControl(kTestBoolKey, "Box", "tip"); },
                     {kTestBoolKey},
                     false,
                     checkState,
                     "off",
                     [](ParameterControl* c) {
                         // The box was last shown off, so one click turns it on and the text
                         // changes from "off" to "on".
                         QCheckBox* box = static_cast<CheckboxControl*>(c)->checkBoxWidget();
                         // On the indicator: the box is wider than its text.
                         QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                     },
                     true,
                     0});
    cases.push_back({"CheckboxControl tool button",
                     [] { return new CheckboxControl(kTestBoolKey, QIcon(), "tip"); },
                     {kTestBoolKey},
                     false,
                     checkState,
                     "off",
                     [](ParameterControl* c) {
                         // Same class and key as the case before, but built from an icon, so the
                         // click goes to the tool button. Its reset from off to on adds an undo
                         // step, where the plain box adds none.
                         QTest::mouseClick(static_cast<CheckboxControl*>(c)->toolButtonWidget(), Qt::LeftButton);
                     },
                     true,
                     1});
    cases.push_back({"VxRollUpControl with switch",
                     [] {
                         RollUpOptions options;
                         options.hasSwitch = true;
                         options.switchKey = kSwitchKey;
                         options.expandedByDefault = true;
                         return new VxRollUpControl("Protocol", "Protocol", nullptr, options);
                     },
                     {kSwitchKey},
                     false,
                     switchState,
                     "off disabled",
                     [](ParameterControl* c) {
                         auto* section = static_cast<VxRollUpControl*>(c);
                         // The section has no click target of its own for this key; the edit goes
                         // through the tool button of its switch and must come out as signals of
                         // the section.
                         QTest::mouseClick(section->OnOffSwitch()->toolButtonWidget(), Qt::LeftButton);
                     },
                     true,
                     1});
    cases.push_back({"ListBoxControl",
                     [] {
                         // Infrared is the last of three entries and the value shown before the
                         // edit, so Key_Up moves to Black and White. With the first entry as
                         // `other`, the key would have nowhere to go.
                         auto* list = new ListBoxControl(kTestListKey, "Film", "tip");
                         list->AddItem(kModeColorFilm, "Colour");
                         list->AddItem(kModeBlackAndWhite, "Black and White");
                         list->AddItem(fourCharCode("l4ir"), "Infrared");
                         return list;
                     },
                     {kTestListKey},
                     fourCharCode("l4ir"),
                     [](ParameterControl* c) { return static_cast<ListBoxControl*>(c)->List()->currentText(); },
                     "Infrared",
                     [](ParameterControl* c) {
                         ComboBoxKeyReject* list = static_cast<ListBoxControl*>(c)->List();
                         list->setFocus();
                         QTest::keyClick(list, Qt::Key_Up);
                     },
                     false,
                     0});
    cases.push_back(
        {"RandomSeedControl",
         [] { return new RandomSeedControl(kSeedKey, 0); },
         {kSeedKey},
         4242,
         [](ParameterControl* c) { return static_cast<RandomSeedControl*>(c)->Field()->text(); },
         "4242",
         [](ParameterControl* c) { QTest::mouseClick(static_cast<RandomSeedControl*>(c)->Button(), Qt::LeftButton); },
         false,
         0});
    cases.push_back({"ColorConverterControl",
                     [] { return new ColorConverterControl(kConverterKey); },
                     {kConverterKey},
                     QString("10 20 30 40 50 60"),
                     bandsShown,
                     "10 20 30 40 50 60",
                     [](ParameterControl* c) {
                         // Index 3 is the fourth band, which shows 40 before the click. Moving it
                         // to about -70 is enough to change the joined text.
                         auto* band = static_cast<SliderControl*>(static_cast<ColorConverterControl*>(c)->Slider(3));
                         clickSliderAt(band, -70);
                     },
                     false,
                     0});
    cases.push_back({"RotationControl",
                     [] { return new RotationControl(kRotationKey, "Rotation", "tip", false); },
                     {kRotationKey},
                     120,
                     dialShown,
                     "120 120",
                     turnDial,
                     false,
                     0});
    return cases;
}

// Test listings name the control, not the bytes of its case.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProtocolTest : public ::testing::TestWithParam<ControlCase>
{ };

TEST_P(ProtocolTest, KeepsTheControlProtocol)
{
    const ControlCase& c = GetParam();
    // The factory hands over a control without a parent, so the test has to delete it.
    std::unique_ptr<ParameterControl> control(c.make());
    // The mouse edits aim at computed pixels, so the control needs its final size and an exposed
    // window before any of them is sent.
    control->resize(320, 120);
    control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    // Attached after construction, so whatever a control emits while it is being built is not
    // recorded.
    ControlSpy spy(control.get());
    ASSERT_TRUE(spy.connected) << "ValueChanged(int,QVariant) and AddUndoStep() must both exist";
    ASSERT_EQ(control->GetKeys(), c.keys);
    const int key = c.keys.front();

    // The window shows a value with the control's signals blocked; the
    // string-based call must reach the control's own override.
    showBlocked(control.get(), key, c.other);
    EXPECT_EQ(c.shown(control.get()), c.shownOther);
    EXPECT_TRUE(spy.events.isEmpty()) << spy.events.join(", ").toStdString();

    // Foreign keys change nothing and emit nothing, signals free or not.
    control->SetValueWithKey(kTestUnregisteredKey, ParameterRegistry::instance().defaultValue(key));
    // The foreign key carried the default of the real key. A control that ignored the key would
    // fall back from 70 to 25, for instance, and be caught here.
    EXPECT_EQ(c.shown(control.get()), c.shownOther);
    EXPECT_TRUE(spy.events.isEmpty()) << spy.events.join(", ").toStdString();

    // Reset: every key announces its registered default, the last value of
    // each key being the default.
    control->ResetToDefaults();
    // The count is taken with `other` on display; resetting a control that already shows its
    // default might emit less.
    EXPECT_EQ(spy.undoCount(), c.resetUndoSteps) << spy.events.join(", ").toStdString();
    for (int k : c.keys) {
        const QString expected = valueEvent(k, ParameterRegistry::instance().defaultValue(k));
        // Compares the last entry of this key with the last entry that holds the default. For "V
        // TsIn int:25", "U" both are 0; a later "V TsIn int:30" would make them 2 and 0. The
        // pattern has to match a whole entry, hence the trailing wildcard.
        EXPECT_EQ(spy.events.lastIndexOf(QRegExp("V " + fourCharCodeText(k) + " .*")), spy.events.lastIndexOf(expected))
            << "last value of " << fourCharCodeText(k).toStdString()
            << " is not its default: " << spy.events.join(", ").toStdString();
        // Needed beside the index check, which also passes when the key was never announced, as
        // both indexes are then -1.
        EXPECT_TRUE(spy.events.contains(expected)) << spy.events.join(", ").toStdString();
    }
    EXPECT_NE(c.shown(control.get()), c.shownOther);

    // Showing a value with the signals free.
    spy.clear();
    control->SetValueWithKey(key, c.other);
    EXPECT_EQ(c.shown(control.get()), c.shownOther);
    if (c.reemitsWhenFree)
        EXPECT_TRUE(spy.events.contains(valueEvent(key, c.other))) << spy.events.join(", ").toStdString();
    else
        EXPECT_TRUE(spy.events.isEmpty()) << spy.events.join(", ").toStdString();

    // A user edit: values first, then exactly one undo step, last.
    spy.clear();
    c.userEdit(control.get());
    // An assertion rather than an expectation, because last() below must not be called on an empty
    // list.
    ASSERT_FALSE(spy.events.isEmpty());
    EXPECT_GE(spy.valueCount(), 1) << spy.events.join(", ").toStdString();
    EXPECT_EQ(spy.undoCount(), 1) << spy.events.join(", ").toStdString();
    // Together with the count of one, this rules out a value announced after the undo step.
    EXPECT_EQ(spy.events.last(), QStringLiteral("U")) << spy.events.join(", ").toStdString();
    EXPECT_NE(c.shown(control.get()), c.shownOther);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ProtocolTest, ::testing::ValuesIn(allControlCases()),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so "VxRollUpControl with switch" becomes
                             // "VxRollUpControl_with_switch".
                             std::string name = info.param.name;
                             // The cast in the loop keeps a negative char away from isalnum(),
                             // which is undefined for it.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
