/*
 * Shows settings as thumbnails of the current photograph, grouped into categories, and applies the
 * chosen one through the library. A photograph enters through requestThumbnails(), which sizes the
 * thumbnails and gets a small base picture; refreshAllThumbnails() then leads to render requests
 * for the settings in view, and results return through deliver(), matched by an address used as
 * tag. The category list and the key map point to the same items, so adding and removing must keep
 * both in step. The view filter decides first what is visible, the search text narrows that, and
 * the arrow keys walk what remains.
 */
#include "ui/presets/SettingsScene.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"
#include "library/cache/MediaCacheJobEntry.h"
#include "library/media/ImageMediaItem.h"
#include "library/presets/SettingsManager.h"
#include "library/presets/UsageCounters.h"
#include "params/SettingKeys.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/PresetBrowserFonts.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/presets/ThumbnailServer.h"

// What the browser shows and takes, for the window checks (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcPresetBrowser, "lumetra.presets.browser", QtWarningMsg)

namespace {

// Ignores case, so "Film" and "film" are equal here: neither is less than the other.
bool lessByLowerName(const QString& a, const QString& b)
{
    return a.toLower() < b.toLower();
}

// The address itself is the tag. deliver() compares it with known addresses before it uses it, so
// a tag may outlive the item it was made from.
QVariant itemTag(const void* item)
{
    return QVariant::fromValue(const_cast<void*>(item));
}

// Setting the ratio does not resample: an image 200 pixels wide at ratio 2 is drawn 100 units
// wide.
QPixmap pixmapFromImage(const QImage& image, double dpr)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// At least one pixel each way, as a QImage with a zero side is null and would give a null pixmap.
QPixmap greyImage(int w, int h, double dpr)
{
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB888);
    image.fill(Qt::lightGray);
    return pixmapFromImage(image, dpr);
}

// Gives null when the result holds another type or nothing; deliver() takes that as a failed base
// picture.
std::shared_ptr<VxImageBuffer> bufferOf(const QVariant& result)
{
    if (!result.canConvert<std::shared_ptr<VxImageBuffer>>())
        return nullptr;
    return qvariant_cast<std::shared_ptr<VxImageBuffer>>(result);
}

} // namespace

SettingsScene::SettingsScene(ThumbnailServer* server, SettingsManager* library)
    : m_server(server ? server : ThumbnailServer::mediaCache())
    , m_library(library ? library : SettingsManager::instance())
{
    filterModeValue = kModeColorFilm;
    // The same 80 by 60 that computeThumbnailSize() assumes while there is no photograph.
    currentImagePixmap = greyImage(80, 60, browserDevicePixelRatio());
}

SettingsScene::~SettingsScene()
{
    // Leave the views while the scene is whole: ~QGraphicsScene would take
    // itself off them only after this scene's members are gone, and the
    // view's scroll bar, moved by that, would call viewScrolled and start
    // a destroyed timer (corrupting the heap at quit).
    for (QGraphicsView* view : views()) {
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            disconnect(bar, nullptr, this, nullptr);
        view->setScene(nullptr);
    }
    // The library must not reach a deleted scene.
    m_library->DetachSettingsScene(this);
    m_server->cancelRequests(this);
    // Items die while the scene is still whole, and the shared highlights
    // survive it.
    takeHighlightsOut();
    // Before clear(): the check reads the border's scene(), and clear() deletes a border that is
    // in the scene.
    deleteDetachedSelectionBorder();
    clear();
    liveItems.clear();
}

SettingsWidget* SettingsScene::panel() const
{
    return SettingsWidget::current();
}

// Without a panel there is no hover preview.
bool SettingsScene::hoverPreviewEnabled() const
{
    SettingsWidget* widget = panel();
    return widget && widget->hoverPreviewEnabled;
}

// ---- Model ---------------------------------------------------------------------------------

void SettingsScene::takeHighlightsOut()
{
    for (QGraphicsRectItem* highlight : {categoryHoverHighlight(), settingHoverHighlight()}) {
        // Taking the parent away is not enough: the highlight would stay in the scene as a
        // top-level item and be deleted by clear(). removeItem() hands it back to the caller.
        highlight->setParentItem(nullptr);
        if (highlight->scene())
            highlight->scene()->removeItem(highlight);
        highlight->hide();
    }
}

// Both containers hold bare pointers that applyViewFilter() and filterTextChanged() later call
// expand() or contract() on, so a category must leave them before it dies.
void SettingsScene::dropPointersTo(CategoryObject* category)
{
    recentExpanded.removeAll(category);
    savedExpandState.remove(category);
}

// Resetting pendingSize goes with the cancel: requestRender() skips an item whose pending size
// matches, and would otherwise wait for a result that is no longer coming.
void SettingsScene::cancelItemRequest(SettingThumbnail* item)
{
    m_server->cancelRequest(this, itemTag(item));
    item->pendingSize = QSize();
}

void SettingsScene::itemDestroyed(SettingThumbnail* item)
{
    liveItems.remove(item);
    // The anchor can also be a child of the dying item, because pickResizeAnchor() falls back to
    // whatever item it finds first.
    if (resizeAnchorItem == item || (resizeAnchorItem && resizeAnchorItem->parentItem() == item))
        resizeAnchorItem = nullptr;
}

void SettingsScene::deleteDetachedSelectionBorder()
{
    // The border belongs to the scene only while it hangs on an item or was
    // added; a border made before any selection is ours to delete.
    if (selectionBorder && !selectionBorder->scene())
        delete selectionBorder;
    // Forgotten in both cases. A border that is in the scene stays owned by it and goes with the
    // next clear().
    selectionBorder = nullptr;
}

// Requests are cancelled first, while their tags are still addresses of living items, and the
// containers are emptied after clear() has deleted what they point to. The current key is kept, so
// refreshAllThumbnails() can put a border on a setting added again under that key.
void SettingsScene::clearSettings()
{
    for (const auto& entry : qAsConst(settingItems))
        cancelItemRequest(entry.second);
    takeHighlightsOut();
    deleteDetachedSelectionBorder();
    clear();
    liveItems.clear();
    categories.clear();
    settingItems.clear();
    keyOrderCache.clear();
    recentExpanded.clear();
    savedExpandState.clear();
    resizeAnchorItem = nullptr;
    selectionBorder = nullptr;
}

