#include "ui/toning/SplitToning.h"

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "render/passes/SplitToning.h"
#include "tests/support/WaitUntil.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/IntSliderControl.h"

#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>

namespace {

constexpr int kBW1s = fourCharCode("BW1s");
constexpr int kBW1c = fourCharCode("BW1c");
constexpr int kBW1p = fourCharCode("BW1p");
constexpr int kBW2s = fourCharCode("BW2s");
constexpr int kBW2c = fourCharCode("BW2c");
constexpr int kBW2p = fourCharCode("BW2p");

class FakeWindow : public IControlWindow
{
public:
    explicit FakeWindow(int mode)
        : params(std::make_shared<MediaParams>())
    {
        params->setValue(fourCharCode("FiMO"), mode);
        setControlWindow(this);
    }
    ~FakeWindow() override { setControlWindow(nullptr); }
    MediaParamsPtr currentParameters() const override { return params; }
    int labelColumnWidth(const QStringList&) const override { return 60; }
    MediaParamsPtr params;
};

// A control laid out at a known width, shown, its first render done.
struct ShownControl
{
    SplitToning control;
    explicit ShownControl(int width = 220)
    {
        control.resize(width, 140);
        control.show();
        // The layout would otherwise size the bar as the sub-controls ask.
        control.gradientBar()->setFixedWidth(width);
        QTest::qWait(10);
        waitIdle();
    }
    void waitIdle()
    {
        QElapsedTimer t;
        t.start();
        while ((control.isGradientBusy() || control.isGradientPending()) && t.elapsed() < 5000)
            QTest::qWait(5);
    }
};

// The row computed here from the kernels alone: a grey ramp of n pixels
// toned by the grey or the colour kernel, truncated to bytes.
std::vector<uint8_t> referenceRow(bool colourFilm, int n, const QString& c1, const QString& c2, int s1, int s2, int p1,
                                  int p2)
{
    const PixelFormat rgbFormat(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer rgb(rgbFormat, IntRect(0, 0, n, 1), 4);
    if (colourFilm) {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                rgb.samplesAt<float>(i, 0)[c] = float(i) / float(n - 1);
        applySplitToningColor(rgb, c1, c2, s1 * 0.01f, s2 * 0.01f, p1 * 0.01f, p2 * 0.01f);
    } else {
        const PixelFormat greyFormat(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
        VxImageBuffer grey(greyFormat, IntRect(0, 0, n, 1), 4);
        for (int i = 0; i < n; ++i)
            grey.samplesAt<float>(i, 0)[0] = float(i) / float(n - 1);
        applySplitToningGray(grey, rgb, c1, c2, s1 * 0.01f, s2 * 0.01f, p1 * 0.01f, p2 * 0.01f);
    }
    std::vector<uint8_t> row;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            float v = rgb.samplesAt<float>(i, 0)[c];
            v = v < 0 ? 0 : (v > 1 ? 1 : v);
            row.push_back(uint8_t(v * 255.0f));
        }
    return row;
}

void pushValues(SplitToning& control, const QString& c1, const QString& c2, int s1, int s2, int p1, int p2)
{
    control.SetValueWithKey(kBW1c, c1);
    control.SetValueWithKey(kBW2c, c2);
    control.SetValueWithKey(kBW1s, s1);
    control.SetValueWithKey(kBW2s, s2);
    control.SetValueWithKey(kBW1p, p1);
    control.SetValueWithKey(kBW2p, p2);
}

// The cartridges: the ink's colour shows through a clear window, the selected
// one is lighter in the window's upper rows, and the point at column 10,
// row 20 marks the ink's place; the masks are the whole silhouette.
TEST(SplitToningTest, TheInkCartridgesAreDrawnToSize)
{
    struct Pixel
    {
        int x, y;
        int alpha;
        QRgb colour; // compared when alpha > 0
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    const Pixel plain[] = {{10, 2, 0, 0},       {4, 4, 255, black},   {16, 14, 255, black}, {3, 8, 0, 0},
                           {17, 8, 0, 0},       {6, 6, 0, 0},         {14, 13, 0, 0},       {10, 9, 0, 0},
                           {5, 6, 255, black},  {10, 20, 255, black}, {9, 20, 0, 0},        {11, 20, 0, 0},
                           {5, 15, 255, black}, {4, 15, 0, 0},        {15, 15, 255, black}, {16, 15, 0, 0}};
    const Pixel selected[] = {{6, 6, 76, white},    {14, 9, 76, white}, {10, 10, 0, 0}, {14, 13, 0, 0},
                              {10, 20, 255, black}, {4, 4, 255, black}, {10, 2, 0, 0}};
    const Pixel mask[] = {{10, 9, 255, black}, {6, 6, 255, black}, {10, 20, 255, black}, {9, 20, 0, 0}, {3, 8, 0, 0}};
    const struct
    {
        const char* name;
        const Pixel* pixels;
        size_t count;
    } icons[] = {{":/icons/ink.png", plain, std::size(plain)},
                 {":/icons/ink_selected.png", selected, std::size(selected)},
                 {":/icons/ink-mask.png", mask, std::size(mask)},
                 {":/icons/ink_selected-mask.png", mask, std::size(mask)}};
    for (const auto& icon : icons) {
        const QImage image = QImage(QString::fromLatin1(icon.name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(21, 21)) << icon.name;
        for (size_t i = 0; i < icon.count; ++i) {
            const Pixel& p = icon.pixels[i];
            const QRgb got = image.pixel(p.x, p.y);
            EXPECT_EQ(qAlpha(got), p.alpha) << icon.name << " at " << p.x << "," << p.y;
            if (p.alpha > 0)
                EXPECT_EQ(got & 0xffffff, p.colour & 0xffffff) << icon.name << " at " << p.x << "," << p.y;
        }
    }
}

// The bar shows what the photograph's kernels make of a black-to-white
// ramp, in both film modes, pixel for pixel.
TEST(SplitToningTest, GradientRowEqualsTheKernel)
{
    struct Case
    {
        const char* mode;
        bool colourFilm;
        const char* ink1;
        const char* ink2;
        int s1, s2, p1, p2;
    };
    const Case cases[] = {
        {"l4bw", false, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 80, 60, 85, 20},
        {"l4cf", true, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 80, 60, 85, 20},
        {"l4bw", false, "RGB: 255 0 0 ", "RGB: 0 255 0 ", 100, 100, 0, 100},
        {"l4cf", true, "RGB: 10 120 230 ", "not a colour", 45, 100, 50, 50},
    };
    for (const Case& c : cases) {
        FakeWindow window(fourCharCodeFrom(c.mode));
        ShownControl shown(220);
        pushValues(shown.control, c.ink1, c.ink2, c.s1, c.s2, c.p1, c.p2);
        shown.waitIdle();
        const QImage& g = shown.control.gradientBar()->gradient;
        const int n = shown.control.gradientBar()->width() - 20;
        ASSERT_GT(n, 100);
        ASSERT_EQ(g.width(), n) << c.mode;
        ASSERT_EQ(g.height(), 1);
        const std::vector<uint8_t> expected = referenceRow(c.colourFilm, n, c.ink1, c.ink2, c.s1, c.s2, c.p1, c.p2);
        int differing = 0;
        for (int i = 0; i < n; ++i) {
            const QRgb p = g.pixel(i, 0);
            differing +=
                qRed(p) != expected[3 * i] || qGreen(p) != expected[3 * i + 1] || qBlue(p) != expected[3 * i + 2];
        }
        EXPECT_EQ(differing, 0) << c.mode << " " << c.ink1;
        // Toning actually happened: the row is not the plain ramp.
        EXPECT_NE(qRed(g.pixel(100, 0)), qBlue(g.pixel(100, 0))) << c.mode;
    }
}

// Requests during a render collapse into one follow-up render that takes
// the values current when it starts.
TEST(SplitToningTest, OnlyOneFollowUpRenderIsQueued)
{
    FakeWindow window(fourCharCode("l4bw"));
    ShownControl shown(120);
    const int before = shown.control.gradientRenderCount();
    // The GUI thread does not return to its event loop here, so the first
    // render's completion cannot arrive in between: every later request
    // finds the control busy.
    for (int strength = 10; strength <= 60; strength += 10)
        shown.control.SetValueWithKey(kBW1s, strength);
    EXPECT_TRUE(shown.control.isGradientBusy());
    EXPECT_TRUE(shown.control.isGradientPending());
    EXPECT_EQ(shown.control.gradientRenderCount(), before + 1);
    shown.waitIdle();
    EXPECT_EQ(shown.control.gradientRenderCount(), before + 2);
    const int n = shown.control.gradientBar()->width() - 20;
    const std::vector<uint8_t> expected = referenceRow(false, n, "RGB: 0 0 0", "RGB: 0 0 0", 60, 0, 50, 50);
    for (int i = 0; i < n; i += 7)
        EXPECT_EQ(qRed(shown.control.gradientBar()->gradient.pixel(i, 0)), expected[3 * i]) << i;
}

// Below 22 pixels there is no room for a ramp: nothing is drawn and
// nothing is rendered; the last gradient stays for a wider bar.
TEST(SplitToningTest, NarrowBarDrawsAndRendersNothing)
{
    for (int width : {0, 5, 20, 21}) {
        SplitToning control;
        control.gradientBar()->resize(width, 55);
        const int before = control.gradientRenderCount();
        control.SetValueWithKey(kBW1s, 50);
        EXPECT_EQ(control.gradientRenderCount(), before) << width;
        EXPECT_FALSE(control.isGradientBusy());
        EXPECT_TRUE(control.gradientBar()->gradientRect().isEmpty()) << width;
        QImage canvas(qMax(width, 1), 55, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        control.gradientBar()->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(canvas.pixel(0, 40), 0u) << width;
    }
    SplitToning control;
    control.gradientBar()->resize(22, 55);
    control.SetValueWithKey(kBW1s, 50);
    EXPECT_EQ(control.gradientBar()->gradientRect(), QRect(10, 30, 2, 15));
    EXPECT_TRUE(control.isGradientBusy());
    QElapsedTimer t;
    t.start();
    while (control.isGradientBusy() && t.elapsed() < 5000)
        QTest::qWait(5);
    EXPECT_EQ(control.gradientBar()->gradient.width(), 2);
}

// Showing values forwards them to the sub-controls and emits nothing; a
// position from outside is used as it is, also beyond 0..100.
TEST(SplitToningTest, ShowingValuesEmitsNothing)
{
    ShownControl shown;
    QSignalSpy values(&shown.control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&shown.control, &SplitToning::AddUndoStep);
    shown.control.SetValueWithKey(kBW2s, 42);
    shown.control.SetValueWithKey(kBW1p, 150);
    shown.control.SetValueWithKey(kBW1c, "RGB: 10 20 30 ");
    shown.control.SetValueWithKey(kBW2c, "garbage");
    const int before = shown.control.gradientRenderCount();
    shown.waitIdle();
    shown.control.SetValueWithKey(fourCharCode("BWcc"), "0 40 -10 0 -40 10");
    shown.waitIdle();
    EXPECT_EQ(shown.control.gradientRenderCount(), before + 1); // the pending one only
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(shown.control.strengthSlider(2)->ValueForPosition(shown.control.strengthSlider(2)->Slider()->value()),
              42);
    EXPECT_EQ(shown.control.inkPosition(1), 150);
    // x = trunc(150 (W - 20) / 100 + 10) - w / 2: off the right end of the ramp.
    const Handles* h1 = shown.control.handle(1);
    const int w = shown.control.gradientBar()->width();
    EXPECT_EQ(h1->x(), int(150 * (w - 20) / 100.0 + 10) - h1->width() / 2);
    EXPECT_EQ(h1->color, QColor(10, 20, 30));
    EXPECT_EQ(shown.control.handle(2)->color, QColor(192, 192, 192));
}

// Sub-control edits come out as the control's own.
TEST(SplitToningTest, SubControlEditsAreReemitted)
{
    ShownControl shown;
    QSignalSpy values(&shown.control, &ParameterControl::ValueChanged);
    QSignalSpy undo(&shown.control, &SplitToning::AddUndoStep);
    emit shown.control.strengthSlider(1)->ValueChanged(kBW1s, 70);
    emit shown.control.strengthSlider(1)->AddUndoStep();
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kBW1s);
    EXPECT_EQ(values.at(0).at(1).toInt(), 70);
    EXPECT_EQ(undo.count(), 1);
}

struct Recorder : QObject
{
    QStringList events;
    void value(int key, QVariant v) { events << fourCharCodeText(key) + " " + v.toString(); }
    void undo() { events << "undo"; }
};

void mouseOn(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, w->height() / 2), w->mapToGlobal(QPoint(x, w->height() / 2)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag reports the pointer's position on the ramp, truncated and
// clamped; the release's undo step comes after the last position, even
// when the 1 ms report has not fired yet.
TEST(SplitToningTest, DragReportsPositionsThenOneUndoStep)
{
    ShownControl shown(220);
    const SplitToningBar* bar = shown.control.gradientBar();
    auto barX = [bar](double position) { return int(10 + position * (bar->width() - 20) / 100.0 + 0.5); };
    Recorder rec;
    QObject::connect(&shown.control, &ParameterControl::ValueChanged, &rec, &Recorder::value);
    QObject::connect(&shown.control, &SplitToning::AddUndoStep, &rec, &Recorder::undo);
    Handles* h2 = shown.control.handle(2);
    mouseOn(h2, QEvent::MouseButtonPress, h2->width() / 2, Qt::LeftButton);
    EXPECT_TRUE(h2->isSelected());
    EXPECT_FALSE(shown.control.handle(1)->isSelected());
    EXPECT_TRUE(rec.events.isEmpty());

    struct Move
    {
        int barX;
        int position;
    };
    // Between positions 37 and 38 -> 37; left of the ramp -> 0; right of it -> 100; 99.9 -> 99.
    for (const Move& m : {Move{barX(37.6), 37}, Move{-40, 0}, Move{barX(100) + 200, 100}, Move{barX(99.7), 99}}) {
        const int x = m.barX - h2->x();
        rec.events.clear();
        mouseOn(h2, QEvent::MouseMove, x, Qt::LeftButton);
        waitUntil([&] { return !rec.events.isEmpty(); }); // the 1 ms report
        EXPECT_EQ(rec.events.last(), QString("BW2p %1").arg(m.position)) << m.barX;
    }
    rec.events.clear();
    // Move and release at once: the timer has had no chance to fire.
    const int mid = barX(50.2);
    mouseOn(h2, QEvent::MouseMove, mid - h2->x(), Qt::LeftButton);
    mouseOn(h2, QEvent::MouseButtonRelease, mid - h2->x(), Qt::NoButton);
    EXPECT_EQ(rec.events, QStringList({"BW2p 50", "undo"}));
    QTest::qWait(20);
    EXPECT_EQ(rec.events, QStringList({"BW2p 50", "undo"}));

    // A press and release without a move: only the undo step.
    rec.events.clear();
    mouseOn(h2, QEvent::MouseButtonPress, 5, Qt::LeftButton);
    mouseOn(h2, QEvent::MouseButtonRelease, 5, Qt::NoButton);
    QTest::qWait(10);
    EXPECT_EQ(rec.events, QStringList({"undo"}));
}

} // namespace
