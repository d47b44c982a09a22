/*
 * Lets the user set two toning inks with handles, sliders and colour controls, and previews the
 * resulting ramp. Values come in from outside through SetValueWithKey and go out as ValueChanged
 * from handle drags and the sub-controls; both ways update the same ink fields and lead to
 * requestGradient. That method copies the fields into a worker, which renders one pixel row into a
 * shared buffer on a pool thread, and GradientIsReady turns the row into the bar's image. One
 * render runs at a time: gradientBusy guards the worker's fields, and gradientPending folds
 * requests made meanwhile into one further render.
 */
#include "ui/toning/SplitToning.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "base/core/Image.h"
#include "base/qt/VxThreadPool.h"
#include "params/FourCharCode.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/film/VxColor.h"
#include "render/passes/SplitToning.h"
#include "ui/color/DynamicColorControl.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/IntSliderControl.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInk1Strength = kKeyInk1Strength;
constexpr int kInk1Color = kKeyInk1Color;
constexpr int kInk1Position = kKeyInk1Position;
constexpr int kInk2Strength = kKeyInk2Strength;
constexpr int kInk2Color = kKeyInk2Color;
constexpr int kInk2Position = kKeyInk2Position;
constexpr int kFilterMode = kKeyFilterMode;
constexpr int kColourFilmMode = kModeColorFilm;

// The gradient rectangle stands 10 pixels in from each side and starts
// below the 30-pixel row of the handles.
constexpr int kSideMargin = 10;
constexpr int kHandleRow = 30;
// A ramp needs two pixels: 0 at the left end and exactly 1 at the right.
constexpr int kMinimumGradient = 2;

// Byte of a toned sample: 1.0 gives 255, anything below at most 254.
uint8_t toByte(float v)
{
    // The clamp comes first because converting a float outside the byte's range is undefined. The
    // cast then truncates, so 0.5 gives 127 and 0.999 gives 254.
    return uint8_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f);
}

QColor colourOfText(const QString& text)
{
    VxColor colour;
    colour.fromString(text);
    return colour.toQColor();
}

} // namespace

void renderSplitToningGradient(int mode, const QString& ink1Color, const QString& ink2Color, int ink1Strength,
                               int ink2Strength, int ink1Position, int ink2Position, int n, uint8_t* output)
{
    // Leaves the output untouched for a null pointer or a short row; n = 1 would also make the n -
    // 1 below a division by zero.
    if (n < kMinimumGradient || !output)
        return;
    const IntRect row(0, 0, n, 1);
    // Strengths and positions arrive in percent and reach the kernels as fractions, so a position
    // of 50 becomes 0.5.
    const float s1 = float(ink1Strength) * 0.01f;
    const float s2 = float(ink2Strength) * 0.01f;
    const float p1 = float(ink1Position) * 0.01f;
    const float p2 = float(ink2Position) * 0.01f;
    Image<float> rgb(PixelFormat(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1), row);
    if (mode == kColourFilmMode) {
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 rather than n makes the last sample exactly 1: n = 5 gives 0,
            // 0.25, 0.5, 0.75, 1.
            const float g = float(i) / float(n - 1);
            float* p = rgb.samplesAt<float>(i, 0);
            p[0] = p[1] = p[2] = g;
        }
        // The colour kernel works in place: the neutral ramp just written is its input, and the
        // toned result replaces it.
        applySplitToningColor(rgb, ink1Color, ink2Color, s1, s2, p1, p2);
    } else {
        // The grey kernel takes a one-channel ramp and puts its result into the separate RGB
        // image, so both modes end with the toned row in rgb.
        Image<float> grey(PixelFormat(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1), row);
        for (int i = 0; i < n; ++i)
            grey.samplesAt<float>(i, 0)[0] = float(i) / float(n - 1);
        applySplitToningGray(grey, rgb, ink1Color, ink2Color, s1, s2, p1, p2);
    }
    // The bytes are packed as R, G, B without padding, so pixel 2 starts at byte 6.
    // GradientIsReady counts on this layout.
    for (int i = 0; i < n; ++i) {
        const float* p = rgb.samplesAt<float>(i, 0);
        for (int c = 0; c < 3; ++c)
            output[3 * i + c] = toByte(p[c]);
    }
}

