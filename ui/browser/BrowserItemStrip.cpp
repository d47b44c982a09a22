// BrowserItem as the film strip under the preview: its height and the
// handle that drags it, its scroll bar and wheel, and the dock button that
// folds it away, brings it back under the pointer and hides it again.

#include "ui/browser/BrowserItem.h"
#include "ui/browser/BrowserItem_p.h"

#include "ui/browser/AutoHideButton.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include "app/shell/UsageCounters.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QIcon>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSettings>

#include <cmath>

// Folds the strip by animating docking from 0, fully open, to 1, where only the button's height
// remains. The docked flag is the lasting choice kept in the settings, while docking is the
// momentary position, so an undocked strip can still be open for a while. showStrip opens it that
// way and starts autoHideTimer; onTimeOut or hideStrip folds it again. Each change of docking, and
// each new height while the handle is dragged, lays out the scene again.
void BrowserItem::setDocking(float value)
{
    prepareGeometryChange();
    docking = value;
    if (MainScene* s = mainScene())
        s->layoutScene();
}

int BrowserItem::visibleStripHeight() const
{
    // g is the part that folds; the button's height is added outside it and stays. With g at 120
    // and docking at 0.25 the strip keeps 120 - 30 = 90 plus the button.
    const int g =
        int(resizeHandle->boundingRect().height()) + stripHeight + (needsScrollBar() ? scrollBar->height() : 0);
    return g + int(-g * docking) + (autoHideButton ? autoHideButton->height() : kButtonHeight);
}

bool BrowserItem::needsScrollBar() const
{
    // Counts each image as a square cell of the strip's height: 20 images at 100 need 2000, which
    // overflows a width of 1600.
    return double(imageCount) * stripHeight > sceneRectangle().width();
}

void BrowserItem::clampStripHeight()
{
    const double h = sceneRectangle().height();
    // A scene this low gives no useful limit, so the height is left as it is.
    if (h < 100)
        return;
    int height = stripHeight;
    if (height > int(h * 0.5))
        height = int(h * 0.5);
    // The minimum is applied last and wins over the half-scene limit.
    stripHeight = std::max(minStripHeight, height);
}

void BrowserItem::loadStripHeight()
{
    QSettings settings;
    filterDialogSettings(settings);
    stripHeight = settings.value(QStringLiteral("FilmStripHeight"), minStripHeight).toInt();
    // The saved height may be more than half of the present scene.
    clampStripHeight();
}

void BrowserItem::filmStripScrollChanged(int val)
{
    // The whole item slides left by the scroll value, and the timer then asks for pictures once
    // scrolling settles.
    setPos(-val, y());
    startThumbUpdateTimer();
}

