/*
 * Replaces each pixel of a float RGB image with the mix of three dyes, driven by how strongly each
 * strip responds to the pixel's hue bands. fromParams prepares the dyes for the chosen colour
 * system, and dyeModelPixel relies on that form when applyDyeModel calls it across the rows.
 */
#include "render/passes/DyeModel.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterValues.h"
#include "render/film/HueBands.h"
#include "render/film/VxColor.h"
#include "render/passes/WorkImageRows.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>

namespace {

} // namespace

DyeModelSettings DyeModelSettings::fromParams(const MediaParams& p)
{
    // Keys per strip k: CFs<k> enable, CFd<k> dye, CF<band><k> filters.
    static const char bandLetters[6] = {'r', 'y', 'g', 'c', 'b', 'm'};
    DyeModelSettings s;
    for (int k = 0; k < 3; ++k) {
        const char digit = static_cast<char>('1' + k);
        const char enableKey[5] = {'C', 'F', 's', digit, 0};
        const char dyeKey[5] = {'C', 'F', 'd', digit, 0};
        s.strips[k] = p.boolValue(fourCharCode(enableKey));
        for (int band = 0; band < 6; ++band) {
            // For k = 0 and band = 1 this spells CFy1. The letter order must match the band order
            // of filters.
            const char key[5] = {'C', 'F', bandLetters[band], digit, 0};
            s.filters[k][band] = static_cast<float>(std::clamp(p.intValue(fourCharCode(key)), 0, 100));
        }
        colourFromText(p.getString(fourCharCode(dyeKey)), s.dyes[k]);
    }
    s.additive = p.intValue(kKeyGrainColorSystem) == kGrainColorSystemAdditive;
    // Subtractive dyes are kept as absorptions: a red dye (1, 0, 0) becomes (0, 1, 1), taking out
    // green and blue.
    if (!s.additive) {
        for (auto& dye : s.dyes)
            for (float& c : dye)
                c = 1.0f - c;
    }
    return s;
}

void dyeModelPixel(const DyeModelSettings& s, float* p)
{
    // The responses are all formed before the loop below overwrites p.
    const HueBands bands = decomposeHueBands(p[0], p[1], p[2]);
    float e[3];
    // A disabled strip responds with 0: it adds no light in the additive system, but its layer
    // absorbs in full in the subtractive one.
    for (int k = 0; k < 3; ++k)
        e[k] = s.strips[k] ? stripResponse(bands, s.filters[k]) : 0.0f;
    for (int c = 0; c < 3; ++c) {
        if (s.additive)
            p[c] = std::clamp(s.dyes[0][c] * e[0] + s.dyes[1][c] * e[1] + s.dyes[2][c] * e[2], 0.0f, 1.0f);
        else
            p[c] = (1.0f - s.dyes[0][c] * (1.0f - e[0])) * (1.0f - s.dyes[1][c] * (1.0f - e[1])) *
                   (1.0f - s.dyes[2][c] * (1.0f - e[2]));
    }
}

void applyDyeModel(const DyeModelSettings& s, AbortTester* abortTester, ProgressUpdateSink& range, VxImageBuffer& image)
{
    // With no strip enabled the image must stay as it is; running the additive mix would turn it
    // black.
    if (!s.isActive())
        return;
    const WorkImageRows rows(image);
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        if (abortTester)
            abortTester->throwIfAborted();
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step)
            dyeModelPixel(s, p);
        range.update(static_cast<double>(y - rows.top + 1) / static_cast<double>(rows.height));
    }
}