void UpdateGradientThread::process()
{
    // The size check keeps the 3 * width bytes inside the buffer. complete() goes out even when
    // nothing was rendered, because the control clears gradientBusy only on that signal and would
    // otherwise start no further render.
    if (output && int(output->size()) >= 3 * width)
        renderSplitToningGradient(mode, ink1Color, ink2Color, ink1Strength, ink2Strength, ink1Position, ink2Position,
                                  width, output->data());
    emit complete();
}

SplitToningBar::SplitToningBar(QWidget* parent)
    : QWidget(parent)
{
}

QRect SplitToningBar::gradientRect() const
{
    // Corners (10, 30) and (W - 11, H - 11), both inclusive.
    if (width() < 2 * kSideMargin + kMinimumGradient || height() < kHandleRow + kSideMargin + 1)
        return QRect();
    // A QRect made from two points includes both, hence 11 and not 10: a bar of 200 by 55 gives x
    // 10 to 189 and y 30 to 44, which is 180 by 15 pixels.
    return QRect(QPoint(kSideMargin, kHandleRow), QPoint(width() - 11, height() - 11));
}

void SplitToningBar::paintEvent(QPaintEvent*)
{
    const QRect r = gradientRect();
    if (r.isEmpty())
        return;
    QPainter painter(this);
    // The image is one pixel high and is stretched over the whole rectangle. Until the first
    // render has arrived, only the outline is drawn.
    if (!gradient.isNull())
        painter.drawImage(r, gradient);
    painter.drawRect(r);
}

Handles::Handles(QWidget* parent)
    : QWidget(parent)
{
    // Loads the icon at once, so the handle has a size before placeHandles reads its width and
    // height.
    setSelected(false);
}

void Handles::setSelected(bool selected)
{
    m_selected = selected;
    const QImage mask(selected ? QStringLiteral(":/icons/ink_selected-mask.png")
                               : QStringLiteral(":/icons/ink-mask.png"));
    // The mask cuts the widget to the icon's shape, so presses beside the shape do not count as
    // presses on the handle.
    if (!mask.isNull()) {
        setFixedSize(mask.size());
        setMask(QPixmap::fromImage(mask).mask());
    }
    image = QImage(selected ? QStringLiteral(":/icons/ink_selected.png") : QStringLiteral(":/icons/ink.png"));
    if (!image.isNull())
        setFixedSize(image.size());
    update();
}

void Handles::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ink colour has to go down first; the icon painted over it leaves the colour visible
    // where it is transparent.
    painter.fillRect(rect(), color);
    painter.drawImage(0, 0, image);
}

