/*
 * Checks that the colour dialog's panel, field and strip agree on the dominant component and its
 * value, what the dialog returns after OK or Cancel, and that both pickers paint the right pixels.
 * The dominant component is a number in the preferences that a dialog reads when it is built, so
 * tests that depend on it set or remove it before constructing one. Modal runs are ended by a
 * timer queued ahead of the dialog's loop. The image tests need python3 and ImageMagick's compare
 * on the path.
 */
#include "ui/color/VxColorDialog.h"

#include "ui/color/VxColorLuminancePicker.h"
#include "ui/color/VxColorPicker.h"
#include "ui/color/VxColorShower.h"
#include "ui/color/ColorFieldWidgets.h"

#include <QImage>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Holds the number of the dominant component, for example 0 for hue, 3 for red and 5 for blue.
const char* const kPreference = "Color Picker Component Id";

// Runs the dialog modally and ends it with the given result from inside
// its own loop, as the user's click on OK or Cancel does.
VxColor runAndEnd(VxColorDialog& dialog, bool accept, const std::function<void()>& edit = {})
{
    // Queued before getColor starts the loop that will fire it. The dialog is the timer's context,
    // so the call is dropped if the dialog goes first. The optional edit runs before the button,
    // as a user's would.
    QTimer::singleShot(0, &dialog, [&dialog, accept, edit] {
        if (edit)
            edit();
        if (accept)
            dialog.okButton()->click();
        else
            dialog.reject();
    });
    return dialog.getColor();
}

TEST(ColorDialogTest, WithoutAStoredComponentBrightnessIsDominant)
{
    QSettings().remove(kPreference);
    // Brightness is the largest channel, so 200, 100, 50 must open with a dominant value of 200 in
    // both pickers.
    VxColorDialog dialog(VxColor(200, 100, 50), nullptr, false);
    EXPECT_EQ(dialog.panel()->dominantComponent(), DominantBrightness);
    EXPECT_TRUE(dialog.panel()->radioButton(DominantBrightness)->isChecked());
    EXPECT_EQ(dialog.field()->dominantComponent(), DominantBrightness);
    EXPECT_EQ(dialog.strip()->dominantComponent(), DominantBrightness);
    // Both pickers show the initial colour.
    EXPECT_EQ(dialog.field()->dominantValue(), 200);
    EXPECT_EQ(dialog.strip()->dominantValue(), 200);
}

TEST(ColorDialogTest, StoredComponentChoosesTheRadioButtonAndBadNumbersFallBack)
{
    const struct
    {
        // Valid numbers run from 0 to 5, so 9 and -1 probe both sides of the range and end at
        // brightness.
        int stored;
        DominantComponentId want;
    } cases[] = {
        {5, DominantBlue}, {0, DominantHue}, {3, DominantRed}, {9, DominantBrightness}, {-1, DominantBrightness}};
    for (const auto& c : cases) {
        QSettings().setValue(kPreference, c.stored);
        VxColorDialog dialog(VxColor(10, 20, 30), nullptr, false);
        EXPECT_EQ(dialog.panel()->dominantComponent(), c.want) << c.stored;
        EXPECT_TRUE(dialog.panel()->radioButton(c.want)->isChecked()) << c.stored;
        EXPECT_EQ(dialog.field()->dominantComponent(), c.want) << c.stored;
    }
    QSettings().remove(kPreference);
}

TEST(ColorDialogTest, CancelReturnsTheOpeningValueAndWritesNothing)
{
    QSettings().remove(kPreference);
    VxColor lab;
    lab.fromString("Lab: 50 -20 30 ");
    VxColorDialog dialog(lab, nullptr, false);
    QSignalSpy selected(&dialog, &VxColorDialog::colorSelected);
    // Both the component and a channel are changed, so the test shows that neither leaks out of a
    // cancelled dialog: not into the result, and not into the preferences.
    const VxColor got = runAndEnd(dialog, false, [&dialog] {
        dialog.panel()->radioButton(DominantRed)->setChecked(true);
        dialog.panel()->redBox()->setValue(99);
    });
    EXPECT_TRUE(dialog.wasCancelled());
    EXPECT_EQ(got, lab); // same model and components
    EXPECT_EQ(selected.count(), 0);
    EXPECT_FALSE(QSettings().contains(kPreference));
}