void SettingsScene::insertCategory(CategoryObject* category)
{
    int i = 0;
    // Stops at the first title that sorts after the new one, so equal titles keep their order of
    // arrival. With "BW", "Film", "Zoo" in the list, "film" passes the first two and goes in at
    // index 2.
    while (i < categories.size() && !lessByLowerName(category->title, categories[i]->title))
        ++i;
    categories.insert(i, category);
}

// A key that is already there is removed first, so adding it again can move a setting to another
// category. Categories are matched by exact title although they are sorted without case: "Film"
// and "film" are two groups.
void SettingsScene::addSetting(const QString& key, const QString& category, const QString& name, const QString& tooltip)
{
    if (settingItems.contains(key))
        removeSetting(key);
    CategoryObject* group = nullptr;
    for (CategoryObject* c : qAsConst(categories)) {
        if (c->title == category) {
            group = c;
            break;
        }
    }
    if (!group) {
        group = new CategoryObject(category, this);
        insertCategory(group);
        group->width = availableWidth;
        group->titleItem->setText(
            QFontMetrics(group->titleItem->font()).elidedText(category, Qt::ElideMiddle, availableWidth));
        if (group->grid->width != availableWidth) {
            group->grid->width = availableWidth;
            group->grid->layoutItems();
        }
    }
    SettingThumbnail* item = group->grid->addSettingItem(name, tooltip);
    settingItems.insert(key, qMakePair(group, item));
    // Only after the insert, as setSettingData() finds the item through settingItems and ignores
    // unknown keys.
    setSettingData(key, kDataSettingKey, key);
    layoutCategories();
    if (sourceWidth >= 0 && sourceHeight >= 0)
        requestRender(item);
    // The next settingKeysInOrder() builds the order again with the new key in its place.
    keyOrderCache.clear();
}

// Frees one item after taking it out of everything that refers to it: border, row highlight,
// server, live set and grid. The category stays in the list even when this was its last setting.
void SettingsScene::removeSetting(const QString& key)
{
    const auto it = settingItems.constFind(key);
    if (it == settingItems.constEnd())
        return;
    CategoryObject* category = it.value().first;
    SettingThumbnail* item = it.value().second;
    if (selectionBorder && selectionBorder->parentItem() == item) {
        // Detached, or deleting the item would delete the border as its child while
        // selectionBorder still points to it.
        selectionBorder->setParentItem(nullptr);
        selectionBorder->hide();
        m_currentKey.clear();
    }
    // The shared row highlight may be the item's child: it must not die with it.
    if (settingHoverHighlight()->parentItem() == item) {
        settingHoverHighlight()->setParentItem(nullptr);
        settingHoverHighlight()->hide();
    }
    cancelItemRequest(item);
    // Before the delete, so that a result which still arrives finds no live entry in deliver() and
    // is dropped.
    itemDestroyed(item);
    category->grid->items.removeAll(item);
    item->setParentItem(nullptr);
    removeItem(item);
    delete item;
    category->grid->layoutItems();
    settingItems.remove(key);
    keyOrderCache.clear();
    layoutCategories();
}

// Unknown keys are ignored. The favourite mark goes through setFavorite() instead of plain item
// data, and taking it away while the favourites are shown hides the item and closes the gap at
// once.
void SettingsScene::setSettingData(const QString& key, int dataKey, const QVariant& value)
{
    const auto it = settingItems.constFind(key);
    if (it == settingItems.constEnd())
        return;
    SettingThumbnail* item = it.value().second;
    if (dataKey == kDataFavorite) {
        item->setFavorite(value.toBool());
        if (viewFilter == 2 && !value.toBool()) {
            item->hide();
            it.value().first->grid->layoutItems();
            layoutCategories();
        }
        return;
    }
    item->setData(dataKey, value);
}

void SettingsScene::refreshThumbnail(const QString& key)
{
    const auto it = settingItems.constFind(key);
    if (it == settingItems.constEnd())
        return;
    // The setting itself changed: a render in flight shows the old look.
    cancelItemRequest(it.value().second);
    // Needed even when the pixmap has the right size, since requestRender() would take it as up to
    // date. If the item is hidden or its category closed, the flag stays set and the render is
    // asked for later.
    it.value().second->needsRender = true;
    requestRender(it.value().second);
}

// An empty cache means "not built". Adding, removing and clearing settings empty it; the keys then
// follow the category order and, inside a category, the grid order. The arrow keys step through
// this list.
QStringList SettingsScene::settingKeysInOrder() const
{
    if (keyOrderCache.isEmpty()) {
        for (CategoryObject* category : categories)
            keyOrderCache += category->grid->settingKeys();
    }
    return keyOrderCache;
}

// ---- Layout --------------------------------------------------------------------------------

int SettingsScene::thumbW() const
{
    // The minimum of 60 is in source units, before scaling. renderSize() uses the plain product
    // without it.
    return qRound(std::max(60.0, sourceWidth) * thumbnailScale);
}

int SettingsScene::thumbH() const
{
    return qRound(std::max(15.0, sourceHeight) * thumbnailScale);
}

