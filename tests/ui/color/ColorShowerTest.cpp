/*
 * Drives a VxColorShower panel through its fields, radio buttons and swatch, and checks that one
 * edit reaches the other views of the same colour. Where edits are counted, the signal spy is
 * attached after the colour is loaded, so that loading does not count. Separate tests cover the
 * layout of the field grid and the ink fields, which the panel has when its last constructor
 * argument is true.
 */
#include "ui/color/VxColorShower.h"

#include "base/core/ColorConversion.h"
#include "imageio/ColorManager.h"
#include "ui/color/ColorFieldWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgb
{
    int r, g, b;
};

// Compares the colour the panel reports, its three RGB boxes and the swatch with one expected
// value. Called after an edit, it shows up a view that was not refreshed.
void expectRgb(const VxColorShower& panel, Rgb want)
{
    EXPECT_EQ(panel.currentColor().rgb(), qRgb(want.r, want.g, want.b));
    EXPECT_EQ(panel.redBox()->value(), want.r);
    EXPECT_EQ(panel.greenBox()->value(), want.g);
    EXPECT_EQ(panel.blueBox()->value(), want.b);
    EXPECT_EQ(panel.swatch()->currentColor(), VxColor(want.r, want.g, want.b));
}

TEST(ColorShowerTest, ShowsTheInitialColourInEveryFieldWithoutSignalling)
{
    VxColorShower panel(nullptr, VxColor(255, 128, 0), false);
    QSignalSpy changed(&panel, &VxColorShower::currentColorChanged);
    // The spy is already attached here, so a signal raised by loading a colour would be counted.
    panel.setVxColor(VxColor(255, 128, 0));
    expectRgb(panel, {255, 128, 0});
    EXPECT_EQ(panel.hueBox()->value(), QColor(255, 128, 0).hsvHue());
    // The largest component is 255 and the smallest 0, so saturation and brightness are both 100
    // %.
    EXPECT_EQ(panel.saturationBox()->value(), 100);
    EXPECT_EQ(panel.brightnessBox()->value(), 100);
    EXPECT_EQ(panel.hexField()->text(), "ff 80 00");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(panel.showsCmykFields());
    EXPECT_EQ(panel.inkBox(0), nullptr);
}

