/*
 * Draws the curves of a ToneCurveSet and lets the mouse, the Delete keys and two numeric inputs
 * edit the points of the current channel. The selected point is kept in the curve set and known by
 * its input, with -1 for none; the mouse handlers and the changeInput and changeOutput slots all
 * work on it. Moving a point means removing it and setting it again at its new place. mouseMoved
 * carries the values to show, curveChanged announces an edit, and AddUndoStep closes a whole drag
 * or a key deletion. Mouse positions pass through oriented first, so the rest of the mouse code
 * needs no knowledge of a turned plot.
 */
#include "ui/curves/CurveCanvas.h"

#include "render/film/ToneCurveSet.h"

#include <QLinearGradient>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Changing it repaints nothing by itself; CanvasBar announces the turn with clicked().
bool canvasFlipped = false;

namespace {

// Limits adding only: with 25 points a press on an existing one still grabs it, and a press
// elsewhere starts no drag.
constexpr int kMaxPoints = 25;

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// Floor keeps the rounding even across zero, where a plain cast would pull positions just outside
// the widget onto pixel 0: -0.8 becomes -1, not 0.
QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

// The keypad flag is masked out so that the numeric pad's Delete counts too; with Shift, Ctrl or
// Alt the key is left to others.
bool isDeleteKey(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

CurveCanvas::CurveCanvas(ToneCurveSet* curves, int plotSize, bool grayOnly, QWidget* parent)
    : QWidget(parent)
    , curves(curves)
    , grayOnly(grayOnly)
    , plotSize(plotSize)
{
    setMouseTracking(true);
    // A click gives the canvas the keys, so that Delete removes the selected
    // point instead of reaching the window.
    setFocusPolicy(Qt::ClickFocus);
    // Two pixels of border on each side of the plot: a plot of 180 makes a widget of 184, and
    // plotPoint's offsets of 2 depend on it.
    setMinimumSize(plotSize + 4, plotSize + 4);
    setMaximumSize(plotSize + 4, plotSize + 4);
}

// With a plot of 180, input 0 lies at pixel 2 and input 1 at 182; output runs the other way, as
// pixels count downwards. Turned, both directions swap.
QPoint CurveCanvas::plotPoint(float x, float y) const
{
    const int n = plotSize;
    int px, py;
    if (canvasFlipped) {
        px = int(std::floor((n + 2) - n * x + 0.5));
        py = int(std::floor(n * y + 2 + 0.5));
    } else {
        px = int(std::floor(n * x + 2 + 0.5));
        py = int(std::floor((n + 2) - n * y + 0.5));
    }
    // A spline value beyond 0..1 is drawn along the plot's edge instead of over the frame.
    px = std::min(std::max(px, 2), width() - 2);
    py = std::min(std::max(py, 2), height() - 2);
    return QPoint(px, py);
}

// Mirrors a mouse position back into the unturned plot: in a widget 184 wide, pixel 0 becomes 183.
QPoint CurveCanvas::oriented(const QPointF& pos) const
{
    const QPoint p = rounded(pos);
    if (canvasFlipped)
        return QPoint(width() - 1 - p.x(), height() - 1 - p.y());
    return p;
}

// Positions are fractions of the whole widget, border included. hitTest and the grab offsets use
// the same scale, and the three must stay in step or a grabbed point would jump.
void CurveCanvas::pointAt(const QPoint& o, float& x, float& y) const
{
    x = clamp01(float(o.x() + grabOffsetX) / float(width()));
    y = clamp01(float(height() - o.y() + grabOffsetY) / float(height()));
}

// Compares the exact float, so two inputs that differ in the last digit are two points.
bool CurveCanvas::hasPointAt(float input) const
{
    return curves->points(channel).count(input) != 0;
}

// Returns the nearest point's input rather than an index, since the input is what the curve set is
// addressed by. Both distances are in unturned widget pixels, so the caller must pass an oriented
// position.
float CurveCanvas::hitTest(const QPoint& o) const
{
    const float w = float(width());
    const float h = float(height());
    // Starts above the radius, so the first point within reach is taken; later ones must be
    // strictly nearer.
    float best = 2 * hitRadius;
    float found = -1.0f;
    for (const auto& point : curves->points(channel)) {
        const float dx = w * point.first - o.x();
        const float dy = (1.0f - point.second) * h - o.y();
        if (std::fabs(dx) < hitRadius && std::fabs(dy) < hitRadius) {
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < hitRadius && d < best) {
                best = d;
                found = point.first;
            }
        }
    }
    return found;
}

// Emits no undo step, because it can run in the middle of a drag; the caller or the mouse release
// adds it.
void CurveCanvas::removeSelectedKeepingTwo()
{
    const float selected = curves->selectedInput(channel);
    if (selected == -1.0f)
        return;
    emit selectionChanged(false);
    curves->removePoint(channel, selected, true);
    emit curveChanged();
    update();
}

bool CurveCanvas::selectedIsEndPoint() const
{
    const auto& pts = curves->points(channel);
    const float sel = curves->selectedInput(channel);
    return !pts.empty() && (sel == pts.begin()->first || sel == pts.rbegin()->first);
}

// Delete and Backspace take the selected point off the curve as dragging
// it off the canvas does: the end points stay, and so do the last two.
void CurveCanvas::deleteSelectedPoint()
{
    if (dragging || curves->selectedInput(channel) == -1.0f || selectedIsEndPoint() ||
        curves->points(channel).size() <= 2)
        return;
    removeSelectedKeepingTwo();
    // A drag gets its undo step from the release; a key deletion has no release and sends its own.
    emit AddUndoStep();
}

void CurveCanvas::keyPressEvent(QKeyEvent* e)
{
    if (isDeleteKey(e)) {
        // Holding the key removes one point only. The repeats are still accepted below, so they do
        // not travel on to the parent.
        if (!e->isAutoRepeat())
            deleteSelectedPoint();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CurveCanvas::mousePressEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint o = oriented(e->localPos());
    const float h = hitTest(o);
    pressPixel = o;
    movedSincePress = false;
    if (h != -1.0f) {
        curves->selectPoint(channel, h);
        const float v = curves->splineValue(channel, h);
        // Keeps the distance between cursor and point through the drag. With a width of 184, a
        // point at 0.5 lies at 92; pressed at 89 the offset is 3, and pointAt gives (89 + 3) / 184
        // = 0.5 again.
        grabOffsetX = int(h * width() - o.x());
        grabOffsetY = int(o.y() - (1.0f - v) * height());
        dragging = true;
        emit selectionChanged(true);
        update();
    } else if (int(curves->points(channel).size()) < kMaxPoints) {
        grabOffsetX = grabOffsetY = 0;
        float x, y;
        pointAt(o, x, y);
        // A point can share this input and still be out of reach above or below the cursor. The
        // new one takes its place, as an input has one output.
        if (hasPointAt(x))
            curves->removePoint(channel, x, false);
        curves->setPoint(channel, x, y);
        curves->selectPoint(channel, x);
        dragging = true;
        emit selectionChanged(true);
        update();
    }
    if (dragging) {
        const float sel = curves->selectedInput(channel);
        // Decided once, after a new point is in place, so one added beyond the old ends counts as
        // an end point. It holds until release: an end point pulled off the canvas is clamped to
        // the edge, another point is removed.
        endPointGrabbed = selectedIsEndPoint();
        if (sel != -1.0f) {
            // A point that was there is only shown; a new one is sent
            // through the fields, which bring it to their two decimals.
            showingPressedPoint = h != -1.0f;
            emit mouseMoved(sel, curves->splineValue(channel, sel), true, false);
            // The flag covers only calls made during the emit, so the fields have to answer
            // through direct connections.
            showingPressedPoint = false;
            // The fields pass on only values they did not show already (the
            // hover put the mouse's position there): the new point is sent
            // here, once, as the fields left it.
            if (h == -1.0f)
                emit curveChanged();
        }
    }
    e->accept();
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* e)
{
    QToolTip::hideText();
    const int dx = e->globalPos().x() - lastCursorPos.x();
    // The direction of the last horizontal movement, taken in screen pixels because the cursor is
    // pushed in screen pixels, whichever way the plot is turned.
    cursorNudge = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    lastCursorPos = e->globalPos();

    const QPoint o = oriented(e->localPos());
    const bool inside = rect().contains(rounded(e->localPos()));
    // Moves on the pixel of the press (a hand's click makes some) move nothing.
    const bool stillAtPress = !movedSincePress && o == pressPixel;
    if (dragging && !stillAtPress) {
        movedSincePress = true;
        if (inside || endPointGrabbed) {
            float x, y;
            pointAt(o, x, y);
            const float sel = curves->selectedInput(channel);
            // The point's own input is let through, or a purely vertical drag would be stopped
            // here.
            if (x != sel && hasPointAt(x)) {
                // Never merge two points: push the cursor past the occupied input.
                if (inside) {
                    QCursor::setPos(QCursor::pos() + QPoint(cursorNudge, 0));
                    QWidget::mouseMoveEvent(e);
                }
                return;
            }
            // Nothing is selected once the drag has taken the point off the canvas; coming back
            // with the button still held sets a point at the cursor.
            if (sel != -1.0f)
                curves->removePoint(channel, sel, false);
            curves->setPoint(channel, x, y);
            curves->selectPoint(channel, x);
            // The point must be in place and selected by now: a listener may answer with
            // changeInput or changeOutput, which act on the selection.
            emit mouseMoved(x, curves->splineValue(channel, x), true, false);
            update();
            emit curveChanged();
            emit selectionChanged(true);
        } else {
            removeSelectedKeepingTwo();
        }
    }
    // Without a selection the cursor's own position is reported, as read-only. This scale leaves
    // out the border: in a plot of 180, pixel 92 gives 90 / 180 = 0.5.
    if (curves->selectedInput(channel) == -1.0f) {
        const float n = float(plotSize);
        const float hx = std::max((o.x() - 2) / n, 0.0f);
        const float hy = std::max((n - o.y() + 2) / n, 0.0f);
        emit mouseMoved(hx, hy, inside, true);
    }
    setCursor(dragging || hitTest(o) != -1.0f ? Qt::CrossCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(e);
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    // On release, buttons() holds what is still down. Letting go of another button while the left
    // one is held does not end the drag.
    if (!(e->buttons() & Qt::LeftButton)) {
        const bool inside = rect().contains(rounded(e->localPos()));
        // Catches a release outside the canvas that no move event reported before; if a move
        // already removed the point, nothing is selected and this is skipped.
        if (dragging && !inside && !endPointGrabbed && curves->selectedInput(channel) != -1.0f)
            removeSelectedKeepingTwo();
        if (dragging)
            emit AddUndoStep();
        if (curves->selectedInput(channel) != -1.0f)
            emit selectionChanged(true);
        endPointGrabbed = false;
        dragging = false;
    }
    QWidget::mouseReleaseEvent(e);
    setMouseTracking(true);
}

bool CurveCanvas::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const bool onPoint = hitTest(oriented(help->pos())) != -1.0f;
        QToolTip::showText(help->globalPos(),
                           onPoint ? tr("Drag this point to reposition it or to remove it from the curve")
                                   : tr("Add or remove control points to shape the custom curve"));
        return true;
    }
    // Accepting the override makes Qt deliver the key as an ordinary key press, which
    // keyPressEvent then handles.
    if (e->type() == QEvent::ShortcutOverride && isDeleteKey(static_cast<QKeyEvent*>(e))) {
        // The canvas keeps Delete and Backspace from the window's Remove.
        e->accept();
        return true;
    }
    // The -1 values say that the cursor has gone. With a selection the listeners keep the point's
    // values.
    if (e->type() == QEvent::Leave && curves->selectedInput(channel) == -1.0f)
        emit mouseMoved(-1, -1, false, true);
    return QWidget::event(e);
}

// Takes a percentage and moves the selected point sideways with its output unchanged. Whenever the
// input finally used is not the one asked for, it is sent back through mouseMoved.
void CurveCanvas::changeInput(double d)
{
    if (showingPressedPoint)
        return;
    float v = float(std::min(std::max(d, 0.0), 100.0));
    bool outOfRange = d < 0 || d > 100;
    float x = v / 100.0f;
    const float sel = curves->selectedInput(channel);
    if (x == sel) {
        // Entering 120 for a point already at 1.0 changes nothing in the curve, but the clamped
        // value still has to be shown.
        if (outOfRange)
            emit mouseMoved(x, curves->splineValue(channel, x), true, false);
        return;
    }
    if (sel == -1.0f)
        return;
    // An occupied input is stepped over by one percent, right first, then left. The moved point's
    // own place counts as occupied: a point at 0.41 sent to 40, where another one lies, finds 0.41
    // taken and lands on 0.39. With both sides taken it stays where it was.
    if (hasPointAt(x)) {
        const float right = (v + 1) / 100.0f;
        const float left = (v - 1) / 100.0f;
        if (!hasPointAt(right) && v < 99) {
            x = right;
        } else if (!hasPointAt(left) && v > 1) {
            x = left;
        } else {
            emit mouseMoved(sel, curves->points(channel).at(sel), true, false);
            return;
        }
        outOfRange = true;
    }
    // removePoint hands back the output of the removed point, which goes with it to the new input.
    const float o = curves->removePoint(channel, sel, false);
    curves->setPoint(channel, x, o);
    curves->selectPoint(channel, x);
    if (outOfRange)
        emit mouseMoved(x, curves->splineValue(channel, x), true, false);
    update();
    emit curveChanged();
}

void CurveCanvas::changeOutput(double d)
{
    if (showingPressedPoint)
        return;
    const float v = float(std::min(std::max(d, 0.0), 100.0));
    const bool outOfRange = d < 0 || d > 100;
    const float sel = curves->selectedInput(channel);
    if (sel == -1.0f)
        return;
    // The input stays the same, so no other point can be in the way.
    curves->removePoint(channel, sel, false);
    curves->setPoint(channel, sel, v / 100.0f);
    curves->selectPoint(channel, sel);
    update();
    if (outOfRange)
        emit mouseMoved(sel, curves->splineValue(channel, sel), true, false);
    emit curveChanged();
}

void CurveCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int n = plotSize;
    painter.fillRect(rect(), QColor(57, 57, 57));
    const QColor gridColour(72, 72, 72);
    painter.setPen(gridColour);
    painter.drawRect(2, 2, w - 5, h - 5);
    for (int k = 1; k <= 3; ++k) {
        const int d = k * (n / 4);
        // The square from the upper left and the one from the lower right together draw a pair of
        // grid lines across the plot. An outline reaches one pixel past the rectangle's right and
        // bottom, hence the -1.
        painter.drawRect(QRect(QPoint(2, 2), QPoint(d + 1, d + 1)).adjusted(0, 0, -1, -1));
        painter.drawRect(QRect(QPoint(d + 2, d + 2), QPoint(w - 4, h - 4)).adjusted(0, 0, -1, -1));
    }

