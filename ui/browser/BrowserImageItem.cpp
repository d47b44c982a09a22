/*
 * Draws one cell of the browser: a frame coloured by the selection and, as a child item, a picture
 * centred inside the margin. A cell begins with a shared grey placeholder, takes a rendered
 * picture through setThumbnail and can give it back through releaseThumbnail. Two flags carry this
 * state: rendered tells a real picture from the placeholder, and needsThumbnail tells the owner to
 * ask for one. setThumbnail sets both, so code that shows a placeholder must correct them
 * afterwards.
 */
#include "ui/browser/BrowserImageItem.h"

#include "base/qt/FileNameCodec.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/MainScene.h"

#include "base/core/IntRect.h"
#include "imageio/ImageIO2.h"

#include <QCache>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>

namespace {

constexpr int kMargin = 6;

// One placeholder per box size, shared by every cell of that size: ten
// thousand cells must not hold ten thousand grey pictures.
QPixmap placeholder(int width, int height)
{
    static QHash<quint64, QPixmap> pixmaps;
    // Width in the upper half, height in the lower. The cast to 32 bits keeps a negative height
    // from spreading its sign into the width.
    const quint64 key = (quint64(uint32_t(width)) << 32) | uint32_t(height);
    auto found = pixmaps.constFind(key);
    if (found != pixmaps.constEnd())
        return *found;
    // A slow resize passes through many sizes, so the store is emptied once it holds more than 16.
    // Cells that show one of these pictures keep it, as QPixmap shares its data.
    if (pixmaps.size() > 16)
        pixmaps.clear();
    // A side of 0 would give a null image, so each is at least 1.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB888);
    image.fill(QColor(47, 47, 47));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(BrowserHost::devicePixelRatio());
    pixmaps.insert(key, pixmap);
    return pixmap;
}

} // namespace

