/*
 * Lets the user edit a set of blur regions, both with buttons in a panel and by mouse and keys on
 * the preview. Each edit changes the set, marks the cached outline stale, asks for a repaint and
 * sends the whole set out as text; an undo step follows once the edit is complete. Text coming
 * back through SetValueWithKey() replaces the set. The active region is drawn open and the others
 * as a single handle, and a short time line moves between the two forms. Changes to the geometry
 * must be announced with prepareGeometryChange() before they are made.
 */
#include "ui/regions/InPreviewRegionsControl.h"

#include "render/lensblur/RadialRegion.h"
#include "ui/regions/PreviewItemGeometry.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimeLine>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// Fractions are cut off, not rounded: 101 at 0.8 gives 80. The factor must lie between 0 and 1 to
// keep the channels in range, and the result is opaque whatever the alpha of the input.
QColor scaled(const QColor& c, double factor)
{
    return QColor(int(c.red() * factor), int(c.green() * factor), int(c.blue() * factor));
}

QColor halved(const QColor& c)
{
    return QColor(c.red() / 2, c.green() / 2, c.blue() / 2);
}

// A cosmetic pen ignores the painter's scale, so the lines keep their thickness on screen at any
// zoom.
QPen linePen(const QColor& colour, bool dashed)
{
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    if (dashed)
        pen.setDashPattern({10, 10});
    return pen;
}

// The gradient runs from 0 to 1 across the bounding box of whatever is painted, so one brush fits
// handles of any size and place.
std::shared_ptr<QBrush> gradientBrush(const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return std::make_shared<QBrush>(gradient);
}

// A copy of a gradient brush with every stop at the given alpha.
QBrush withAlpha(const QBrush& brush, float alpha)
{
    // A brush without a gradient comes back unchanged. The cast below holds only for linear
    // gradients, the kind gradientBrush() makes; another kind of gradient must not be passed in.
    const QGradient* g = brush.gradient();
    if (!g)
        return brush;
    QLinearGradient copy(*static_cast<const QLinearGradient*>(g));
    QGradientStops stops = copy.stops();
    for (QGradientStop& stop : stops)
        stop.second.setAlphaF(alpha);
    copy.setStops(stops);
    return QBrush(copy);
}

// The fixed cursors are made once and kept for the life of the process.
const QCursor& fixedCursor(const QString& path, int hotX, int hotY)
{
    // The path alone is the key, so the hot spot of the first call stays with the picture. Calls
    // for the same path must agree on it; -1, -1 means the centre.
    static std::map<QString, QCursor> cache;
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.emplace(path, QCursor(QPixmap(path), hotX, hotY)).first;
    return it->second;
}

// Made anew on each call, since the angle follows the pointer. The turned picture may be larger
// than the file's, which is why the hot spot is given as its centre and not as fixed coordinates.
QCursor rotatedCursor(const QString& path, float angle)
{
    QTransform turn;
    turn.rotateRadians(angle);
    return QCursor(QPixmap(path).transformed(turn, Qt::SmoothTransformation), -1, -1);
}

// A null region counts as not radial.
bool isRadial(const SingleRegion* region)
{
    return region && region->kind() == 1;
}

constexpr int kAnimationMs = 200;

} // namespace

