#pragma once

#include "base/core/IntRect.h"

class QGraphicsItem;

// What the in-preview controls read of the preview item that shows the
// photograph and is their parent item: its bounding rectangle is the image
// in item units and its scale the preview's zoom, one item unit times the
// scale being one screen pixel. Any graphics item that keeps to this can
// hold them.

// The parent's bounding rectangle rounded edge by edge; all zeros without
// a parent.
IntRect previewImageRect(const QGraphicsItem* preview);
// The parent's scale, at least 0.001 (1 without a parent).
float previewZoom(const QGraphicsItem* preview);
