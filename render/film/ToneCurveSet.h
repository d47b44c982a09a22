#pragma once

#include "render/pipeline/VxResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class VxColor;

// Four tone adjustments per curve, in the order of the packed and text forms.
enum class ToneAdjustment : int { Midtones = 0, Contrast = 1, Shadows = 2, Highlights = 3 };

// Hyperbola f(x) = scale / (1 - x - shift) + shift through (0, 0) and (1, 1);
// identity means the adjustment is skipped.
struct AdjustmentCurve
{
    bool identity = true;
    float scale = 1.0f;
    float shift = 1.0f;
    float operator()(float x) const { return scale / (1.0f - x - shift) + shift; }
};

// Cubic c0 + c1 x + c2 x^2 + c3 x^3 in the absolute input, between two points.
struct SplineSegment
{
    float from = 0.0f;
    float to = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};

// One row of the spline's linear system.
template <class T>
struct DynamicEquation
{
    explicit DynamicEquation(int n)
        : coefficients(size_t(n), T(0))
        , rhs(T(0))
        , N(n)
    {
    }
    std::vector<T> coefficients;
    T rhs;
    int N;
};

// 220 cells of 32 bits: per channel ch, points at 50 ch + 2 i (input, output),
// then counts (int bits) at 200 + ch and the four adjustments at 204.., 208..,
// 212.., 216.. + ch.
struct PackedToneCurves
{
    enum { SlotCount = 220, MaxPoints = 25 };
    union Slot
    {
        float f;
        int32_t i;
    };
    Slot cells[SlotCount];

    PackedToneCurves();
    float& input(int ch, int i) { return cells[50 * ch + 2 * i].f; }
    float& output(int ch, int i) { return cells[50 * ch + 2 * i + 1].f; }
    int32_t& count(int ch) { return cells[200 + ch].i; }
    float& adjustment(int ch, int k) { return cells[204 + 4 * k + ch].f; }
    float input(int ch, int i) const { return cells[50 * ch + 2 * i].f; }
    float output(int ch, int i) const { return cells[50 * ch + 2 * i + 1].f; }
    int32_t count(int ch) const { return cells[200 + ch].i; }
    float adjustment(int ch, int k) const { return cells[204 + 4 * k + ch].f; }
};

// The model behind the tone-curve parameters: four curves (0 RGB master,
// 1 Red, 2 Green, 3 Blue) of control points joined by a natural cubic
// spline, each followed by four tone adjustments. Evaluation is lazy and
// writes the segment cache, so a set is not shared between threads.
class ToneCurveSet
{
public:
    ToneCurveSet();
    ~ToneCurveSet();

    void reset(int channel);
    void setPoint(int channel, float input, float output);
    float removePoint(int channel, float input, bool keepTwoPoints);
    VxResult selectPoint(int channel, float input);
    float selectedInput(int channel) const;
    void setAdjustment(int channel, ToneAdjustment kind, float value);
    float adjustment(int channel, ToneAdjustment kind) const;
    const AdjustmentCurve& adjustmentCurve(int channel, ToneAdjustment kind) const;

    float map(int channel, float input);
    float splineValue(int channel, float input);
    bool hasToneAdjustments(int channel) const;
    bool isModified(int channel) const;
    bool isAnyChannelModified() const;

    void applyBlackPick(const VxColor& colour, bool grayOnly);
    void applyGrayPick(const VxColor& colour);
    void applyWhitePick(const VxColor& colour, bool grayOnly);

    PackedToneCurves& toPacked(PackedToneCurves& packed) const;
    void setFromPacked(const PackedToneCurves& packed, int channel);

    const std::map<float, float>& points(int channel) const;
    const std::vector<SplineSegment>& segments(int channel);

private:
    struct Channel
    {
        std::map<float, float> points;
        float selectedInput = -1.0f;
        float adjustments[4] = {0, 0, 0, 0};
        AdjustmentCurve midtones, shadows, highlights;
        std::vector<SplineSegment> segments;
    };
    void rebuildIfNeeded();
    void clearChannel(Channel& c);
    static bool validChannel(int channel) { return channel >= 0 && channel < 4; }

    Channel m_channels[4];
    bool m_segmentsValid = false;
};

// Text of one channel of the packed form: "RGBCurve: n mid con sha hig x y ...".
class QString;
QString curveChannelToString(const PackedToneCurves& packed, int channel);
void curveChannelFromString(PackedToneCurves& packed, int channel, const QString& text);
// "RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:".
extern const char* const curveChannelNames[4];