// Finds the scale from photograph to thumbnail, and the source size that times this scale gives
// the thumbnail. With a width of 430, three columns and a 6000 by 4000 photograph, the cell is
// (430 - 10 - 40) / 3 = 126.67, rounded to 127; the scale is 127 / 6000, the height about 84.7,
// and the source size stays 6000 by 4000.
void SettingsScene::computeThumbnailSize()
{
    const int n = std::max(1, numberColumns);
    const double W = availableWidth;
    const double cell = std::floor((W - 10 - 10 * (n + 1)) / n + 0.5);
    // A single column takes the whole width, without the gaps.
    double cw = n == 1 ? W : std::trunc(cell);
    double iw = 80;
    double ih = 60;
    if (currentImage) {
        const auto size = currentImage->GetImageSize();
        iw = size.first;
        ih = size.second;
    }
    // Guards the divisions below against an image that reports no size.
    if (iw <= 0 || ih <= 0) {
        iw = 80;
        ih = 60;
    }
    const double r = iw / ih;
    double s;
    double m;
    // Very tall images are cut to ten times their width and not enlarged. For 100 by 2000 in a 127
    // cell, c is 100, the scale 1 and the height 1000, so only half of the source height counts.
    if (r <= 0.1) {
        const double c = std::min(iw, std::trunc(cw));
        s = c / iw;
        m = 10 * c;
        cw = c;
    } else if (r > 10) {
        // Very wide images are cut to ten times their height. For 4000 by 200 in a 127 cell, h is
        // trunc(6.35) = 6, the scale 0.03 and the width 60, so the source size becomes 2000 by
        // 200.
        double h = std::min(ih, std::trunc(cw * ih / iw));
        // A height of 0 would make the scale 0, and the source size is divided by it at the end.
        if (h < 1)
            h = 1;
        s = h / ih;
        m = h;
        cw = 10 * h;
    } else {
        s = cw / iw;
        m = ih * s;
    }
    thumbnailScale = s;
    sourceWidth = cw / s;
    sourceHeight = m / s;
}

// Stacks the categories from the top and fits the scene and the first view's scroll bar to them.
// Anything that hides, shows or resizes items has to end here, or positions and scroll range go
// stale.
void SettingsScene::layoutCategories()
{
    float y = 3;
    float maxWidth = 0;
    const QList<CategoryObject*> list = categories;
    for (CategoryObject* category : list) {
        category->show();
        category->grid->show();
        category->grid->layoutItems();
        // Asked after layoutItems(), so a category that is hidden by then takes no space.
        if (category->isVisible()) {
            category->setPos(0, y);
            const QRectF r = category->boundingRect();
            y += float(r.height());
            if (r.width() > maxWidth)
                maxWidth = float(r.width());
        }
    }
    // Keeps the scene rectangle from having no width when nothing is visible; pickResizeAnchor()
    // searches a strip across that width.
    if (maxWidth == 0)
        maxWidth = 1;
    setSceneRect(0, 0, maxWidth, y);
    const QList<QGraphicsView*> list2 = views();
    if (list2.isEmpty())
        return;
    QGraphicsView* view = list2.first();
    const QPair<int, int> range = browserScrollRange(y, view->height());
    view->verticalScrollBar()->setRange(0, range.first);
    view->verticalScrollBar()->setPageStep(range.second);
}

// Returns the scroll maximum and the page step. Content of 2000 in a view of 400 gives 1600 and a
// page of 400, as 1600 * 20 / 400 is just 80; content of 10400 gives 10000 and a page of 500.
// Content that fits gives a maximum of 0, and a view height of 0 skips the division.
QPair<int, int> browserScrollRange(float contentHeight, int viewHeight)
{
    const int maximum = std::max(0, int(std::trunc(contentHeight - float(viewHeight))));
    // The page grows beyond one view height once the content is much higher
    // than the view, so long lists page faster.
    const int page =
        viewHeight > 0 ? std::max(viewHeight, int(std::trunc(double(maximum) * 20 / viewHeight))) : viewHeight;
    return qMakePair(maximum, page);
}

// Hidden categories do not count, whatever their animation state.
bool SettingsScene::isAnimating() const
{
    for (CategoryObject* category : categories) {
        if (category->isVisible() && category->animDirection != 0)
            return true;
    }
    return false;
}

// The numbers are those the show methods hand to setViewFilter(): 1 is a film mode, 2 favourites,
// 3 the user's own, 4 recent. Recent entries are kept out of 3 even when they carry the user mark.
// Other values, 0 among them, let everything pass.
bool SettingsScene::passesViewFilter(const QGraphicsItem* item) const
{
    switch (viewFilter) {
    case 1: return item->data(kDataFilterMode).toInt() == filterModeValue;
    case 2: return item->data(kDataFavorite).toBool();
    case 3: return item->data(kDataUser).toBool() && !item->data(kDataRecent).toBool();
    case 4: return item->data(kDataRecent).toBool();
    default: return true;
    }
}

void SettingsScene::applyViewFilter(bool reveal)
{
    // Sets visibility afresh from the filter alone, which undoes the hits of an earlier search;
    // the search then narrows the result again.
    for (const auto& entry : qAsConst(settingItems))
        entry.second->setVisible(passesViewFilter(entry.second));
    // This cannot loop: filterTextChanged() calls back here only for an empty text, and the text
    // is not empty.
    if (!searchText.isEmpty())
        filterTextChanged(searchText);
    layoutCategories();
    if (viewFilter == 4) {
        for (CategoryObject* category : qAsConst(categories)) {
            // Only categories that were closed are opened and noted, so leaving the recent view
            // closes those again and not the ones that were open before.
            if (category->isVisible() && category->isCollapsed() && category->animDirection == 0) {
                recentExpanded.append(category);
                category->expand();
            }
        }
    } else {
        for (CategoryObject* category : qAsConst(recentExpanded))
            category->contract();
        recentExpanded.clear();
    }
    requestVisibleThumbnails();
    clearFocus();
    if (reveal)
        revealCurrentSetting();
}

void SettingsScene::revealCurrentSetting()
{
    const auto it = settingItems.constFind(m_currentKey);
    if (m_currentKey.isEmpty() || it == settingItems.constEnd() || !it.value().second ||
        !passesViewFilter(it.value().second))
        return;
    CategoryObject* category = it.value().first;
    category->expand();
    // While a category is opening, the item's place is not final, so the scroll is left to whoever
    // acts on revealPending once the animation is over.
    if (isAnimating())
        revealPending = true;
    else
        it.value().second->ensureVisible(it.value().second->boundingRect(), 50, 50);
}

void SettingsScene::collapseAll()
{
    for (CategoryObject* category : qAsConst(categories))
        category->contract();
}

