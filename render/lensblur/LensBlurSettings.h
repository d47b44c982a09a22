#pragma once

#include "base/core/IntRect.h"

#include <QString>

class MediaParams;

// The lens-blur parameters of one render, read once and clamped to what the
// arithmetic can take (a document may carry any value).
struct LensBlurSettings
{
    int amount = 0;               // (OvIn x BKmb) div 100
    int creamy = 0;               // BKcr
    int zoom = 0;                 // BKsf
    int twist = 0;                // BKtw
    int highlightThreshold = 0;   // BKht
    int highlightBoost = 0;       // BKea
    QString shape;                // BKas
    int curvature = 0;            // BKbc
    int rotation = 0;             // BKro
    bool orbisk = false;          // BKqb
    bool invertSelection = false; // BKse
    int grainStrength = 0;        // BKgr
    int grainSize = 0;            // BKgs
    bool enabled = false;         // BKen

    float zoomFactor() const;
    // Blur radius in pixels for an image of diagonal d.
    float radius(float diagonal) const;
    // Kernel margin in pixels for an image of diagonal d.
    int margin(float diagonal) const;
    float depthLayerFactor() const;
    float twistRadians() const;
};

LensBlurSettings readLensBlurSettings(const MediaParams& params);

// "Enable Bokeh" on and a positive amount.
bool lensBlurWanted(const MediaParams& params);

// Diagonal of a rectangle in pixels.
float rectDiagonal(const IntRect& rect);

// The tile grown by the kernel margin and rounded to multiples of 16.
IntRect lensBlurWorkingRect(float diagonal, int amount, int creamy, int zoom, const IntRect& tile);