TEST(ColorDialogTest, AcceptReturnsTheChosenColourAndRemembersTheComponent)
{
    QSettings().remove(kPreference);
    VxColorDialog dialog(VxColor(1, 2, 3), nullptr, false);
    QSignalSpy selected(&dialog, &VxColorDialog::colorSelected);
    const VxColor got = runAndEnd(dialog, true, [&dialog] {
        dialog.panel()->radioButton(DominantRed)->setChecked(true);
        dialog.panel()->greenBox()->setValue(250);
    });
    EXPECT_FALSE(dialog.wasCancelled());
    // Only green was edited, from 2 to 250, so red and blue must come back as they went in.
    EXPECT_EQ(got, VxColor(1, 250, 3));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(1, 250, 3));
    // The number of the red radio button chosen above. It is stored on accepting, since the
    // cancelled dialog leaves the key absent after the same choice.
    EXPECT_EQ(QSettings().value(kPreference).toInt(), 3);
    QSettings().remove(kPreference);
}

TEST(ColorDialogTest, AcceptWithoutEditKeepsACmykValueAndGivesRgbOtherwise)
{
    VxColor cmyk;
    cmyk.fromString("CMYK: 255 0 255 255 ");
    VxColorDialog cmykDialog(cmyk, nullptr, true);
    EXPECT_EQ(runAndEnd(cmykDialog, true), cmyk);

    // Without an edit a CMYK value keeps its model, while an HSB value comes back as the RGB
    // colour that its QColor conversion gives.
    VxColor hsb;
    hsb.fromString("HSB: 1 2 3 ");
    VxColor rgbOfHsb(hsb.toQColor());
    VxColorDialog hsbDialog(hsb, nullptr, false);
    const VxColor got = runAndEnd(hsbDialog, true);
    EXPECT_EQ(got.model(), VxColor::RGB);
    EXPECT_EQ(got, rgbOfHsb);
}

TEST(ColorDialogTest, AnInkEditComesBackAsCmyk)
{
    VxColorDialog dialog(VxColor(255, 255, 255), nullptr, true);
    const VxColor got = runAndEnd(dialog, true, [&dialog] { dialog.panel()->inkBox(2)->setValue(100); });
    // The text counts down as ink grows: white has 255 everywhere, and 100 in the ink box with
    // index 2 turns the third number into 0.
    EXPECT_EQ(got.toString(), "CMYK: 255 255 0 255 ");
}

TEST(ColorDialogTest, StripClickWithHueDominantSendsDegreesToTheField)
{
    QSettings().setValue(kPreference, 0);
    VxColorDialog dialog(VxColor(200, 50, 50), nullptr, false);
    // Shown first so that the layout has given the strip its final height, on which the row search
    // below depends.
    dialog.show();
    VxColorLuminancePicker* strip = dialog.strip();
    const int h = strip->height();
    // The row whose value is 128.
    int row = 6;
    // Values fall from the top row downwards, so this stops at the first row at or below 128. Some
    // heights could step over 128 exactly, which the assertion after the loop reports along with
    // the height.
    while (VxColorLuminancePicker::valueOfRow(row, h) > 128)
        ++row;
    ASSERT_EQ(VxColorLuminancePicker::valueOfRow(row, h), 128) << "strip height " << h;
    QSignalSpy degrees(strip, &VxColorLuminancePicker::newDominantValue);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(10, row));
    ASSERT_EQ(degrees.count(), 1);
    // A strip value of 128 out of 255 is 128 * 360 / 255 = 180.7 degrees, which rounds to 181.
    EXPECT_EQ(degrees.at(0).at(0).toInt(), 181);
    EXPECT_EQ(dialog.field()->dominantValue(), 181);
    EXPECT_EQ(dialog.panel()->currentColor().hsvHue(), 181);
    QSettings().remove(kPreference);
}