// Restarts the clock at each scroll but not the running timer, so thumbnails are asked for once
// the scrolling pauses and not at every step.
void SettingsScene::viewScrolled()
{
    scrollClock.restart();
    if (!rectChangeTimer.isActive())
        rectChangeTimer.start(50);
}

void SettingsScene::triggerRectChangeAction()
{
    // Returns with the timer still set while the scrolling goes on. A call 20 ms after the last
    // scroll does nothing; one 90 ms after it stops the timer and requests the thumbnails.
    if (scrollClock.isValid() && scrollClock.elapsed() < 50)
        return;
    rectChangeTimer.stop();
    requestVisibleThumbnails();
}

// The same wait for 50 ms of quiet, here for width changes made through setAvailableWidth().
void SettingsScene::triggerNewIconSize()
{
    if (iconSizeClock.isValid() && iconSizeClock.elapsed() < 50)
        return;
    iconSizeTimer.stop();
    requestVisibleThumbnails();
}

// The new width is stored first because computeThumbnailSize() reads it. Layout follows at once,
// while new renders wait for the icon size timer, so dragging the panel edge does not ask for a
// render at every width.
void SettingsScene::setAvailableWidth(int width)
{
    availableWidth = width;
    computeThumbnailSize();
    for (CategoryObject* category : qAsConst(categories)) {
        // Comes before the width changes, as Qt has to hear of a new bounding rectangle before it
        // takes effect.
        category->announceGeometryChange();
        category->width = width;
        category->titleItem->setText(
            QFontMetrics(category->titleItem->font()).elidedText(category->title, Qt::ElideMiddle, width));
        if (category->grid->width != width) {
            category->grid->width = width;
            category->grid->layoutItems();
        }
    }
    layoutCategories();
    iconSizeClock.restart();
    if (!iconSizeTimer.isActive())
        iconSizeTimer.start(50);
    updateSelectionBorder();
    // Keeps the anchor at the height in the view where it was when picked: at scene y 900 with an
    // offset of 120 the bar goes to 780. It has to follow layoutCategories(), which moves the
    // anchor and sets the range that setValue() clamps to.
    if (resizeAnchorItem && !views().isEmpty())
        views().first()->verticalScrollBar()->setValue(int(resizeAnchorItem->scenePos().y() - resizeAnchorOffset));
}

