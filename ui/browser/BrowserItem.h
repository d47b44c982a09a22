/*
 * Lays a flat media list out as cells, either rows of a grid or a single strip, and tracks which
 * of them are selected. A layout pass measures the list and cuts it into pages. Cells are then
 * created page by page, and each one stores its list index, so item and list position can be
 * looked up both ways. The size and mode setters shown do not lay anything out themselves, so
 * recalculateLayout() has to run before the cells match a new setting. The page list, the
 * index-to-item vector and the maps by media id are shared by all these steps.
 */
#pragma once

#include "library/cache/RequestClient.h"
#include "library/media/MediaItem.h"

#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QMap>
#include <QSet>
#include <QTimer>
#include <QVector>

class AutoHideButton;
class BrowserImageItem;
class FolderItem;
class IBrowserRenderServer;
class QScrollBar;
class ResizeHandlerItem;

// One page of the layout: about 1000 pixels of strip or grid whose items are
// made only when the page comes into view.
struct PageInfo
{
    // Index into the flat list. The page ends just before the next page's firstIndex, and the last
    // one runs to the end of the list.
    int firstIndex = 0;
    // Edges in the coordinates of the browser item. The strip is paged along left and right, the
    // grid along top and bottom, where left and right stay 0.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Cleared once FillPage has placed the cells, which makes a second fill a no-op. A new layout
    // builds new PageInfo objects, so the flag starts as true again.
    bool needsFill = true;
    // Number of images before this page. In the strip it is also the column of the page's first
    // cell; the grid does not read it.
    int firstThumbIndex = 0;
};

// The images of the flat media list as a grid filling the scene or as a
// one-row film strip under the preview; keeps the selection and asks the
// render server for the thumbnails in view.
class BrowserItem : public QGraphicsObject, public RequestClient
{
    Q_OBJECT
    Q_PROPERTY(float docking READ dockingValue WRITE setDocking)
public:
    static constexpr int kMinThumb = 30;
    static constexpr int kMaxThumb = 400;
    // Rendered pictures are kept for this many pages either side of the
    // visible ones; farther cells fall back to the shared placeholder.
    static constexpr int kKeptPages = 2;

    explicit BrowserItem(IBrowserRenderServer* server);
    ~BrowserItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void deliver(QVariant result, QVariant tag) override;

    void setStripMode(bool strip);
    bool isStripMode() const { return stripMode; }
    void setThumbSize(int size);
    int thumbnailSize() const { return thumbSize; }
    void zoomInThumbnails();
    void zoomOutThumbnails();
    void setDocking(float value);
    float dockingValue() const { return docking; }
    bool isDocked() const { return docked; }
    int visibleStripHeight() const;
    bool needsScrollBar() const;
    void loadStripHeight();
    void setWidgetParent(QWidget* parent);
    int gridCellSize() const { return cellSize; }
    int columnCount() const { return columns; }
    int stripHeightValue() const { return stripHeight; }
    // The strip's height handle in scene coordinates; empty while hidden.
    QRectF resizeHandleSceneRect() const;

    BrowserImageItem* currentImage() const;
    BrowserImageItem* lowestSelectedItem() const;
    BrowserImageItem* highestSelectedItem() const;
    BrowserImageItem* nextImageAfterSelection() const;
    BrowserImageItem* lastImageItem() const;
    MediaListPtr selectedMediaList() const;
    const QList<BrowserImageItem*>& selectedThumbnails() const { return selection; }
    BrowserImageItem* masterItem() const { return master; }
    BrowserImageItem* thumbnailAt(int index) const;
    BrowserImageItem* thumbnailFor(const MediaItemPtr& media) const;
    const QList<PageInfo>& pageList() const { return pages; }
    int itemCount() const { return items.size(); }
    int renderedThumbnailCount() const;
    int thumbnailItemCount() const { return liveThumbnails.size(); }
    const QSet<BrowserImageItem*>& pending() const { return pendingThumbnails; }
    // The thumbnails in view wait for it to be still (read by tests).
    bool isThumbnailUpdatePending() const { return thumbUpdateTimer.isActive(); }

