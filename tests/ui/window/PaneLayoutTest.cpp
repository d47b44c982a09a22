// The texts of the control pane fit their places, in the language the run
// speaks: every number box holds its range's widest value whole, and no
// label is cut or lies over the control beside it. CTest runs these once in
// English and once under a Japanese locale (pane_layout_in_japanese).
#include "WindowFixture.h"

#include "library/exchange/InterfaceFont.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/ControlLayoutWidget.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace {

// The widest text the box shows over its range: the longer of the two ends
// as the box writes them (two decimals for a real box).
QString widestValueText(const SliderEditBox* box)
{
    QStringList ends;
    if (auto* v = qobject_cast<const QIntValidator*>(box->validator()))
        ends << QString::number(v->bottom()) << QString::number(v->top());
    else if (auto* d = qobject_cast<const QDoubleValidator*>(box->validator()))
        ends << QString::number(d->bottom(), 'f', 2) << QString::number(d->top(), 'f', 2);
    const QFontMetrics metrics = box->fontMetrics();
    QString widest;
    for (const QString& end : ends)
        if (metrics.horizontalAdvance(end) > metrics.horizontalAdvance(widest))
            widest = end;
    return widest;
}

// The room a line edit gives its text: the style's contents rectangle less
// the text margins and the edit's own two pixels on either side.
int textRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    r = r.marginsRemoved(box->textMargins());
    return r.width() - 2 * 2;
}

QString describe(const QWidget* w)
{
    std::ostringstream out;
    out << w->metaObject()->className();
    if (auto* label = qobject_cast<const QLabel*>(w))
        out << " \"" << label->text().toStdString() << '"';
    const QRect g = w->geometry();
    out << " at " << g.x() << ',' << g.y() << ' ' << g.width() << 'x' << g.height();
    return QString::fromStdString(out.str());
}

bool japaneseRun()
{
    return qgetenv("LUMETRA_PANE_LANGUAGE") == "ja";
}

} // namespace

class PaneLayoutTest : public WindowTest
{
protected:
    // The program's own font and style sheet, as its start sets them.
    void SetUp() override
    {
        m_font = QApplication::font();
        QApplication::setFont(InterfaceFont::font(4));
        WindowTestApplication::instance()->initApplicationStyle();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        WindowTestApplication::instance()->setStyleSheet(QString());
        QApplication::setFont(m_font);
    }
    QList<VxRollUpControl*> sections() const
    {
        QList<VxRollUpControl*> found;
        QVBoxLayout* column = peer(window).controlLayout()->sectionLayout();
        for (int i = 0; i < column->count(); ++i)
            if (auto* section = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget()))
                found << section;
        return found;
    }
    // Every section open, so each control is laid out at its real width.
    void openEverySection()
    {
        for (VxRollUpControl* section : sections())
            if (!section->IsExpanded())
                section->ShowHideChildren();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The pane itself: the column of sections and the pinned widgets above it.
    QWidget* pane() const { return peer(window).controlLayout(); }

private:
    QFont m_font;
};

// The run speaks the language it was started for: a Japanese run whose
// catalogue did not load would check the English texts a second time.
TEST_F(PaneLayoutTest, TheRunSpeaksItsLanguage)
{
    open(IHostAdapter::Standalone);
    const QString spread = LumetraWindow::tr("Halation Spread");
    if (japaneseRun())
        EXPECT_NE(spread, QStringLiteral("Halation Spread")) << "the Japanese catalogue was not loaded";
    else
        EXPECT_EQ(spread, QStringLiteral("Halation Spread"));
}

TEST_F(PaneLayoutTest, EveryNumberBoxHoldsTheWidestValueOfItsRange)
{
    open(IHostAdapter::Standalone);
    openEverySection();
    int boxes = 0;
    for (SliderEditBox* box : pane()->findChildren<SliderEditBox*>()) {
        if (!box->isVisibleTo(window))
            continue;
        ++boxes;
        const QString widest = widestValueText(box);
        ASSERT_FALSE(widest.isEmpty()) << "a box without range: " << describe(box).toStdString();
        const QString owner = box->parentWidget() ? box->parentWidget()->toolTip() : QString();
        EXPECT_GE(textRoom(box), box->fontMetrics().horizontalAdvance(widest))
            << "\"" << widest.toStdString() << "\" does not fit " << describe(box).toStdString() << " ("
            << owner.toStdString() << ")";
    }
    // The Basic, Color, Vignette, Focus, Grain, IR and Bokeh sections and
    // Overall Intensity all have boxes.
    EXPECT_GT(boxes, 40);
}

// A slider's label beside its slider, and every other label of the pane,
// shows its whole text and leaves the widgets next to it free.
TEST_F(PaneLayoutTest, NoLabelIsCutOrLiesOverTheControlBesideIt)
{
    open(IHostAdapter::Standalone);
    openEverySection();
    int sliders = 0;
    for (SliderControl* control : pane()->findChildren<SliderControl*>()) {
        if (!control->isVisibleTo(window))
            continue;
        auto* label = control->findChild<QLabel*>(QStringLiteral("SliderLabel"));
        auto* box = control->findChild<SliderEditBox*>();
        ASSERT_TRUE(label && box);
        if (label->text().isEmpty())
            continue;
        ++sliders;
        QWidget* slider = nullptr;
        for (QWidget* w : control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != label && w != box && w->isVisibleTo(control))
                slider = w;
        ASSERT_TRUE(slider);
        EXPECT_FALSE(label->geometry().intersects(slider->geometry()))
            << describe(label).toStdString() << " lies over " << describe(slider).toStdString();
        EXPECT_FALSE(label->geometry().intersects(box->geometry()))
            << describe(label).toStdString() << " lies over " << describe(box).toStdString();
        // The row stays inside the control: nothing is pushed past its edge.
        EXPECT_LE(box->geometry().right(), control->width() - 1) << describe(box).toStdString();
        EXPECT_GE(slider->width(), 40) << describe(label).toStdString() << " left no room for its slider";
    }
    EXPECT_GT(sliders, 40);

    for (QLabel* label : pane()->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap())
            continue;
        const QString text = label->text();
        if (Qt::mightBeRichText(text))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        const int needed = label->fontMetrics().horizontalAdvance(text);
        EXPECT_GE(room, needed) << describe(label).toStdString() << " is cut: it needs " << needed;
        QWidget* parent = label->parentWidget();
        for (QWidget* sibling : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling == label || !sibling->isVisibleTo(parent) || sibling->isWindow())
                continue;
            // The text itself, as the label places it, must not reach into
            // a neighbour.
            const QRect textRect =
                QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                    QSize(needed, label->fontMetrics().height()), label->contentsRect())
                    .translated(label->pos());
            EXPECT_FALSE(textRect.intersects(sibling->geometry()))
                << describe(label).toStdString() << " lies over " << describe(sibling).toStdString();
        }
    }
}
