/*
 * Prepares the test program and gives render tests their images, their render call and their
 * comparisons. Before the first test runs, a global environment redirects the settings store and
 * then registers the parameter table. A test then makes a source image, passes it to renderWhole
 * with its parameters, and judges the output with samePixels for a strict answer or maxDifference
 * for the size of the error.
 */
#include "EngineTestSupport.h"

#include "params/LumetraFilter.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/RenderRequest.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

class ProductParametersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Preferences come from an empty store of this run, never the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        registerProductParameters();
    }

private:
    // Lives as long as the environment, so the directory stays in place through the whole run and
    // is removed with it.
    QTemporaryDir m_settings;
};

// GoogleTest takes ownership of the environment and deletes it; the variable exists so that the
// registration runs during static initialisation, before the tests start.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ProductParametersEnvironment);

} // namespace

void registerProductParameters()
{
    // Later calls find the flag set and leave the table alone.
    static bool done = false;
    if (!done) {
        LumetraFilter::registerProductTable();
        done = true;
    }
}

std::shared_ptr<VxImageBuffer> makeRandomImage(int width, int height, int bytesPerSample, bool alpha, uint32_t seed)
{
    PixelFormat format(PixelFormat::ModelRGB, 3, alpha, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, width, height), bytesPerSample);
    uint32_t state = seed * 2654435761u + 12345u;
    const int spp = format.samplesPerPixel;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < spp; ++c) {
                state = state * 1664525u + 1013904223u;
                // The low bits of such a generator repeat after short periods, so the lowest eight
                // are dropped.
                const uint32_t r = state >> 8;
                // Eight-bit samples cover 0 to 255, sixteen-bit ones 0 to 32768 inclusive, hence
                // the modulus 32769.
                if (bytesPerSample == 1)
                    image->samplesAt<uint8_t>(x, y)[c] = uint8_t(r % 256);
                else
                    image->samplesAt<uint16_t>(x, y)[c] = uint16_t(r % 32769);
            }
        }
    }
    return image;
}

std::shared_ptr<VxImageBuffer> renderWhole(const MediaParams& params, std::shared_ptr<VxImageBuffer> source,
                                           int tileCount, int jobKind, int* result,
                                           const std::function<void(RenderRequest&)>& fill)
{
    const IntRect r = source->rect;
    VxResult code = VxResult::Done;
    RenderRequest request(nullptr, 1, tileCount, params, false, r, r, r, r, 1, jobKind, source, nullptr, nullptr);
    // Has to happen before the request is moved into the render.
    if (fill)
        fill(request);
    auto out = renderLumetraImage(std::move(request), r, &code);
    if (result)
        *result = code.code();
    return out;
}

bool samePixels(const VxImageBuffer& a, const VxImageBuffer& b)
{
    if (a.rect != b.rect || a.pixelBytes != b.pixelBytes)
        return false;
    // Rows are compared by their pixel bytes alone, so padding at the end of a row cannot make
    // equal images differ.
    const size_t length = size_t(a.width()) * size_t(a.pixelBytes);
    for (int y = a.rect.top; y < a.rect.bottom; ++y) {
        if (std::memcmp(a.pixelAddress(a.rect.left, y), b.pixelAddress(b.rect.left, y), length) != 0)
            return false;
    }
    return true;
}

int maxDifference(const VxImageBuffer& a, const VxImageBuffer& b)
{
    // Images that do not overlap give 0, so a result of 0 alone does not prove equal sizes.
    const IntRect r = a.rect.intersected(b.rect);
    const int spp = std::min(a.format.samplesPerPixel, b.format.samplesPerPixel);
    int worst = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            for (int c = 0; c < spp; ++c) {
                const int va = a.bytesPerSample == 1 ? a.samplesAt<uint8_t>(x, y)[c] : a.samplesAt<uint16_t>(x, y)[c];
                const int vb = b.bytesPerSample == 1 ? b.samplesAt<uint8_t>(x, y)[c] : b.samplesAt<uint16_t>(x, y)[c];
                worst = std::max(worst, std::abs(va - vb));
            }
        }
    }
    return worst;
}
