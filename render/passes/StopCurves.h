#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class VxImageBuffer;

// The exposure curves: forward F brightens (slope 2 up to a quarter, then a
// cube-root shoulder into white), backward G darkens (the inverse of a
// quadratic shoulder). Entry i stands for t = i / (count - 1).
class StopCurves
{
public:
    explicit StopCurves(int32_t count = 65536);

    // Maps source into destination with the curves composed x times (F for
    // x > 0, G for x < 0); brightening runs between powers gamma and 1/gamma
    // and keeps each pixel's hue.
    static void apply(const StopCurves& curves, const VxImageBuffer& source, VxImageBuffer& destination, float x,
                      float gamma);
    // The tone table T of apply for x, exposed for tests.
    std::vector<double> composedTable(float x) const;

    int32_t count;
    std::vector<double> forward;
    std::vector<double> backward;
};

// The tables of the exposure step for one exposure e (-3..3, the "Exposure"
// slider; NaN reads as 0), built once per render and read by every tile.
class ExposureMap
{
public:
    explicit ExposureMap(float e);
    ~ExposureMap();

    // What the step does to one pixel (also for StopCurves::apply).
    class Tables;

private:
    friend void applyStops(const ExposureMap& exposure, VxImageBuffer& image);
    std::shared_ptr<const Tables> m_map;
};

// Exposure in ProPhoto RGB: converts the image from its working space, bends
// it with the stop curves and converts back.
void applyStops(const ExposureMap& exposure, VxImageBuffer& image);
// The same with the tables built for this call.
void applyStops(VxImageBuffer& image, float e);

// Working space the exposure step treats an image as: its own code, or for
// an unset or embedded-profile code sRGB or ProPhoto RGB by the nearer gamma.
int stopsWorkingSpace(int workingSpace, float gamma);
