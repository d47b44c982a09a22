// MainScene's zoom of the preview: fit and one-to-one, steps and levels
// about the view's centre, the animation between two zooms, and the bounds
// and recentring that keep the image in view.

#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include <QPropertyAnimation>

// One image pixel on one device pixel: a device ratio of 2 gives 0.5.
qreal MainScene::oneToOneScale() const
{
    return 1.0 / BrowserHost::devicePixelRatio();
}

// Fits the image with a margin but does not enlarge it past one-to-one. At ratio 1, a view 1020
// wide, a preview area 825 high and an image of 4000 x 3000 give min(1, 0.25, 0.267) = 0.25,
// placed at view point (10, 37).
void MainScene::computeFit(qreal& scale, QPointF& pos)
{
    if (!preview || !theView) {
        scale = 1;
        pos = QPointF();
        return;
    }
    const QSize s = preview->imageSize();
    const int W = theView->width();
    const int H = PreviewRect().height();
    scale = oneToOneScale();
    if (s.width() > 0)
        scale = std::min(scale, qreal(W - 20) / s.width());
    if (s.height() > 0)
        scale = std::min(scale, qreal(H - 25) / s.height());
    // A minimised view still needs a positive scale.
    if (scale <= 0)
        scale = oneToOneScale();
    pos = theView->mapToScene(QPoint(int((W - s.width() * scale) / 2), int((H - s.height() * scale) / 2)));
}

// Treats each axis by itself: an image smaller than the view is centred, a larger one may leave a
// gap of at most about 5% of the view at either edge.
void MainScene::BoundPreviewToView()
{
    // During a transition the step functions own the position, and correcting it here would pull
    // the preview off its path.
    if (state != Preview || zoomAnimating || !preview || !theView)
        return;
    const double W = theView->width();
    const double H = PreviewRect().height();
    const QRectF b = preview->mapRectToScene(preview->boundingRect());
    QPointF p = preview->pos();
    bool xSet = false, ySet = false;
    if (W > b.width()) {
        p.setX((W - b.width()) * 0.5);
        xSet = true;
    }
    if (H > b.height()) {
        p.setY((H - b.height()) * 0.5);
        ySet = true;
    }
    // For a view 1000 wide and an image 2000 wide, a left edge at 80 is put back to 50. At the
    // other side a right edge at 900 leaves a gap of 99, so x becomes 950 - 2000 = -1050.
    if (!xSet && b.left() >= 0.05 * W) {
        p.setX(0.05 * W);
        xSet = true;
    }
    if (!ySet && b.top() >= 0.05 * H) {
        p.setY(0.05 * H);
        ySet = true;
    }
    if (!xSet && (W - 1) - b.right() >= 0.05 * W)
        p.setX(0.95 * W - b.width());
    if (!ySet && (H - 1) - b.bottom() >= 0.05 * H)
        p.setY(H - b.height() - 0.05 * H);
    preview->setPosAndScale(p, preview->scale());
}