// Picks the item that setAvailableWidth() holds in place. It searches a strip 3 units high across
// the scene at the given height and prefers a thumbnail, then the parent of a setting name, then a
// category.
void SettingsScene::pickResizeAnchor(QPoint viewPos)
{
    resizeAnchorItem = nullptr;
    resizeAnchorOffset = 0;
    if (views().isEmpty())
        return;
    QGraphicsView* view = views().first();
    viewPos.setY(std::max(0, viewPos.y()));
    const QPointF p = view->mapToScene(viewPos);
    const QList<QGraphicsItem*> found =
        items(QRectF(0, p.y(), sceneRect().width(), 3), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    if (found.isEmpty())
        return;
    QGraphicsItem* anchor = nullptr;
    for (QGraphicsItem* item : found) {
        if (dynamic_cast<SettingThumbnail*>(item)) {
            anchor = item;
            break;
        }
    }
    if (!anchor) {
        for (QGraphicsItem* item : found) {
            if (dynamic_cast<SettingName*>(item)) {
                anchor = item->parentItem();
                break;
            }
        }
    }
    if (!anchor) {
        for (QGraphicsItem* item : found) {
            if (dynamic_cast<CategoryObject*>(item)) {
                anchor = item;
                break;
            }
        }
    }
    if (!anchor) {
        // Nothing preferred was hit: the topmost item serves, with offset 0, so it will be aligned
        // with the top of the view.
        resizeAnchorItem = found.first();
        return;
    }
    resizeAnchorItem = anchor;
    // Measured in view coordinates, so it is negative when the anchor begins above the visible
    // part.
    resizeAnchorOffset = view->mapFromScene(anchor->scenePos()).y();
}

// ---- Thumbnails ----------------------------------------------------------------------------

QVariant SettingsScene::currentImageTag() const
{
    // The address of a member of this scene cannot equal that of an item, so deliver() can tell
    // the base picture from a setting's render.
    return itemTag(&currentImagePixmap);
}

MediaCacheRequest SettingsScene::currentImageRequest() const
{
    const int dpr = int(browserDevicePixelRatio());
    const int w = thumbW() * dpr;
    const int h = thumbH() * dpr;
    MediaCacheRequest request(w, h, IntRect(0, 0, w, h), false, MediaCacheRequest::PresetThumbnail, true);
    return request;
}

MediaCacheRequest SettingsScene::thumbnailRequest(SettingThumbnail* item, int rw, int rh) const
{
    MediaCacheRequest request(rw, rh, IntRect(0, 0, rw, rh), true, MediaCacheRequest::PresetThumbnail, false);
    request.settingKey = item->key();
    request.scaledBounds = IntRect(0, 0, rw, rh);
    // The look is read here, on the GUI thread, so the workers never look
    // into the library while it changes.
    auto params = std::make_shared<MediaParams>();
    m_library->GetSettingParams(request.settingKey, *params);
    request.settingParams = params;
    return request;
}

// Size of a render in device pixels, at least 1 each way before the ratio. Limited caps it at the
// photograph's own pixels, so nothing is rendered larger than its source: a 200 by 133 photograph
// shown 127 by 84 at ratio 2 gives 254 by 168 unlimited and 200 by 133 limited.
QSize SettingsScene::renderSize(bool limited) const
{
    const double dpr = browserDevicePixelRatio();
    int pw = qRound(sourceWidth * thumbnailScale);
    int ph = qRound(sourceHeight * thumbnailScale);
    if (pw == 0)
        pw = 1;
    if (ph == 0)
        ph = 1;
    int rw = int(pw * dpr);
    int rh = int(ph * dpr);
    if (limited && currentImage) {
        const auto size = currentImage->GetImageSize();
        rw = std::min(rw, size.first);
        rh = std::min(rh, size.second);
    }
    return QSize(rw, rh);
}

// Switches to another photograph. The one already shown is left alone, but null always goes
// through: it, or an item that is not an image, ends in grey thumbnails and no selection.
void SettingsScene::requestThumbnails(std::shared_ptr<MediaItem> item)
{
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (image && image == currentImage)
        return;
    currentImage = image;
    computeThumbnailSize();
    const double dpr = browserDevicePixelRatio();
    // Dropped because its size belongs to the old photograph; updateSelectionBorder() makes a new
    // one on demand.
    if (selectionBorder) {
        if (selectionBorder->scene())
            removeItem(selectionBorder);
        selectionBorder->setParentItem(nullptr);
        delete selectionBorder;
        selectionBorder = nullptr;
    }
    m_server->cancelRequests(this);
    // The cancel above took back the requests of all items, so none may still count as pending.
    for (const auto& entry : qAsConst(settingItems))
        entry.second->pendingSize = QSize();
    if (currentImage) {
        const MediaCacheRequest request = currentImageRequest();
        m_server->cancelRequest(this, currentImageTag());
        std::shared_ptr<VxImageBuffer> cached = m_server->bestCachedImage(currentImage, request);
        if (cached) {
            std::shared_ptr<QImage> image = imageBufferToQImage(cached);
            if (image && !image->isNull()) {
                // A cached picture of another size is shown for the time being, and deliver()
                // replaces it when the requested one arrives.
                if (image->width() != request.width || image->height() != request.height)
                    m_server->addRequest(currentImage, request, this, currentImageTag());
                currentImagePixmap = pixmapFromImage(image->copy(), dpr);
                refreshAllThumbnails();
            }
        } else {
            // Nothing is refreshed yet: the thumbnails keep their old picture until deliver() gets
            // the new base.
            m_server->addRequest(currentImage, request, this, currentImageTag());
        }
        return;
    }
    currentImagePixmap = greyImage(thumbW(), thumbH(), dpr);
    refreshAllThumbnails();
    // After refreshAllThumbnails(), which may just have hung the border on the current setting.
    clearSelection();
    update();
}

void SettingsScene::refreshAllThumbnails()
{
    for (CategoryObject* category : qAsConst(categories))
        category->grid->resetThumbnails();
    // Layout first, as the next call finds the settings by their position in the view.
    layoutCategories();
    requestVisibleThumbnails();
    updateSelectionBorder();
    if (!m_currentKey.isEmpty() && selectionBorder) {
        const auto it = settingItems.constFind(m_currentKey);
        // A current key without an item leaves the border without a parent.
        selectionBorder->setParentItem(it == settingItems.constEnd() ? nullptr : it.value().second);
    }
    update();
}

void SettingsScene::requestVisibleThumbnails()
{
    const QList<QGraphicsView*> list = views();
    if (list.isEmpty())
        return;
    QGraphicsView* view = list.first();
    QRectF r = view->mapToScene(QRect(0, 0, view->width(), view->height())).boundingRect();
    // The search area reaches one thumbnail height above the view, so the row just above is
    // rendered too.
    const int d = qRound(thumbnailScale * std::max(15.0, sourceHeight));
    r.setTop(r.top() - d);
    const QList<QGraphicsItem*> found = items(r, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    QList<SettingThumbnail*> kept;
    for (QGraphicsItem* candidate : found) {
        auto* item = dynamic_cast<SettingThumbnail*>(candidate);
        if (!item || !item->parentItem())
            continue;
        // An item's parent is its grid and the grid's parent the category. Categories that are
        // closed or moving are passed over.
        auto* category = dynamic_cast<CategoryObject*>(item->parentItem()->parentItem());
        if (!category || category->animDirection != 0 || category->grid->scale() == 0)
            continue;
        kept.append(item);
    }
    for (SettingThumbnail* item : qAsConst(kept))
        requestRender(item);
}

void SettingsScene::requestRender(SettingThumbnail* item)
{
    // Closed categories wait: opening one asks for its visible settings.
    if (!item->isVisible() || !item->parentItem() || item->parentItem()->scale() == 0)
        return;
    const QSize size = renderSize(true);
    const int rw = size.width();
    const int rh = size.height();
    const QSize have = item->pixmap.size();
    if (have == size && !item->needsRender)
        return;
    const QPixmap placeholder = placeholderPixmap(size);
    if (currentImage) {
        // In text mode the item needs no render, so one that is under way is taken back.
        if (item->textMode) {
            cancelItemRequest(item);
        } else if (item->pendingSize != size) {
            // One request per item: a render of this size is already on its way.
            cancelItemRequest(item);
            m_server->addRequest(currentImage, thumbnailRequest(item, rw, rh), this, itemTag(item));
            // Has to follow cancelItemRequest(), which resets it.
            item->pendingSize = size;
            // The placeholder has the render size too: only a delivery
            // makes the item up to date.
            item->needsRender = true;
        }
    }
    if (!item->spinner && currentImage && !item->textMode) {
        item->spinner = new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/icons/spinning.png")), item);
        item->spinner->setPos(0, 0);
        item->spinner->setScale(0.5);
        item->spinner->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        // The flag keeps the spinner from shrinking with its parents, so in a nearly closed grid
        // it would stand there at full size.
        if (item->parentItem() && item->parentItem()->scale() < 0.1)
            item->spinner->hide();
    }
    // An item that has a picture keeps it until the new render arrives, instead of flashing back
    // to the placeholder.
    if (item->pixmap.isNull() || item->needsPlaceholder || item->textMode) {
        item->pixmap = placeholder;
        item->announceGeometryChange();
        item->width = qRound(sourceWidth * thumbnailScale);
        item->height = qRound(sourceHeight * thumbnailScale);
        item->needsPlaceholder = false;
    }
}

// Resizes the shared base picture itself and keeps the result, so the next items of the same size
// reuse it without scaling again. Sizes are in device pixels; an empty size leaves the picture as
// it is.
QPixmap SettingsScene::placeholderPixmap(QSize size)
{
    const QSize have = currentImagePixmap.size();
    if (size.width() > 0 && size.height() > 0 && have != size) {
        const QImage scaled = currentImagePixmap.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        currentImagePixmap = pixmapFromImage(scaled, browserDevicePixelRatio());
    }
    return currentImagePixmap;
}

// Takes the results of both kinds of request. A base picture refreshes all thumbnails; a setting's
// render goes to its own item.
void SettingsScene::deliver(QVariant result, QVariant tag)
{
    const double dpr = browserDevicePixelRatio();
    void* target = tag.value<void*>();
    if (target == &currentImagePixmap) {
        std::shared_ptr<VxImageBuffer> buffer = bufferOf(result);
        if (!buffer) {
            // Without a base picture the scene acts as if there were no photograph and turns grey.
            requestThumbnails(nullptr);
            return;
        }
        std::shared_ptr<QImage> image = imageBufferToQImage(buffer);
        if (image && !image->isNull()) {
            currentImagePixmap = pixmapFromImage(image->copy(), dpr);
            refreshAllThumbnails();
        }
        return;
    }
    // Only live items of this scene: a removed item's result goes nowhere.
    if (!liveItems.contains(target))
        return;
    // The check above is what makes this cast valid: live addresses are those of thumbnails.
    auto* item = static_cast<SettingThumbnail*>(target);
    // Reset whatever the result is, so that after a failed or outdated render requestRender() can
    // ask again.
    item->pendingSize = QSize();
    std::shared_ptr<QImage> image = imageBufferToQImage(bufferOf(result));
    const QPixmap pixmap = image ? QPixmap::fromImage(*image) : QPixmap();
    const QSize limited = renderSize(true);
    const QSize unlimited = renderSize(false);
    // A render made for an earlier size, say before the panel was widened, is not used.
    // needsRender then stays set, and the next request asks for the current size.
    if (!pixmap.isNull() && pixmap.size() == limited) {
        item->pixmap = pixmap;
        item->setScale(1);
        item->announceGeometryChange();
        // The drawn size comes from the unlimited one, so a capped render of 200 pixels still
        // fills its 254 / 2 = 127 units.
        item->width = unlimited.width() / dpr;
        item->height = unlimited.height() / dpr;
        item->needsRender = false;
        if (lcPresetBrowser().isDebugEnabled() && !views().isEmpty()) {
            const QGraphicsView* view = views().first();
            const QRect shown = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
            const QPoint at = view->viewport()->mapToGlobal(shown.topLeft());
            qCDebug(lcPresetBrowser, "thumbnail %s rendered at %d,%d,%d,%d", qPrintable(item->key()), at.x(), at.y(),
                    shown.width(), shown.height());
        }
    }
    if (item->spinner) {
        item->spinner->setParentItem(nullptr);
        delete item->spinner;
        item->spinner = nullptr;
    }
    item->update();
}

// ---- Selection -----------------------------------------------------------------------------

void SettingsScene::selectSetting(const QString& key)
{
    // Choosing the current setting again does nothing, so it adds no second undo step.
    if (key == m_currentKey)
        return;
    // The look lands on each photograph's own parameters, not on a look the
    // pointer shows it, and stays when the pointer leaves. Given back before
    // the key is taken: the window clears the selection for a set it gets
    // that names no setting.
    m_hoverVisit.end();
    // Set before forwardSelection(), which applies whatever key is current.
    m_currentKey = key;
    showSelection(key);
    forwardSelection();
    // A new choice forgets the column; selectVertically() puts it back afterwards when it needs
    // it.
    rememberedColumn = -1;
    updateSelectionBorder();
}

// Does the visible half of a selection: moves the border, opens the category and scrolls to the
// item. It does not apply the look; forwardSelection() does that.
void SettingsScene::showSelection(const QString& key)
{
    const auto it = settingItems.constFind(key);
    // Has to come first, since it creates the border that the next line reads.
    updateSelectionBorder();
    const bool hadNoParent = !selectionBorder->parentItem();
    if (it != settingItems.constEnd()) {
        CategoryObject* category = it.value().first;
        SettingThumbnail* item = it.value().second;
        m_currentKey = key;
        selectionBorder->setParentItem(item);
        // The border's rectangle is worked out from its parent, so a border that had none is
        // measured again now.
        if (hadNoParent)
            updateSelectionBorder();
        selectionBorder->show();
        // A closed grid has scale 0 and its items no usable place yet, so the scroll waits until
        // the category is open.
        const bool collapsed = category->grid->scale() == 0;
        if (!collapsed)
            item->ensureVisible(item->boundingRect(), 50, 50);
        else
            revealPending = true;
        category->expand();
        if (item->data(kDataUser).toBool()) {
            countUsage(QStringLiteral("UserSettingsTried"));
            emit userSettingSelected();
        } else {
            countUsage(QStringLiteral("FactorySettingsTried"));
            emit factorySettingSelected();
        }
    }
    update();
}

void SettingsScene::forwardSelection()
{
    m_library->ApplySetting(m_currentKey, false);
    emit AddUndoStep();
}

// The border is hidden and detached but not deleted, so showSelection() can use it again.
void SettingsScene::clearSelection()
{
    m_currentKey.clear();
    if (selectionBorder) {
        selectionBorder->hide();
        selectionBorder->setParentItem(nullptr);
    }
    if (SettingsWidget* widget = panel())
        widget->deleteButton->setEnabled(false);
}

// Creates the border on first use and fits it to its parent; without a parent only the colour is
// set. It is stacked behind the thumbnail, so with several columns just the margin shows as a
// frame.
void SettingsScene::updateSelectionBorder()
{
    const int tw = thumbW();
    const int th = thumbH();
    if (!selectionBorder) {
        selectionBorder = new SelectionBorder(-5, -5, tw + 10, th + 10);
        selectionBorder->setBrush(Qt::white);
        selectionBorder->setFlag(QGraphicsItem::ItemStacksBehindParent);
    }
    if (QGraphicsItem* parent = selectionBorder->parentItem()) {
        if (numberColumns == 1) {
            const QRectF r = parent->boundingRect();
            selectionBorder->setRect(r.x() + 1, r.y(), r.width() - 1, r.height());
        } else {
            // Divided by the parent's scale so that the frame is always drawn 5 units wide: at
            // scale 0.5 the margin is 10, which is shown as 5.
            const double m = 5 / parent->scale();
            selectionBorder->setRect(-m, -m, tw + 2 * m, th + 2 * m);
        }
    }
    selectionBorder->setBrush(numberColumns == 1 ? Qt::gray : Qt::white);
}

// Settings in a closed category count as reachable, and selecting one opens the category. Filtered
// or unknown ones do not.
bool SettingsScene::reachable(const QString& key) const
{
    const auto it = settingItems.constFind(key);
    return it != settingItems.constEnd() && it.value().first->isVisible() && it.value().second->isVisible();
}

void SettingsScene::SelectNextSetting()
{
    const QStringList keys = settingKeysInOrder();
    const int at = keys.indexOf(m_currentKey);
    // Without a current setting the search starts at the first key. The loop below also does the
    // wrap: after the last of a, b, c comes a.
    if (at >= 0) {
        for (int i = at + 1; i < keys.size(); ++i) {
            if (reachable(keys[i])) {
                selectSetting(keys[i]);
                return;
            }
        }
    }
    for (const QString& key : keys) {
        if (reachable(key)) {
            selectSetting(key);
            return;
        }
    }
    // Nothing is reachable under this filter, so it is reset to show all settings. Nothing is
    // selected in this call.
    emit pressHome();
    viewFilter = 0;
    applyViewFilter(true);
    update();
    checkFilterButton();
}

void SettingsScene::SelectPreviousSetting()
{
    const QStringList keys = settingKeysInOrder();
    const int at = keys.indexOf(m_currentKey);
    if (at >= 0) {
        for (int i = at - 1; i >= 0; --i) {
            if (reachable(keys[i])) {
                selectSetting(keys[i]);
                return;
            }
        }
    }
    // Wraps to the last reachable setting, also when there is no current one. Unlike
    // SelectNextSetting(), it leaves the filter alone when it finds none.
    for (int i = keys.size() - 1; i >= 0; --i) {
        if (reachable(keys[i])) {
            selectSetting(keys[i]);
            return;
        }
    }
}

// Moves to the next row in the given direction, keeping the column across short rows.
// rememberedColumn is the column aimed at, or -1 to take it from the current setting.
void SettingsScene::selectVertically(bool down)
{
    const QStringList keys = settingKeysInOrder();
    const auto current = settingItems.constFind(m_currentKey);
    const bool hasCurrent = current != settingItems.constEnd();
    int c;
    if (rememberedColumn == -1) {
        c = hasCurrent ? current.value().second->data(kDataColumn).toInt() : 0;
        rememberedColumn = c;
    } else {
        c = rememberedColumn;
    }
    CategoryObject* C = hasCurrent ? current.value().first : nullptr;
    const int n = keys.size();
    const int step = down ? 1 : -1;
    auto categoryOf = [this](const QString& key) -> CategoryObject* {
        const auto it = settingItems.constFind(key);
        return it == settingItems.constEnd() ? nullptr : it.value().first;
    };
    // Takes the first reachable setting in column c. A short last row of the current category is
    // skipped, but another category without that column yields the last setting the scan meets
    // there. Going down in column 2 to a category with just b0 and b1, b0 is noted, then b1, and
    // b1 is returned because the category ends.
    auto scan = [&](int start) -> QString {
        QString provisional;
        for (int i = start; i >= 0 && i < n; i += step) {
            const QString& s = keys[i];
            if (!reachable(s))
                continue;
            CategoryObject* category = categoryOf(s);
            if (settingItems.value(s).second->data(kDataColumn).toInt() == c)
                return s;
            if (category != C) {
                provisional = s;
                const int next = i + step;
                if (next < 0 || next >= n || categoryOf(keys[next]) != category)
                    return provisional;
            }
        }
        return provisional;
    };
    const int at = keys.indexOf(m_currentKey);
    QString target = scan(at >= 0 ? at + step : (down ? 0 : n - 1));
    // The end of the list was reached without a match, so the scan runs once more from the
    // opposite end.
    if (target.isEmpty())
        target = scan(down ? 0 : n - 1);
    if (target.isEmpty())
        return;
    selectSetting(target);
    // selectSetting() has just forgotten the column. Landing on b1 in column 1 while aiming at 2
    // stores 2 again, so the next press returns to column 2 where there is one.
    if (settingItems.value(target).second->data(kDataColumn).toInt() != c)
        rememberedColumn = c;
}

void SettingsScene::SelectSettingDown()
{
    selectVertically(true);
}

void SettingsScene::SelectSettingUp()
{
    selectVertically(false);
}

void SettingsScene::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Each step applies a look and adds an undo step, so holding a key down counts as one
        // press.
        if (event->isAutoRepeat())
            return;
        event->accept();
        if (event->key() == Qt::Key_Right)
            SelectNextSetting();
        else if (event->key() == Qt::Key_Left)
            SelectPreviousSetting();
        else if (event->key() == Qt::Key_Down)
            SelectSettingDown();
        else
            SelectSettingUp();
        return;
    case Qt::Key_Save:
        event->accept();
        // Ended first, so that the save does not run while a hovered look is on show.
        endHoverPreview();
        m_library->SaveCurrent(false);
        return;
    // An ignored event goes on to whoever is next in line for it.
    default: event->ignore(); return;
    }
}

