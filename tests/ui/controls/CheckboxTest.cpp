/*
 * Checks CheckboxControl in its two forms, a check box and a checkable tool button, which differ
 * in the constructor used. The tests bring a control to a known state, attach a ControlSpy and
 * compare the recorded list of events, in which "U" is an undo step, so number and order both
 * count.
 */
#include "tests/ui/controls/ControlSpy.h"

#include "ui/controls/CheckboxControl.h"

#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Showing a value with the control's signals free: the check box announces a
// real change without an undo step (nobody clicked), the tool-button switch
// announces it as an edit.
TEST(CheckboxTest, ShowingAValueReEmitsARealChangeInBothForms)
{
    const struct
    {
        bool toolButton;
        bool from;
        // Numbers and texts are read as QVariant::toBool reads them: 2 and "true" are on, 0 and
        // "false" are off. A row whose value equals the starting state expects no event.
        QVariant value;
        QStringList events;
    } cases[] = {
        {false, false, true, {valueEvent(kTestBoolKey, true)}},
        {true, false, true, {valueEvent(kTestBoolKey, true), "U"}},
        {false, false, false, {}},
        {true, true, true, {}},
        {false, false, 2, {valueEvent(kTestBoolKey, true)}},
        {false, false, QString("true"), {valueEvent(kTestBoolKey, true)}},
        {false, true, QString("false"), {valueEvent(kTestBoolKey, false)}},
        {true, true, 0, {valueEvent(kTestBoolKey, false), "U"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CheckboxControl> control(c.toolButton ? new CheckboxControl(kTestBoolKey, QIcon(), "tip")
                                                              : new CheckboxControl(kTestBoolKey, "Box", "tip"));
        // The starting state is set before the spy exists, so it leaves nothing in the list.
        showBlocked(control.get(), kTestBoolKey, c.from);
        ControlSpy spy(control.get());
        control->SetValueWithKey(kTestBoolKey, c.value);
        EXPECT_EQ(spy.events, c.events) << (c.toolButton ? "tool button " : "check box ")
                                        << c.value.toString().toStdString();
        EXPECT_EQ(control->isChecked(), c.value.toBool());
    }
}

TEST(CheckboxTest, ResetOfTheCheckBoxAnnouncesTheDefaultTwiceWithoutUndo)
{
    CheckboxControl control(kTestBoolKey, "Box", "tip");
    // The default is on; starting from off makes the reset a real change.
    showBlocked(&control, kTestBoolKey, false);
    ControlSpy spy(&control);
    control.ResetToDefaults();
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestBoolKey, true), valueEvent(kTestBoolKey, true)}));
}

TEST(CheckboxTest, ToolButtonFormIsNamedForTheStyleSheet)
{
    CheckboxControl control(kTestBoolKey, QIcon(), "Enable Basic processing");
    // A control has just one of the two widgets, and the getter of the other form returns null.
    ASSERT_NE(control.toolButtonWidget(), nullptr);
    EXPECT_EQ(control.checkBoxWidget(), nullptr);
    // A style sheet can select a widget by its object name, so changing this text would detach
    // such rules without any error.
    EXPECT_EQ(control.toolButtonWidget()->objectName(), QStringLiteral("ToolButtonCheckbox"));
    EXPECT_TRUE(control.toolButtonWidget()->isCheckable());
    EXPECT_FALSE(control.isChecked());
    EXPECT_EQ(control.toolTip(), QStringLiteral("Enable Basic processing"));
}

} // namespace
