#pragma once

#include "render/pipeline/PieceRunner.h"

class MediaParams;
class ProgressUpdateSink;
struct FocusSettings;
class VxImageBuffer;
struct RenderContext;

// The infrared pass's parameters for one render.
struct InfraredSettings
{
    bool enabled = true;                        // IRen
    int amount = 0;                             // IRco; the pass runs only when positive
    float strip2[6] = {0, 100, 100, 100, 0, 0}; // filters of strip 2 (percent), band order
    float strip3[6] = {0, 0, 0, 100, 100, 100}; // filters of strip 3

    static InfraredSettings fromParams(const MediaParams& params);
    bool isActive() const { return enabled && amount > 0; }
};

// False-colour infrared: red carries an infrared grey taken from the
// unaltered photograph (with halation), green and blue the scene through the
// filters of strips 2 and 3.
// The halation of the infrared grey follows `halation`.
// Its steps are shared through `pieces`.
void applyInfrared(const InfraredSettings& settings, const FocusSettings& halation, const RenderContext& context,
                   ProgressUpdateSink& range, const VxImageBuffer* source, VxImageBuffer& work,
                   PieceRunner& pieces = serialPieces());

// Writes the infrared grey over the overlap of the two rectangles.
void renderInfraredGray(const RenderContext& context, double wr, double wg, double wb, float amount,
                        ProgressUpdateSink* sink, const VxImageBuffer& source, VxImageBuffer& gray);
