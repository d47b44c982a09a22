/*
 * Asks the reader made for a path for the upright size; without a reader the outputs stay
 * untouched, while a failed read still sets them.
 */
#include "library/media/ImageSizeQuery.h"

#include "imageio/ImageIO2Factory.h"

ImageSizeQuery queryImageSize(const QString& path, int& width, int& height, ReadImageResult* why)
{
    std::shared_ptr<ImageIO2> reader = createImageIO2(path);
    if (!reader)
        return ImageSizeQuery::NoReader;
    ReadImageResult result;
    int size[2] = {-1, -1};
    getUprightSize(*reader, result, size);
    width = size[0];
    height = size[1];
    if (why)
        *why = result;
    return result.succeeded() ? ImageSizeQuery::Succeeded : ImageSizeQuery::Failed;
}
