#pragma once

#include <QFont>

// The interface font "Lucida Sans Unicode" at the pixel size of a size
// class (0 to 5) of the current font-size group; outside the table the
// font keeps its default size.
QFont uiFontForPixelSize(int sizeClass);
// The application's DPI scaling and device pixel ratio; 1:1 without the
// program's application object (tests, tools).
int browserScaleForDpi(int size);
double browserDevicePixelRatio();
