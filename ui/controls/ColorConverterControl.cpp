/*
 * Edits six colour band percentages that are stored together as one text parameter. Each slider is
 * keyed by its band index, and a move of one updates values and sends the whole text under the
 * control's own key. In the other direction, SetValueWithKey parses the text and hands each slider
 * its number.
 */
#include "ui/controls/ColorConverterControl.h"

#include "params/ParameterRegistry.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/IntSliderControl.h"

#include <QMetaObject>
#include <QVBoxLayout>

namespace {

struct Band
{
    const char* label;
    const char* toolTip;
};

// The order matters: a band's index here is its slider's key and its place in the value text.
const Band kBands[ColorConverterControl::kChannels] = {
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Reds"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the red channel to mix into the result")},
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Yellows"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the yellow channel to mix into the result")},
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Greens"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the green channel to mix into the result")},
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Cyans"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the cyan channel to mix into the result")},
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Blues"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the blue channel to mix into the result")},
    {QT_TRANSLATE_NOOP("ColorConverterControl", "Magentas"),
     QT_TRANSLATE_NOOP("ColorConverterControl", "Percent of the magenta channel to mix into the result")},
};

// Splits the value text; false unless it is exactly six parts.
bool parseBands(const QString& text, std::array<int, ColorConverterControl::kChannels>& out)
{
    // Empty parts are kept, so a doubled space makes seven parts and the text is rejected. The
    // count is checked before anything is written, so out stays untouched on failure.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != ColorConverterControl::kChannels)
        return false;
    // toInt gives 0 for a part that is not a whole number.
    for (int i = 0; i < ColorConverterControl::kChannels; ++i)
        out[i] = parts[i].toInt();
    return true;
}

} // namespace

ColorConverterControl::ColorConverterControl(int key)
    : key(key)
{
    QStringList labels;
    for (const Band& band : kBands)
        labels << tr(band.label);
    // One width for all six translated labels lines the sliders up.
    const int labelWidth = labelColumnWidth(labels);

    // A double click on one band returns it to that band's default.
    std::array<int, kChannels> defaults{};
    const ParameterRegistry& registry = ParameterRegistry::instance();
    // Without a registered, well-formed default the bands fall back to 0.
    if (registry.isRegistered(key))
        parseBands(registry.defaultValue(key).toString(), defaults);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kChannels; ++i) {
        sliders[i] = new IntSliderControl(i, labels[i], tr(kBands[i].toolTip), -100, 100, labelWidth);
        sliders[i]->SetFallbackDefault(defaults[i]);
        connect(sliders[i], &ParameterControl::ValueChanged, this, &ColorConverterControl::OnSliderValueChanged);
        connect(sliders[i], &SliderControl::AddUndoStep, this, &ColorConverterControl::SendUndoStep);
        // The layout makes this control the parent of the slider, which then deletes it.
        layout->addWidget(sliders[i]);
    }
}

void ColorConverterControl::OnSliderValueChanged(int channel, QVariant val)
{
    if (channel < 0 || channel >= kChannels)
        return;
    values[channel] = val.toInt();
    SendNewValues();
}

void ColorConverterControl::SendNewValues()
{
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6");
    // Each arg call fills the lowest remaining marker, so the order of values decides the order in
    // the text, such as 40 60 40 60 20 80.
    for (int value : values)
        text = text.arg(double(value), 0, 'g', -1);
    emit ValueChanged(key, QVariant(text));
}

void ColorConverterControl::SendUndoStep()
{
    emit AddUndoStep();
}

void ColorConverterControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    // Parsing into a temporary lets malformed text leave both the values and the sliders as they
    // were.
    std::array<int, kChannels> parsed{};
    if (!parseBands(val.toString(), parsed))
        return;
    values = parsed;
    UpdateSlidersFromValues();
}

void ColorConverterControl::UpdateSlidersFromValues()
{
    for (int i = 0; i < kChannels; ++i)
        QMetaObject::invokeMethod(sliders[i], "SetValueWithKey", Qt::DirectConnection, Q_ARG(int, i),
                                  Q_ARG(QVariant, QVariant(values[i])));
}
