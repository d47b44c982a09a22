#include "WindowFixture.h"

#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/film/CenterPoint.h"
#include "ui/browser/PreviewItem.h"
#include "ui/window/CenterPickButton.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/VignetteCenterControl.h"

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// What reached the window from the control, in order: "V <text>" for a
// value, "U" for an undo step.
class Recorder : public QObject
{
public:
    explicit Recorder(VignetteCenterControl* c)
    {
        connect(c, &ParameterControl::ValueChanged, this,
                [this](int key, QVariant v) { events << QStringLiteral("V %1 %2").arg(key).arg(v.toString()); });
        connect(c, &VignetteCenterControl::AddUndoStep, this, [this] { events << QStringLiteral("U"); });
    }
    QStringList events;
    QString lastValue() const
    {
        for (int i = events.size() - 1; i >= 0; --i)
            if (events[i].startsWith(QLatin1String("V ")))
                return events[i].section(QLatin1Char(' '), 2);
        return QString();
    }
    int undoSteps() const { return events.count(QStringLiteral("U")); }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint local)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void click(QWidget* w)
{
    const QPoint c = w->rect().center();
    sendMouse(w, QEvent::MouseButtonPress, c);
    sendMouse(w, QEvent::MouseButtonRelease, c);
}

} // namespace

TEST(VignetteCenterText, SixSignificantDigitsWithoutTrailingZeros)
{
    struct Case
    {
        double x, y;
        const char* text;
    };
    const Case cases[] = {
        {0.5, 0.5, "0.5 0.5"},
        {1.0 / 3.0, 0.25, "0.333333 0.25"},
        {0.1 + 0.2, 1.0, "0.3 1"},
        // Outside the image: written as they are, never clamped.
        {-0.125, 1.0625, "-0.125 1.0625"},
        {12.3456789, 0.0, "12.3457 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VignetteCenterControl::centerText(c.x, c.y), QLatin1String(c.text)) << c.x << " " << c.y;
}

TEST(VignetteCenterText, TheWrittenTextReadsBackAsThePoint)
{
    const CenterPoint p = parseCenterPoint(VignetteCenterControl::centerText(0.3, -0.7));
    EXPECT_FLOAT_EQ(p.x, 0.3f);
    EXPECT_FLOAT_EQ(p.y, -0.7f);
}

TEST(VignetteCenterControlAlone, TheDefaultPositionAddsAnUndoStepOnlyWhenCommitted)
{
    VignetteCenterControl c(kKeyVignetteCenter, nullptr, QStringLiteral("Vignette Location:"), QString(), 0);
    Recorder r(&c);
    c.setDefaultPosition(false);
    EXPECT_EQ(r.events, QStringList{QStringLiteral("V %1 0.5 0.5").arg(kKeyVignetteCenter)});
    r.events.clear();
    c.setDefaultPosition(true);
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("V %1 0.5 0.5").arg(kKeyVignetteCenter), QStringLiteral("U")}));
    EXPECT_EQ(c.GetKeys(), QVector<int>{kKeyVignetteCenter});
}

TEST(VignetteCenterControlAlone, ShowingAValueOrAForeignKeyEmitsNothing)
{
    VignetteCenterControl c(kKeyTextureCenter, nullptr, QStringLiteral("Location"), QString(), 40);
    Recorder r(&c);
    c.SetValueWithKey(kKeyTextureCenter, QStringLiteral("0.1 0.2"));
    c.SetValueWithKey(kKeyVignetteCenter, QStringLiteral("garbage"));
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(c.label()->minimumWidth(), 40);
    EXPECT_EQ(c.label()->maximumWidth(), 40);
}