void SettingsScene::deleteSettingNow()
{
    if (keyToDelete == m_currentKey)
        m_library->deleteSelectedSetting();
    else
        m_library->DeleteSetting(keyToDelete, false);
    keyToDelete.clear();
    // The pointer may have left the view in the meantime; if so, the hover preview is ended now.
    hoverLeftWhileAway();
}

// ---- Hover preview -------------------------------------------------------------------------

void SettingsScene::hoverPreview(const QString& key)
{
    m_hoverVisit.show(key);
}

void SettingsScene::hoverPreviewAt(const QString& key, const QPoint& screenPos)
{
    qCDebug(lcPresetHover, "pointer %d,%d over %s", screenPos.x(), screenPos.y(), qPrintable(key));
    hoverPreview(key);
}

void SettingsScene::hoverLeft()
{
    m_hoverVisit.end();
    qCDebug(lcPresetHover, "hover preview left");
}

// Ends the preview unless the pointer is still over a visible view of this scene.
void SettingsScene::hoverLeftWhileAway()
{
    for (QGraphicsView* view : views())
        if (view->isVisible() && view->rect().contains(view->mapFromGlobal(QCursor::pos())))
            return;
    hoverLeft();
}

// Unlike hoverLeft(), logs only when end() returns true.
void SettingsScene::endHoverPreview()
{
    if (m_hoverVisit.end())
        qCDebug(lcPresetHover, "hover preview ended");
}