InPreviewRegionsControl::InPreviewRegionsControl(int regionsKey, const QColor& outlineColour, QWidget* extraWidget,
                                                 int displayModeKey, int normalDisplayValue, int maskDisplayValue)
    : regionsKey(regionsKey)
    , displayModeKey(displayModeKey)
    , normalDisplayValue(normalDisplayValue)
    , maskDisplayValue(maskDisplayValue)
{
    regions.clear();

    const QColor c = outlineColour;
    // Lines at rest are at 80 percent of the given colour and hovered ones at full strength; each
    // shadow is half its line. A channel of 200 gives 160 with shadow 80 at rest, and 200 with
    // shadow 100 under the pointer.
    const QColor c8 = scaled(c, 0.8);
    const QColor c4(c8.red() / 2, c8.green() / 2, c8.blue() / 2);
    const QColor c2 = halved(c);
    outlinePen = linePen(c8, false);
    outlineHoverPen = linePen(c, false);
    outlineShadowPen = linePen(c4, false);
    outlineShadowHoverPen = linePen(c2, false);
    featherPen = linePen(c8, true);
    featherHoverPen = linePen(c, true);
    featherShadowPen = linePen(c4, true);
    featherShadowHoverPen = linePen(c2, true);
    handlePen = QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap);
    handlePen.setCosmetic(true);
    handleBrush = gradientBrush(c8, c4);
    handleHoverBrush = gradientBrush(c, c2);

    random.reseedFromTime();

    resetButton =
        createToolButton(tr("Reset to a single region in the default position."), ":/icons/filterreset_normal",
                         ":/icons/filterreset_active", ":/icons/filterreset_disabled", QSize(18, 18));
    deleteButton = createToolButton(tr("Delete the active region"), ":/icons/trash-icon-normal.png",
                                    ":/icons/trash-icon-active.png", ":/icons/trash-icon-disabled.png", QSize(18, 18));
    radialButton =
        createToolButton(tr("Add radial shape"), ":/icons/radial_tool-normal.png", ":/icons/radial_tool-active.png",
                         ":/icons/radial_tool-disabled.png", QSize(32, 32));
    planarButton =
        createToolButton(tr("Add planar shape"), ":/icons/planar_tool-normal.png", ":/icons/planar_tool-active.png",
                         ":/icons/planar_tool-disabled.png", QSize(32, 32));
    halfPlanarButton =
        createToolButton(tr("Add half planar shape"), ":/icons/half_planar_tool-normal.png",
                         ":/icons/half_planar_tool-active.png", ":/icons/half_planar_tool-disabled.png", QSize(32, 32));
    connect(resetButton, &QToolButton::clicked, this, &InPreviewRegionsControl::ResetButtonClicked);
    connect(deleteButton, &QToolButton::clicked, this, &InPreviewRegionsControl::DeleteButtonClicked);
    connect(radialButton, &QToolButton::clicked, this, &InPreviewRegionsControl::RadialButtonClicked);
    connect(planarButton, &QToolButton::clicked, this, &InPreviewRegionsControl::PlanarButtonClicked);
    connect(halfPlanarButton, &QToolButton::clicked, this, &InPreviewRegionsControl::HalfPlanarButtonClicked);

    // The three add buttons share the widest size hint, so their columns look alike whatever their
    // icons need.
    const int addWidth = std::max(
        {radialButton->sizeHint().width(), planarButton->sizeHint().width(), halfPlanarButton->sizeHint().width()});
    for (QToolButton* b : {radialButton, planarButton, halfPlanarButton})
        b->setMinimumWidth(addWidth);

    showMaskButton = new QPushButton(tr("Show Mask"), this);
    showMaskButton->setToolTip(tr("Press and hold this button to show the mask."));
    connect(showMaskButton, &QPushButton::pressed, this, &InPreviewRegionsControl::ShowMaskButtonPressed);
    connect(showMaskButton, &QPushButton::released, this, &InPreviewRegionsControl::ShowMaskButtonReleased);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without an extra widget the two cells at the top left stay empty and the rest keeps its
    // place.
    if (extraWidget)
        layout->addWidget(extraWidget, 0, 0, 1, 2, Qt::AlignHCenter);
    layout->addWidget(showMaskButton, 0, 2, 1, 2, Qt::AlignHCenter);
    // The add buttons span two rows because reset and delete are stacked beside them in the last
    // column.
    layout->addWidget(radialButton, 1, 0, 2, 1, Qt::AlignCenter);
    layout->addWidget(planarButton, 1, 1, 2, 1, Qt::AlignCenter);
    layout->addWidget(halfPlanarButton, 1, 2, 2, 1, Qt::AlignCenter);
    layout->addWidget(resetButton, 1, 3, 1, 1, Qt::AlignCenter);
    layout->addWidget(deleteButton, 2, 3, 1, 1, Qt::AlignCenter);

    setAcceptHoverEvents(true);
    // Full progress is the resting state: the active region is drawn open until the first
    // animation starts.
    animationProgress = 1.0;

    // The control is the time line's Qt parent and deletes it.
    timeLine = std::shared_ptr<QTimeLine>(new QTimeLine(kAnimationMs, this), [](QTimeLine*) {});
    // Frames 0 to 100 are percent; SetAnimationFrame() turns them into a progress from 0 to 1.
    timeLine->setFrameRange(0, 100);
    connect(timeLine.get(), &QTimeLine::frameChanged, this, &InPreviewRegionsControl::SetAnimationFrame);
    connect(timeLine.get(), &QTimeLine::finished, this, &InPreviewRegionsControl::AnimationFinished);

    // Both base classes have a hasFocus(), so the call must name the one it means; the same holds
    // for setFocus(), update() and others below. The opacity is the item's and matches what the
    // focus handlers set later.
    setOpacity(QWidget::hasFocus() ? 1.0 : 0.3);
}