TEST(ColorDialogTest, DragInTheFieldReachesThePanelThroughTheStrip)
{
    QSettings().remove(kPreference); // brightness dominant: hue across, saturation up
    VxColorDialog dialog(VxColor(255, 0, 0), nullptr, false);
    dialog.show();
    VxColorPicker* field = dialog.field();
    const QRect r = field->contentsRect();
    QTest::mousePress(field, Qt::LeftButton, {}, r.topLeft());
    // Past the right edge it stops at hue 360, which is red again.
    QTest::mouseMove(field, r.topRight() + QPoint(40, 0));
    // This event states the held left button itself and goes straight to the field, so the drag
    // does not depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(r.topRight() + QPoint(40, 0)), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    EXPECT_EQ(field->firstValue().value, 360.0f);
    // The pointer is still on the top row, where saturation is at its full 255.
    EXPECT_EQ(field->secondValue().value, 255.0f);
    EXPECT_EQ(dialog.panel()->currentColor().rgb(), qRgb(255, 0, 0));

    QMouseEvent middle(QEvent::MouseMove, QPointF(r.left() + (r.width() - 1) / 3, r.top() + (r.height() - 1) / 2),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &middle);
    const QColor c = dialog.panel()->currentColor();
    // Integer steps make this slightly less than a third of the circle. With a width of 260 the
    // offset is 259 / 3 = 86, and 86 * 360 / 259 gives 119, not 120.
    EXPECT_EQ(c.hsvHue(), (r.width() - 1) / 3 * 360 / (r.width() - 1));
    // With a height of 260 the pointer is 129 rows down, so 130 of 259 remain below it, and 130 *
    // 255 / 259 = 127.99 rounds to 128.
    EXPECT_EQ(c.hsvSaturation(), 128);
    EXPECT_EQ(c.value(), 255);
}

// The field and the strip of every dominant component against images
// computed from their definition by an outside script and judged by
// ImageMagick, pixel for pixel.
class PickerImageTest : public ::testing::TestWithParam<int>
{ };

// Returns an empty string on success and otherwise the script's error output with a note added, so
// the caller can print it. The output path is passed as the last argument.
QString runReference(const QStringList& arguments, const QString& out)
{
    QProcess script;
    script.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(LUMETRA_PICKER_REFERENCE_SCRIPT)} + arguments + QStringList{out});
    // Also true when python3 could not be started, because waiting on a process that is not
    // running returns false.
    if (!script.waitForFinished(60000) || script.exitCode() != 0)
        return QString::fromLocal8Bit(script.readAllStandardError()) + " (python3 failed)";
    return {};
}

// ImageMagick's absolute-error count of the two images; -1 when it fails.
long differingPixels(const QString& a, const QString& b)
{
    // The count is read from standard error, where compare prints its metric; "null:" discards the
    // difference image. The exit code is not used, since compare also exits non-zero when the
    // images merely differ.
    QProcess compare;
    compare.start(QStringLiteral("compare"), {"-metric", "AE", a, b, "null:"});
    if (!compare.waitForFinished(60000))
        return -1;
    bool ok = false;
    const long n = QString::fromLatin1(compare.readAllStandardError()).trimmed().toLong(&ok);
    // Unreadable output gives -1 as well, which can't pass for the expected 0.
    return ok ? n : -1;
}