// A pick in a real window: one photograph open in the preview, the control
// in the control pane and registered like every effect control.
class CenterPickTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(photos.isValid());
        const QString path = photos.filePath(QStringLiteral("wide.jpg"));
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(QColor(90, 120, 150));
        ASSERT_TRUE(image.save(path, "JPG"));
        TestWindow* w = open(1, {path});
        w->resize(1400, 900);
        control = new VignetteCenterControl(kKeyVignetteCenter, w, QStringLiteral("Vignette Location:"),
                                            QStringLiteral("Position the vignette"), 0);
        // Over the top left of the window, clear of the picture: the
        // offscreen screen is 800 x 600 and beyond it the pointer finds no
        // widget, so the pane at the right is out of reach.
        control->setParent(w->centralWidget());
        control->setGeometry(10, 10, 200, 30);
        control->show();
        w->registerControl(control);
        recorder = std::make_unique<Recorder>(control);
        QTest::qWait(50);
        for (int i = 0; i < 100 && w->mainScene()->currentState() != MainScene::Preview; ++i)
            QTest::qWait(20);
        ASSERT_EQ(w->mainScene()->currentState(), MainScene::Preview);
        ASSERT_TRUE(w->mainScene()->previewItem());
        ASSERT_FALSE(w->mainScene()->views().isEmpty());
        view = w->mainScene()->views().first();
    }
    void TearDown() override
    {
        recorder.reset();
        WindowTest::TearDown();
    }

    // A point of the viewport at the given fractions of the preview's image.
    QPoint onImage(double fx, double fy) const
    {
        PreviewItem* preview = window->mainScene()->previewItem();
        const QSize s = preview->imageSize();
        const QPointF scene = preview->mapToScene(QPointF(fx * s.width(), fy * s.height()));
        return view->mapFromScene(scene);
    }
    QString current() const { return window->currentParameters()->getString(kKeyVignetteCenter); }
    void setCurrent(const QString& text)
    {
        window->OnUIParameterChanged(kKeyVignetteCenter, text);
        window->AddStepToUndoStack();
    }

    QTemporaryDir photos;
    VignetteCenterControl* control = nullptr;
    std::unique_ptr<Recorder> recorder;
    QGraphicsView* view = nullptr;
};

TEST_F(CenterPickTest, MovesPreviewWithoutUndoAndAReleaseOverThePreviewCommitsOnce)
{
    const int undoBefore = peer(window).undoList().size();
    click(control->button());
    ASSERT_TRUE(control->button()->picking());
    EXPECT_EQ(recorder->events, QStringList{QStringLiteral("V %1 0.5 0.5").arg(kKeyVignetteCenter)})
        << "the pick starts from the default centre";
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

    sendMouse(view->viewport(), QEvent::MouseMove, onImage(0.25, 0.75));
    const CenterPoint moved = parseCenterPoint(current());
    EXPECT_NEAR(moved.x, 0.25, 0.01);
    EXPECT_NEAR(moved.y, 0.75, 0.01);
    EXPECT_EQ(recorder->undoSteps(), 0);

    // Resting on the button previews the default again.
    sendMouse(control->button(), QEvent::MouseMove, control->button()->rect().center());
    EXPECT_EQ(current(), QLatin1String("0.5 0.5"));
    EXPECT_EQ(recorder->undoSteps(), 0);

    // Left of and above the picture, still in the preview: negative
    // fractions, kept as they are.
    const QPoint above = onImage(-0.05, -0.1);
    ASSERT_TRUE(view->viewport()->rect().contains(above));
    sendMouse(view->viewport(), QEvent::MouseButtonPress, above);
    EXPECT_TRUE(control->button()->picking()) << "a press neither ends the pick nor reaches the preview";
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, above);
    EXPECT_FALSE(control->button()->picking());
    EXPECT_FALSE(QApplication::overrideCursor());
    const CenterPoint committed = parseCenterPoint(current());
    EXPECT_NEAR(committed.x, -0.05, 0.01);
    EXPECT_NEAR(committed.y, -0.1, 0.01);
    EXPECT_EQ(recorder->undoSteps(), 1);
    EXPECT_EQ(recorder->events.last(), QLatin1String("U"));
    EXPECT_EQ(peer(window).undoList().size(), undoBefore + 1);
    EXPECT_EQ(peer(window).undoList().last().getString(kKeyVignetteCenter), current());

    // The pick is over: the application's events pass untouched again.
    recorder->events.clear();
    sendMouse(view->viewport(), QEvent::MouseMove, onImage(0.5, 0.5));
    EXPECT_TRUE(recorder->events.isEmpty());
}