InPreviewRegionsControl::~InPreviewRegionsControl() = default;

QToolButton* InPreviewRegionsControl::createToolButton(const QString& toolTip, const QString& normalIcon,
                                                       const QString& activeIcon, const QString& disabledIcon,
                                                       const QSize& iconSize)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    QIcon icon;
    bool any = false;
    const std::pair<const QString*, QIcon::Mode> modes[3] = {
        {&normalIcon, QIcon::Normal}, {&activeIcon, QIcon::Active}, {&disabledIcon, QIcon::Disabled}};
    // An empty path leaves its mode out, and the icon then derives that state from the pictures it
    // has. With no picture at all the button gets neither icon nor icon size.
    for (const auto& m : modes) {
        if (m.first->isEmpty())
            continue;
        icon.addPixmap(QPixmap(*m.first), m.second, QIcon::Off);
        any = true;
    }
    if (any) {
        button->setIcon(icon);
        QSize size = iconSize;
        // An invalid size asks for the picture's own size, taken from the first one the icon
        // reports.
        if (size == QSize(-1, -1) && !icon.availableSizes().isEmpty())
            size = icon.availableSizes().first();
        button->setIconSize(size);
    }
    button->setToolTip(toolTip);
    button->setMaximumWidth(80);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    return button;
}

QToolButton* InPreviewRegionsControl::button(RegionAction action) const
{
    switch (action) {
    case AddRadial: return radialButton;
    case AddPlanar: return planarButton;
    case AddHalfPlanar: return halfPlanarButton;
    case DeleteActive: return deleteButton;
    case Reset: return resetButton;
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

IntRect InPreviewRegionsControl::imageRect() const
{
    return previewImageRect(parentItem());
}

float InPreviewRegionsControl::zoom() const
{
    return previewZoom(parentItem());
}

void InPreviewRegionsControl::updateButtons()
{
    // Adding stops at MaxRegions, while deleting is possible down to an empty set.
    const bool room = regions.count() < MaxRegions;
    radialButton->setEnabled(room);
    planarButton->setEnabled(room);
    halfPlanarButton->setEnabled(room);
    deleteButton->setEnabled(regions.count() >= 1);
}

void InPreviewRegionsControl::emitRegions()
{
    // The text keeps six significant digits. Holding each region as its
    // text reads back means the set sent is the set shown, and undo, which
    // brings the text back, moves nothing.
    for (const SingleRegionPtr& region : regions.regions) {
        // The zones are interaction state, held over the round trip through text so that a drag or
        // highlight in progress survives it.
        const int hover = region->hoverZone;
        const int drag = region->dragZone;
        QStringList written;
        region->appendText(written);
        // Joining and splitting again gives one item per token, even if an entry written by
        // appendText() holds several separated by spaces.
        QStringList items = written.join(QLatin1Char(' ')).split(QLatin1Char(' '));
        region->takeText(items);
        region->hoverZone = hover;
        region->dragZone = drag;
    }
    emit ValueChanged(regionsKey, regions.toString());
}

// Sends no ValueChanged, so a value set from outside does not echo back to its sender. Values for
// other keys, the display mode among them, are ignored.
void InPreviewRegionsControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != regionsKey)
        return;
    // Undo, redo and presets replace the set: the scene must learn of the
    // new bounds before they change, and the old and new regions be drawn.
    prepareGeometryChange();
    regions.fromString(val.toString());
    updateButtons();
    outlineValid = false;
    QGraphicsItem::update();
}