    const Qt::GlobalColor colours[4] = {Qt::white, Qt::red, Qt::green, Qt::blue};
    // Counts down so that the white curve of channel 0 is painted over the coloured ones.
    for (int c = 3; c >= 0; --c) {
        bool draw;
        if (grayOnly)
            draw = c == 0;
        else if (channel != 0)
            draw = c == channel;
        else
            draw = c == 0 || curves->isModified(c);
        if (!draw)
            continue;
        const bool current = c == channel;
        if (current) {
            painter.setPen(gridColour);
            painter.drawLine(plotPoint(0, 0), plotPoint(1, 1));
        }
        QPen pen(colours[c]);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
        pen.setWidth(current ? 2 : 0);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing, current);
        QPolygon line;
        for (int j = 0; j < n; ++j) {
            // Dividing by n - 1 makes the last sample exactly 1, so the line reaches the right
            // end.
            const float x = float(j) / float(n - 1);
            line << plotPoint(x, curves->splineValue(c, x));
        }
        painter.drawPolyline(line);
        if (!current)
            continue;
        // The solid line is the bare spline; the dotted one is the result of map, drawn only where
        // tone adjustments can make it differ.
        if (curves->hasToneAdjustments(c)) {
            QPolygon adjusted;
            for (int j = 0; j < n; ++j) {
                const float x = float(j) / float(n - 1);
                adjusted << plotPoint(x, curves->map(c, x));
            }
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.drawPolyline(adjusted);
            pen.setStyle(Qt::SolidLine);
            painter.setPen(pen);
        }
        painter.setPen(Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const float selected = curves->selectedInput(c);
        for (const auto& point : curves->points(c)) {
            const QPoint p = plotPoint(point.first, point.second);
            if (point.first == selected) {
                painter.setBrush(Qt::NoBrush);
                // Angles are in sixteenths of a degree, so 5760 is a full circle: an open ring for
                // the selected point, a smaller filled dot for the others.
                painter.drawChord(QRect(p.x() - 5, p.y() - 5, 10, 10), 0, 5760);
            } else {
                painter.setBrush(Qt::white);
                painter.drawChord(QRect(p.x() - 3, p.y() - 3, 6, 6), 0, 5760);
            }
        }
        painter.setBrush(Qt::NoBrush);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)).adjusted(0, 0, -1, -1));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)).adjusted(0, 0, -1, -1));
}

CanvasBar::CanvasBar(QWidget* parent)
    : QWidget(parent)
{
    // The flag is shared, so building a bar also turns existing canvases back at their next
    // repaint.
    canvasFlipped = false;
}

void CanvasBar::mouseReleaseEvent(QMouseEvent*)
{
    // Flipped before the signal, so a listener that repaints already sees the new orientation.
    canvasFlipped = !canvasFlipped;
    emit clicked();
}

void CanvasBar::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const bool vertical = h >= w;
    // The horizontal ramp starts at the right edge. Unturned, white is therefore at the right or
    // at the top, where the plot has its high values.
    QLinearGradient gradient = vertical ? QLinearGradient(w / 2, 0, w / 2, h) : QLinearGradient(w, h / 2, 0, h / 2);
    gradient.setColorAt(0, canvasFlipped ? Qt::black : Qt::white);
    gradient.setColorAt(1, canvasFlipped ? Qt::white : Qt::black);
    QPainter painter(this);
    painter.setBrush(gradient);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)).adjusted(0, 0, -1, -1));
}