// The text of the label in a cell of the field grid; empty when the cell
// holds no label.
QString labelAt(QGridLayout* grid, int row, int column)
{
    // itemAtPosition gives null for a cell without an item, and an item that is not a widget has a
    // null widget; qobject_cast passes null through, so both cases end as the empty text.
    QLayoutItem* item = grid->itemAtPosition(row, column);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

QWidget* widgetAt(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

TEST(ColorShowerTest, FieldGridPutsEveryLabelBesideItsFieldWithAndWithoutInks)
{
    const QString degree(QChar(0x00B0));
    for (const bool inks : {false, true}) {
        VxColorShower panel(nullptr, VxColor(200, 100, 50), inks);
        panel.setVxColor(VxColor(200, 100, 50));
        // isVisible is true only for children of a shown window, so the panel has to be shown
        // before the checks below.
        panel.show();
        QGridLayout* grid = panel.fieldGrid();
        ASSERT_NE(grid, nullptr);
        // Lays the grid out at once; otherwise the geometry read below could be stale until the
        // event loop runs.
        grid->activate();

        // One line of the grid: the label, the field to its right and the
        // unit after the field (empty where there is none).
        struct Line
        {
            // The field is looked up at labelColumn + 1 and the unit at labelColumn + 2.
            int row, labelColumn;
            QString label;
            QWidget* field;
            QString unit;
        };
        // Row 4 separates the HSB rows from the RGB rows. The hexadecimal label stands in column
        // 0, where the other rows have their radio button, so its field starts one column further
        // left.
        std::vector<Line> lines = {
            {1, 1, "H:", panel.hueBox(), degree},     {2, 1, "S:", panel.saturationBox(), "%"},
            {3, 1, "B:", panel.brightnessBox(), "%"}, {5, 1, "R:", panel.redBox(), ""},
            {6, 1, "G:", panel.greenBox(), ""},       {7, 1, "B:", panel.blueBox(), ""},
            {8, 0, "#", panel.hexField(), ""},
        };
        // The inks fill rows 1 to 4 with labels in column 6; i = 1, for example, is "M:" in row 2,
        // its box in column 7 and the per cent sign in column 8.
        if (inks)
            for (int i = 0; i < 4; ++i)
                lines.push_back({1 + i, 6, QString(QLatin1Char("CMYK"[i])) + ":", panel.inkBox(i), "%"});
        for (const Line& l : lines) {
            const std::string what = l.label.toStdString() + (inks ? " with inks" : " without inks");
            // The pointer is used further down, so a missing field must end the test here.
            ASSERT_NE(l.field, nullptr) << what;
            EXPECT_EQ(labelAt(grid, l.row, l.labelColumn), l.label) << what;
            EXPECT_EQ(widgetAt(grid, l.row, l.labelColumn + 1), l.field) << what;
            // For the hexadecimal row this cell belongs to the field itself; labelAt finds no
            // label there and returns the empty text that the table expects.
            EXPECT_EQ(labelAt(grid, l.row, l.labelColumn + 2), l.unit) << what;
            QWidget* label = widgetAt(grid, l.row, l.labelColumn);
            ASSERT_NE(label, nullptr) << what;
            EXPECT_TRUE(label->isVisible() && l.field->isVisible()) << what;
            // Beside: the label ends left of the field, level with it.
            const QRect lr = label->geometry();
            const QRect fr = l.field->geometry();
            // QRect::right() is the last pixel inside the rectangle, so neighbours that touch
            // pass.
            EXPECT_LE(lr.right(), fr.left()) << what;
            // The two heights may differ, so it is enough that the middle of the label lies
            // between the top and bottom of the field.
            EXPECT_GE(lr.center().y(), fr.top()) << what;
            EXPECT_LE(lr.center().y(), fr.bottom()) << what;
            if (!l.unit.isEmpty()) {
                QWidget* unit = widgetAt(grid, l.row, l.labelColumn + 2);
                EXPECT_TRUE(unit->isVisible()) << what;
                EXPECT_GE(unit->geometry().left(), fr.right()) << what;
            }
        }
        EXPECT_EQ(widgetAt(grid, 8, 2), panel.hexField()) << "the hexadecimal field spans two columns";
        // Comparing two truth values checks both directions: a radio button in rows 1 to 3 and 5
        // to 7, and none in row 4.
        for (int row = 1; row <= 7; ++row)
            EXPECT_EQ(qobject_cast<QRadioButton*>(widgetAt(grid, row, 0)) != nullptr, row != 4) << row;
        EXPECT_EQ(panel.radioButton(DominantHue), widgetAt(grid, 1, 0));
        EXPECT_EQ(panel.radioButton(DominantBlue), widgetAt(grid, 7, 0));
        // The last ink unit stands in column 6 + 2 = 8, which makes nine columns.
        EXPECT_EQ(grid->columnCount(), inks ? 9 : 5);
        for (int row = 0; row < grid->rowCount(); ++row)
            EXPECT_EQ(widgetAt(grid, row, 5), nullptr) << "column 5 stays empty, row " << row;

        // No label of the panel shows anything but these texts.
        QStringList shown;
        // findChildren also goes into nested widgets, so a stray label outside the grid would be
        // found too. Both lists are sorted because the order of the children does not matter.
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shown << label->text();
        shown.sort();
        // "B:" occurs twice, for brightness and for blue, and "%" twice, for saturation and
        // brightness.
        QStringList expected = {"#", "%", "%", "B:", "B:", "G:", "H:", "R:", "S:", degree};
        if (inks)
            expected << "%"
                     << "%"
                     << "%"
                     << "%"
                     << "C:"
                     << "K:"
                     << "M:"
                     << "Y:";
        expected.sort();
        EXPECT_EQ(shown, expected) << (inks ? "with inks" : "without inks");
    }
}

TEST(ColorShowerTest, GreyShowsHueZeroAndNoSaturation)
{
    VxColorShower panel(nullptr, VxColor(128, 128, 128), false);
    panel.setVxColor(VxColor(128, 128, 128));
    EXPECT_EQ(panel.hueBox()->value(), 0); // QColor says -1 for no hue
    EXPECT_EQ(panel.saturationBox()->value(), 0);
    // 128 of 255 is 50.2 %, shown as 50.
    EXPECT_EQ(panel.brightnessBox()->value(), 50);
}

TEST(ColorShowerTest, EditsInOneFieldRefreshTheOthersAndSignalOnce)
{
    VxColorShower panel(nullptr, VxColor(0, 0, 0), false);
    panel.setVxColor(VxColor(0, 0, 0));
    QSignalSpy changed(&panel, &VxColorShower::currentColorChanged);

    panel.redBox()->setValue(200); // as the user's edit raises valueChanged
    EXPECT_EQ(changed.count(), 1);
    expectRgb(panel, {200, 0, 0});
    EXPECT_EQ(panel.hexField()->text(), "c8 00 00");
    // Brightness is the largest component: 200 of 255 is 78.4 %, shown as 78.
    EXPECT_EQ(panel.brightnessBox()->value(), 78);

    // Saturation 50 % reads as trunc(50 * 255 / 100) = 127 and shows as 50 again.
    panel.saturationBox()->setValue(50);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(panel.currentColor().hsvSaturation(), 127);
    EXPECT_EQ(panel.saturationBox()->value(), 50);
}

TEST(ColorShowerTest, HexadecimalFieldTable)
{
    struct Case
    {
        const char* typed;
        bool changes;
        Rgb want;
    };
    // The five digits give the same as 0f8000: red 0f is 15, green 80 is 128 and blue 00 is 0.
    const Case cases[] = {
        {"ff8000", true, {255, 128, 0}},
        {"f8000", true, {15, 128, 0}}, // second digit deleted
        {"ff 80 00", true, {255, 128, 0}},
        {"", false, {10, 20, 30}}, // an empty field changes nothing
    };
    // A new panel for each row keeps the result of one text from becoming the start of the next;
    // the empty text can only be judged against the untouched 10, 20, 30.
    for (const Case& c : cases) {
        VxColorShower panel(nullptr, VxColor(10, 20, 30), false);
        panel.setVxColor(VxColor(10, 20, 30));
        QSignalSpy changed(&panel, &VxColorShower::currentColorChanged);
        // Hands the text over directly and not through the field, so texts its mask would shape
        // differently can be tried as they are.
        panel.RawHexEdited(QString::fromLatin1(c.typed));
        EXPECT_EQ(changed.count(), c.changes ? 1 : 0) << c.typed;
        expectRgb(panel, c.want);
    }
}

TEST(ColorShowerTest, TypingIntoTheMaskedHexFieldChangesTheColour)
{
    VxColorShower panel(nullptr, VxColor(0, 0, 0), false);
    panel.setVxColor(VxColor(0, 0, 0));
    // The selection lets the first key replace the old text. The blanks shown between the pairs
    // are not typed.
    panel.hexField()->selectAll();
    QTest::keyClicks(panel.hexField(), "ff8000");
    expectRgb(panel, {255, 128, 0});
}

TEST(ColorShowerTest, RadioButtonsAnnounceTheirComponentOnce)
{
    VxColorShower panel(nullptr, VxColor(), false);
    QSignalSpy spy(&panel, &VxColorShower::DominantColorComponentChanged);
    // Goes through the components by number, which needs the enumeration to run without gaps from
    // DominantHue to DominantBlue.
    for (int id = DominantHue; id <= DominantBlue; ++id) {
        spy.clear();
        // Checking a button that is already on toggles nothing and would raise no signal.
        if (id == DominantBrightness)
            panel.radioButton(DominantHue)->setChecked(true); // move away first
        // Moving away can raise a signal of its own, which must not be counted.
        spy.clear();
        panel.radioButton(DominantComponentId(id))->setChecked(true);
        ASSERT_EQ(spy.count(), 1) << id; // the button going off says nothing
        EXPECT_EQ(spy.at(0).at(0).value<DominantComponentId>(), id);
        EXPECT_EQ(panel.dominantComponent(), id);
    }
}

TEST(ColorShowerTest, LowerHalfOfTheSwatchRestoresTheInitialColour)
{
    VxColorShower panel(nullptr, VxColor(30, 60, 90), false);
    panel.setVxColor(VxColor(30, 60, 90));
    // Makes the current colour differ from the loaded one, so that restoring it is a real change.
    panel.greenBox()->setValue(255);
    QSignalSpy changed(&panel, &VxColorShower::currentColorChanged);
    VxColorShowLabel* swatch = panel.swatch();
    const QPoint upper = swatch->upperRect().center();
    QTest::mouseClick(swatch, Qt::LeftButton, {}, upper);
    EXPECT_EQ(changed.count(), 0); // the upper half does nothing
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->lowerRect().center());
    EXPECT_EQ(changed.count(), 1);
    expectRgb(panel, {30, 60, 90});
}

TEST(ColorShowerTest, InkFieldsRoundTripThroughTheColourManager)
{
    // For every RGB colour the ink values shown convert back to it.
    for (const Rgb c : {Rgb{255, 128, 0}, Rgb{12, 200, 99}, Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{90, 90, 90}}) {
        const auto inks = VxColorShower::inksOf(QColor(c.r, c.g, c.b));
        // RGB fills three of the four places; the fourth stays unused.
        short in[4], out[4] = {};
        for (int i = 0; i < 4; ++i)
            in[i] = short(inks[size_t(i)]);
        ColorManager::convertColorModel(VxColor::CMYK, in, VxColor::RGB, out);
        // Whole numbers lose the fractions of the ink values, so each component may be off by one.
        EXPECT_NEAR(out[0], c.r, 1) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(out[1], c.g, 1);
        EXPECT_NEAR(out[2], c.b, 1);
    }
}

TEST(ColorShowerTest, InkEditMakesTheColourCmykAndAnRgbEditClearsIt)
{
    VxColorShower panel(nullptr, VxColor(255, 255, 255), true);
    panel.setVxColor(VxColor(255, 255, 255));
    ASSERT_NE(panel.inkBox(1), nullptr);
    EXPECT_EQ(panel.inkBox(1)->value(), 0); // white: no magenta ink
    panel.inkBox(1)->setValue(100);         // full magenta
    EXPECT_TRUE(panel.isCmyk());
    // The stored scale runs against the box: 100 % ink is stored as 0 and no ink as 255.
    EXPECT_EQ(panel.cmykValues()[1], 0.0f);
    expectRgb(panel, {255, 0, 255});
    // Blue stands at 255 here, so 0 is a change that raises valueChanged; setting 255 again would
    // raise nothing.
    panel.blueBox()->setValue(0);
    EXPECT_FALSE(panel.isCmyk());
}

TEST(ColorShowerTest, LoadingACmykValueKeepsItsInksAndShowsItsRgb)
{
    // A CMYK value goes through the colour hook to RGB, never through
    // components that were not set. The hook is the filter module's; put
    // back whatever was there before.
    struct HookGuard
    {
        // The member is initialised before the constructor body runs, so it holds the old hook
        // when the body replaces it. The guard is declared before the panel and therefore
        // destroyed after it, which keeps the hook in place for the panel's whole life.
        ColorConversionFunction saved = colorConversionHook;
        HookGuard() { colorConversionHook = identityColorConversion; }
        ~HookGuard() { colorConversionHook = saved; }
    } guard;
    VxColor cmyk;
    cmyk.fromString("CMYK: 255 0 255 255 "); // full magenta
    VxColorShower panel(nullptr, cmyk, true);
    panel.setVxColor(cmyk);
    EXPECT_TRUE(panel.isCmyk());
    EXPECT_EQ(panel.inkBox(1)->value(), 100);
    EXPECT_EQ(panel.inkBox(0)->value(), 0);
    expectRgb(panel, {255, 0, 255});
}

} // namespace
