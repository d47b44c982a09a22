#pragma once

class QString;

struct CenterPoint
{
    float x = 0.5f;
    float y = 0.5f;
};

// "x y" split at single blanks (empty parts dropped); exactly two parts give
// the point, anything else (0.5, 0.5).
CenterPoint parseCenterPoint(const QString& text);
