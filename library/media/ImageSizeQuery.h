#pragma once

#include "imageio/ImageIO2.h"

#include <QString>

enum class ImageSizeQuery { Succeeded, Failed, NoReader };

// Reads only the header of the file at path through the reader its suffix
// picks; width and height are set on success, as the picture stands upright.
// why, when given, receives the reader's outcome.
ImageSizeQuery queryImageSize(const QString& path, int& width, int& height, ReadImageResult* why = nullptr);
