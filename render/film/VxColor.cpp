/*
 * Turns a colour held as a model number and four components into text, RGB bytes or float samples,
 * and reads the text form back. Every change of model passes through convertComponents, which
 * hands the work to the process-wide hook when one is installed. Writing and reading text rely on
 * two word tables that must stay in step with each other and with the model numbers.
 */
#include "render/film/VxColor.h"

#include "base/core/ColorConversion.h"
#include "base/core/PixelFormat.h"

#include <QColor>
#include <QTextStream>

namespace {

// The model number is the index into both tables. The read words lack the trailing space because
// stream extraction stops at whitespace.
const char* const kWords[5] = {"RGB: ", "HSB: ", "CMYK: ", "Lab: ", "Gray: "};
const char* const kReadWords[5] = {"RGB:", "HSB:", "CMYK:", "Lab:", "Gray:"};

int countFor(int32_t model)
{
    if (model == VxColor::CMYK)
        return 4;
    if (model == VxColor::Gray)
        return 1;
    return 3;
}

// Through the hook the filter module installs, so a CMYK colour from the
// colour dialog or an HSB text in a document gets its real RGB. Before the
// module exists (some tools and tests) only equal models pass.
void convertComponents(int32_t fromModel, const int16_t in[4], int32_t toModel, int16_t out[4])
{
    if (colorConversionHook) {
        colorConversionHook(fromModel, in, toModel, out);
        return;
    }
    // Here out keeps what the caller put in it. The callers below pass zeros, so without a hook a
    // CMYK colour comes out as RGB 0, 0, 0.
    if (fromModel != toModel)
        return;
    for (int i = 0; i < 4; ++i)
        out[i] = in[i];
}

} // namespace

VxColor::VxColor()
    : m_model(RGB)
    , m_components{192, 192, 192, 0}
{
}

// Only the low eight bits of each level are kept, so 256 becomes 0 and -1 becomes 255.
VxColor::VxColor(int r, int g, int b)
    : m_model(RGB)
    , m_components{int16_t(r & 0xFF), int16_t(g & 0xFF), int16_t(b & 0xFF), 0}
{
}

VxColor::VxColor(const QColor& colour)
    : m_model(RGB)
    , m_components{int16_t(colour.toRgb().red()), int16_t(colour.toRgb().green()), int16_t(colour.toRgb().blue()), 0}
{
}

int VxColor::componentCount() const
{
    return countFor(m_model);
}

QString VxColor::toString() const
{
    QString text;
    if (m_model >= 0 && m_model <= 4)
        text = QString::fromLatin1(kWords[m_model]);
    const int n = componentCount();
    for (int i = 0; i < n; ++i)
        text += QString::number(m_components[i]) + QLatin1Char(' ');
    return text;
}

void VxColor::fromString(const QString& text)
{
    if (text.isEmpty())
        return;
    QString copy = text;
    // The stream constructor takes a pointer to a non-const string, hence the copy.
    QTextStream in(&copy, QIODevice::ReadOnly);
    QString word;
    in >> word;
    int model = -1;
    for (int i = 0; i < 5; ++i) {
        if (word == QLatin1String(kReadWords[i])) {
            model = i;
            break;
        }
    }
    if (model < 0)
        return;
    // Once the word is known the colour changes even if numbers are missing: "RGB: 12 x" gives 12,
    // 0, 0. Components beyond the model's count keep their old values.
    m_model = model;
    const int n = countFor(model);
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        qlonglong v = 0;
        if (!failed) {
            in >> v;
            if (in.status() != QTextStream::Ok) {
                failed = true;
                v = 0;
            }
        }
        m_components[i] = int16_t(uint16_t(v & 0xFFFF));
    }
}

QColor VxColor::toQColor() const
{
    uint8_t r = 0, g = 0, b = 0;
    toRgb(r, g, b);
    return QColor(r, g, b);
}

void VxColor::toRgb(uint8_t& r, uint8_t& g, uint8_t& b) const
{
    int16_t out[4] = {0, 0, 0, 0};
    convertComponents(m_model, m_components, RGB, out);
    r = uint8_t(out[0] & 0xFF);
    g = uint8_t(out[1] & 0xFF);
    b = uint8_t(out[2] & 0xFF);
}

void VxColor::toPixelColor(const PixelFormat& format, float* samples) const
{
    int16_t out[4] = {0, 0, 0, 0};
    const int32_t target = format.colorModel == PixelFormat::ModelGray ? int32_t(Gray) : int32_t(RGB);
    convertComponents(m_model, m_components, target, out);
    // Samples past the format's colour channels, such as alpha, are not written.
    for (int c = 0; c < format.channels && c < 4; ++c)
        samples[c] = float(out[c] & 0xFF) / 255.0f;
}

bool VxColor::operator==(const VxColor& o) const
{
    if (m_model != o.m_model)
        return false;
    // All four components count, including those the model does not use.
    for (int i = 0; i < 4; ++i) {
        if (m_components[i] != o.m_components[i])
            return false;
    }
    return true;
}

void colourFromText(const QString& text, float rgb[3])
{
    VxColor colour;
    colour.fromString(text);
    uint8_t r = 0, g = 0, b = 0;
    colour.toRgb(r, g, b);
    rgb[0] = r / 255.0f;
    rgb[1] = g / 255.0f;
    rgb[2] = b / 255.0f;
}