TEST_F(CenterPickTest, AReleaseOnTheButtonCommitsTheMiddle)
{
    setCurrent(QStringLiteral("0.2 0.3"));
    const QPoint onButton = control->button()->mapToGlobal(control->button()->rect().center());
    ASSERT_EQ(QApplication::widgetAt(onButton), control->button());
    click(control->button());
    sendMouse(view->viewport(), QEvent::MouseMove, onImage(0.9, 0.1));
    sendMouse(control->button(), QEvent::MouseButtonPress, control->button()->rect().center());
    sendMouse(control->button(), QEvent::MouseButtonRelease, control->button()->rect().center());
    EXPECT_FALSE(control->button()->picking());
    EXPECT_EQ(current(), QLatin1String("0.5 0.5"));
    EXPECT_EQ(recorder->undoSteps(), 1);
    EXPECT_EQ(recorder->events.last(), QLatin1String("U"));
}

// A pick that ends over the control pane, over a view other than the
// preview or outside every window puts back
// the centre the parameter had before the pick, not the last preview, and
// adds no undo step: the history already holds that value.
TEST_F(CenterPickTest, AReleaseElsewhereRestoresTheValueFromBeforeThePick)
{
    struct Case
    {
        const char* where;
        const char* before;
    };
    // Another graphics view in the window, as the preset browser is one.
    auto* otherView = new QGraphicsView;
    otherView->setFixedSize(120, 30);
    otherView->setParent(window->centralWidget());
    otherView->move(230, 10);
    otherView->show();
    QTest::qWait(20);
    // The releases below must land on what they name, not on no widget.
    auto under = [](QWidget* w) { return QApplication::widgetAt(w->mapToGlobal(w->rect().center())); };
    ASSERT_EQ(under(control->label()), control->label());
    ASSERT_EQ(under(otherView->viewport()), otherView->viewport());
    for (const Case& c : {Case{"label", "0.2 0.8"}, Case{"outside", "0.75 0.125"}, Case{"other view", "0.4 0.6"}}) {
        setCurrent(QLatin1String(c.before));
        const int undoBefore = peer(window).undoList().size();
        recorder->events.clear();
        click(control->button());
        sendMouse(view->viewport(), QEvent::MouseMove, onImage(0.9, 0.9));
        ASSERT_NE(current(), QLatin1String(c.before));
        if (QLatin1String(c.where) == QLatin1String("label")) {
            sendMouse(control->label(), QEvent::MouseButtonRelease, control->label()->rect().center());
        } else if (QLatin1String(c.where) == QLatin1String("other view")) {
            sendMouse(otherView->viewport(), QEvent::MouseButtonRelease, otherView->viewport()->rect().center());
        } else {
            // Far beyond the window: no widget under the pointer.
            const QPoint far = view->viewport()->mapFromGlobal(QPoint(20000, 20000));
            sendMouse(view->viewport(), QEvent::MouseButtonRelease, far);
        }
        EXPECT_FALSE(control->button()->picking()) << c.where;
        EXPECT_EQ(current(), QLatin1String(c.before)) << c.where;
        EXPECT_EQ(recorder->lastValue(), QLatin1String(c.before)) << c.where;
        EXPECT_EQ(recorder->undoSteps(), 0) << c.where;
        EXPECT_EQ(peer(window).undoList().size(), undoBefore) << c.where;
    }
}

TEST_F(CenterPickTest, WithoutAValueInTheSetTheRegisteredDefaultIsRestored)
{
    window->currentParameters()->assignFrom({});
    click(control->button());
    sendMouse(view->viewport(), QEvent::MouseMove, onImage(0.1, 0.1));
    sendMouse(control->label(), QEvent::MouseButtonRelease, control->label()->rect().center());
    EXPECT_EQ(control->lastValue(), ParameterRegistry::instance().defaultValue(kKeyVignetteCenter).toString());
    EXPECT_EQ(current(), control->lastValue());
}
