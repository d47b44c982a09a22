#include "ui/aperture/KernelControl.h"

#include "params/FourCharCode.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "tests/support/WaitUntil.h"
#include "ui/controls/ControlWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int kShape = fourCharCode("BKas");

// Registers itself as the control window for its lifetime. Declare it before the selectors that
// use it, so that it is destroyed after them.
struct Window : IControlWindow
{
    // Handed out as the same shared set on each call, so a test can read here what the control
    // wrote.
    MediaParamsPtr params = std::make_shared<MediaParams>();
    Window() { setControlWindow(this); }
    ~Window() override { setControlWindow(nullptr); }
    MediaParamsPtr currentParameters() const override { return params; }
    int labelColumnWidth(const QStringList&) const override { return 60; }
};

// A control with a log of its signals: a value change is logged as "BKas Internal&Heart", an undo
// step as "undo". Tests clear the log after their set-up, because setting a value logs an entry
// too.
struct Selector
{
    KernelControl control{kShape, "", "Shape of the aperture opening.", QSize(60, 60), nullptr};
    QStringList events;
    Selector()
    {
        QObject::connect(&control, &ParameterControl::ValueChanged, &control,
                         [this](int key, QVariant v) { events << fourCharCodeText(key) + " " + v.toString(); });
        QObject::connect(&control, &BaseImageSelector::AddUndoStep, &control, [this] { events << "undo"; });
    }
    QImage shown() const { return control.previewButton()->icon().pixmap(QSize(60, 60)).toImage(); }
};

// The preview the kernel code itself draws, made into an icon image here.
QImage directPreview(const QString& id)
{
    float radius = 28.0f;
    // 10 * 0.01 * 28 * 0.3 = 0.84, so the radius drawn is 27.16.
    radius -= float(10 * 0.01 * radius * 0.3); // the registered Creamy of 10
    ApertureKernel kernel;
    createApertureKernel(id, radius, 0, 0, 10, 0, false, kernel);
    SingleChannelImage<float> image(IntRect(0, 0, 60, 60));
    kernel.renderPreview(0, 0, 0, image);
    QImage out(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Clamping first keeps the grey within 0 to 255; the cast then truncates, so 0.5 gives
            // 127. The icons are compared for exact equality, so rounding here instead would break
            // the match.
            const float v = std::min(std::max(*image.pixelPtr(x, y), 0.0f), 1.0f);
            const int g = int(v * 255);
            out.setPixel(x, y, qRgba(g, g, g, g));
        }
    return out;
}

// An icon keeps the shape in its alpha channel (a pixmap may premultiply).
bool sameAlpha(const QImage& a, const QImage& b)
{
    // The loops take their bounds from the first image alone, so the sizes must agree before any
    // pixel of the second is read. Two null images count as equal.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(a.pixel(x, y)) != qAlpha(b.pixel(x, y)))
                return false;
    return true;
}

TEST(KernelControlTest, ShowingAValueEmitsItWithoutAnUndoStep)
{
    Selector s;
    s.control.SetValueWithKey(kShape, "Internal&Heart");
    EXPECT_EQ(s.events, QStringList({"BKas Internal&Heart"}));
    EXPECT_EQ(s.control.currentImageId(), "Internal&Heart");
    EXPECT_EQ(s.control.displayNameLabel()->text(), "Heart");
    EXPECT_TRUE(s.control.previousArrow()->isEnabled());
    EXPECT_TRUE(s.control.nextArrow()->isEnabled());
    EXPECT_TRUE(sameAlpha(s.shown(), directPreview("Internal&Heart")));

    // Foreign keys, unknown ids and image paths change nothing.
    s.events.clear();
    // The last two differ from real ids only in the case of one letter: ids match
    // case-sensitively.
    for (const char* id : {"Internal&12 Blades", "/home/me/bokeh.png", "internal&Heart", "Internal&circle"})
        s.control.SetValueWithKey(kShape, id);
    // The id is valid here, so only the key can be the reason for ignoring it.
    s.control.SetValueWithKey(fourCharCode("BKro"), "Internal&Circle");
    EXPECT_TRUE(s.events.isEmpty());
    EXPECT_EQ(s.control.currentImageId(), "Internal&Heart");
}

// The previews are the kernel's own drawings, and every shape looks
// different.
TEST(KernelControlTest, PreviewsAreTheKernelDrawings)
{
    Selector s;
    QList<QImage> seen;
    for (const QString& id : KernelControl::builtInKernelIds()) {
        const auto image = s.control.imageFor(id);
        // Must stop the test on null, since the image is dereferenced next.
        ASSERT_TRUE(image) << id.toStdString();
        const QImage icon = BaseImageSelector::previewImage(*image);
        // No pixmap lies between the two images, so every channel can be compared, not just alpha.
        EXPECT_EQ(icon, directPreview(id)) << id.toStdString();
        EXPECT_FALSE(seen.contains(icon)) << id.toStdString();
        EXPECT_EQ(qAlpha(icon.pixel(30, 30)), 255) << id.toStdString(); // the opening's middle
        // The corner is about 42 pixels from the middle, beyond the radius of 27.16.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << id.toStdString();
        seen << icon;
    }
    EXPECT_EQ(s.control.imageFor("Custom&Star"), nullptr);
}

