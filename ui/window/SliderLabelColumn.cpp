#include "ui/window/SliderLabelColumn.h"

#include "library/exchange/InterfaceFont.h"

#include <QFontMetrics>

int labelColumnThatFits(int labelColumn, int controlWidth)
{
    if (labelColumn <= 0)
        return labelColumn;
    // The narrowest row a slider gets: inside a titled box (8 pixels of
    // margin either side), less the control's own right margin.
    const int row = controlWidth - 2 * 8 - 2;
    // The row holds the label column, 4 pixels, the slider, 4 pixels and the
    // value box, as wide as "-100.00" with its margins.
    const int box = QFontMetrics(InterfaceFont::font(4)).horizontalAdvance(QStringLiteral("-100.00")) + 8;
    const int shortestSlider = row / 4;
    return labelColumn + 4 + shortestSlider + 4 + box <= row ? labelColumn : 0;
}