// The one path for edits made by button, Delete and Home. The order matters: the outgoing active
// region is kept for fading before the set changes, and the new value is sent before the undo step
// is requested, so that the step can hold the finished edit.
void InPreviewRegionsControl::performRegionAction(int action)
{
    prepareGeometryChange();
    // The shared pointer keeps the region alive after it has left the set, until
    // AnimationFinished() lets it go.
    if (regions.active >= 0)
        fadingRegion = regions.at(regions.active);
    // Taking 0.05 off each draw lets the offset go either way: a draw of 0.08 moves the centre by
    // 0.03, one of 0.01 by -0.04. Shapes added one after another thus do not hide each other
    // exactly. The pair is drawn for every action but used only when adding.
    const std::pair<float, float> jitter = random.nextFloatPair(0.1f, 0.1f);
    switch (action) {
    case AddRadial:
    case AddPlanar:
    case AddHalfPlanar: {
        // The add actions are numbered one below the kinds they create, with radial as kind 1.
        // Reordering the enumeration without changing this sum would add the wrong shape.
        SingleRegionPtr region = regions.addRegion(action + 1);
        const std::pair<double, double> centre = region->center();
        region->setCenter(centre.first + double(jitter.first - 0.05f), centre.second + double(jitter.second - 0.05f));
        break;
    }
    case DeleteActive: regions.removeActive(); break;
    case Reset: {
        // The new single region keeps the kind of the active one; with none active it is radial.
        const int kind = regions.active >= 0 ? regions.at(regions.active)->kind() : 1;
        regions.clear();
        regions.addRegion(kind);
        // Home can arrive while the mouse button is down. The dragged region is no longer in the
        // set, so the drag ends here and later mouse moves find nothing to change.
        draggedRegion.reset();
        dragStartCopy.reset();
        dragInProgress = false;
        pressZone = 0;
        break;
    }
    default: break;
    }
    QWidget::setFocus(Qt::MouseFocusReason);
    startAnimation();
    outlineValid = false;
    emitRegions();
    emit AddUndoStep();
    updateButtons();
    QGraphicsItem::update();
    emit ActionExecuted();
}

void InPreviewRegionsControl::startAnimation()
{
    // A running animation goes on: the new active and fading regions take
    // up its progress.
    if (timeLine->state() == QTimeLine::Running)
        return;
    timeLine->start();
    // The last run left the progress at 1. Setting the first frame at once keeps a repaint from
    // showing the new active region fully open before the animation has begun.
    SetAnimationFrame(timeLine->startFrame());
}

void InPreviewRegionsControl::RadialButtonClicked(bool)
{
    performRegionAction(AddRadial);
}

void InPreviewRegionsControl::PlanarButtonClicked(bool)
{
    performRegionAction(AddPlanar);
}

void InPreviewRegionsControl::HalfPlanarButtonClicked(bool)
{
    performRegionAction(AddHalfPlanar);
}

void InPreviewRegionsControl::DeleteButtonClicked(bool)
{
    performRegionAction(DeleteActive);
}

void InPreviewRegionsControl::ResetButtonClicked(bool)
{
    performRegionAction(Reset);
}

void InPreviewRegionsControl::ShowMaskButtonPressed()
{
    emit ValueChanged(displayModeKey, maskDisplayValue);
    QWidget::setFocus(Qt::MouseFocusReason);
    // When the slot is called by something other than the button, the button is still up.
    // setDown() changes only its look and emits no pressed signal, so this does not call itself
    // again.
    if (!showMaskButton->isDown())
        showMaskButton->setDown(true);
}

void InPreviewRegionsControl::ShowMaskButtonReleased()
{
    emit ValueChanged(displayModeKey, normalDisplayValue);
    if (showMaskButton->isDown())
        showMaskButton->setDown(false);
}

void InPreviewRegionsControl::SetAnimationFrame(int p_FrameNumber)
{
    // Frame 37 gives a progress of 0.37.
    animationProgress = double(float(p_FrameNumber) * 0.01f);
    QGraphicsItem::update();
}

void InPreviewRegionsControl::AnimationFinished()
{
    // boundingRect() includes the fading region, so dropping it changes the bounds and the scene
    // must be told first.
    prepareGeometryChange();
    fadingRegion.reset();
    QGraphicsItem::update();
}

// Shows or hides only the item over the preview; the panel widget stays as it is.
void InPreviewRegionsControl::SetVisible(bool p_Visible)
{
    QGraphicsItem::setVisible(p_Visible);
}

