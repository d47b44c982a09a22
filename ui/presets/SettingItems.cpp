/*
 * Draws the settings of a preset category as a grid of thumbnails or a list of names, and turns
 * presses, hovers, drops and menu choices into calls on the scene, its library or its host. A grid
 * is the parent of its thumbnails, and each thumbnail is the parent of its star and its label. The
 * setting key and the favourite, user and recent marks travel as item data, which the handlers
 * read back when an event arrives. Column count and thumbnail size come from the scene, so an item
 * outside a SettingsScene does little or nothing.
 */
#include "ui/presets/SettingItems.h"

#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ipc/host/IHostAdapter.h"
#include "library/presets/SettingsManager.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/IPresetBrowserHost.h"
#include "ui/presets/PresetBrowserFonts.h"
#include "ui/presets/SettingsScene.h"

namespace {

// Null both for an item in no scene and for one in a scene of another type, which is why callers
// test the result.
SettingsScene* settingsSceneOf(const QGraphicsItem* item)
{
    return item->scene() ? qobject_cast<SettingsScene*>(item->scene()) : nullptr;
}

// A collapsed category is a grid scaled to exactly 0. Stars and labels ignore transformations, so
// that scale alone would not make them vanish; they have to be hidden one by one.
bool gridCollapsed(const QGraphicsItem* item)
{
    return item->parentItem() && item->parentItem()->scale() == 0;
}

// A press that selects key, as a click on a setting does.
void selectByClick(QGraphicsItem* item, const QString& key)
{
    SettingsScene* scene = settingsSceneOf(item);
    if (!scene || key == scene->currentKey())
        return;
    scene->selectSetting(key);
}

} // namespace

QGraphicsRectItem* settingHoverHighlight()
{
    static QGraphicsRectItem highlight;
    return &highlight;
}

bool acceptsDroppedUrls(QGraphicsItem* item, QGraphicsSceneDragDropEvent* event)
{
    SettingsScene* scene = settingsSceneOf(item);
    // The tests run left to right and each guards the next, so a missing scene or host refuses the
    // drop instead of being dereferenced.
    return event->mimeData() && event->mimeData()->hasUrls() && scene && scene->host() &&
           scene->host()->hostKind() == IHostAdapter::Standalone;
}

void dropUrls(QGraphicsItem* item, QGraphicsSceneDragDropEvent* event)
{
    // Passing this test also guarantees that the scene and host used below are not null.
    if (!acceptsDroppedUrls(item, event))
        return;
    settingsSceneOf(item)->host()->urlsDropped(event->mimeData()->urls());
    event->accept();
}

// ---- MyPixmapItem --------------------------------------------------------------------------

MyPixmapItem::MyPixmapItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

QRectF MyPixmapItem::boundingRect() const
{
    return QRectF(0, 0, width, height);
}

void MyPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // In names-only mode the label child draws the row, so the picture and its outline are left
    // out.
    if (textMode)
        return;
    const QRectF r = boundingRect();
    // The source rectangle is the whole pixmap in its own pixels, so a picture of another size is
    // stretched to fill the item.
    painter->drawPixmap(r, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    painter->setPen(QColor(40, 40, 40));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomRight(), r.bottomLeft());
    painter->drawLine(r.bottomLeft(), r.topLeft());
}

QRectF FavPixmapItem::boundingRect() const
{
    const QPixmap p = pixmap();
    // Converts device pixels to logical ones: an icon 32 pixels wide at ratio 2 is 16 wide here. A
    // ratio of zero or less counts as 1, which avoids a division by zero.
    const double dpr = p.devicePixelRatio() > 0 ? p.devicePixelRatio() : 1.0;
    return QRectF(offset(), QSizeF(qRound(p.width() / dpr), qRound(p.height() / dpr)));
}

// ---- SettingThumbnail ----------------------------------------------------------------------

SettingThumbnail::SettingThumbnail(QGraphicsItem* parent)
    : MyPixmapItem(parent)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusable);
    setAcceptDrops(true);
}

SettingThumbnail::~SettingThumbnail()
{
    // Runs while the QGraphicsItem base is still whole, so scene() still answers. If the item dies
    // in the base destructor of the scene, the cast no longer finds a SettingsScene and nothing is
    // called.
    if (SettingsScene* scene = settingsScene())
        scene->itemDestroyed(this);
}

SettingsScene* SettingThumbnail::settingsScene() const
{
    return settingsSceneOf(this);
}

QRectF SettingThumbnail::boundingRect() const
{
    // A names-only row is exactly as large as its label; the item's own width and height do not
    // count then.
    if (textMode && nameItem)
        return nameItem->boundingRect();
    return MyPixmapItem::boundingRect();
}

