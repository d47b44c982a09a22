#include "render/film/CenterPoint.h"

#include <QString>
#include <QStringList>

#include <cmath>

CenterPoint parseCenterPoint(const QString& text)
{
    CenterPoint p;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return p;
    const float x = parts[0].toFloat();
    const float y = parts[1].toFloat();
    // A non-finite centre would poison every distance computed from it.
    p.x = std::isfinite(x) ? x : 0.5f;
    p.y = std::isfinite(y) ? y : 0.5f;
    return p;
}
