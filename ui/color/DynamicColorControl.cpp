/*
 * Lets a hue slider and a colour bar edit one parameter together. The bar holds the current
 * colour, and the slider takes its position and ramp from it. A slider move builds a new colour
 * from the bar's saturation and brightness, and a dialog choice moves the slider silently; both
 * then go out through ValueChanged as RGB text. Values set from outside update both widgets
 * without being reported back.
 */
#include "ui/color/DynamicColorControl.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "render/film/VxColor.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int scaled(int size)
{
    // Under an application of another class the cast gives null and the size is used unscaled.
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    return app ? app->scaleForDpi(size) : size;
}

QString rgbText(const QColor& colour)
{
    return VxColor(colour.red(), colour.green(), colour.blue()).toString();
}

} // namespace

HueSlider::HueSlider(QWidget* parent)
    : CustomSlider(Qt::Horizontal, parent)
    , m_ramp(360, 1, QImage::Format_RGB32)
{
    setRange(0, 359);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    fillRamp();
}

void HueSlider::setSaturationAndBrightness(int saturation, int brightness)
{
    m_saturation = std::clamp(saturation, 0, 255);
    m_brightness = std::clamp(brightness, 0, 255);
    fillRamp();
    update();
}

void HueSlider::fillRamp()
{
    // One pixel per degree; painting stretches the row over the slider's width.
    for (int h = 0; h < 360; ++h)
        m_ramp.setPixel(h, 0, QColor::fromHsv(h, m_saturation, m_brightness).rgb());
}

void HueSlider::paintEvent(QPaintEvent* event)
{
    {
        // The scope ends this painter before the base class paints the same widget over the ramp.
        QPainter painter(this);
        const int h = height();
        // At a height of 20 the ramp fills rows 4 to 7.
        const int top = int(0.2 * h);
        const int bottom = h - 1 - int(0.6 * h);
        if (bottom >= top)
            painter.drawImage(QRect(0, top, width(), bottom - top + 1), m_ramp);
    }
    CustomSlider::paintEvent(event);
}

ColorBar::ColorBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(48, 16);
}

void ColorBar::setColor(const QColor& colour)
{
    m_color = colour;
    update();
}

void ColorBar::currentColorChanged(QColor _color)
{
    setColor(_color);
    emit colorChanged(_color, false);
}

void ColorBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ColorBar::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (event->button() != Qt::LeftButton || !wasPressed || m_dialogOpen)
        return;
    // Kept because colours tried in the dialog overwrite m_color; Cancel restores and reports this
    // one.
    const QColor before = m_color;
    // exec() runs its own event loop, so this flag refuses a second dialog while the first is
    // open.
    m_dialogOpen = true;
    QColorDialog dialog(m_color);
    connect(&dialog, &QColorDialog::currentColorChanged, this, &ColorBar::currentColorChanged);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_dialogOpen = false;
    m_color = accepted ? dialog.currentColor() : before;
    emit colorChanged(m_color, accepted);
    update();
}

void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(QStringLiteral("#999999")));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // Two pixels in, which leaves a one-pixel gap inside the frame; a disabled bar shows the frame
    // alone.
    if (isEnabled())
        painter.fillRect(r.adjusted(2, 2, -2, -2), m_color);
}

DynamicColorControl::DynamicColorControl(int key, const QString& label, const QString& toolTip, int labelWidth)
    : m_key(key)
{
    setToolTip(toolTip);
    m_label = new QLabel(label, this);
    m_bar = new ColorBar(this);
    m_slider = new HueSlider(this);
    connect(m_slider, &QSlider::valueChanged, this, &DynamicColorControl::hueChanged);
    connect(m_slider, &CustomSlider::AddUndoStep, this, &DynamicColorControl::SendUndoStep);
    connect(m_bar, &ColorBar::colorChanged, this, &DynamicColorControl::colorInDialogChanged);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 2, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    if (labelWidth != 0) {
        m_label->setMinimumWidth(labelWidth);
        m_label->setMaximumWidth(labelWidth);
        m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_label->setContentsMargins(0, 0, scaled(6), 0);
        row->addWidget(m_label);
        row->addSpacing(4);
    } else {
        m_label->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(m_label);
    }
    row->addWidget(m_slider);
    row->addSpacing(4);
    row->addWidget(m_bar);
    outer->addLayout(row);
}

void DynamicColorControl::showColour(const QColor& colour)
{
    // Without the blocker setValue() would trigger hueChanged(), and merely showing a value would
    // report it as an edit.
    const QSignalBlocker blocker(m_slider);
    // A grey has hue -1, which puts the slider at 0.
    m_slider->setValue(std::max(0, colour.hsvHue()));
    m_slider->setSaturationAndBrightness(colour.hsvSaturation(), colour.value());
}

void DynamicColorControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != m_key)
        return;
    VxColor value;
    value.fromString(val.toString());
    const QColor colour = value.toQColor();
    m_bar->setColor(colour);
    showColour(colour);
}

void DynamicColorControl::hueChanged(int newHue)
{
    // While the bar's colour is still invalid, a default VxColor stands in. Pure red moved to 120
    // becomes pure green, while a grey has saturation 0 and stays as it is.
    const QColor old = m_bar->color().isValid() ? m_bar->color() : VxColor().toQColor();
    const QColor colour = QColor::fromHsv(newHue, old.hsvSaturation(), old.value()).toRgb();
    m_bar->setColor(colour);
    emit ValueChanged(m_key, QVariant(rgbText(colour)));
}

void DynamicColorControl::colorInDialogChanged(QColor newColor, bool Accepted)
{
    // The bar has already taken the colour, so just the slider follows. Tried and cancelled
    // colours come with Accepted false and leave no undo step; an accepted one is sent before its
    // step.
    showColour(newColor);
    emit ValueChanged(m_key, QVariant(rgbText(newColor)));
    if (Accepted)
        emit AddUndoStep();
}

void DynamicColorControl::SendUndoStep()
{
    emit AddUndoStep();
}
