// A slider group's label column stays beside its sliders while the row
// leaves the slider its shortest length and the value box its width; the
// column is decided by measuring, without building a value box.

#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/window/SliderLabelColumn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

namespace {

// Counts the events that reach any value box: building one sends it some
// (its validator arriving as a child, its polish when it is measured).
struct BoxEventCounter : QObject
{
    int events = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<SliderEditBox*>(watched))
            ++events;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST(SliderLabelColumn, TheColumnStaysBesideTheSlidersWhileTheRowHoldsThemAndNoBoxIsBuilt)
{
    // The box of an ordinary range (0 .. 100.00) in the program's font, as a
    // box measures itself.
    SliderEditBox probe;
    probe.SetDoubleRange(0.0, 100.0);
    const int box = probe.sizeHint().width();

    BoxEventCounter counter;
    qApp->installEventFilter(&counter);
    for (int labelColumn : {1, 60, 95, 140}) {
        // The row: the pane's control width less a titled box's margins and
        // the control's own.
        const int widest = labelColumn + 4 + SliderControl::shortestSliderLength() + 4 + box + 2 * 8 + 2;
        EXPECT_EQ(labelColumnThatFits(labelColumn, widest), labelColumn) << labelColumn;
        EXPECT_EQ(labelColumnThatFits(labelColumn, widest + 100), labelColumn) << labelColumn;
        EXPECT_EQ(labelColumnThatFits(labelColumn, widest - 1), 0) << labelColumn << ": labels above";
    }
    EXPECT_EQ(labelColumnThatFits(0, 400), 0);
    EXPECT_EQ(labelColumnThatFits(-1, 400), -1);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.events, 0) << "labelColumnThatFits built a value box to measure one";
}
