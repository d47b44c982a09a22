/*
 * Builds the curve editor's widgets and keeps three views of one ToneCurveSet in step: the canvas,
 * the Input and Output fields, and the tone sliders. Edits from the canvas or a slider end in
 * sendNewCurve(), which turns the current channel into text, reads that text back into the curve
 * and emits it if it differs from knownText. Values from outside come in through
 * SetValueWithKey(), which replaces a channel without emitting ValueChanged itself. Eyedropper
 * picks go through setColor() and send all four channels. Undo steps are signalled apart from
 * values, so a drag can send many values and one step.
 */
#include "ui/curves/ToneCurveControl.h"

#include "params/FourCharCode.h"
#include "params/ParameterKeys.h"
#include "render/film/VxColor.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/curves/CurveCanvas.h"
#include "ui/curves/CurveFieldWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Slider numbers (not parameter keys) to the adjustments they set.
constexpr ToneAdjustment kSliderAdjustment[4] = {ToneAdjustment::Contrast, ToneAdjustment::Shadows,
                                                 ToneAdjustment::Midtones, ToneAdjustment::Highlights};

} // namespace

// The signals are connected after the widgets have their first values, so filling the channel list
// and blanking the fields does not run the slots on a half-built control. Most widgets are created
// without a parent and get one when setLayout() installs the finished layout.
ToneCurveControl::ToneCurveControl(QWidget*, bool grayOnly)
    : grayOnly(grayOnly)
{
    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addSpacing(3);
    auto* channelLabel = new QLabel(tr("Channel:"));
    channelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(channelLabel);
    channelCombo = new QComboBox;
    if (grayOnly) {
        channelCombo->addItem(tr("Gray"));
    } else {
        channelCombo->setItemDelegate(new ChannelItemDelegate(channelCombo));
        channelCombo->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
    }
    const QString channelTip = tr("Channel the tone controls will affect");
    channelCombo->setToolTip(channelTip);
    channelLabel->setToolTip(channelTip);
    channelCombo->setMinimumWidth(90);
    top->addWidget(channelCombo);
    top->addSpacing(20);
    main->addLayout(top);
    main->setAlignment(top, Qt::AlignHCenter);

    // The canvas is given the address of the curves member and edits it in place, so both sides
    // work on the same points.
    canvas = new CurveCanvas(&curves, plotSize, grayOnly, this);
    canvas->show();
    curves.reset(-1);
    canvas->setCurves(&curves);

    outputBar = new CanvasBar(this);
    outputBar->setToolTip(tr("Displays the output brightness range; click to flip the orientation"));
    outputBar->setMinimumSize(7, canvas->minimumHeight());
    inputBar = new CanvasBar(this);
    inputBar->setToolTip(tr("Displays the input brightness range; click to flip the orientation"));
    inputBar->setMinimumSize(canvas->minimumWidth(), 7);
    outputBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inputBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(outputBar, 0, 0, Qt::AlignRight);
    grid->addWidget(canvas, 0, 1, Qt::AlignLeft);
    grid->addWidget(inputBar, 1, 1, Qt::AlignLeft);
    auto* gridRow = new QHBoxLayout;
    gridRow->addStretch(1);
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    main->addLayout(gridRow);
    main->setAlignment(gridRow, Qt::AlignHCenter);

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 3, 0, 0);
    auto* inputLabel = new QLabel(tr("Input:"));
    inputBox = new DoubleSpinBox;
    auto* outputLabel = new QLabel(tr("Output:"));
    outputBox = new DoubleSpinBox;
    const QString inputTip = tr("The input value for the selected control point on the curve");
    const QString outputTip = tr("The output value for the selected control point on the curve");
    inputLabel->setToolTip(inputTip);
    inputBox->setToolTip(inputTip);
    outputLabel->setToolTip(outputTip);
    outputBox->setToolTip(outputTip);
    for (DoubleSpinBox* box : {inputBox, outputBox}) {
        // A spin box shows its special text at its minimum, so -1 serves as "no point selected"
        // and appears blank, while 0 to 100 are real percentages.
        box->setRange(-1, 100);
        box->setSpecialValueText(QStringLiteral("   "));
        box->setValue(-1);
        box->setEnabled(false);
    }
    fields->addWidget(inputLabel);
    fields->addWidget(inputBox);
    fields->addSpacing(20);
    fields->addWidget(outputLabel);
    fields->addWidget(outputBox);
    main->addLayout(fields);
    main->setAlignment(fields, Qt::AlignHCenter);

    // The levels -1, 0 and 1 for black, grey and white are what colorSelected() hands back and
    // setColor() branches on.
    blackPicker = new ColorPickButton(this, -1);
    blackPicker->setToolTip(tr("Click to select a point in the preview window that will become pure black"));
    grayPicker = new ColorPickButton(this, 0);
    grayPicker->setToolTip(tr("Click to select a point in the preview window that will become neutral gray"));
    grayPicker->setEnabled(!grayOnly);
    whitePicker = new ColorPickButton(this, 1);
    whitePicker->setToolTip(tr("Click to select a point in the preview window that will become pure white"));
    for (ColorPickButton* b : {blackPicker, grayPicker, whitePicker}) {
        b->setIcon(QIcon(ColorPickButton::iconPath(b->pickLevel())));
        b->setIconSize(QSize(16, 16));
        top->addWidget(b);
    }
    top->addSpacing(3);

    const QStringList labels = {tr("Contrast"), tr("Shadows"), tr("Midtones"), tr("Highlights")};
    const int labelWidth = labelColumnWidth(labels);
    const QStringList tips = {
        tr("Increases or decreases the contrast of the image at the expense of detail in highlights and shadows"),
        tr("Brightens or darkens only the shadows"), tr("Brightens or darkens strongest in the midtones"),
        tr("Brightens or darkens only the highlights")};
    // Pointers to the members let one loop create the sliders. The index k is also the slider's
    // key, and sliderChanged() uses it as an index into kSliderAdjustment, so both orders must
    // match.
    IntSliderControl** sliders[4] = {&contrastSlider, &shadowsSlider, &midtonesSlider, &highlightsSlider};
    for (int k = 0; k < 4; ++k)
        *sliders[k] = new IntSliderControl(k, labels[k], tips[k], -100, 100, labelWidth);
    main->setSpacing(2);
    for (int k = 0; k < 4; ++k)
        main->addWidget(*sliders[k]);

    connect(channelCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToneCurveControl::currentChannelChanged);
    connect(canvas, &CurveCanvas::curveChanged, this, &ToneCurveControl::sendNewCurve);
    connect(canvas, &CurveCanvas::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    connect(canvas, &CurveCanvas::mouseMoved, this, &ToneCurveControl::OnmouseMoved);
    for (CanvasBar* bar : {outputBar, inputBar}) {
        connect(bar, &CanvasBar::clicked, outputBar, QOverload<>::of(&QWidget::update));
        connect(bar, &CanvasBar::clicked, inputBar, QOverload<>::of(&QWidget::update));
        connect(bar, &CanvasBar::clicked, canvas, QOverload<>::of(&QWidget::update));
    }
    // Each value change moves the point at once, while the undo step waits for editingFinished().
    connect(inputBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas, &CurveCanvas::changeInput);
    connect(outputBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), canvas, &CurveCanvas::changeOutput);
    connect(inputBox, &QDoubleSpinBox::editingFinished, this, &ToneCurveControl::SendUndoStep);
    connect(outputBox, &QDoubleSpinBox::editingFinished, this, &ToneCurveControl::SendUndoStep);
    for (ColorPickButton* b : {blackPicker, grayPicker, whitePicker}) {
        connect(b, &ColorPickButton::colorSelected, this, &ToneCurveControl::setColor);
        connect(b, &ColorPickButton::ChangeShowOriginal, this, &ToneCurveControl::onChangeShowOriginal);
    }
    for (int k = 0; k < 4; ++k) {
        connect(*sliders[k], &ParameterControl::ValueChanged, this, &ToneCurveControl::sliderChanged);
        connect(*sliders[k], &IntSliderControl::AddUndoStep, this, &ToneCurveControl::SendUndoStep);
    }
    setLayout(main);
    // The position in this list is the channel number: SetValueWithKey() finds the channel with
    // indexOf(), and sendNewCurve() goes the other way. The order must therefore match the channel
    // list, with RGB at 0.
    keys = {kKeyCurveRgb, kKeyCurveRed, kKeyCurveGreen, kKeyCurveBlue};
    // Seeds knownText with the starting curves, so a first edit that changes nothing is not sent.
    for (int c = 0; c < 4; ++c)
        rememberText(c);
}