TEST(KernelControlTest, ArrowsStepWithoutWrapping)
{
    Selector s;
    s.control.SetValueWithKey(kShape, "Internal&Circle");
    EXPECT_FALSE(s.control.previousArrow()->isEnabled());
    s.events.clear();
    // Called directly, because a click on the disabled arrow would not reach the slot; the slot
    // itself has to stop at the first shape.
    s.control.MoveToPrevious();
    EXPECT_TRUE(s.events.isEmpty());
    s.control.nextArrow()->click();
    EXPECT_EQ(s.events, QStringList({"BKas Internal&Heart", "undo"}));
    s.control.SetValueWithKey(kShape, "Internal&11 Blades");
    EXPECT_FALSE(s.control.nextArrow()->isEnabled());
    s.events.clear();
    s.control.MoveToNext();
    EXPECT_TRUE(s.events.isEmpty());
    s.control.MoveToPrevious();
    // Unlike a value set by key, a step by the user adds an undo step, after the value change.
    EXPECT_EQ(s.events, QStringList({"BKas Internal&10 Blades", "undo"}));
}

TEST(KernelControlTest, SameIdRefreshesLaterAndEmptyIdMeansTheFirst)
{
    Window window;
    {
        Selector s;
        // Fresh: the empty id becomes the circle in the window's set, but
        // nothing is emitted, the shown id having been empty as well.
        s.control.SelectImage(QString(), true);
        EXPECT_EQ(window.params->value(kShape).toString(), "Internal&Circle");
        EXPECT_EQ(s.control.currentImageId(), "Internal&Circle");
        EXPECT_TRUE(s.events.isEmpty());
        // Choosing the shown id again sends no signal but still schedules a refresh.
        s.control.SelectImage("Internal&Circle", true);
        EXPECT_TRUE(s.events.isEmpty());
        EXPECT_TRUE(s.control.isRefreshPending());
        // The 10 ms refresh comes, however late a loaded machine runs it.
        waitUntil([&] { return !s.control.isRefreshPending(); });
    }
    Selector s;
    s.control.SetValueWithKey(kShape, "Internal&Heart");
    s.events.clear();
    // Heart is shown this time, so the empty id is a real change to the first shape and is both
    // emitted and undoable.
    s.control.SelectImage(QString(), true);
    EXPECT_EQ(s.events, QStringList({"BKas Internal&Circle", "undo"}));
    // The arrows on a fresh selector go the same way.
    Selector fresh;
    // With nothing shown yet, stepping forward lands on the first shape, not the second.
    fresh.control.nextArrow()->click();
    EXPECT_EQ(fresh.control.currentImageId(), "Internal&Circle");
}

TEST(KernelControlTest, NamesAndIds)
{
    Selector s;
    struct Case
    {
        const char* id;
        const char* shortName;
    };
    // A short name needs exactly two parts around a single "&"; three parts, one part or an empty
    // second part give an empty name.
    for (const Case& c : {Case{"Internal&Heart", "Heart"}, Case{"Internal&Heart&2", ""}, Case{"Internal", ""},
                          Case{"&", ""}, Case{"Internal&", ""}})
        EXPECT_EQ(s.control.shortName(c.id), QString(c.shortName)) << c.id;
    EXPECT_EQ(s.control.displayName("Internal&7 Blades"), "7 Blades");
    // Without a short name the display name falls back to the whole id.
    EXPECT_EQ(s.control.displayName("Something"), "Something");
    EXPECT_TRUE(isInternalKernelId("Internal&Circle"));
    EXPECT_FALSE(isInternalKernelId("internal&Circle"));
    EXPECT_EQ(s.control.title(), "Kernel Shapes");
    EXPECT_EQ(s.control.allImages(), KernelControl::builtInKernelIds());
}

// The dialog offers every shape with its preview; choosing one selects it
// with an undo step and closes the dialog.
TEST(KernelControlTest, DialogChoosesAShape)
{
    Selector s;
    s.control.SetValueWithKey(kShape, "Internal&Heart");
    s.events.clear();
    bool checked = false;
    // Queued before the click, because the click returns only once the dialog has closed; the
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        QDialog* dialog = s.control.shapesDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Aperture Shape");
        auto* list = dialog->findChild<QListWidget*>("BaseImageSelector");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 11);
        EXPECT_EQ(list->minimumSize(), QSize(267, 368));
        EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "Internal&Heart");
        EXPECT_TRUE(sameAlpha(list->item(4)->icon().pixmap(60, 60).toImage(), directPreview("Internal&5 Blades")));
        checked = true;
        // Changing the current row is itself the choice and closes the dialog, so the checks on
        // the open list come before it.
        list->setCurrentRow(4);
    });
    s.control.previewButton()->click();
    // Shows that the timer's checks ran through to the end, since a failed ASSERT in the lambda
    // leaves only the lambda.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(s.control.shapesDialog()->isVisible());
    EXPECT_EQ(s.events, QStringList({"BKas Internal&5 Blades", "undo"}));
}

} // namespace