BrowserImageItem::BrowserImageItem(MediaItemPtr m, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , media(std::move(m))
    , pixmapItem(new QGraphicsPixmapItem(this))
{
    pixmapItem->setPos(kMargin, kMargin);
    pixmapItem->setTransformationMode(Qt::SmoothTransformation);
}

QSize BrowserImageItem::imageSize() const
{
    if (!media)
        return QSize();
    const auto s = media->GetImageSize();
    return QSize(s.first, s.second);
}

QString BrowserImageItem::toolTipText() const
{
    if (!media)
        return QString();
    // The size first: asking for it is what finds a broken header.
    const QSize image = imageSize();
    if (media->status == MediaItem::Unreadable) {
        const QString reason = describeReadResult(media->ReadFailure());
        return QStringLiteral("%1\n%2").arg(
            FileNameCodec::shownName(media->displayName),
            QCoreApplication::translate("BrowserImageItem", "Cannot be read: %1").arg(reason));
    }
    return QStringLiteral("%1\n%2x%3")
        .arg(FileNameCodec::shownName(media->displayName))
        .arg(image.width())
        .arg(image.height());
}

// False when the picture area, in device pixels, is larger than the image: an area 188 wide at
// ratio 2 needs 376 pixels, which an image 300 wide lacks. At ratio 1 the image's size is not
// asked for.
bool BrowserImageItem::fitsImage() const
{
    const double dpr = BrowserHost::devicePixelRatio();
    if (dpr == 1.0)
        return true;
    const QSize image = imageSize();
    return float(thumbWidth * dpr) <= float(image.width()) && float(thumbHeight * dpr) <= float(image.height());
}

void BrowserImageItem::setCellSize(QSize s)
{
    // An unchanged size returns before needsThumbnail is set, so a new layout with equal cells
    // asks for no new pictures.
    if (qFuzzyCompare(double(s.width()), cellRect.width()) && qFuzzyCompare(double(s.height()), cellRect.height()))
        return;
    // boundingRect returns cellRect, so the scene must be told before it changes.
    prepareGeometryChange();
    cellRect = QRectF(0, 0, s.width(), s.height());
    // A cell of 200 leaves 188 for the picture.
    thumbWidth = int(s.width() - 2 * kMargin);
    thumbHeight = int(s.height() - 2 * kMargin);
    if (media && sizeClamped) {
        const QSize image = imageSize();
        thumbWidth = std::min(thumbWidth, image.width());
        thumbHeight = std::min(thumbHeight, image.height());
    }
    if (pixmapItem->pixmap().isNull() || !rendered) {
        setThumbnail(placeholder(thumbWidth, thumbHeight));
        // setThumbnail has just marked the placeholder as a rendered picture; this takes that
        // back.
        rendered = false;
    } else {
        const double dpr = BrowserHost::devicePixelRatio();
        const QRectF b = pixmapItem->boundingRect();
        const auto fitted = IntRect(0, 0, int(b.width()), int(b.height())).scaledToFit(thumbWidth, thumbHeight);
        const IntRect f = fitted.first;
        QTransform t;
        if (fitsImage()) {
            // The old picture is stretched to the new size and stands in until one rendered at
            // that size arrives.
            t.scale(dpr * f.width() / b.width(), dpr * f.height() / b.height());
            pixmapItem->setTransform(t);
            pixmapItem->setPos((s.width() - 2 * kMargin - f.width()) * 0.5 + kMargin,
                               (s.height() - 2 * kMargin - f.height()) * 0.5 + kMargin);
        } else {
            setThumbnail(pixmapItem->pixmap());
        }
    }
    // Must come last, because setThumbnail clears it.
    needsThumbnail = true;
}

void BrowserImageItem::setThumbnail(QPixmap pixmap)
{
    const double dpr = BrowserHost::devicePixelRatio();
    const double W = cellRect.width();
    const double H = cellRect.height();
    pixmapItem->setPixmap(pixmap);
    pixmapItem->resetTransform();
    if (fitsImage()) {
        // Centres the picture: in a cell of 200 at ratio 1, one 100 wide starts at (200 - 12 -
        // 100) / 2 + 6 = 50.
        pixmapItem->setPos((W - 2 * kMargin - pixmap.width() / dpr) * 0.5 + kMargin,
                           (H - 2 * kMargin - pixmap.height() / dpr) * 0.5 + kMargin);
    } else {
        const QRectF b = pixmapItem->boundingRect();
        const auto fitted = IntRect(0, 0, int(b.width()), int(b.height())).scaledToFit(thumbWidth, thumbHeight);
        const QSize image = imageSize();
        if (fitted.second > 1.0 / dpr) {
            pixmapItem->setPos((W - 2 * kMargin - image.width() / dpr) * 0.5 + kMargin,
                               (H - 2 * kMargin - image.height() / dpr) * 0.5 + kMargin);
        } else {
            const IntRect f = fitted.first;
            const double sx = dpr * f.width() / b.width();
            const double sy = dpr * f.height() / b.height();
            pixmapItem->setTransform(QTransform::fromScale(sx, sy));
            pixmapItem->setPos((W - 2 * kMargin - image.width() * sx / dpr) * 0.5 + kMargin,
                               (H - 2 * kMargin - image.height() * sx / dpr) * 0.5 + kMargin);
        }
    }
    needsThumbnail = false;
    rendered = true;
}

void BrowserImageItem::releaseThumbnail()
{
    if (!rendered)
        return;
    setThumbnail(placeholder(thumbWidth, thumbHeight));
    // Set after the placeholder is in place, since setThumbnail leaves both flags the other way
    // round.
    rendered = false;
    needsThumbnail = true;
}

// Gives the point as fractions of the picture's width and height, so a point 25 units into a
// picture 100 wide has x 0.25. A point outside the picture, or the scene's origin, gives (0, 0),
// the same as the picture's top left corner.
QPointF BrowserImageItem::positionOnImage(QPointF scenePos) const
{
    if (scenePos.isNull())
        return QPointF(0, 0);
    const QPointF p = pixmapItem->mapFromScene(scenePos);
    const QRectF b = pixmapItem->boundingRect();
    if (!b.contains(p) || b.width() <= 0 || b.height() <= 0)
        return QPointF(0, 0);
    return QPointF(p.x() / b.width(), p.y() / b.height());
}

void BrowserImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QColor fill(47, 47, 47);
    // White marks the master of a multiple selection, grey the other selected cells.
    if (selected)
        fill = isMaster ? QColor(255, 255, 255) : QColor(160, 160, 160);
    painter->fillRect(boundingRect(), fill);
    // Drawn in the scene's background colour, the outline looks like a gap between neighbouring
    // cells.
    const QColor outline = scene() ? scene()->backgroundBrush().color() : QColor(34, 34, 34);
    painter->setPen(outline);
    const QRectF r = boundingRect();
    painter->drawRects(&r, 1);
}

void BrowserImageItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    MainScene* s = qobject_cast<MainScene*>(scene());
    if (s && s->currentState() == MainScene::Grid)
        s->openPreview(this);
}