ToneCurveControl::~ToneCurveControl() = default;

IntSliderControl* ToneCurveControl::toneSlider(int which) const
{
    switch (which) {
    case 0: return contrastSlider;
    case 1: return shadowsSlider;
    case 2: return midtonesSlider;
    case 3: return highlightsSlider;
    default: return nullptr;
    }
}

ColorPickButton* ToneCurveControl::eyedropper(int level) const
{
    return level < 0 ? blackPicker : (level == 0 ? grayPicker : whitePicker);
}

// More than a getter: the curve is replaced by what its own text reads back as, so points can
// shift by a rounding error.
QString ToneCurveControl::channelText(int channel)
{
    PackedToneCurves packed;
    curves.toPacked(packed);
    const QString text = curveChannelToString(packed, channel);
    adoptText(channel, text);
    return text;
}

void ToneCurveControl::rememberText(int channel)
{
    PackedToneCurves packed;
    curves.toPacked(packed);
    knownText[channel] = curveChannelToString(packed, channel);
}

void ToneCurveControl::adoptText(int channel, const QString& text)
{
    // The text keeps six significant digits; holding the curve as it reads
    // back means the canvas shows what the document stores, and an undo
    // step that brings the text back does not move any point.
    const float selected = curves.selectedInput(channel);
    PackedToneCurves packed;
    ToneCurveSet().toPacked(packed);
    curveChannelFromString(packed, channel, text);
    curves.reset(channel);
    curves.setFromPacked(packed, channel);
    // -1 means that no point was selected, so there is nothing to select again.
    if (selected == -1.0f)
        return;
    float nearest = -1.0f;
    // The selected point is found again by its input value. Rounding rules out an exact
    // comparison: 1/3 reads back as 0.333333, about 3e-7 off, which is well within 1e-5. If no
    // point matches, -1 is passed on.
    for (const auto& point : curves.points(channel))
        if (std::fabs(point.first - selected) < 1e-5f)
            nearest = point.first;
    curves.selectPoint(channel, nearest);
}