QString SettingThumbnail::starPixmapName(bool hover) const
{
    // The suffixes add up in a fixed order: a hovered star of a setting that is no favourite gives
    // ":/icons/notfavorite-small-hover" in names-only mode.
    const bool favorite = data(kDataFavorite).toBool();
    QString name = favorite ? QStringLiteral(":/icons/favorite") : QStringLiteral(":/icons/notfavorite");
    if (textMode)
        name += QStringLiteral("-small");
    if (hover)
        name += QStringLiteral("-hover");
    return name;
}

void SettingThumbnail::setFavorite(bool favorite)
{
    // Stored first, because starPixmapName() reads the mark back from the item data. The star is
    // then built anew, since its icon depends on both this mark and textMode; layoutItems() calls
    // here after a mode change for that reason.
    setData(kDataFavorite, favorite);
    if (star) {
        star->removeSceneEventFilter(this);
        if (star->scene())
            star->scene()->removeItem(star);
        star->setParentItem(nullptr);
        delete star;
        star = nullptr;
    }
    star = new FavPixmapItem(QPixmap(starPixmapName(false)));
    star->setVisible(favorite);
    star->setToolTip(favorite ? QObject::tr("Remove this preset from favorites")
                              : QObject::tr("Add this preset to favorites"));
    star->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    star->setAcceptHoverEvents(true);
    star->setParentItem(this);
    // Qt installs a scene event filter only between items of the same scene, so the star must
    // already have its parent at this point.
    if (scene())
        star->installSceneEventFilter(this);
    star->setScale(1);
    placeStarAndName();
    star->setFlag(ItemIsFocusable);
    star->setFlag(ItemIgnoresTransformations);
    if (gridCollapsed(this))
        star->hide();
}

void SettingThumbnail::placeStarAndName()
{
    SettingsScene* scene = settingsScene();
    if (!gridCollapsed(this) && scene) {
        if (star) {
            if (textMode) {
                star->setPos(4, 2);
            } else {
                // The star ignores transformations, so its width is subtracted in scene
                // coordinates and the result mapped back. With a thumbnail 160 wide at scale 1 and
                // a star 16 wide, the star starts at x = 144.
                const QPointF corner = mapToScene(boundingRect().topRight());
                star->setPos(mapFromScene(corner - QPointF(star->boundingRect().width() * star->scale(), 0)));
            }
        }
        if (nameItem) {
            nameItem->setRect(QRectF(0, 0, scene->thumbW() * scale(), browserScaleForDpi(20)));
            if (textMode)
                nameItem->setPos(40, 0);
            else
                nameItem->setPos(0, scene->thumbH() + 3 / scale());
        }
    }
    // Stands outside the test above so that it also holds for a collapsed grid: a recent entry
    // leaves this method with its star hidden.
    if (star && data(kDataRecent).toBool())
        star->hide();
}

bool SettingThumbnail::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (watched != star)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The star reacts to gaining focus, not to the press itself. Focus gained without the
        // mouse toggles the favourite too, but leaves the flag false because no press follows that
        // would have to be swallowed.
        starTookPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        const QString k = key();
        if (SettingsScene* scene = settingsScene()) {
            // Taking the focus away again lets the next press on the same star raise a new
            // FocusIn; a star that kept the focus would not toggle a second time.
            scene->setFocusItem(nullptr);
            scene->library()->ToggleFavorite(k);
        }
        return true;
    }
    // Returning false lets the star handle the hover event itself as well.
    case QEvent::GraphicsSceneHoverEnter: star->setPixmap(QPixmap(starPixmapName(true))); return false;
    case QEvent::GraphicsSceneHoverLeave: star->setPixmap(QPixmap(starPixmapName(false))); return false;
    default: return false;
    }
}

