// A pane measures a value box before it builds one: the static measure is
// the width sizeHint() gives a box of that range, font and style.

#include "ui/controls/SliderEditBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

// Builds a fresh box for each pairing of style, font and range, and compares its hint with the
// static width worked out from the same inputs. The box gets its style, font and range before the
// hint is read, so both sides describe the same state. A mismatch does not stop the loops, so one
// run reports them all.
TEST(SliderEditBoxMeasure, TheStaticMeasureIsTheBoxesSizeHint)
{
    const struct
    {
        // Rows marked as integers are cast to int below, so their bounds must be whole and fit an
        // int, as -2147483647 does.
        double min, max;
        bool integers;
    } ranges[] = {
        {0, 100, false},
        {0, 100, true},
        {-100, 100, true},
        {-3, 3, false},
        {0.2, 5, false},
        {20, 100, true},
        {-100000, 0, true},
        {0, 10000, false},
        {-200, 200, true},
        {-1e6, 1e6, false},
        {-2147483647, 2147483647, true},
    };
    QFont large = QApplication::font();
    large.setPixelSize(24);
    QFont small = QApplication::font();
    small.setPointSize(7);
    QFont bold = QApplication::font();
    bold.setBold(true);
    bold.setPixelSize(15);
    const QFont fonts[] = {QApplication::font(), large, small, bold};
    int measured = 0;
    for (const QString& styleName : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        // The factory returns null for a style it cannot create. setStyle() takes no ownership, so
        // the style is declared outside the loops to outlive each box.
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        ASSERT_TRUE(style) << styleName.toStdString();
        for (const QFont& font : fonts) {
            for (const auto& r : ranges) {
                SliderEditBox box;
                box.setStyle(style.get());
                box.setFont(font);
                if (r.integers)
                    box.SetIntRange(int(r.min), int(r.max));
                else
                    box.SetDoubleRange(r.min, r.max);
                EXPECT_EQ(SliderEditBox::widthForRange(r.min, r.max, r.integers, font, style.get()),
                          box.sizeHint().width())
                    << styleName.toStdString() << " " << font.toString().toStdString() << " " << r.min << ".." << r.max
                    << (r.integers ? " integers" : " two decimals");
                ++measured;
            }
        }
        // The measure follows the font and the range, so the table above
        // compares different widths.
        EXPECT_GT(SliderEditBox::widthForRange(0, 100, false, large, style.get()),
                  SliderEditBox::widthForRange(0, 100, false, small, style.get()));
        // Font and style are equal on both sides, so only the range can widen the box.
        EXPECT_GT(SliderEditBox::widthForRange(-1e6, 1e6, false, small, style.get()),
                  SliderEditBox::widthForRange(0, 100, false, small, style.get()));
    }
    // 88 comparisons; a row added to a table changes its factor here.
    EXPECT_EQ(measured, 2 * 4 * 11);
}
