#include "render/film/BlackAndWhiteConversion.h"

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/film/HueBands.h"
#include "base/core/AbortTester.h"
#include "base/core/ProgressUpdateSink.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

std::array<double, 6> parseColorConverterText(const QString& text)
{
    std::array<double, 6> v{0, 0, 0, 0, 0, 0};
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 6)
        return v;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const double d = parts[i].toDouble(&ok);
        v[size_t(i)] = (ok && std::isfinite(d)) ? d : 0.0;
    }
    return v;
}

BlackAndWhiteWeights BlackAndWhiteWeights::fromParams(const MediaParams& params)
{
    const int32_t keyCc = kKeyColorConverter;
    const QString text = params.boolValue(kKeyColorFilterEnable)
                             ? params.getString(keyCc)
                             : ParameterRegistry::instance().defaultValue(keyCc).toString();
    const std::array<double, 6> weights = parseColorConverterText(text);
    BlackAndWhiteWeights w;
    for (int k = 0; k < 6; ++k)
        w.bands[k] = float(0.5 - weights[size_t(k)] * 0.01);
    const int32_t keyIr = kKeyInfraredColorContrast;
    w.infraredStrength = params.boolValue(kKeyInfraredEnable)
                             ? float(params.intValue(keyIr)) / 100.0f
                             : float(ParameterRegistry::instance().defaultValue(keyIr).toInt()) / 100.0f;
    return w;
}

void convertToBlackAndWhite(const BlackAndWhiteWeights& weights, AbortTester& abortTester, ProgressUpdateSink& range,
                            const VxImageBuffer& colour, VxImageBuffer& grey)
{
    const float* c = weights.bands;
    const float strength = weights.infraredStrength;

    const IntRect overlap = grey.rect.intersected(colour.rect);
    if (overlap.isEmpty())
        return;
    const PixelFormat& cf = colour.format;
    const int ci0 = cf.colorIndex(0);
    const int ca = cf.hasAlpha ? cf.alphaIndex() : -1;
    const int ga = grey.format.hasAlpha ? grey.format.alphaIndex() : -1;
    const int gi = grey.format.colorIndex(0);
    const double rows = double(overlap.height());
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        abortTester.throwIfAborted();
        range.update(double(y - overlap.top) / rows);
        const float* s = colour.samplesAt<float>(overlap.left, y);
        float* d = grey.samplesAt<float>(overlap.left, y);
        for (int x = overlap.left; x < overlap.right; ++x) {
            const float r = s[ci0], g = s[ci0 + 1], b = s[ci0 + 2];
            const InfraredFactors ir = infraredContrastFactors(r, g, b, strength);
            const HueBands h = decomposeHueBands(r, g, b);
            float v = h.mx - h.red * c[0] - h.yellow * c[1] - h.green * c[2] - h.cyan * c[3] - h.blue * c[4] -
                      h.magenta * c[5];
            v *= ir.D * ir.G;
            d[gi] = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
            if (ga >= 0)
                d[ga] = ca >= 0 ? s[ca] : 1.0f;
            s += colour.pixelStep;
            d += grey.pixelStep;
        }
    }
    range.update(1.0);
}