void SettingThumbnail::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    SettingsScene* scene = settingsScene();
    if (!scene)
        return;
    const bool user = data(kDataUser).toBool();
    const bool recent = data(kDataRecent).toBool();
    QMenu menu;
    menu.setFont(uiFontForPixelSize(4));
    const QString deleteText = QObject::tr("Delete");
    const QString saveText = QObject::tr("Save to User Preset");
    const QString editText = QObject::tr("Edit Name, Category, or Comment");
    const QString exportText = QObject::tr("Export");
    if (!user && !recent) {
        menu.addAction(saveText);
    } else if (user && !recent) {
        menu.addAction(deleteText);
        menu.addSeparator();
        menu.addAction(editText);
        menu.addAction(exportText);
    } else {
        // Reached by every recent entry, whether or not it is also a user setting: it can be
        // exported, but not deleted, edited or saved from here.
        menu.addAction(exportText);
    }
    QAction* chosen = menu.exec(event->screenPos());
    const QString k = key();
    if (!chosen) {
        scene->hoverLeftWhileAway();
    } else if (chosen->text() == deleteText) {
        // The question comes once the menu is gone; the scene ends the visit
        // after it.
        scene->keyToDelete = k;
        // Runs after this handler has returned to the event loop, with the key handed over in
        // keyToDelete. Because the scene is the context object, the call is dropped if the scene
        // is destroyed first.
        QTimer::singleShot(0, scene, &SettingsScene::deleteSettingNow);
    } else {
        if (chosen->text() == saveText)
            scene->library()->SaveAsUserPreset(k);
        else if (chosen->text() == editText)
            scene->library()->EditSetting(k);
        else if (chosen->text() == exportText)
            scene->library()->ExportSetting(k);
        // This item may be gone now (a saved or renamed setting rebuilds the
        // browser): only the scene is used.
        scene->hoverLeftWhileAway();
    }
}

void SettingThumbnail::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(acceptsDroppedUrls(this, event));
}

void SettingThumbnail::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    dropUrls(this, event);
}

void SettingThumbnail::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // A favourite shows its star anyway; for the others it appears only while the pointer is here,
    // as the place to click.
    if (star && !data(kDataFavorite).toBool())
        star->show();
    if (SettingsScene* scene = settingsScene())
        scene->hoverPreviewAt(key(), event->screenPos());
}

void SettingThumbnail::hoverMoveEvent(QGraphicsSceneHoverEvent*)
{
    if (star) {
        star->show();
        if (data(kDataRecent).toBool())
            star->hide();
    }
    if (textMode) {
        QGraphicsRectItem* highlight = settingHoverHighlight();
        // Reparenting moves the one shared highlight from the row that had it to this one, into
        // this row's coordinates.
        highlight->setParentItem(this);
        highlight->show();
        const QRectF r = boundingRect();
        // Leaves one unit free at the left, right and bottom: a row of 200 by 20 gets a highlight
        // of 198 by 19, and the separator below stays visible.
        highlight->setRect(r.x() + 1, r.y(), r.width() - 2, r.height() - 1);
    }
}

void SettingThumbnail::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (star && (!data(kDataFavorite).toBool() || data(kDataRecent).toBool()))
        star->hide();
    settingHoverHighlight()->setParentItem(nullptr);
    settingHoverHighlight()->hide();
    // Drops a mark no press has used up, so that it cannot swallow a later click.
    starTookPress = false;
}

void SettingThumbnail::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted for every button, so the press does not go on to the grid below, which would select
    // the nearest setting.
    event->accept();
    // The exchange stands first so that the flag is cleared whichever button was pressed.
    if (std::exchange(starTookPress, false) || event->button() != Qt::LeftButton)
        return;
    selectByClick(this, key());
}

void SettingThumbnail::requestRender()
{
    if (SettingsScene* scene = settingsScene())
        scene->requestRender(this);
}

// ---- SettingName ---------------------------------------------------------------------------

SettingName::SettingName(const QRectF& rect, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , x(rect.x())
    , y(rect.y())
    , width(rect.width())
    , height(rect.height())
{
    setAcceptDrops(true);
    setFlag(ItemIsFocusable);
}

QRectF SettingName::boundingRect() const
{
    return QRectF(x, y, width, height);
}

void SettingName::setRect(const QRectF& rect)
{
    // Must come before the fields change: the scene needs the old rectangle to repaint it and to
    // keep its index right.
    prepareGeometryChange();
    x = rect.x();
    y = rect.y();
    width = rect.width();
    height = rect.height();
}

void SettingName::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
    // A names-only text may run to the right edge of the scene: at scene x 50 in a scene 300 wide
    // it gets 250. Under a thumbnail it keeps to the label, and a height of 20 leaves 14 for the
    // text.
    const QRectF textRect = textMode ? QRectF(x, y + 2, sceneRect.width() - scenePos().x(), height - 2)
                                     : QRectF(x, y + 3, width, height - 6);
    painter->setPen(Qt::white);
    painter->setFont(uiFontForPixelSize(textMode ? 4 : 5));
    // Measured after setFont(), since the metrics are those of the painter's current font.
    const QString shown = fitted(text, painter->fontMetrics(), int(textRect.width()));
    painter->drawText(textRect, textMode ? (Qt::AlignLeft | Qt::AlignTop) : Qt::AlignCenter, shown);
    if (textMode) {
        painter->setPen(QColor(75, 75, 75));
        // The x of the scene's left edge as the label sees it. For a label at scene x 40 this is
        // -40, so the separator starts at -35, which is scene x 5, and spans the row instead of
        // the text alone.
        const double left = mapFromScene(QPointF(0, 0)).x();
        const int lineY = int(y + height);
        painter->drawLine(int(left + 5), lineY, int(left + sceneRect.width() - 6), lineY);
    }
}

