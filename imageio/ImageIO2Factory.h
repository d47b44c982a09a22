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