TEST_P(PickerImageTest, FieldAndStripEqualTheirDefinition)
{
    const DominantComponentId component = DominantComponentId(GetParam());
    // Stored before the dialog is built, since that is when the component is read.
    QSettings().setValue(kPreference, int(component));
    const QColor initial(200, 120, 40);
    VxColorDialog dialog(VxColor(initial), nullptr, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTemporaryDir dir;

    // The field: the marker circles are masked out of both images.
    VxColorPicker* field = dialog.field();
    const QRect fr = field->contentsRect();
    ASSERT_EQ(fr.size(), QSize(260, 260));
    QImage grabbed = field->grab(fr).toImage().convertToFormat(QImage::Format_RGB32);
    const QString reference = dir.filePath("field.ppm");
    // The two zeros fill the places where the strip call further down passes its first and second
    // values.
    const QString error = runReference({"field", QString::number(component), QString::number(field->dominantValue()),
                                        "0", "0", QString::number(fr.width()), QString::number(fr.height())},
                                       reference);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QImage expected(reference);
    ASSERT_FALSE(expected.isNull());
    expected = expected.convertToFormat(QImage::Format_RGB32);
    // With saturation or brightness dominant the horizontal axis is hue, up to 360; otherwise it
    // is a component up to 255.
    const double across = component == DominantSaturation || component == DominantBrightness ? 360.0 : 255.0;
    // Finds the marker's centre. With brightness dominant the initial colour has hue 30 and
    // saturation 204, so px = 259 * 30 / 360 = 21 and py = 51 * 259 / 255 = 51, both cut to whole
    // pixels.
    const int px = int((fr.width() - 1) * double(field->firstValue().value) / across);
    const int py = int((255.0 - double(field->secondValue().value)) * (fr.height() - 1) / 255.0);
    // Blacks out the same square, 8 pixels each way from the centre and clipped to the field, in
    // both images, so the marker can't count as a difference.
    for (QImage* image : {&grabbed, &expected})
        for (int y = std::max(0, py - 8); y <= std::min(fr.height() - 1, py + 8); ++y)
            for (int x = std::max(0, px - 8); x <= std::min(fr.width() - 1, px + 8); ++x)
                image->setPixel(x, y, qRgb(0, 0, 0));
    const QString fieldA = dir.filePath("field-ours.png");
    const QString fieldB = dir.filePath("field-reference.png");
    ASSERT_TRUE(grabbed.save(fieldA) && expected.save(fieldB));
    EXPECT_EQ(differingPixels(fieldA, fieldB), 0) << "dominant " << component;

    // The strip's gradient, inside its shaded frame.
    VxColorLuminancePicker* strip = dialog.strip();
    const int W = strip->width();
    const int H = strip->height();
    // Leaves out the frame: the grab starts at column 1 and row 6 and is 11 pixels smaller than
    // the strip each way.
    const QRect gradient(1, 6, W - 11, H - 11);
    const QImage stripGrab = strip->grab(gradient).toImage().convertToFormat(QImage::Format_RGB32);
    const dominant::Values values = dominant::valuesOf(component, initial, true);
    const QString stripReference = dir.filePath("strip.ppm");
    const QString stripError = runReference({"strip", QString::number(component), QString::number(values.dominant),
                                             QString::number(values.first), QString::number(values.second),
                                             QString::number(W), QString::number(H)},
                                            stripReference);
    ASSERT_TRUE(stripError.isEmpty()) << stripError.toStdString();
    // The script gets the strip's full size, and its picture is cut from the top left corner to
    // the size of the grab, so both images have equal dimensions.
    const QImage stripExpected = QImage(stripReference).copy(0, 0, W - 11, H - 11);
    const QString stripA = dir.filePath("strip-ours.png");
    const QString stripB = dir.filePath("strip-reference.png");
    ASSERT_TRUE(stripGrab.save(stripA) && stripExpected.save(stripB));
    EXPECT_EQ(differingPixels(stripA, stripB), 0) << "dominant " << component;
    QSettings().remove(kPreference);
}

// The end of the range is excluded, so the test runs for components 0 to 5.
INSTANTIATE_TEST_SUITE_P(EveryComponent, PickerImageTest, ::testing::Range(0, 6));

} // namespace