QString SettingName::fitted(const QString& name, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

void SettingName::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(acceptsDroppedUrls(this, event));
}

void SettingName::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    dropUrls(this, event);
}

void SettingName::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    auto* thumbnail = dynamic_cast<SettingThumbnail*>(parentItem());
    // The mark lives on the thumbnail, so a press that arrives at the label has to use it up
    // there.
    if (thumbnail && std::exchange(thumbnail->starTookPress, false))
        return;
    if (event->button() != Qt::LeftButton || !parentItem())
        return;
    selectByClick(this, parentItem()->data(kDataSettingKey).toString());
}

// ---- ThumbGrid -----------------------------------------------------------------------------

ThumbGrid::ThumbGrid(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemIsFocusable);
}

SettingsScene* ThumbGrid::settingsScene() const
{
    return settingsSceneOf(this);
}

QRectF ThumbGrid::boundingRect() const
{
    return QRectF(0, 0, width, height);
}

void ThumbGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r(1, 1, width - 2, height - 2);
    painter->fillRect(r, QColor(70, 70, 70));
    painter->setPen(QColor(55, 55, 55));
    painter->drawRect(r);
}

// Builds an item with its star and label and sorts it in. The setting key and the user and recent
// marks are not set here, and the favourite mark starts as false; the caller has to supply them.
SettingThumbnail* ThumbGrid::addSettingItem(const QString& name, const QString& tooltip)
{
    SettingsScene* scene = settingsScene();
    auto* item = new SettingThumbnail(this);
    if (scene)
        scene->liveItems.insert(item);
    const bool known = scene && scene->sourceWidth >= 0 && scene->sourceHeight >= 0;
    // At least 60 wide: a source width of 40 gives 60. An unknown source size gives -1 until
    // placeStarAndName() sets the real rectangle.
    const double w = known ? qRound(std::max(60.0, scene->sourceWidth)) : -1;
    item->nameItem = new SettingName(QRectF(0, 0, w, 20), item);
    const double sourceHeight = scene ? scene->sourceHeight : -1;
    const double thumbnailScale = scene ? scene->thumbnailScale : 1;
    item->nameItem->setPos(0, qRound(std::max(15.0, sourceHeight) * thumbnailScale));
    item->nameItem->setFlag(ItemIgnoresTransformations);
    if (scale() == 0)
        item->nameItem->hide();
    settingHoverHighlight()->setBrush(Qt::darkGray);
    settingHoverHighlight()->setFlag(ItemStacksBehindParent);
    // Creates the star, so the pointer used in the next statement is not null.
    item->setFavorite(false);
    item->star->hide();
    const QString tip = tooltip.isEmpty() ? name : QStringLiteral("%1\n\n%2").arg(name, tooltip);
    item->setToolTip(tip);
    item->nameItem->setToolTip(tip);
    // Has to be set before insertSorted(), which compares this name.
    item->name = name;
    item->nameItem->text = name;
    insertSorted(item);
    return item;
}

void ThumbGrid::insertSorted(SettingThumbnail* item)
{
    const QString lower = item->name.toLower();
    int i = 0;
    // Passes every name that is not greater, ignoring case, so equal names keep the order in which
    // they were added: "dusk" added to "Dawn", "Dusk" lands at index 2.
    while (i < items.size() && !(lower < items[i]->name.toLower()))
        ++i;
    items.insert(i, item);
}

QStringList ThumbGrid::settingKeys() const
{
    QStringList keys;
    for (const SettingThumbnail* item : items)
        keys.append(item->data(kDataSettingKey).toString());
    return keys;
}

