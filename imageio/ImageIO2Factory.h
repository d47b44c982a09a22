#pragma once

#include "imageio/ImageIO2.h"

#include <QString>

#include <memory>

// The path that names the host document of a plug-in run.
extern const char kHostImagePath[];

// The reader and writer for a path: Qt images for ":/" resources and PNG,
// JPEG for jpg/jpeg, TIFF for tif/tiff; empty for anything else. The host
// document image arrives with the plug-in link; until then its path gives
// an empty pointer.
std::shared_ptr<ImageIO2> createImageIO2(const QString& path);

// Lets the plug-in link supply the host document reader.
using HostImageIO2Maker = std::shared_ptr<ImageIO2> (*)();
void setHostImageIO2Maker(HostImageIO2Maker maker);

// The size of the picture as the reader delivers it at full size, upright.
// A JPEG's header size is upright already, a TIFF's is the stored one; every
// caller that asks a reader for a size (readScaled gives exactly the size
// asked for) takes it from here.
void getUprightSize(ImageIO2& reader, ReadImageResult& result, int size[2]);