bool InPreviewRegionsControl::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Delete and Backspace delete the active region at their release;
        // the window's Remove must not take them first.
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out so that Delete on the numeric keypad counts too; with
        // Ctrl, Shift or Alt held the shortcut goes its normal way.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return InPreviewParameterControl::event(event);
}

void InPreviewRegionsControl::keyPressEvent(QKeyEvent* event)
{
    // With nothing to move, the event goes to the base item, which leaves it for others to handle.
    if (regions.active < 0 || !parentItem()) {
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    // Accepted before the key is looked at: while a region is active, keys without a meaning here
    // go no further either, and a hidden item swallows them without moving anything.
    event->accept();
    if (!QGraphicsItem::isVisible())
        return;
    // One press moves the region by one pixel on screen, an auto-repeat by three. At zoom 0.5 that
    // is 2 and 6 image pixels, at zoom 2 it is 0.5 and 1.5.
    const float step = (1.0f / zoom()) * (event->isAutoRepeat() ? 3.0f : 1.0f);
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = QPointF(-step, 0); break;
    case Qt::Key_Right: delta = QPointF(step, 0); break;
    case Qt::Key_Up: delta = QPointF(0, -step); break;
    case Qt::Key_Down: delta = QPointF(0, step); break;
    default: return;
    }
    const IntRect image = imageRect();
    SingleRegionPtr region = regions.at(regions.active);
    prepareGeometryChange();
    region->setCenterFromPixel(region->centerInPixels(image) + delta, image);
    outlineValid = false;
    // Tells keyReleaseEvent() that there is a move to close with an undo step; an arrow key that
    // moved nothing leaves none.
    arrowMoved = true;
    QGraphicsItem::update();
    emitRegions();
}

void InPreviewRegionsControl::keyReleaseEvent(QKeyEvent* event)
{
    // A held key also produces releases marked as auto-repeat. Skipping them makes Delete or Home
    // act once per press, when the key is really let go.
    if (!event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace: performRegionAction(DeleteActive); break;
        case Qt::Key_Home: performRegionAction(Reset); break;
        case Qt::Key_M: ShowMaskButtonReleased(); break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The moves of one key press, auto-repeats included, are one edit.
            if (arrowMoved) {
                arrowMoved = false;
                emit AddUndoStep();
            }
            break;
        default: break;
        }
    }
    QGraphicsItem::keyReleaseEvent(event);
}

void InPreviewRegionsControl::focusInEvent(QFocusEvent*)
{
    setOpacity(1.0);
}

void InPreviewRegionsControl::focusOutEvent(QFocusEvent*)
{
    setOpacity(0.3);
}

// A press on an inactive region only makes it active; dragging takes a further press on the region
// that is already active. A press beside all regions gives up the focus and is ignored, so that
// items below can have it.
void InPreviewRegionsControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressZone = 0;
    const IntRect image = imageRect();
    const int index = regions.hitTest(event->pos(), image, zoom(), pressZone);
    if (index == -1) {
        QWidget::clearFocus();
        // Clearing the focus triggers focusOutEvent() only if the widget had it, so the dimming is
        // also done directly.
        setOpacity(0.3);
        event->ignore();
        return;
    }
    if (index == regions.active) {
        SingleRegionPtr region = regions.at(index);
        // beginDrag() may refuse the zone; the move and release handlers then do nothing.
        dragInProgress = region->beginDrag(event->pos(), pressZone, image);
        draggedRegion = region;
        // A separate copy, because the region itself changes with every move.
        dragStartCopy = region->clone();
        pressPosition = event->pos();
    } else {
        prepareGeometryChange();
        if (regions.active >= 0)
            fadingRegion = regions.at(regions.active);
        regions.setActive(index);
        startAnimation();
        outlineValid = false;
        QGraphicsItem::update();
    }
    QWidget::setFocus(Qt::MouseFocusReason);
}

void InPreviewRegionsControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragInProgress || !draggedRegion || !dragStartCopy)
        return;
    prepareGeometryChange();
    // The press position and the copy from that moment go in with each move, so the new shape can
    // be worked out from the start of the drag and not from the last state, which emitRegions()
    // has rounded.
    draggedRegion->drag(event->pos(), event->modifiers(), pressPosition, *dragStartCopy, imageRect());
    QGraphicsItem::update();
    outlineValid = false;
    // Listeners follow the drag live; the undo step waits for the release, so a whole drag is
    // undone at once.
    emitRegions();
    showZoneCursor(draggedRegion.get(), pressZone, event->pos());
}

void InPreviewRegionsControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragInProgress)
        return;
    if (draggedRegion)
        draggedRegion->endDrag(event->pos(), imageRect());
    draggedRegion.reset();
    dragStartCopy.reset();
    dragInProgress = false;
    pressZone = 0;
    emit AddUndoStep();
}

void InPreviewRegionsControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Clearing all regions first keeps at most one highlighted, since only the one that is hit
    // gets a zone again.
    regions.clearHover();
    int zone = 0;
    const int index = regions.hitTest(event->pos(), imageRect(), zoom(), zone);
    if (index == -1) {
        showZoneCursor(nullptr, 0, event->pos());
        showZoneToolTip(nullptr, 0);
    } else {
        SingleRegionPtr region = regions.at(index);
        region->hoverZone = zone;
        region->validate();
        showZoneCursor(region.get(), zone, event->pos());
        showZoneToolTip(region.get(), zone);
    }
    // A repaint is needed only when the highlight moves to another region or zone. The cursor
    // above is set on every move because its angle can change within a zone.
    if (index != lastHoverIndex || zone != lastHoverZone) {
        lastHoverIndex = index;
        lastHoverZone = zone;
        QGraphicsItem::update();
    }
}

// Zones as drawRegion() highlights them: 1 is the handle of a collapsed region, 3 the edge, 4 the
// feather line, and 5 to 8 the handles in order; 2 has no highlight of its own. Any other zone
// sets an empty text, which removes the previous tip.
void InPreviewRegionsControl::showZoneToolTip(const SingleRegion* region, int zone)
{
    QString tip;
    const bool radial = isRadial(region);
    switch (zone) {
    case 1: tip = tr("Click to expand this collapsed region"); break;
    case 2: tip = tr("Click to drag this region"); break;
    case 3: tip = radial ? tr("Drag to stretch or shrink the region") : tr("Drag to rotate this region"); break;
    case 4: tip = tr("Drag to increase or decrease feathering"); break;
    case 5:
    case 6:
    case 7:
    case 8: tip = radial ? tr("Drag to stretch and rotate this region") : tr("Click to drag this region"); break;
    default: break;
    }
    QGraphicsItem::setToolTip(tip);
}

// Zones 3 and 4 use the region, so it must not be null there; a null region comes only with zone
// 0, which takes the default arrow.
void InPreviewRegionsControl::showZoneCursor(const SingleRegion* region, int zone, const QPointF& position)
{
    const IntRect image = imageRect();
    switch (zone) {
    case 1: QGraphicsItem::setCursor(fixedCursor(":/cursors/expand_16_cursor.png", -1, -1)); break;
    case 2: QGraphicsItem::setCursor(fixedCursor(":/cursors/pan_16_cursor.png", -1, -1)); break;
    // The picture is turned to the angle from the region to the pointer. A radial edge is
    // stretched and gets the resize arrow; for the other kinds this zone rotates.
    case 3:
        QGraphicsItem::setCursor(rotatedCursor(isRadial(region) ? ":/cursors/directional_resize_16_cursor.png"
                                                                : ":/cursors/rotation_16_cursor.png",
                                               region->angleTo(position, image)));
        break;
    case 4: {
        float angle = region->angleTo(position, image);
        if (!isRadial(region))
            angle = static_cast<const RadialRegion*>(region)->angle + 1.5707964f;
        QGraphicsItem::setCursor(rotatedCursor(":/cursors/directional_resize_16_cursor.png", angle));
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8: QGraphicsItem::setCursor(fixedCursor(":/cursors/arrow_head_16_cursor.png", 0, 0)); break;
    default: QGraphicsItem::setCursor(fixedCursor(":/cursors/arrow_16_cursor.png", 0, 0)); break;
    }
}

// The outline is built on demand and kept. Code that changes a region or the set must clear
// outlineValid, or the bounds and the item's mouse area would still follow the old outline.
QPainterPath InPreviewRegionsControl::shape() const
{
    if (!outlineValid) {
        outlineCache = regions.outlinePath(imageRect());
        outlineValid = true;
    }
    return outlineCache;
}

QRectF InPreviewRegionsControl::boundingRect() const
{
    QRectF bounds = shape().boundingRect();
    // The fading region may no longer be in the set but is still painted, so its area has to count
    // until the animation ends.
    if (fadingRegion) {
        QPainterPath fading;
        fadingRegion->outline(true, imageRect(), fading);
        bounds = bounds.united(fading.boundingRect());
    }
    return bounds;
}

void InPreviewRegionsControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Handle sizes are divided by the zoom, so nothing is drawn when it is close to zero.
    if (zoom() <= 0.001f)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < regions.count(); ++i) {
        painter->save();
        // Only the active region takes the animation's progress; a factor of 0 draws the others
        // collapsed.
        drawRegion(painter, *regions.at(i), i == regions.active ? float(animationProgress) : 0.0f);
        painter->restore();
    }
    // The fading region closes while the active one opens: at progress 0.3 it is drawn at 0.7.
    // Below about 0.2 it is left out, and if it is still in the set the loop above has already
    // drawn its collapsed handle.
    if (fadingRegion && animationProgress < double(0.8f))
        drawRegion(painter, *fadingRegion, float(1.0 - animationProgress));
}