// The steps read zoomFromPos, zoomToPos, fromScale and toScale as they go, so all four have to be
// set before the call. The finish slots run in the order connected here, animationDone first.
void MainScene::startZoomAnimation(bool connectDone, bool connectFit, bool connectOneToOne)
{
    // Owned by the scene too, so one still running when the scene goes goes with it.
    auto* animation = new QPropertyAnimation(this, "zoomAnimation", this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(transitionDuration);
    if (connectDone)
        connect(animation, &QPropertyAnimation::finished, this, &MainScene::animationDone);
    if (connectFit)
        connect(animation, &QPropertyAnimation::finished, this, &MainScene::emitZoomedFit);
    if (connectOneToOne)
        connect(animation, &QPropertyAnimation::finished, this, &MainScene::emitZoomedOneToone);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Puts the preview at the new scale around the centre of what shows, kept
// in the view; where it started stays in zoomFromPos and fromScale. False
// when no preview shows.
bool MainScene::placePreviewForZoom(qreal scale, bool relative)
{
    if (state != Preview || !preview)
        return false;
    zoomFromPos = preview->pos();
    fromScale = preview->scale();
    fitMode = false;
    const QPointF anchor = preview->mapRectToScene(preview->boundingRect()).intersected(sceneRect()).center();
    // The same scene point is read in image coordinates before and after scaling, and the
    // difference is moved back. From position 0 and scale 1 to scale 2, anchor 100 reads 100, then
    // 50; the position becomes -100 and the image point 100 lies at 100 again.
    const QPointF a = preview->mapFromScene(anchor);
    const qreal newScale = relative ? scale * fromScale : scale;
    preview->setScale(newScale);
    const QPointF b = preview->mapFromScene(anchor);
    preview->setPosAndScale(preview->pos() + (b - a) * newScale, newScale);
    BoundPreviewToView();
    return true;
}

// Places the preview at its target to learn where it would end, stores that, then puts the start
// back so that the animation has both ends.
void MainScene::stepZoom(qreal factor, bool animated)
{
    if (!placePreviewForZoom(factor, true))
        return;
    zoomToPos = preview->pos();
    toScale = preview->scale();
    preview->setPosAndScale(zoomFromPos, fromScale);
    // setScale above bypassed the limits; put the accepted scale back.
    preview->setScale(fromScale);
    preview->setPos(zoomFromPos);
    if (animated)
        startZoomAnimation(false, false, false);
    else
        preview->setPosAndScale(zoomToPos, toScale);
    // Sent at once with the target scale, not when the animation ends, which is why no finish slot
    // is connected above.
    emit StepZoom(toScale);
}

void MainScene::zoomToLevel(qreal level, bool animated)
{
    if (!placePreviewForZoom(level, false))
        return;
    // A target position set beforehand is kept, for this one zoom only: the flag is cleared right
    // after.
    if (!endPosPreset)
        zoomToPos = preview->pos();
    endPosPreset = false;
    toScale = preview->scale();
    preview->setScale(fromScale);
    preview->setPos(zoomFromPos);
    const bool oneToOne = qFuzzyCompare(level, oneToOneScale());
    if (animated) {
        startZoomAnimation(true, false, oneToOne);
    } else {
        preview->setPosAndScale(zoomToPos, toScale);
        if (oneToOne && preview)
            emit ZoomWasSetToOneToOne();
    }
}

void MainScene::setZoomAnimation(qreal t)
{
    zoomAnimation = t;
    if (state != Preview || !preview)
        return;
    QPointF p;
    qreal s;
    // The last step takes the stored target as it is, so no rounding from the interpolation
    // remains.
    if (t == 1.0) {
        p = zoomToPos;
        s = toScale;
    } else {
        p = zoomFromPos + (zoomToPos - zoomFromPos) * t;
        s = fromScale + (toScale - fromScale) * t;
    }
    preview->setPosAndScale(p, s);
    BoundPreviewToView();
}

void MainScene::zoomToFit()
{
    fitMode = true;
    if (state == Preview && preview) {
        qreal s;
        QPointF p;
        computeFit(s, p);
        zoomFromPos = preview->pos();
        fromScale = preview->scale();
        toScale = s;
        zoomToPos = QPointF(qRound(p.x()), qRound(p.y()));
        // Without a duration the finish slots are called by hand, in the order the animation would
        // call them.
        if (transitionDuration <= 0) {
            preview->setPosAndScale(zoomToPos, toScale);
            animationDone();
            emitZoomedFit();
        } else {
            startZoomAnimation(true, true, false);
        }
    } else if (state == Grid && browser->currentImage()) {
        // A one-to-one request left standing would make openPreview ignore the fit.
        oneToOneRequested = false;
        openPreview(browser->currentImage());
    }
}

void MainScene::zoomOneToOne()
{
    if (state == Preview) {
        fitMode = false;
        zoomToLevel(oneToOneScale(), true);
    } else if (browser->currentImage()) {
        fitMode = false;
        // Set before the call, because openPreview and the first transition step read it.
        oneToOneRequested = true;
        openPreview(browser->currentImage());
    }
}

void MainScene::zoomIn()
{
    zoomGridOrPreview(&BrowserItem::zoomInThumbnails, 2);
}

void MainScene::zoomOut()
{
    zoomGridOrPreview(&BrowserItem::zoomOutThumbnails, 0.5);
}

// The grid steps its thumbnail size, the preview its scale.
void MainScene::zoomGridOrPreview(void (BrowserItem::*thumbnailStep)(), qreal previewFactor)
{
    if (state == Grid) {
        (browser->*thumbnailStep)();
        layoutScene();
    } else if (state == Preview) {
        stepZoom(previewFactor, true);
    }
}

// Also runs at the end of an animation, by which time the preview may have been closed.
void MainScene::emitZoomedOneToone()
{
    if (preview)
        emit ZoomWasSetToOneToOne();
}

void MainScene::emitZoomedFit()
{
    if (preview)
        emit ZoomWasFit(preview->scale());
}

// Brings the image point (x, y) to the scene's centre. At position 0, scale 0.5 and centre 400 the
// centre shows image x 800; asking for 1000 moves the preview by -(1000 - 800) * 0.5 = -100, and
// 1000 * 0.5 - 100 is 400.
void MainScene::recenterView(qreal x, qreal y)
{
    if (state != Preview || !preview)
        return;
    const QPointF a = preview->mapFromScene(sceneRect().center());
    const QPointF p = preview->pos() - (QPointF(x, y) - a) * preview->scale();
    {
        // Signals of the scene are held back while the position is tried and bounded; the repeated
        // placement below then reports the settled rectangle once.
        const QSignalBlocker blocker(this);
        preview->setPosAndScale(p, preview->scale());
        BoundPreviewToView();
    }
    preview->setPosAndScale(preview->pos(), preview->scale());
}
