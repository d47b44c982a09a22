#pragma once

#include "library/media/MediaItem.h"
#include "params/MediaParams.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QTimeLine>
#include <QTimer>
#include <QWidget>

class BrowserImageItem;
class BrowserItem;
class IBrowserRenderServer;
class MainView;
class PreviewItem;
class QScrollBar;

// Duration of transitions and animated zooms, in milliseconds.
extern int transitionDuration;

// The image browser's scene: the film strip (grid or one-row strip) and at
// most one zoomable preview, the transitions between them, and the route by
// which parameter changes reach the selected images and the screen.
class MainScene : public QGraphicsScene
{
    Q_OBJECT
    Q_PROPERTY(qreal zoomAnimation READ zoomAnimationValue WRITE setZoomAnimation)
public:
    enum State { Grid = 0, GridToPreview = 1, Preview = 2, PreviewToGrid = 3 };

    explicit MainScene(IBrowserRenderServer* server);
    ~MainScene() override;

    void setToolBar(QWidget* toolBar);
    QWidget* toolBarWidget() const { return toolBar; }
    void setSplitMode(int mode);
    void showOriginal(bool on);
    MediaListPtr selectedItems() const;
    QPointF globalToImagePosition(QPointF globalPos);
    void refreshLayout();
    void viewResized();
    void layoutScene();
    void openPreview(BrowserImageItem* item);
    void zoomGrid();
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    void zoomOneToOne();
    void zoomToLevel(qreal level, bool animated);
    void stepZoom(qreal factor, bool animated);
    void computeFit(qreal& scale, QPointF& pos);
    void emitCurrentRectangleChanged(QRectF rect) { emit CurrentRectangleChanged(rect); }
    void renderedImageArrived(QGraphicsItem* source);
    static void showInExplorer(QWidget* parent, QString path);
    int gridScrollBarWidth() const;

    int currentState() const { return state; }
    BrowserItem* browserItem() const { return browser; }
    PreviewItem* previewItem() const { return preview; }
    BrowserImageItem* previewSourceItem() const { return previewSource; }
    MediaListPtr flatMediaList() const { return mediaList; }
    bool isFitMode() const { return fitMode; }
    // The before/after split mode handed to every preview.
    int currentSplitMode() const { return splitMode; }
    bool isFilmStripShown() const { return filmStripShown; }
    QScrollBar* gridScrollBar() const { return scrollBar; }
    IBrowserRenderServer* renderServer() const { return server; }
    qreal oneToOneScale() const;
    qreal zoomAnimationValue() const { return zoomAnimation; }
    // Parameter changes wait for the redraw tick (read by tests).
    bool isRedrawPending() const { return redrawTimer.isActive(); }
    void setZoomAnimation(qreal t);

    QList<QGraphicsItem*> overlayItems;

signals:
    void newParametersFromBrowser(MediaParamsPtr);
    void currentImageChanged(MediaItemPtr currentImage, QPixmap renderedPixmap);
    void CurrentRectangleChanged(QRectF);
    void NewRenderedImageOfSelectedItem();
    void StepZoom(double new_zoom);
    void BoxZoom(double new_zoom);
    void ZoomWasFit(double new_zoom);
    void ZoomWasSetToOneToOne();
    void currentStateChanged();
    // The browser's selected images changed (select all and deselect keep
    // the current image and so report no currentImageChanged).
    void selectionChanged();

public slots:
    void selectedFoldersHaveChanged(MediaListPtr newSelection);
    void ThumbSizeChanged(int size);
    void SelectionChanged();
    void animationStep(qreal value);
    void setView(MainView* _theView);
    MainView* view() const { return theView; }
    void nextImage();
    void previousImage();
    void upImage();
    void downImage();
    void verticalScrollChanged(int value);
    void verticalScrollChangedFromBrowser(int value);
    QRect PreviewRect();
    void BoundPreviewToView();
    void OnUIParameterChanged(int key, QVariant value);
    void onNewParameters(MediaParamsPtr p);
    // Gives each image its set without an edit (a look the preset browser
    // shows on it, or its own look given back) and draws its thumbnail again.
    void showParameters(const QList<QPair<MediaItemPtr, MediaParams>>& sets);
    void emitNewParameters(MediaParamsPtr p) { emit newParametersFromBrowser(p); }
    void setBackgroundBrush(QBrush b);
    void recenterView(qreal x, qreal y);
    void selectAll();
    void deselectAll();
    void removeSelected();
    void copySetting();
    void pasteSetting();
    void ForceAbortRenderingForSelectedImages();
    void animationDone() { zoomAnimating = false; }
    void emitZoomedOneToone();
    void emitZoomedFit();

protected slots:
    void InitializeScene();
    void HideOrShowFilmStripBasedonNumberOfPics();
    void singleClickDetector();

private slots:
    void filmStripScrollChanged(int val);
    void triggerRedraw();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    bool placePreviewForZoom(qreal scale, bool relative);
    void zoomGridOrPreview(void (BrowserItem::*thumbnailStep)(), qreal previewFactor);
    void startTransition();
    void stepGridToPreview(qreal t);
    void stepPreviewToGrid(qreal t);
    void startZoomAnimation(bool connectDone, bool connectFit, bool connectOneToOne);
    void flattenMediaList(MediaListPtr list, MediaListPtr out);
    PreviewItem* makePreview(MediaItemPtr media, QPixmap placeholder);
    void setUpInitialPreview(MediaItemPtr media);
    int toolBarHintHeight() const;
    int toolBarHeight() const;

    IBrowserRenderServer* server;
    qreal zoomAnimation = 0;
    QPointF zoomFromPos, zoomToPos;
    qreal fromScale = 1, toScale = 1;
    MediaListPtr folderSelection;
    MediaListPtr mediaList;
    BrowserItem* browser = nullptr;
    int state = Grid;
    PreviewItem* preview = nullptr;
    // Previews replaced by another image's wait for the event loop (one may
    // be delivering a render when its image stops being current); those
    // still waiting go with the scene, before the window's overlay items
    // and the render server they know.
    QList<QPointer<PreviewItem>> retiredPreviews;
    BrowserImageItem* previewSource = nullptr;
    QTimeLine timeLine{1000};
    QPointF transitionToPos, transitionFromPos;
    bool endPosPreset = false;
    QPoint toolBarFromPos, toolBarToPos;
    MainView* theView = nullptr;
    QScrollBar* scrollBar = nullptr;
    bool filmStripShown = true;
    QElapsedTimer redrawClock;
    QTimer redrawTimer;
    bool emittingBrowserParameters = false;
    bool fitMode = false;
    QPointF recentrePoint;
    bool recentrePending = false;
    QString backgroundKey = QStringLiteral("sceneBackground");
    int splitMode = 0;
    QMap<QGraphicsItem*, bool> overlayVisibility;
    bool initialised = false;
    QPointer<QWidget> toolBar;
    MediaParams copiedSetting;
    int wheelDelta = 0;
    bool singleClickPending = false;
    int pressCount = 0;
    QPointF pressPos;
    QElapsedTimer pressClock;
    QPointF clickPos;
    bool zoomAnimating = false;
    bool thumbnailsFollowPreview = false;
    bool removing = false;
    bool restoreCursorOnMove = false;
    bool oneToOneRequested = false;
};