void BrowserItem::updateDockIcon()
{
    if (!autoHideButton)
        return;
    // The product's arrows, brighter under the pointer: down folds a docked
    // strip away, up brings an undocked one back.
    QIcon icon;
    icon.addPixmap(QPixmap(docked ? QStringLiteral(":/icons/D-Arrow-Side-Passive")
                                  : QStringLiteral(":/icons/U-Arrow-Side-Passive")),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(
        QPixmap(docked ? QStringLiteral(":/icons/D-Arrow-Side-Hover") : QStringLiteral(":/icons/U-Arrow-Side-Hover")),
        QIcon::Active, QIcon::Off);
    autoHideButton->setIcon(icon);
}

void BrowserItem::startDockAnimation(float to, int duration)
{
    auto* animation = new QPropertyAnimation(this, "docking", this);
    // Starts from the present position, so reversing a half-finished fold does not jump.
    animation->setStartValue(docking);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BrowserItem::toggleDock()
{
    anchorItem = nullptr;
    prepareGeometryChange();
    docked = !docked;
    startDockAnimation(docked ? 0.0f : 1.0f, 150);
    update();
    if (!docked)
        crossed = false;
    updateDockIcon();
    QSettings settings;
    filterDialogSettings(settings).setValue(QStringLiteral("FilmStripDocked"), docked);
}

void BrowserItem::showStrip()
{
    // Opens only a strip that is folded completely, so calls during the animation do not start it
    // anew.
    if (crossed && !docked && docking == 1.0f) {
        startDockAnimation(0.0f, 50);
        autoHideTimer.start();
    }
    // Runs even if nothing was opened, and so puts off the hiding in onTimeOut.
    lastActivity.start();
}

void BrowserItem::hideStrip()
{
    if (docked)
        return;
    startDockAnimation(1.0f, 50);
    if (MainScene* s = mainScene())
        s->layoutScene();
}

void BrowserItem::onTimeOut()
{
    if (!stripMode) {
        autoHideTimer.stop();
        return;
    }
    MainScene* s = mainScene();
    if (!s || !s->view())
        return;
    const QPoint viewPoint = s->view()->mapFromGlobal(QCursor::pos());
    // The pointer over the strip counts as activity and restarts the one-second wait.
    if (boundingRect().contains(mapFromScene(QPointF(viewPoint))) && sceneRectangle().contains(QPointF(viewPoint)))
        lastActivity.start();
    if (lastActivity.isValid() && lastActivity.elapsed() <= 1000)
        return;
    // A docked strip stays open; only the timer is stopped.
    if (!docked) {
        startDockAnimation(1.0f, 50);
        s->layoutScene();
    }
    autoHideTimer.stop();
}

QRectF BrowserItem::resizeHandleSceneRect() const
{
    if (!resizeHandle->isVisible())
        return QRectF();
    return resizeHandle->mapRectToScene(resizeHandle->boundingRect());
}

bool BrowserItem::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (watched != resizeHandle)
        return false;
    auto* mouse = dynamic_cast<QGraphicsSceneMouseEvent*>(event);
    if (!mouse)
        return false;
    const QRectF sceneR = sceneRectangle();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        resizing = true;
        resizeStartHeight = stripHeight;
        resizePressPos = mouse->scenePos();
        anchorItem = nullptr;
        anchorPos = 0;
        // Only a strip wider than the scene gets an anchor: the thumbnail found just below the
        // press point, with its scene x from before the height changes.
        if (double(imageCount) * stripHeight > sceneR.width() && scene()) {
            for (QGraphicsItem* it : scene()->items(QRectF(resizePressPos.x(), resizePressPos.y(), 6, stripHeight),
                                                    Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
                auto* t = dynamic_cast<BrowserImageItem*>(it);
                if (t && t->parentItem() == this) {
                    anchorItem = t;
                    anchorPos = t->scenePos().x();
                    break;
                }
            }
        }
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        if (!resizing)
            return false;
        // Measured from the press, not from the last move, so rounding does not add up. Starting
        // at 100, a drag from y 500 up to 460 gives 140; in a scene 240 high it is then cut to
        // 120.
        int h = int(resizeStartHeight + resizePressPos.y() - mouse->scenePos().y());
        if (sceneR.height() >= 100) {
            h = std::min(h, int(0.5 * sceneR.height()));
            h = std::max(h, minStripHeight);
        }
        if (h != stripHeight) {
            stripHeight = h;
            if (MainScene* s = mainScene())
                s->layoutScene();
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // The height is saved once, at the end of the drag. Clearing resizing also lets the arrow
        // keys work again.
        if (mouse->button() == Qt::LeftButton) {
            QSettings settings;
            filterDialogSettings(settings).setValue(QStringLiteral("FilmStripHeight"), stripHeight);
            countUiUsage(QStringLiteral("FilmStripResized"));
            resizing = false;
            anchorItem = nullptr;
        }
        return true;
    default: return false;
    }
}

void BrowserItem::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    if (stripMode && scrollBar->isVisible()) {
        // Small deltas add up until they reach 60: three of 20 scroll once, by one strip height.
        // The sum then restarts at zero, so a single delta of 120 also scrolls just once.
        wheelDelta += event->delta();
        if (std::abs(wheelDelta) >= 60) {
            scrollBar->setValue(scrollBar->value() + (wheelDelta > 0 ? -stripHeight : stripHeight));
            wheelDelta = 0;
        }
    }
    // Accepted even when nothing scrolls, so the wheel event does not pass on to items below.
    event->accept();
}