void ThumbGrid::layoutItems()
{
    SettingsScene* scene = settingsScene();
    // Without a grid width, a scene or a known source size there is nothing to compute from, and
    // the previous layout stays.
    if (width == -1 || !scene || scene->sourceWidth < 0 || scene->sourceHeight < 0)
        return;
    const int thumbW = scene->thumbW();
    const int thumbH = scene->thumbH();
    const bool namesOnly = scene->numberColumns == 1;
    const int spacing = namesOnly ? 2 : 10;
    int row = 0;
    int col = 0;
    double lineH = 0;
    for (SettingThumbnail* item : qAsConst(items)) {
        bool modeChanged = false;
        if (item->textMode != namesOnly) {
            // Announced before textMode changes, because boundingRect() depends on it.
            item->announceGeometryChange();
            modeChanged = true;
        }
        item->textMode = namesOnly;
        if (item->nameItem->textMode != namesOnly)
            item->nameItem->announceGeometryChange();
        item->nameItem->textMode = namesOnly;
        if (namesOnly && item->spinner)
            item->spinner->hide();
        if (modeChanged)
            item->setFavorite(item->data(kDataFavorite).toBool());
        lineH = item->nameItem->boundingRect().height();
        item->setScale(1);
        item->announceGeometryChange();
        item->width = thumbW;
        item->height = thumbH;
        // Asks for visibility relative to the category object, not the scene. The end of this
        // method may hide that object, and its items would otherwise count as invisible in every
        // later layout. A hidden item takes no cell and gets column -1.
        if (!item->isVisibleTo(parentItem())) {
            item->setData(kDataColumn, -1);
            continue;
        }
        // Wraps only when another item needs a place, so three items in three columns leave row at
        // 0 and add no empty row to the height.
        if (col == scene->numberColumns) {
            col = 0;
            ++row;
        }
        item->setData(kDataColumn, col);
        if (namesOnly) {
            lineH = item->boundingRect().height();
            // Rows overlap by one unit: with labels 20 high the step is 21, and row 2 starts at y
            // = 44.
            item->setPos(0, (lineH + spacing - 1) * row + 2);
            item->announceGeometryChange();
            item->width = width - 1;
            item->height = std::trunc(lineH);
        } else {
            // With spacing 10, thumbnails of 100 by 80 and labels 20 high, column 1 of row 1 lies
            // at x = 130, y = 120.
            item->setPos((col + 1) * spacing + 10 + col * thumbW, spacing + (thumbH + spacing + lineH) * row);
        }
        item->placeStarAndName();
        ++col;
    }
    prepareGeometryChange();
    if (namesOnly)
        height = int(std::trunc(spacing + (lineH + spacing - 1) * (row + 1) + 1));
    else
        height = int(std::trunc(spacing + (thumbH + spacing + lineH) * (row + 1)));
    // Both are 0 only when no item was placed, so a category without visible settings disappears.
    if (parentItem())
        parentItem()->setVisible(row > 0 || col > 0);
    update();
}

void ThumbGrid::syncDecorations()
{
    // Only the full scale counts as open; at any scale in between, stars, labels and spinners stay
    // hidden.
    const bool open = scale() == 1;
    for (SettingThumbnail* item : qAsConst(items)) {
        if (!open) {
            if (item->star)
                item->star->hide();
            item->nameItem->hide();
            if (item->spinner)
                item->spinner->hide();
            continue;
        }
        if (item->star)
            item->star->setVisible(item->data(kDataFavorite).toBool());
        // Follows setVisible() on purpose, since it hides the star of a recent entry again.
        item->placeStarAndName();
        item->nameItem->show();
        if (item->spinner)
            item->spinner->show();
    }
}

void ThumbGrid::resetThumbnails()
{
    SettingsScene* scene = settingsScene();
    if (!scene)
        return;
    const int tw = scene->thumbW();
    const int th = scene->thumbH();
    for (SettingThumbnail* item : qAsConst(items)) {
        // The current photograph stands in until a new rendering exists. This method only sets the
        // marks asking for one and requests nothing itself.
        item->pixmap = scene->currentImagePixmap;
        item->announceGeometryChange();
        item->width = tw;
        item->height = th;
        item->setScale(1);
        item->nameItem->setPos(0, th);
        item->needsRender = true;
        item->needsPlaceholder = true;
        if (item->spinner) {
            item->spinner->setParentItem(nullptr);
            delete item->spinner;
            item->spinner = nullptr;
        }
    }
}

// Handles presses that no thumbnail or label took, such as those in the gaps, by selecting the
// visible setting whose centre is nearest.
void ThumbGrid::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    SettingThumbnail* best = nullptr;
    // Distances are compared squared, so this start value leaves out centres about 3162 units away
    // or more.
    double bestDistance = 10000000;
    for (SettingThumbnail* item : qAsConst(items)) {
        if (!item->isVisible())
            continue;
        const QPointF centre = item->mapToParent(item->boundingRect().center());
        const QPointF d = centre - event->pos();
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance < bestDistance) {
            bestDistance = std::trunc(distance);
            best = item;
        }
    }
    if (!best) {
        // With no setting to choose, the press is passed on to whatever lies beneath the grid.
        event->ignore();
        return;
    }
    event->accept();
    selectByClick(this, best->key());
}