void ToneCurveControl::currentChannelChanged(int index)
{
    // The list has lost its current item. Choosing item 0 emits the change signal again, and that
    // second call does the work.
    if (index == -1) {
        channelCombo->setCurrentIndex(0);
        return;
    }
    currentChannel = index;
    canvas->setChannel(index);
    canvas->update();
    UpdateSlidersFromValues();
}

void ToneCurveControl::OnmouseMoved(float x, float y, bool selected, bool readonly)
{
    // The canvas reports fractions and the fields show percent, so 0.25 becomes 25. A changed
    // field value also goes back to the canvas through changeInput() or changeOutput().
    inputBox->setValue(100.0 * x);
    outputBox->setValue(100.0 * y);
    if (!selected) {
        inputBox->setValue(-1);
        outputBox->setValue(-1);
    }
    inputBox->setEnabled(!readonly);
    outputBox->setEnabled(!readonly);
}

void ToneCurveControl::SetValueWithKey(int in_key, QVariant val)
{
    // Keys of other controls arrive here as well, since a preset group sends its values to all its
    // children; they are ignored.
    const int c = keys.indexOf(in_key);
    if (c < 0)
        return;
    // A text that is not this channel's leaves the identity curve.
    PackedToneCurves packed;
    ToneCurveSet().toPacked(packed);
    curveChannelFromString(packed, c, val.toString());
    curves.reset(c);
    curves.setFromPacked(packed, c);
    // A curve needs its two end points; a count below two would leave
    // the canvas with nothing to drag.
    if (curves.points(c).size() < 2)
        curves.reset(c);
    // Taken from the curve now held and not from the incoming text, so that a replaced or
    // reformatted text is compared correctly at the next edit.
    rememberText(c);
    canvas->update();
    // The sliders show one channel at a time; the others are refreshed when
    // currentChannelChanged() switches to them.
    if (c == currentChannel)
        UpdateSlidersFromValues();
}

