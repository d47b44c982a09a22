#pragma once

// One image file as the program meets it: its upright size asked for (the
// library and the batch ask first), a small read for a thumbnail, the whole
// picture read, and a small picture written with the file as its source,
// which copies the source's metadata and, for JPEG, its tables.

#include "FuzzSupport.h"
#include "imageio/ImageIO2.h"
#include "imageio/ImageIO2Factory.h"

#include <QFile>

#include <memory>

template <class Reader>
void runImageFile(const uint8_t* data, size_t size, const char* suffix)
{
    const QString source = fuzzScratchPath(suffix);
    if (!writeFuzzFile(source, fuzzInput(data, size)))
        return;
    Reader reader(source);
    ReadImageResult result;
    int dims[2] = {0, 0};
    getUprightSize(reader, result, dims);
    ImageIO2::BufferPtr thumbnail;
    reader.readScaled(result, thumbnail, 13, 7, nullptr);
    ImageIO2::BufferPtr image;
    reader.read(result, image, nullptr);
    if (thumbnail && result.code == GenericResultCode::Success) {
        const QString target = fuzzScratchPath((QByteArray("out-") + suffix).constData());
        WriteImageResult written;
        reader.write(written, thumbnail, target, source, nullptr);
        QFile::remove(target);
    }
}
