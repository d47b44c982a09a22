#pragma once

#include <QString>

enum class ImageSizeQuery { Succeeded, Failed, NoReader };

// Reads only the header of the file at path through the reader its suffix
// picks; width and height are set on success, as the picture stands upright.
ImageSizeQuery queryImageSize(const QString& path, int& width, int& height);
