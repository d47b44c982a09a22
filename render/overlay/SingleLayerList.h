#pragma once

#include "base/core/IntRect.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class SingleLayer;
class TextureSource;
class VxImageBuffer;
class ProgressUpdateSink;
struct CenterPoint;

// The layers the render pipeline keeps, in compositing order.
class SingleLayerList
{
public:
    SingleLayerList();

    // Appends a layer in its reset state, makes it active, returns its index.
    int32_t appendLayer();
    // Active index -1 and no layers; the vector keeps its storage.
    void clear();

    // Fetches the texture of every enabled layer not yet loaded, at the image
    // size scaled by the layer's zoom. A layer whose texture cannot be had is
    // switched off for this render. Texture names must be bare file names;
    // any other name disables its layer. Returns one message per layer it
    // had to switch off (also logged), empty when all went well.
    QStringList loadTextures(const IntRect& imageRect);
    QStringList loadTextures(const IntRect& imageRect, TextureSource* source);
    // The setup stage's form; the output rectangle and job kind do not
    // change what is fetched.
    QStringList loadTextures(const IntRect& imageRect, const IntRect& outputRect, int jobKind);

    // Composites every enabled layer, in list order, onto the float work image.
    void compositeLayers(const IntRect& imageRect, ProgressUpdateSink* progress, VxImageBuffer& work, float listOpacity,
                         float protectAmount, float protectCenterX, float protectCenterY) const;
    // The same with the protect centre as the main tasks parse it.
    void compositeLayers(const IntRect& imageRect, ProgressUpdateSink* progress, VxImageBuffer& work, float listOpacity,
                         float protectAmount, const CenterPoint& protectCenter) const;

    bool isEmpty() const { return layers.empty(); }
    int size() const { return int(layers.size()); }
    std::shared_ptr<SingleLayer> at(int index) const { return layers.at(size_t(index)); }

    int32_t activeIndex = -1;
    std::vector<std::shared_ptr<SingleLayer>> layers;
};