// ---- View filters and search ---------------------------------------------------------------

void SettingsScene::setViewFilter(int filter, int mode)
{
    viewFilter = filter;
    // The mode matters to filter 1 alone; the other show methods pass 0, which must not overwrite
    // the stored mode.
    if (filter == 1)
        filterModeValue = mode;
    applyViewFilter(true);
    update();
    checkFilterButton();
}

void SettingsScene::checkFilterButton()
{
    SettingsWidget* widget = panel();
    if (!widget)
        return;
    const QList<QToolButton*> buttons = {widget->allButton,  widget->colorButton,    widget->blackAndWhiteButton,
                                         widget->userButton, widget->favoriteButton, widget->recentButton};
    // All are cleared first, so at most one button is checked, and none if the film mode is
    // neither of the two known here.
    for (QToolButton* button : buttons)
        button->setChecked(false);
    switch (viewFilter) {
    case 0: widget->allButton->setChecked(true); break;
    case 1:
        if (filterModeValue == kModeColorFilm)
            widget->colorButton->setChecked(true);
        else if (filterModeValue == kModeBlackAndWhite)
            widget->blackAndWhiteButton->setChecked(true);
        break;
    case 2: widget->favoriteButton->setChecked(true); break;
    case 3: widget->userButton->setChecked(true); break;
    case 4: widget->recentButton->setChecked(true); break;
    default: break;
    }
}

