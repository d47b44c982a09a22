/*
 * Checks a colour control made of a hue slider and a colour bar that opens the standard dialog.
 * Values go in as text through SetValueWithKey and must stay silent; edits come out as
 * ValueChanged with the new text. AddUndoStep is counted separately, because several value changes
 * may belong to one edit and a cancelled edit must leave none.
 */
#include "ui/color/DynamicColorControl.h"

#include "base/core/ColorConversion.h"

#include <QApplication>
#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kKey = 1128351331; // 'CFfc'

TEST(DynamicColorControlTest, ShowingAValueMovesTheSliderAndEmitsNothing)
{
    DynamicColorControl control(kKey, "Color", "", 60);
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &DynamicColorControl::AddUndoStep);
    control.SetValueWithKey(kKey, "RGB: 255 132 0 ");
    EXPECT_EQ(control.hueSlider()->value(), QColor(255, 132, 0).hsvHue());
    EXPECT_EQ(control.colorBar()->color().rgb(), qRgb(255, 132, 0));
    control.SetValueWithKey(kKey, "RGB: 128 128 128 ");
    EXPECT_EQ(control.hueSlider()->value(), 0); // grey has no hue
    // The ramp has one column for each degree of hue, drawn with the saturation and brightness of
    // the current colour; without saturation the columns are all the same grey.
    const QImage& ramp = control.hueSlider()->ramp();
    for (int h = 0; h < 360; h += 37)
        EXPECT_EQ(ramp.pixel(h, 0), qRgb(128, 128, 128)) << h;
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(undo.count(), 0);
}

TEST(DynamicColorControlTest, HueStepsKeepSaturationAndBrightnessAndWriteRgb)
{
    // A stored HSB text reads through the colour hook and is written back as RGB.
    struct HookGuard
    {
        ColorConversionFunction saved = colorConversionHook;
        HookGuard() { colorConversionHook = identityColorConversion; }
        ~HookGuard() { colorConversionHook = saved; }
    } guard;
    DynamicColorControl control(kKey, "Color", "", 0);
    control.SetValueWithKey(kKey, "RGB: 200 100 100 ");
    const QColor before = control.colorBar()->color();
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &DynamicColorControl::AddUndoStep);
    // The shown colour has hue 0, so each of the three numbers is a real move of the slider and
    // raises one signal.
    for (int hue : {10, 11, 12})
        control.hueSlider()->setValue(hue);
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(undo.count(), 0); // the release brings the undo step
    const QColor after = control.colorBar()->color();
    EXPECT_EQ(after.hsvHue(), 12);
    // The colour is written as whole RGB numbers, so saturation may shift by one. Brightness is
    // the largest component and survives exactly.
    EXPECT_NEAR(after.hsvSaturation(), before.hsvSaturation(), 1);
    EXPECT_EQ(after.value(), before.value());
    EXPECT_TRUE(values.at(2).at(1).toString().startsWith("RGB: "));
    // Stands for the end of a drag; the control must pass the slider's signal on.
    emit control.hueSlider()->AddUndoStep();
    EXPECT_EQ(undo.count(), 1);
}

TEST(DynamicColorControlTest, CancelledStandardDialogRestoresTheOldTextWithoutUndo)
{
    DynamicColorControl control(kKey, "Color", "", 60);
    control.SetValueWithKey(kKey, "RGB: 255 132 0 ");
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control, &DynamicColorControl::AddUndoStep);
    // The click below does not return while the modal dialog is open. The timer has to be set
    // before it, so that the lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(4, 5, 6));
        dialog->reject();
    });
    QTest::mouseClick(control.colorBar(), Qt::LeftButton);
    // Two colours tried and one restored make three; the dialog may announce more in between.
    ASSERT_GE(values.count(), 3);
    EXPECT_EQ(values.at(0).at(1).toString(), "RGB: 1 2 3 "); // tried at once
    EXPECT_EQ(values.last().at(1).toString(), "RGB: 255 132 0 ");
    EXPECT_EQ(undo.count(), 0);

    values.clear();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(7, 8, 9));
        dialog->accept();
    });
    QTest::mouseClick(control.colorBar(), Qt::LeftButton);
    EXPECT_EQ(values.last().at(1).toString(), "RGB: 7 8 9 ");
    // The count was still 0 after the cancelled dialog, so this one step comes from accepting.
    EXPECT_EQ(undo.count(), 1);
}

} // namespace