void InPreviewRegionsControl::drawRegion(QPainter* painter, const SingleRegion& region, float factor) const
{
    const IntRect image = imageRect();
    const float z = zoom();
    QPainterPath edge, feather;
    QPolygonF handles;
    QPointF centre;
    region.buildShapes(edge, feather, handles, centre, factor, image);
    const int hover = region.hoverZone;
    const bool radial = region.kind() == 1;
    painter->setBrush(Qt::NoBrush);
    // Frame 0 still shows the collapsed handle; from frame 1, a factor of 0.01, the open form is
    // drawn.
    if (factor >= 0.01f) {
        // The darker shadow goes first so that the line itself lies on top of it.
        painter->setPen(hover == 3 ? outlineShadowHoverPen : outlineShadowPen);
        painter->drawPath(edge);
        painter->setPen(hover == 3 ? outlineHoverPen : outlinePen);
        painter->drawPath(edge);
        painter->setPen(hover == 4 ? featherShadowHoverPen : featherShadowPen);
        painter->drawPath(feather);
        painter->setPen(hover == 4 ? featherHoverPen : featherPen);
        painter->drawPath(feather);

        const float fade = radial ? regionSizeFade(region, image, z) : 0.0f;
        // Handles of a radial region fade by up to 80 percent: a fade of 0.5 gives alpha 0.6 and a
        // fade of 1 leaves 0.2, so they can still be found. Other kinds have no fade and stay
        // opaque.
        const float alpha = 1.0f - 0.8f * fade;
        QPen pen = handlePen;
        QColor penColour = pen.color();
        penColour.setAlphaF(alpha);
        pen.setColor(penColour);
        painter->setPen(pen);
        const QBrush normal = withAlpha(*handleBrush, alpha);
        const QBrush hovered = withAlpha(*handleHoverBrush, alpha);
        // Dividing by the zoom keeps the radius at 5.5 pixels on screen; at zoom 0.5 it is 11
        // image pixels.
        const qreal r = 5.5 / z;
        for (int i = 0; i < handles.size(); ++i) {
            // Handle i answers to zone i + 5, so the order of the points from buildShapes() must
            // agree with the zones of the hit test.
            painter->setBrush(hover == i + 5 ? hovered : normal);
            if (radial)
                painter->drawEllipse(handles[i], r, r);
            else
                painter->drawRoundedRect(QRectF(handles[i] - QPointF(r, r), handles[i] + QPointF(r, r)), 50, 50,
                                         Qt::RelativeSize);
        }
    } else {
        // A collapsed region is one larger handle at its centre, 7 screen pixels in radius, with
        // the form showing the kind: round for radial, a rounded square for the others.
        painter->setPen(handlePen);
        painter->setBrush(hover == 1 ? *handleHoverBrush : *handleBrush);
        const qreal r = 7.0 / z;
        if (radial)
            painter->drawEllipse(centre, r, r);
        else
            painter->drawRoundedRect(QRectF(centre - QPointF(r, r), centre + QPointF(r, r)), 50, 50, Qt::RelativeSize);
    }
}
