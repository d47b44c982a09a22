/*
 * Keeps one overlay layer's settings, converts them from and to a separated text, and draws its
 * texture into a float work image. Parsing a new name clears the loaded flag, so loading has to
 * follow before drawing. Drawing works out orientation and flips, scales the texture into a
 * temporary image for the work tile, fades it around the protected centre if asked, matches its
 * colour model to the work image and blends. It changes the work image but not the layer's own
 * settings.
 */
#include "render/overlay/SingleLayer.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "render/overlay/BlendKernels.h"
#include "render/overlay/BlendModes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

const char* const SingleLayer::kSeparator = "*^*";

namespace {

// A field that is not a number reads 0; so does one that is not finite, which
// would otherwise spread NaN over the image.
float readFloat(const QStringList& fields, int index)
{
    if (index >= fields.size())
        return 0.0f;
    bool ok = false;
    const float v = fields.at(index).toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

// Only whole decimal numbers count: "1.5" or "true" reads 0, and therefore false as a flag.
int32_t readInt(const QStringList& fields, int index)
{
    if (index >= fields.size())
        return 0;
    bool ok = false;
    const int v = fields.at(index).toInt(&ok, 10);
    return ok ? v : 0;
}

bool readFlag(const QStringList& fields, int index)
{
    return readInt(fields, index) != 0;
}

QString writeFloat(float v)
{
    // "%g" with six significant digits; QString::number never uses the locale.
    return QString::number(double(v), 'g', 6);
}

QString writeFlag(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

SingleLayer::SingleLayer()
{
    reset();
}

SingleLayer::~SingleLayer()
{
    texture.reset();
}

void SingleLayer::reset()
{
    blendMode = 0;
    keepOrientation = 0;
    opacity = 1.0f;
    zoom = 1.0f;
    enabled = true;
    skipPlacement = false;
    extraFlag = false;
    flipHorizontal = false;
    flipVertical = false;
    invert = false;
    extraValue1 = 0.0f;
    extraValue2 = 0.0f;
    name.clear();
    textureLoaded = false;
    texture.reset();
}

void SingleLayer::setName(const QString& newName)
{
    if (newName == name)
        return;
    name = newName;
    textureLoaded = false;
}

void SingleLayer::fromString(const QString& configStr)
{
    // Empty parts are kept so that an empty field does not move the ones after it to a lower
    // index.
    const QStringList fields = configStr.split(QLatin1String(kSeparator), Qt::KeepEmptyParts);
    const int n = fields.size();

    const QString newName = fields.value(0);
    if (newName != name)
        textureLoaded = false;
    name = newName;

    // Fewer than nine fields is outside the format; missing fields read as
    // empty ones (0), which leaves such a layer disabled.
    blendMode = readInt(fields, 1);
    keepOrientation = readInt(fields, 2);
    opacity = readFloat(fields, 3);
    enabled = readFlag(fields, 4);
    skipPlacement = readFlag(fields, 5);
    extraFlag = readFlag(fields, 6);
    extraValue1 = readFloat(fields, 7);
    extraValue2 = readFloat(fields, 8);

    // The last four fields count as a group: a text of 10 to 12 fields gets the defaults for all
    // four, even for those it contains.
    if (n > 12) {
        invert = readFlag(fields, 9);
        flipHorizontal = readFlag(fields, 10);
        flipVertical = readFlag(fields, 11);
        zoom = readFloat(fields, 12);
    } else {
        invert = false;
        flipHorizontal = false;
        flipVertical = false;
        zoom = 1.0f;
    }
    // Compositing divides by the zoom and sizes the texture by it.
    if (!(zoom > 0.0f))
        zoom = 1.0f;
}

// The field order must match the indices in fromString. All 13 fields are written, so the long
// form is read back. Floats keep six significant digits: 0.1234567 returns as 0.123457.
QString SingleLayer::toString() const
{
    QStringList fields;
    fields.reserve(13);
    fields << name << QString::number(blendMode) << QString::number(keepOrientation) << writeFloat(opacity)
           << writeFlag(enabled) << writeFlag(skipPlacement) << writeFlag(extraFlag) << writeFloat(extraValue1)
           << writeFloat(extraValue2) << writeFlag(invert) << writeFlag(flipHorizontal) << writeFlag(flipVertical)
           << writeFloat(zoom);
    return fields.join(QLatin1String(kSeparator));
}

float SingleLayer::effectiveZoom() const
{
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        return 1.0f;
    return std::min(zoom, kMaxZoom);
}

float SingleLayer::textureZoom() const
{
    return std::clamp(effectiveZoom(), kMinTextureZoom, kMaxZoom);
}

namespace {

// Colour model of a texture or layer image as compositing sees it.
enum class Model { Gray, Rgb, Other };

// An unspecified model is judged by its channel count: 1 is grey, 3 or more is RGB. Two channels
// fit neither and become Other, which composite() does not draw.
Model modelOf(const PixelFormat& f)
{
    if (f.colorModel == PixelFormat::ModelGray || (f.colorModel == PixelFormat::ModelUnspecified && f.channels == 1))
        return Model::Gray;
    if ((f.colorModel == PixelFormat::ModelRGB || f.colorModel == PixelFormat::ModelUnspecified) && f.channels >= 3)
        return Model::Rgb;
    return Model::Other;
}

// Column (or row) map of centre-aligned nearest-neighbour scaling of the
// source frame [sLeft, sLeft + ws) onto the destination frame starting at
// dLeft with signed width wd (negative mirrors), clamped to the source so
// that positions outside the frame repeat the edge pixels.
std::vector<int> nearestMap(int first, int count, int sLeft, int ws, int dLeft, int wd)
{
    std::vector<int> map(size_t(std::max(0, count)));
    // Scaling works outwards from the two centres. Source pixels 0 to 3 on a frame of 8 give
    // centres 1.5 and 3.5 and ratio 0.5, so position 0 reads floor(-1.75 + 1.5 + 0.5) = 0 and
    // position 7 reads 3. Mirrored, the frame starts at 8 with width -8: the centre is still 3.5,
    // the ratio is -0.5, and position 0 reads 3.
    const double cs = (double(ws) - 1.0) / 2.0 + double(sLeft);
    const double cd = (double(wd) - 1.0) / 2.0 + double(dLeft);
    // A frame of no width would divide by zero; ratio 0 repeats the middle pixel instead.
    const double ratio = wd != 0 ? double(ws) / double(wd) : 0.0;
    for (int i = 0; i < count; ++i) {
        const double s = std::floor((double(first + i) - cd) * ratio + cs + 0.5);
        // Clamped as a double, before the cast, so that a far-off position cannot overflow int.
        map[size_t(i)] = int(std::clamp(s, double(sLeft), double(sLeft + ws - 1)));
    }
    return map;
}

// The column and row maps are worked out once, and the pixel loop only copies, colours first and
// alpha last. The index array holds four colours and alpha, so the caller must turn away textures
// with more than 4 channels.
template <typename T>
void placeTexture(const VxImageBuffer& texture, VxImageBuffer& layer, const IntRect& D)
{
    const IntRect tr = texture.rect;
    const IntRect lr = layer.rect;
    const std::vector<int> cols = nearestMap(lr.left, lr.width(), tr.left, tr.width(), D.left, D.right - D.left);
    const std::vector<int> rows = nearestMap(lr.top, lr.height(), tr.top, tr.height(), D.top, D.bottom - D.top);
    const PixelFormat& sf = texture.format;
    const int channels = sf.channels;
    const bool alpha = sf.hasAlpha;
    int index[5];
    for (int c = 0; c < channels && c < 4; ++c)
        index[c] = sf.colorIndex(c);
    if (alpha)
        index[channels] = sf.alphaIndex();
    const int n = channels + (alpha ? 1 : 0);
    for (int y = 0; y < lr.height(); ++y) {
        const T* srcRow = texture.samplesAt<T>(tr.left, rows[size_t(y)]);
        T* d = layer.samplesAt<T>(lr.left, lr.top + y);
        for (int x = 0; x < lr.width(); ++x, d += layer.pixelStep) {
            const T* s = srcRow + ptrdiff_t(cols[size_t(x)] - tr.left) * texture.pixelStep;
            for (int c = 0; c < n; ++c)
                d[c] = s[index[c]];
        }
    }
}

} // namespace

void SingleLayer::composite(const IntRect& imageRect, VxImageBuffer& work, float listOpacity, float protectAmount,
                            float protectCenterX, float protectCenterY, ProgressUpdateSink* progress) const
{
    auto report = [progress](double v) {
        if (progress)
            progress->update(v);
    };
    const std::shared_ptr<VxImageBuffer> tex = texture;
    if (!tex || tex->rect.isEmpty() || work.rect.isEmpty() || work.bytesPerSample != 4 ||
        (tex->bytesPerSample != 1 && tex->bytesPerSample != 2) || tex->format.channels > 4) {
        report(1.0);
        return;
    }
    const Model texModel = modelOf(tex->format);
    const Model workModel = modelOf(work.format);
    if (texModel == Model::Other || workModel == Model::Other) {
        // No conversion exists between these models: the layer contributes nothing.
        report(1.0);
        return;
    }

    // The frame S below is built from right and bottom alone, so imageRect is expected to start at
    // (0, 0).
    const int R = imageRect.right;
    const int B = imageRect.bottom;
    const float imageH = float(imageRect.bottom - imageRect.top);
    const float imageAspect = imageH != 0.0f ? float(imageRect.right - imageRect.left) / imageH : 1.0f;
    const float textureAspect = float(tex->rect.width()) / float(tex->rect.height());
    // A landscape image turns a portrait texture and the reverse: 1920 x 1080 with a 600 x 800
    // texture compares 1.78 to 0.75 and turns. A square on either side does not.
    const bool turned = keepOrientation != 1 &&
                        ((imageAspect > 1.0f && textureAspect < 1.0f) || (imageAspect < 1.0f && textureAspect > 1.0f));

    // Documents may carry any number here; outside 0..1 the mix would
    // extrapolate past both the image and the layer.
    const float layerOpacity = std::clamp(opacity * listOpacity, 0.0f, 1.0f);
    const float z = effectiveZoom();
    float cx = protectCenterX;
    float cy = protectCenterY;
    const IntRect& w = work.rect;
    IntRect T;
    IntRect S;
    if (!turned) {
        T = w;
        S = IntRect(0, 0, R, B);
        // A flip swaps the frame's edges, and nearestMap mirrors on the negative width. The
        // falloff counts its centre from the swapped edge, so the centre is mirrored too: with
        // edges 100 and 0 and cx = 0.2, 100 - 0.8 * 100 = 20, the same image point.
        if (flipHorizontal) {
            std::swap(S.left, S.right);
            cx = 1.0f - cx;
        }
        if (flipVertical) {
            std::swap(S.top, S.bottom);
            cy = 1.0f - cy;
        }
    } else {
        // Layer rows count from the image's right edge and layer columns from its top, which is
        // how the turned kernel walks them. For R = 100, work columns 80 to 100 become layer rows
        // 0 to 20. The flips below change axes for the same reason.
        T = IntRect(w.top, R - w.right, w.bottom, R - w.left);
        S = IntRect(0, 0, B, R);
        if (flipVertical)
            std::swap(S.left, S.right);
        if (flipHorizontal)
            std::swap(S.top, S.bottom);
        const float ncx = flipVertical ? 1.0f - cy : cy;
        const float ncy = flipHorizontal ? cx : 1.0f - cx;
        cx = ncx;
        cy = ncy;
    }

    const int mode = invert ? invertedBlendMode(blendMode) : blendMode;
    report(0.0);

    // Layer images are always laid out colour first, alpha last.
    PixelFormat layerFormat = tex->format;
    layerFormat.alphaLast = 1;
    layerFormat.recomputeSamplesPerPixel();
    auto layer = std::make_shared<VxImageBuffer>(layerFormat, T, tex->bytesPerSample);
    layer->maxValue = tex->bytesPerSample == 1 ? 255 : 32768;

    IntRect D = S;
    if (!skipPlacement) {
        D = S.scaled(double(z));
        const int dx = (std::abs(D.right - D.left) - std::abs(S.right - S.left)) / 2;
        const int dy = (std::abs(D.bottom - D.top) - std::abs(S.bottom - S.top)) / 2;
        // Half the growth is added to keep the image centre in place under zoom: if 100 grows to
        // 200, dx is 50 and image position 0 reads frame position 50. Only the coordinates move;
        // blending matches corners, so the output stays where it is.
        layer->rect.offset(IntPoint(dx, dy));
        if (tex->bytesPerSample == 1)
            placeTexture<uint8_t>(*tex, *layer, D);
        else
            placeTexture<uint16_t>(*tex, *layer, D);
    } else {
        // Nothing defines what an unplaced layer shows; it stays transparent.
        report(1.0);
        return;
    }

    if (protectAmount != 0.0f) {
        if (!layer->format.hasAlpha)
            layer = addOpaqueAlpha(*layer);
        // Moves the centre into the zoomed frame: at zoom 2, 0.2 becomes (0.2 - 0.5) / 2 + 0.5 =
        // 0.35, pixel 70 of 200, which is image pixel 20 after the shift of 50.
        const float pcx = (cx - 0.5f) / z + 0.5f;
        const float pcy = (cy - 0.5f) / z + 0.5f;
        applyProtectFalloff(*layer, D, protectAmount, pcx, pcy, z);
    }
    report(0.3);

    if (texModel != workModel) {
        // With alpha the kernel blends all of the layer's colours or nothing, so the converted
        // layer takes the work image's channel count and keeps its own alpha.
        PixelFormat cf(work.format.colorModel, work.format.channels, layer->format.hasAlpha, 2.2f, 0,
                       PixelFormat::SpaceUnset, 1, 1);
        auto converted = std::make_shared<VxImageBuffer>(cf, layer->rect, layer->bytesPerSample);
        converted->maxValue = layer->maxValue;
        if (texModel == Model::Gray)
            convertGrayToRgb(*layer, *converted);
        else
            convertRgbToGray(*layer, *converted);
        layer = converted;
    }
    report(0.6);

    BlendKernelParams params;
    params.channels = layer->format.channels;
    params.opacity = layerOpacity;
    // A mode without a kernel leaves the work image as it was, and progress still ends at 1.
    blendLayerKernel(*layer, work, params, mode, turned);
    report(1.0);
}
