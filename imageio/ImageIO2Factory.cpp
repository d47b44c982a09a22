/*
 * Chooses the reader and writer object for a path from the path's text alone, without opening the
 * file. The host path is tested first, then the resource prefix, then the suffix regardless of
 * case. The host maker is one atomic pointer for the whole process, and the host path gives
 * nullptr while it is empty.
 */
#include "imageio/ImageIO2Factory.h"

#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QFileInfo>

#include <atomic>

const char kHostImagePath[] = "::PHOTOSHOP_SINGLE_IMAGE::";

namespace {
std::atomic<HostImageIO2Maker> g_hostMaker{nullptr};
}

void setHostImageIO2Maker(HostImageIO2Maker maker)
{
    g_hostMaker.store(maker);
}

std::shared_ptr<ImageIO2> createImageIO2(const QString& path)
{
    if (path == QLatin1String(kHostImagePath)) {
        // Loaded once, so the pointer tested is the one called even if another thread stores
        // meanwhile.
        HostImageIO2Maker maker = g_hostMaker.load();
        return maker ? maker() : nullptr;
    }
    if (path.startsWith(QLatin1String(":/")))
        return std::make_shared<QImageIO2>(path);
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return std::make_shared<JpegImageIO2>(path);
    if (suffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0)
        return std::make_shared<TiffImageIO2>(path);
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return std::make_shared<QImageIO2>(path);
    return nullptr;
}

void getUprightSize(ImageIO2& reader, ReadImageResult& result, int size[2])
{
    if (auto* tiff = dynamic_cast<TiffImageIO2*>(&reader)) {
        tiff->getUprightSize(result, size);
        return;
    }
    reader.getSize(result, size);
}