void SettingsScene::showAll()
{
    setViewFilter(0, 0);
}

void SettingsScene::showFavorite()
{
    setViewFilter(2, 0);
}

void SettingsScene::showUser()
{
    setViewFilter(3, 0);
}

void SettingsScene::showRecent()
{
    setViewFilter(4, 0);
}

void SettingsScene::showBlackAndWhite()
{
    setViewFilter(1, kModeBlackAndWhite);
}

void SettingsScene::showColor()
{
    setViewFilter(1, kModeColorFilm);
}

// Splits at spaces and dots, but keeps quoted text together: warm "old film" b.w gives warm, old
// film, b and w. Empty pieces are left out.
QStringList searchTerms(const QString& text)
{
    QStringList terms;
    QString term;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"')) {
            if (quoted) {
                if (!term.isEmpty())
                    terms.append(term);
                term.clear();
            }
            quoted = !quoted;
        } else if (quoted) {
            term.append(ch);
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('.')) {
            const QString trimmed = term.trimmed();
            if (!trimmed.isEmpty())
                terms.append(trimmed);
            term.clear();
        } else {
            term.append(ch);
        }
    }
    // Picks up the last word, and the rest of the text when a quote was never closed.
    const QString trimmed = term.trimmed();
    if (!trimmed.isEmpty())
        terms.append(trimmed);
    return terms;
}

// Ignores case and looks at the first place where the term occurs, which must be the start of the
// text or follow something other than a letter or digit. So "film" matches "Old Film" but not
// "Microfilm".
bool termMatches(const QString& term, const QString& text)
{
    const int at = text.indexOf(term, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    if (at == 0)
        return true;
    const QChar before = text.at(at - 1);
    if (before.unicode() < 128)
        return !before.isLetterOrNumber();
    return !before.isLetterOrNumber();
}

void SettingsScene::filterTextChanged(const QString& filter)
{
    update();
    // Stored before applyViewFilter() runs, which reads it: once it is empty, that call does not
    // come back here.
    searchText = filter.trimmed();
    // Tests the text as typed. Text made of blanks alone is not a cleared search; it returns below
    // and leaves the visible settings as they are.
    if (filter.isEmpty()) {
        applyViewFilter(false);
        // Puts each category back to open or closed as it was before the search began.
        if (!savedExpandState.isEmpty()) {
            for (auto it = savedExpandState.constBegin(); it != savedExpandState.constEnd(); ++it) {
                if (it.value())
                    it.key()->expand();
                else
                    it.key()->contract();
            }
            savedExpandState.clear();
        }
        return;
    }
    if (searchText.isEmpty())
        return;
    const QStringList terms = searchTerms(searchText);
    if (terms.isEmpty())
        return;
    // Taken only at the first search text. Later keystrokes find the categories already opened by
    // the search and must not save that as the earlier state.
    if (savedExpandState.isEmpty()) {
        for (CategoryObject* category : qAsConst(categories))
            savedExpandState.insert(category, category->grid && category->grid->scale() != 0);
    }
    for (const auto& entry : qAsConst(settingItems)) {
        SettingThumbnail* item = entry.second;
        // The view filter has already hidden these, and a hit must not bring them back.
        if (!item || !passesViewFilter(item))
            continue;
        // The category title is included, so searching for it finds all its settings. The joining
        // spaces let the name and the tooltip begin a word of their own for termMatches().
        const QString haystack =
            entry.first->title + QLatin1Char(' ') + item->name + QLatin1Char(' ') + item->toolTip();
        bool hit = false;
        // One matching term is enough, so further words widen the result.
        for (const QString& term : terms) {
            if (termMatches(term, haystack)) {
                hit = true;
                break;
            }
        }
        item->setVisible(hit);
    }
    layoutCategories();
    for (CategoryObject* category : qAsConst(categories)) {
        // After layoutCategories(), so that only categories still visible are opened.
        if (category->isVisible())
            category->expand();
    }
    requestVisibleThumbnails();
}
