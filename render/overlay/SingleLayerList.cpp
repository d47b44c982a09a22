/*
 * Keeps the overlay layers in order, fetches their textures and blends them onto the work image.
 * Fetching has to come first: it records its outcome in the layer's textureLoaded and enabled
 * flags, and compositing looks at enabled alone, so a layer whose texture failed simply drops out.
 * The layers are shared objects, which is how the outcome of one pass reaches the other.
 */
#include "render/overlay/SingleLayerList.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "render/overlay/SingleLayer.h"
#include "render/overlay/TextureSource.h"
#include "render/film/CenterPoint.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderLog.h"

#include <QDebug>

SingleLayerList::SingleLayerList()
{
    clear();
}

int32_t SingleLayerList::appendLayer()
{
    layers.push_back(std::make_shared<SingleLayer>());
    activeIndex = int32_t(layers.size()) - 1;
    return activeIndex;
}

void SingleLayerList::clear()
{
    activeIndex = -1;
    layers.clear();
}

QStringList SingleLayerList::loadTextures(const IntRect& imageRect)
{
    // Holding the shared_ptr for the whole call keeps the source alive even if another one is
    // installed meanwhile.
    const std::shared_ptr<TextureSource> source = textureSource();
    return loadTextures(imageRect, source.get());
}

QStringList SingleLayerList::loadTextures(const IntRect& imageRect, const IntRect&, int)
{
    return loadTextures(imageRect);
}

QStringList SingleLayerList::loadTextures(const IntRect& imageRect, TextureSource* source)
{
    QStringList problems;
    // The copy shares ownership of the layers, so a change to the list during a fetch neither
    // breaks the loop nor frees a layer in use. The flags still land in the real layers.
    const std::vector<std::shared_ptr<SingleLayer>> snapshot = layers;
    for (const std::shared_ptr<SingleLayer>& layer : snapshot) {
        if (!layer || !layer->enabled || layer->textureLoaded)
            continue;
        bool ok = false;
        if (!isBareTextureName(layer->name)) {
            problems << QStringLiteral("Overlay texture \"%1\" is not a plain file name; the layer is switched off")
                            .arg(layer->name);
        } else {
            // The request grows with the zoom: a 3000 x 2000 image at zoom 1.5 asks for about 4500
            // x 3000.
            const IntRect scaled = imageRect.scaled(double(layer->textureZoom()));
            const int size[2] = {scaled.width(), scaled.height()};
            if (size[0] > 0 && size[1] > 0 && source)
                ok = source->GetTexture(layer->name, size, layer->texture);
            // Success with a null image counts as a failure, so that layer is switched off too.
            if (ok && !layer->texture)
                ok = false;
            if (!ok)
                problems
                    << QStringLiteral("Cannot load overlay texture \"%1\"; the layer is switched off").arg(layer->name);
        }
        // The switch-off lasts: later calls skip the layer until something enables it again, and
        // it is then fetched anew because textureLoaded is false.
        layer->textureLoaded = ok;
        layer->enabled = ok;
    }
    for (const QString& problem : problems)
        qCWarning(lcRender).noquote() << problem;
    return problems;
}

void SingleLayerList::compositeLayers(const IntRect& imageRect, ProgressUpdateSink* progress, VxImageBuffer& work,
                                      float listOpacity, float protectAmount, float protectCenterX,
                                      float protectCenterY) const
{
    const std::vector<std::shared_ptr<SingleLayer>> snapshot = layers;
    const size_t N = snapshot.size();
    for (size_t k = 0; k < N; ++k) {
        const std::shared_ptr<SingleLayer>& layer = snapshot[k];
        if (!layer || !layer->enabled)
            continue;
        if (progress) {
            // Progress is shared out by list position, skipped layers included: with four layers
            // the third reports between 0.5 and 0.75.
            ProgressRange range(*progress, double(k) / double(N), double(k + 1) / double(N));
            layer->composite(imageRect, work, listOpacity, protectAmount, protectCenterX, protectCenterY, &range);
        } else {
            layer->composite(imageRect, work, listOpacity, protectAmount, protectCenterX, protectCenterY, nullptr);
        }
    }
}

void SingleLayerList::compositeLayers(const IntRect& imageRect, ProgressUpdateSink* progress, VxImageBuffer& work,
                                      float listOpacity, float protectAmount, const CenterPoint& protectCenter) const
{
    compositeLayers(imageRect, progress, work, listOpacity, protectAmount, protectCenter.x, protectCenter.y);
}