void ToneCurveControl::UpdateSlidersFromValues()
{
    for (int k = 0; k < 4; ++k) {
        const float a = curves.adjustment(currentChannel, kSliderAdjustment[k]);
        // Rounds to the nearest whole number, with halves going up: 0.125 gives 12.5 and then 13,
        // while -0.125 gives -12.5 and then -12. A plain cast would cut towards zero.
        const QVariant value(int(std::floor(100.0f * a + 0.5f)));
        // The slot is looked up by name at run time, so renaming it or changing its argument types
        // would still compile but the call would fail. The direct connection makes it run before
        // the loop goes on.
        QMetaObject::invokeMethod(toneSlider(k), "SetValueWithKey", Qt::DirectConnection, Q_ARG(int, k),
                                  Q_ARG(QVariant, value));
    }
    if (curves.selectedInput(currentChannel) == -1.0f) {
        inputBox->setValue(-1);
        outputBox->setValue(-1);
        inputBox->setEnabled(false);
        outputBox->setEnabled(false);
    }
}

void ToneCurveControl::SendUndoStep()
{
    emit AddUndoStep();
}

void ToneCurveControl::setChannelIndex(int index)
{
    // A new index runs currentChannelChanged() before this call returns; the index already shown
    // emits nothing.
    channelCombo->setCurrentIndex(index);
    currentChannel = index;
}

void ToneCurveControl::setRGBChannel()
{
    setChannelIndex(0);
}

void ToneCurveControl::setRedChannel()
{
    setChannelIndex(1);
}

void ToneCurveControl::setGreenChannel()
{
    setChannelIndex(2);
}

void ToneCurveControl::setBlueChannel()
{
    setChannelIndex(3);
}

void ToneCurveControl::sendNewCurve()
{
    const QString text = channelText(currentChannel);
    if (text != knownText[currentChannel]) {
        // Stored before the signal, so a slot that leads back here with the same curve finds no
        // difference and sends nothing more.
        knownText[currentChannel] = text;
        emit ValueChanged(keys[currentChannel], text);
    }
    // Runs even when nothing was sent, because moving a point may change the adjustments and the
    // selection the fields depend on.
    UpdateSlidersFromValues();
}

void ToneCurveControl::sliderChanged(int key, QVariant val)
{
    if (key < 0 || key > 3)
        return;
    // The slider's -100 to 100 becomes a fraction, so -35 is stored as -0.35.
    curves.setAdjustment(currentChannel, kSliderAdjustment[key], val.toFloat() / 100.0f);
    canvas->update();
    sendNewCurve();
}

void ToneCurveControl::setColor(int level, QRgb color)
{
    const VxColor c(qRed(color), qGreen(color), qBlue(color));
    if (level == -1)
        curves.applyBlackPick(c, grayOnly);
    else if (level == 0)
        curves.applyGrayPick(c);
    else if (level == 1)
        curves.applyWhitePick(c, grayOnly);
    else
        return;
    // Packed once before the loop, so the texts of all four channels come from the same state
    // although adoptText() rewrites the curves as the loop runs.
    PackedToneCurves packed;
    curves.toPacked(packed);
    for (int k = 0; k < 4; ++k) {
        const QString text = curveChannelToString(packed, k);
        adoptText(k, text);
        knownText[k] = text;
        // Sent without comparing with knownText, since one pick can touch several channels. The
        // single undo step after the loop covers them all.
        emit ValueChanged(keys[k], text);
    }
    canvas->update();
    emit AddUndoStep();
}

void ToneCurveControl::onChangeShowOriginal(bool val)
{
    emit ChangeShowOriginal(val);
}