SplitToning::SplitToning()
{
    bar = new SplitToningBar(this);
    bar->setMinimumHeight(55);
    bar->setMaximumHeight(55);
    bar->setMaximumHeight(60);
    bar->setToolTip(tr("The color tone of the image in relation to the image brightness.") + "\n" +
                    tr("Click a color stop to change the color and amount at that position;") + "\n" +
                    tr("move the position to put the color tone in the shadows (left) or highlights (right)."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);

    // SetValueWithKey drops any key that is not in this list.
    keys = {kInk1Strength, kInk1Color, kInk1Position, kInk2Strength, kInk2Color, kInk2Position};

    // The handles are children of the bar but in no layout; placeHandles moves them in the bar's
    // coordinates.
    handle1 = new Handles(bar);
    handle2 = new Handles(bar);
    for (Handles* h : {handle1, handle2}) {
        h->setToolTip(tr("Click on one of the two ink cartridges to change color and strength. Click and drag to "
                         "change position."));
        // The handles have no mouse code of their own; eventFilter does the selecting and dragging
        // for them.
        h->installEventFilter(this);
    }

    int labelWidth = labelColumnWidth({tr("Color 1"), tr("Color 2"), tr("Strength")});
    // Other languages get 45 percent more label width, cut to whole pixels: 70 becomes 101.
    if (BaseGraphicsApplication::uiLanguage() != QLatin1String("en-us"))
        labelWidth = int(labelWidth * 1.45);

    ink1StrengthSlider =
        new IntSliderControl(kInk1Strength, tr("Strength"), tr("Amount of the first color to use"), 0, 100, labelWidth);
    ink1ColorControl = new DynamicColorControl(kInk1Color, tr("Color 1"), tr("The first color tone"), labelWidth);
    ink2StrengthSlider = new IntSliderControl(kInk2Strength, tr("Strength"), tr("Amount of the second color to use"), 0,
                                              100, labelWidth);
    ink2ColorControl = new DynamicColorControl(kInk2Color, tr("Color 2"), tr("The second color tone"), labelWidth);

    // Starts with the first ink chosen, the same state that selectInk(1) produces.
    ink2ColorControl->hide();
    ink2StrengthSlider->hide();
    handle2->setSelected(false);
    handle1->setSelected(true);

    for (ParameterControl* sub : std::initializer_list<ParameterControl*>{ink1StrengthSlider, ink2StrengthSlider})
        connect(sub, &ParameterControl::ValueChanged, this, &SplitToning::resendValueChanged);
    for (ParameterControl* sub : std::initializer_list<ParameterControl*>{ink1ColorControl, ink2ColorControl})
        connect(sub, &ParameterControl::ValueChanged, this, &SplitToning::resendValueChanged);
    connect(ink1StrengthSlider, &IntSliderControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(ink2StrengthSlider, &IntSliderControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(ink1ColorControl, &DynamicColorControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(ink2ColorControl, &DynamicColorControl::AddUndoStep, this, &SplitToning::SendUndoStep);

    layout->setSpacing(2);
    layout->addWidget(ink1ColorControl);
    layout->addWidget(ink1StrengthSlider);
    layout->addWidget(ink2ColorControl);
    layout->addWidget(ink2StrengthSlider);
    layout->setContentsMargins(0, 0, 0, 0);

    // Every mouse move restarts its ink's single-shot timer, so moves that follow each other
    // faster than the interval share one report.
    for (QTimer* t : {&ink1PosTimer, &ink2PosTimer}) {
        t->setSingleShot(true);
        t->setInterval(1);
    }
    connect(&ink1PosTimer, &QTimer::timeout, this, &SplitToning::emitInk1Pos);
    connect(&ink2PosTimer, &QTimer::timeout, this, &SplitToning::emitInk2Pos);

    // The worker runs on a pool thread and goes with this control.
    gradientThread = new UpdateGradientThread;
    // complete() is emitted on the pool thread. The queued connection brings GradientIsReady over
    // to this control's thread, where widgets may be touched.
    connect(gradientThread, &UpdateGradientThread::complete, this, &SplitToning::GradientIsReady, Qt::QueuedConnection);
    VxThreadPool::instance()->addThread(QStringLiteral("SplitToningGradientThread"), gradientThread, QString(), false);
}

SplitToning::~SplitToning()
{
    // The worker is given up through the pool, not deleted here, since a render may still be
    // running.
    VxThreadPool::instance()->releaseThread(gradientThread);
}

void SplitToning::showEvent(QShowEvent* event)
{
    ParameterControl::showEvent(event);
    // Handle places depend on the bar's width, which the layout may have changed since the
    // positions were set.
    placeHandles();
}

void SplitToning::placeHandles()
{
    const int w = bar->width();
    auto place = [w](Handles* h, int position) {
        // Centres the handle over its percentage. In a bar 220 wide, position 25 gives 25 * 200 /
        // 100 + 10 = 60, less half the handle's width. The 20 stands for both side margins.
        const int x = int(std::trunc(double(position * (w - 20)) / 100.0 + 10)) - h->width() / 2;
        h->move(x, kHandleRow - h->height());
    };
    place(handle1, ink1Position);
    place(handle2, ink2Position);
}

void SplitToning::selectInk(int ink)
{
    // Any number other than 1 means the second ink. Only the chosen ink's slider and colour
    // control stay visible.
    const bool first = ink == 1;
    ink1StrengthSlider->setVisible(first);
    ink1ColorControl->setVisible(first);
    ink2StrengthSlider->setVisible(!first);
    ink2ColorControl->setVisible(!first);
    handle1->setSelected(first);
    handle2->setSelected(!first);
}

int SplitToning::positionFromBarX(int x) const
{
    // The inverse of placeHandles: in a bar 220 wide, x = 60 gives 50 * 100 / 200 = 25, and x =
    // 300 gives 145, which is clamped to 100. A bar without usable width yields 0 instead of a
    // division by zero.
    const int span = bar->width() - 20;
    if (span <= 0)
        return 0;
    const double position = std::trunc((x - 10) * 100.0 / span);
    return int(std::min(std::max(position, 0.0), 100.0));
}

bool SplitToning::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle1 && watched != handle2)
        return ParameterControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == handle1) {
            selectInk(1);
            draggingInk1 = true;
        } else {
            selectInk(2);
            draggingInk2 = true;
        }
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (draggingInk1) {
            // The mouse position is relative to the handle, which itself moves during the drag, so
            // it is mapped to the bar before conversion.
            const int x = handle1->mapTo(bar, mouse->pos()).x();
            ink1Position = positionFromBarX(x);
            ink1PosTimer.start();
            placeHandles();
            requestGradient();
        }
        if (draggingInk2) {
            const int x = handle2->mapTo(bar, mouse->pos()).x();
            ink2Position = positionFromBarX(x);
            ink2PosTimer.start();
            placeHandles();
            requestGradient();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        draggingInk1 = false;
        draggingInk2 = false;
        // A position report still waiting for its timer goes out first, so
        // the undo step records the final position.
        if (ink1PosTimer.isActive()) {
            ink1PosTimer.stop();
            emitInk1Pos();
        }
        if (ink2PosTimer.isActive()) {
            ink2PosTimer.stop();
            emitInk2Pos();
        }
        emit AddUndoStep();
        return true;
    // Other events, painting among them, go on to the handle itself.
    default: return false;
    }
}

void SplitToning::setInkColor(int ink, const QString& text)
{
    Handles* h = ink == 1 ? handle1 : handle2;
    (ink == 1 ? ink1Color : ink2Color) = text;
    h->color = colourOfText(text);
    h->update();
}

void SplitToning::SetValueWithKey(int in_key, QVariant val)
{
    if (!keys.contains(in_key))
        return;
    // Each sub-control is offered the key, whichever ink it belongs to. The direct call finishes
    // before the next line, so they hold the value before the ramp is requested.
    for (QObject* sub :
         std::initializer_list<QObject*>{ink1StrengthSlider, ink2StrengthSlider, ink1ColorControl, ink2ColorControl})
        QMetaObject::invokeMethod(sub, "SetValueWithKey", Qt::DirectConnection, Q_ARG(int, in_key),
                                  Q_ARG(QVariant, val));
    // The value came from outside, so this path only stores it and emits no ValueChanged of its
    // own.
    if (in_key == kInk1Color) {
        setInkColor(1, val.toString());
    } else if (in_key == kInk2Color) {
        setInkColor(2, val.toString());
    } else if (in_key == kInk1Position) {
        ink1Position = val.toInt();
        placeHandles();
    } else if (in_key == kInk2Position) {
        ink2Position = val.toInt();
        placeHandles();
    } else if (in_key == kInk1Strength) {
        ink1Strength = val.toInt();
    } else if (in_key == kInk2Strength) {
        ink2Strength = val.toInt();
    }
    requestGradient();
}

void SplitToning::emitInk1Pos()
{
    // Sends the position held now, not the one from when the timer started, so a delayed report
    // carries the latest drag.
    emit ValueChanged(kInk1Position, QVariant(ink1Position));
    update();
}

void SplitToning::emitInk2Pos()
{
    emit ValueChanged(kInk2Position, QVariant(ink2Position));
    update();
}

void SplitToning::resendValueChanged(int key, QVariant val)
{
    // Only strengths and colours are connected to this slot; the drag code stores and reports
    // positions itself.
    emit ValueChanged(key, val);
    if (key == kInk1Color)
        setInkColor(1, val.toString());
    else if (key == kInk2Color)
        setInkColor(2, val.toString());
    else if (key == kInk1Strength)
        ink1Strength = val.toInt();
    else if (key == kInk2Strength)
        ink2Strength = val.toInt();
    requestGradient();
}

void SplitToning::SendUndoStep()
{
    emit AddUndoStep();
}

void SplitToning::requestGradient()
{
    // The running worker is reading its fields, so they must not change now. Ten requests during
    // one render lead to a single further render with the latest values.
    if (gradientBusy) {
        gradientPending = true;
        return;
    }
    const int n = bar->width() - 2 * kSideMargin;
    // Too narrow for a ramp: the bar keeps its last gradient.
    if (n < kMinimumGradient)
        return;
    // A new width gets a fresh buffer of three bytes per pixel; 200 pixels need 600 bytes.
    if (n != gradientWidth || !gradientBuffer) {
        gradientBuffer = std::make_shared<std::vector<uint8_t>>(size_t(3 * n));
        gradientWidth = n;
    }
    // The filter mode chooses the kernel. Without a window, parameters or a stored value, the
    // registry's default applies.
    QVariant mode;
    if (IControlWindow* window = controlWindow())
        if (MediaParamsPtr params = window->currentParameters())
            mode = params->value(kFilterMode);
    if (!mode.isValid())
        mode = ParameterRegistry::instance().defaultValue(kFilterMode);

    gradientThread->mode = mode.toInt();
    gradientThread->ink1Position = ink1Position;
    gradientThread->ink2Position = ink2Position;
    gradientThread->ink1Strength = ink1Strength;
    gradientThread->ink2Strength = ink2Strength;
    gradientThread->ink1Color = ink1Color;
    gradientThread->ink2Color = ink2Color;
    gradientThread->width = n;
    gradientThread->output = gradientBuffer;

    // The flags are set before the start, so they are right when the result arrives. The values
    // just copied already cover any earlier pending request.
    gradientBusy = true;
    gradientPending = false;
    ++renderCount;
    VxThreadPool* pool = VxThreadPool::instance();
    // Another control may have taken the worker name since (a second
    // window); take it back so this worker is started.
    if (pool->threadName(gradientThread).isEmpty())
        pool->addThread(QStringLiteral("SplitToningGradientThread"), gradientThread, QString(), false);
    pool->startThread(gradientThread);
}

void SplitToning::GradientIsReady()
{
    if (gradientBuffer && gradientWidth > 0) {
        // This QImage only borrows the buffer, so copy() is needed before the next render
        // overwrites it. The stride is passed because the rows are packed: 201 pixels take 603
        // bytes, where QImage would otherwise expect 604.
        const QImage row(gradientBuffer->data(), gradientWidth, 1, 3 * gradientWidth, QImage::Format_RGB888);
        bar->gradient = row.copy();
        bar->update();
    }
    // Must be cleared before the call below, which would otherwise just mark itself pending again
    // and return.
    gradientBusy = false;
    if (gradientPending)
        requestGradient();
}
