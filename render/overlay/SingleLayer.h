#pragma once

#include "base/core/IntRect.h"

#include <QString>

#include <cstdint>
#include <memory>

class VxImageBuffer;
class ProgressUpdateSink;

// One overlay texture layer (border, dust texture or light effect) and its
// text form: thirteen fields joined by "*^*".
class SingleLayer
{
public:
    static const char* const kSeparator;           // "*^*"
    static constexpr float kMaxZoom = 2.0f;        // the overlay panel's largest zoom
    static constexpr float kMinTextureZoom = 1.0f; // its smallest

    SingleLayer();
    ~SingleLayer();

    void reset();
    void setName(const QString& name);
    void fromString(const QString& configStr);
    QString toString() const;

    // Zoom fit for arithmetic: a NaN, infinite or non-positive zoom reads 1.0,
    // anything above the panel's range reads its maximum.
    float effectiveZoom() const;
    // The zoom that sizes the texture request: the effective zoom clamped to
    // the panel's range.
    float textureZoom() const;

    // Composites this layer onto the float work image (enabled is the
    // caller's concern). Coordinates come from the whole image's rectangle,
    // so the tiling does not show.
    void composite(const IntRect& imageRect, VxImageBuffer& work, float listOpacity, float protectAmount,
                   float protectCenterX, float protectCenterY, ProgressUpdateSink* progress) const;

    int32_t blendMode = 0;
    int32_t keepOrientation = 0;
    float opacity = 1.0f;
    float zoom = 1.0f;
    bool enabled = true;
    bool skipPlacement = false;
    bool extraFlag = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool invert = false;
    float extraValue1 = 0.0f;
    float extraValue2 = 0.0f;
    QString name;
    bool textureLoaded = false;
    std::shared_ptr<VxImageBuffer> texture;
};
