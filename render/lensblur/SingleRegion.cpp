/*
 * Supplies neutral defaults for region behaviour that a subclass need not override: no text, no
 * dragging, no hit and an angle of 0. It also limits the zone numbers and holds one display flag
 * shared by all regions.
 */
#include "render/lensblur/SingleRegion.h"

#include <algorithm>
#include <atomic>

namespace {
// Atomic, so it can be set and read from different threads without a data race.
std::atomic<bool> g_showingSource{false};
}

SingleRegion::~SingleRegion() = default;

void SingleRegion::setDefaults()
{
    hoverZone = 0;
    dragZone = 0;
}

// Forces both zones into 0 to 8, where a hover zone of 0 means nothing is hit.
void SingleRegion::validate()
{
    hoverZone = std::clamp(hoverZone, 0, 8);
    dragZone = std::clamp(dragZone, 0, 8);
}

void SingleRegion::appendText(QStringList&) const
{
}

void SingleRegion::takeText(QStringList&)
{
}

bool SingleRegion::beginDrag(const QPointF&, int, const IntRect&)
{
    return false;
}

void SingleRegion::endDrag(const QPointF&, const IntRect&)
{
}

void SingleRegion::drag(const QPointF&, Qt::KeyboardModifiers, const QPointF&, const SingleRegion&, const IntRect&)
{
}

int SingleRegion::hitZone(const QPointF&, bool, const IntRect&, float) const
{
    return 0;
}

float SingleRegion::angleTo(const QPointF&, const IntRect&) const
{
    return 0.0f;
}

void SingleRegion::setShowingSource(bool showing)
{
    g_showingSource.store(showing);
}

bool SingleRegion::showingSource()
{
    return g_showingSource.load();
}
