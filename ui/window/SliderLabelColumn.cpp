#include "ui/window/SliderLabelColumn.h"

#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"

#include <QApplication>

int labelColumnThatFits(int labelColumn, int controlWidth)
{
    if (labelColumn <= 0)
        return labelColumn;
    // The narrowest row a slider gets: inside a titled box (8 pixels of
    // margin either side), less the control's own right margin.
    const int row = controlWidth - 2 * 8 - 2;
    // The row holds the label column, 4 pixels, the slider, 4 pixels and the
    // value box, here as wide as the box of an ordinary range (0 .. 100.00);
    // the pane's ranges need no wider one.
    // Measured, not built: a pane asks this for every slider group.
    const int box = SliderEditBox::widthForRange(0.0, 100.0, false, QApplication::font(), QApplication::style());
    return labelColumn + 4 + SliderControl::shortestSliderLength() + 4 + box <= row ? labelColumn : 0;
}