    void markMaster(BrowserImageItem* item, bool on);
    void selectRange(BrowserImageItem* anchor, BrowserImageItem* target);
    void deselectRange(BrowserImageItem* from, BrowserImageItem* to);
    void navigateTo(BrowserImageItem* target);
    void scrollToItem(BrowserImageItem* item, bool animate, bool whole);
    void requestThumbnail(const QList<QGraphicsItem*>& list, bool force);
    void invalidateThumbnail(BrowserImageItem* item);
    void applyParamsToSelection(MediaParamsPtr p);
    void markAllThumbnailsStale();
    void rerenderThumbnails();

signals:
    void currentImageChanged(BrowserImageItem* currentImage);
    // After any change of the selected thumbnails, also one that keeps the
    // current image (select all, deselect all but the master).
    void selectionChanged();

public slots:
    void recalculateLayout(MediaListPtr CurrentFlatList);
    void FillInVisiblePages();
    void FillPage(int n);
    void updateVisibleThumbnails();
    void updateAlmostVisibleThumbnails();
    void updateThumbnailsForPage(int) { }
    void nextImage();
    void previousImage();
    void upImage();
    void downImage();
    void filmStripScrollChanged(int val);
    void onTimeOut();
    void toggleDock();
    void showStrip();
    void hideStrip();
    void mouseCrossed() { crossed = true; }
    void clearSelection(bool emitSignal = true, QList<BrowserImageItem*> except = {});
    void makeSelected(BrowserImageItem* item);
    void selectFirstImage();
    void addToSelection(BrowserImageItem* item);
    void removeFromSelection(BrowserImageItem* item);
    void setParamsToSelectedItems(MediaParamsPtr p);
    void selectAll();
    void deselectAllButMaster();
    void removeSelected();
    void startThumbUpdateTimer();

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void computeCellSize();
    void clampStripHeight();
    void openPage(int index, int left, int top, int firstThumb, int& pageStart, bool& firstPage);
    int indexOf(const QGraphicsItem* item) const;
    bool sameColumn(BrowserImageItem* a, BrowserImageItem* b) const;
    BrowserImageItem* firstImageItem() const;
    BrowserImageItem* selectionEnd(int step) const;
    BrowserImageItem* neighbourOfSelection(int step, bool inColumn) const;
    void stepAlongRow(int step);
    void stepAlongColumn(int step);
    void postThumbnailRequest(BrowserImageItem* t, double dpr);
    void releaseFarThumbnails();
    bool keptPageRange(int& low, int& high) const;
    bool isNearView(BrowserImageItem* t) const;
    void startDockAnimation(float to, int duration);
    void updateDockIcon();
    class MainScene* mainScene() const;
    QRectF sceneRectangle() const;

    IBrowserRenderServer* server;
    QMap<qint64, FolderItem*> foldersById;
    // Newest cell for a media id. A hit is not proof of a match, because the list may hold a
    // different media object with the same id, so lookups compare the media pointer too.
    QMap<qint64, BrowserImageItem*> thumbnailsById;
    QSet<BrowserImageItem*> liveThumbnails;
    // Side of a grid cell after stretching thumbSize to use up the row. Strip cells take
    // stripHeight instead.
    int cellSize = 0;
    // The size asked for, before stretching. Zooming starts from this value, so the stretch of one
    // layout does not leak into the next.
    int thumbSize = 0;
    QTimer thumbUpdateTimer;
    QElapsedTimer lastScrollTime;
    // Cell that should stay at the same place in the view across a layout. The grid picks a new
    // one each time; the strip uses the one already set.
    BrowserImageItem* anchorItem = nullptr;
    // Where the anchor stood in view coordinates: y for the grid, x for the strip.
    float anchorPos = 0;
    // Runs parallel to flatList. An entry is null until its page is filled, and stays null for
    // collections in the strip.
    QVector<QGraphicsItem*> items;
    bool stripMode = false;
    int stripHeight = 0;
    int columns = 1;
    float spacing = 0;
    int stripSpacing = 3;
    // A page ends at the first row or strip cell that starts more than this far past the page's
    // own start. With strip cells 103 apart, cell 9 starts at 927 and cell 10 at 1030, so the
    // first page holds ten cells.
    int pageExtent = 1000;
    MediaListPtr flatList;
    QRectF rect;
    // Counts images without collections. While the layout runs it is the number seen so far, which
    // is what a new page stores as firstThumbIndex.
    int imageCount = 0;
    QList<PageInfo> pages;
    QScrollBar* scrollBar;
    AutoHideButton* autoHideButton = nullptr;
    QTimer autoHideTimer;
    QElapsedTimer lastActivity;
    bool docked = true;
    float docking = 0;
    bool crossed = false;
    QList<BrowserImageItem*> selection;
    BrowserImageItem* master = nullptr;
    QSet<BrowserImageItem*> pendingThumbnails;
    ResizeHandlerItem* resizeHandle;
    // While true, a layout keeps anchorItem for the next one instead of dropping it at the end.
    bool resizing = false;
    int resizeStartHeight = 0;
    QPointF resizePressPos;
    int minStripHeight = 0;
    // Bounds of the pages seen in view, -1 when none. FillInVisiblePages only widens them; a
    // layout or a mode change resets them.
    int lastVisiblePage = -1;
    int firstVisiblePage = -1;
    FolderItem* rootFolderItem;
    int wheelDelta = 0;
    bool suppressNextScroll = false;
    bool removingSelection = false;
};
