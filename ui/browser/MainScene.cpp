#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/Importer.h"
#include "library/cache/RequestServer.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSettings>
#include <QStyleHints>
#include <QUrl>

#include <cmath>

int transitionDuration = 200;

namespace {

constexpr int kDefaultThumbSize = 200;
constexpr qreal kWheelIn = 1.1111111;
constexpr qreal kWheelOut = 0.9;

bool pluginMode()
{
    return BrowserHost::hostKind() == IHostAdapter::PluginSession;
}

// Restores the global transition duration when the scope ends, so the
// first preview is fitted at once.
class InstantTransitions
{
public:
    InstantTransitions()
        : saved(transitionDuration)
    {
        transitionDuration = 0;
    }
    ~InstantTransitions() { transitionDuration = saved; }

private:
    int saved;
};

} // namespace

MainScene::MainScene(IBrowserRenderServer* renderServer)
    : server(renderServer)
    , folderSelection(std::make_shared<MediaList>())
    , mediaList(std::make_shared<MediaList>())
{
    connect(&timeLine, &QTimeLine::valueChanged, this, &MainScene::animationStep);
    timeLine.setEasingCurve(QEasingCurve::Linear);

    browser = new BrowserItem(server);
    addItem(browser);
    server->requestServer()->AddClient(browser);
    connect(browser, &BrowserItem::currentImageChanged, this, &MainScene::SelectionChanged);
    browser->setThumbSize(kDefaultThumbSize);

    scrollBar = new QScrollBar(Qt::Vertical);
    connect(scrollBar, &QScrollBar::valueChanged, this, &MainScene::verticalScrollChanged);
    scrollBar->hide();

    setItemIndexMethod(QGraphicsScene::NoIndex);
    redrawTimer.setTimerType(Qt::PreciseTimer);
    connect(&redrawTimer, &QTimer::timeout, this, &MainScene::triggerRedraw);

    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const QVariant stored = settings.value(backgroundKey, QBrush(QColor(34, 34, 34), Qt::SolidPattern));
    QBrush brush;
    if (stored.userType() == QMetaType::QBrush)
        brush = stored.value<QBrush>();
    else if (stored.canConvert<QBrush>())
        brush = stored.value<QBrush>();
    QGraphicsScene::setBackgroundBrush(brush);

    QTimer::singleShot(0, this, &MainScene::InitializeScene);
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        connect(&app->importer(), &Importer::FilesAdded, this, &MainScene::InitializeScene);
}

MainScene::~MainScene()
{
    for (const QPointer<PreviewItem>& retired : retiredPreviews)
        delete retired.data();
    if (preview) {
        removeItem(preview);
        delete preview;
        preview = nullptr;
    }
    if (!scrollBar->parent())
        delete scrollBar;
}

qreal MainScene::oneToOneScale() const
{
    return 1.0 / BrowserHost::devicePixelRatio();
}

int MainScene::toolBarHintHeight() const
{
    return toolBar ? toolBar->sizeHint().height() : 0;
}

int MainScene::toolBarHeight() const
{
    return toolBar ? toolBar->height() : 0;
}

int MainScene::gridScrollBarWidth() const
{
    return scrollBar && scrollBar->isVisible() ? scrollBar->width() : 0;
}

void MainScene::setView(MainView* v)
{
    theView = v;
    scrollBar->setParent(v);
    scrollBar->hide();
    browser->setWidgetParent(v);
}

void MainScene::setToolBar(QWidget* t)
{
    toolBar = t;
    if (toolBar && theView)
        toolBar->setParent(theView);
}

void MainScene::setSplitMode(int mode)
{
    splitMode = mode;
    if (state == Preview && preview)
        preview->setSplitMode(mode);
}

void MainScene::showOriginal(bool on)
{
    if (state != Preview || !preview || on == preview->isShowingOriginal())
        return;
    preview->setShowOriginal(on);
    for (QGraphicsItem* item : overlayItems) {
        if (on) {
            if (!overlayVisibility.contains(item))
                overlayVisibility.insert(item, item->isVisible());
            item->hide();
        } else {
            if (!overlayVisibility.contains(item))
                overlayVisibility.insert(item, false);
            item->setVisible(overlayVisibility.value(item));
        }
    }
    preview->setCursor(preview->viewCursorShape());
    if (!on)
        overlayVisibility.clear();
}

MediaListPtr MainScene::selectedItems() const
{
    return browser->selectedMediaList();
}

// ---------------------------------------------------------------- layout

QRect MainScene::PreviewRect()
{
    QRect r(0, 0, theView ? theView->width() : int(sceneRect().width()),
            theView ? theView->height() : int(sceneRect().height()));
    if (state == Preview) {
        if (browser->isVisible() && filmStripShown)
            r.setBottom(r.bottom() - browser->visibleStripHeight());
        r.setBottom(r.bottom() - toolBarHintHeight());
    } else if (state == GridToPreview) {
        if (filmStripShown)
            r.setBottom(r.bottom() - (browser->visibleStripHeight() + toolBarHeight()));
    }
    return r;
}

void MainScene::viewResized()
{
    if (state == Preview && preview) {
        recentrePending = true;
        recentrePoint = preview->mapFromScene(sceneRect().center());
    }
    if (theView)
        setSceneRect(0, 0, theView->width(), theView->height());
    browser->loadStripHeight();
    layoutScene();
}

void MainScene::layoutScene()
{
    browser->recalculateLayout(mediaList);
    const QRectF r = sceneRect();
    if (state == Grid) {
        const int tb = toolBarHeight();
        scrollBar->setGeometry(int(r.x() + r.width() - scrollBar->width()), int(r.y()), scrollBar->sizeHint().width(),
                               std::max(0, int(r.height() - tb)));
        const int viewHeight = theView ? theView->height() : int(r.height());
        const bool barWasVisible = scrollBar->isVisible();
        if (browser->boundingRect().height() > r.height() && viewHeight > 0) {
            const int maximum = std::max(0, int(browser->boundingRect().height() - viewHeight + tb));
            scrollBar->setRange(0, maximum);
            scrollBar->setPageStep(std::max(viewHeight, int(maximum * 20.0 / viewHeight)));
            scrollBar->show();
        } else {
            // Also a zero-high (minimised) view: no range, no page to step by.
            scrollBar->hide();
        }
        // The columns leave room for the scroll bar once it shows (and take
        // it back when it goes).
        if (scrollBar->isVisible() != barWasVisible)
            browser->recalculateLayout(mediaList);
        if (toolBar) {
            const int t = toolBarHintHeight();
            toolBar->setGeometry(0, int(r.height() - t), int(r.width()), t);
            toolBar->show();
            toolBar->raise();
        }
        if (scrollBar->isVisible())
            scrollBar->raise();
    } else if (state == Preview) {
        scrollBar->hide();
        if (theView) {
            const QPointF top =
                theView->mapToScene(QPoint(0, theView->viewport()->height() - browser->visibleStripHeight()));
            browser->setPos(browser->x(), top.y());
        }
        if (toolBar) {
            const int t = toolBarHintHeight();
            const int topY = filmStripShown ? int(browser->y() - t) : int(r.height() - t);
            toolBar->setGeometry(0, topY, int(r.width()), t);
            toolBar->show();
            toolBar->raise();
        }
        if (preview) {
            if (fitMode) {
                qreal s;
                QPointF p;
                computeFit(s, p);
                preview->setPosAndScale(p, s);
                // A fit animation still running ends at the new fit, not at
                // the one of the layout it started from.
                zoomToPos = QPointF(qRound(p.x()), qRound(p.y()));
                toScale = s;
            } else {
                if (recentrePending) {
                    const QPointF now = preview->mapFromScene(sceneRect().center());
                    preview->setPos(preview->pos() + (now - recentrePoint) * preview->scale());
                    recentrePending = false;
                }
                preview->setPosAndScale(preview->pos(), preview->scale());
            }
        }
    }
}

void MainScene::refreshLayout()
{
    browser->markAllThumbnailsStale();
    layoutScene();
    if (preview)
        preview->updatePreview();
}

void MainScene::ThumbSizeChanged(int size)
{
    browser->setThumbSize(size);
    layoutScene();
}

void MainScene::verticalScrollChanged(int value)
{
    if (state != Grid)
        return;
    browser->setPos(0, -value);
    browser->startThumbUpdateTimer();
}

void MainScene::verticalScrollChangedFromBrowser(int value)
{
    const QSignalBlocker blocker(scrollBar);
    scrollBar->setValue(-value);
}

QPointF MainScene::globalToImagePosition(QPointF globalPos)
{
    if (!theView)
        return QPointF(0.5, 0.5);
    const QPointF p = theView->mapToScene(theView->mapFromGlobal(globalPos.toPoint()));
    if (state == Preview && preview) {
        const QPointF local = preview->mapFromScene(p);
        const QSize s = preview->imageSize();
        if (s.width() > 0 && s.height() > 0)
            return QPointF(local.x() / s.width(), local.y() / s.height());
    } else if (state == Grid) {
        for (QGraphicsItem* it : items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
            auto* t = dynamic_cast<BrowserImageItem*>(it);
            if (t && browser->selectedThumbnails().contains(t))
                return t->positionOnImage(p);
        }
    }
    return QPointF(0.5, 0.5);
}

// ---------------------------------------------------------------- zoom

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

void MainScene::BoundPreviewToView()
{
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

void MainScene::stepZoom(qreal factor, bool animated)
{
    if (state != Preview || !preview)
        return;
    zoomFromPos = preview->pos();
    fromScale = preview->scale();
    fitMode = false;
    const QPointF anchor = preview->mapRectToScene(preview->boundingRect()).intersected(sceneRect()).center();
    const QPointF a = preview->mapFromScene(anchor);
    const qreal newScale = factor * preview->scale();
    preview->setScale(newScale);
    const QPointF b = preview->mapFromScene(anchor);
    preview->setPosAndScale(preview->pos() + (b - a) * newScale, newScale);
    BoundPreviewToView();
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
    emit StepZoom(toScale);
}

void MainScene::zoomToLevel(qreal level, bool animated)
{
    if (state != Preview || !preview)
        return;
    zoomFromPos = preview->pos();
    fromScale = preview->scale();
    fitMode = false;
    const QPointF anchor = preview->mapRectToScene(preview->boundingRect()).intersected(sceneRect()).center();
    const QPointF a = preview->mapFromScene(anchor);
    preview->setScale(level);
    const QPointF b = preview->mapFromScene(anchor);
    preview->setPosAndScale(preview->pos() + (b - a) * level, level);
    BoundPreviewToView();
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
        if (transitionDuration <= 0) {
            preview->setPosAndScale(zoomToPos, toScale);
            animationDone();
            emitZoomedFit();
        } else {
            startZoomAnimation(true, true, false);
        }
    } else if (state == Grid && browser->currentImage()) {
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
        oneToOneRequested = true;
        openPreview(browser->currentImage());
    }
}

void MainScene::zoomIn()
{
    if (state == Grid) {
        browser->zoomInThumbnails();
        layoutScene();
    } else if (state == Preview) {
        stepZoom(2, true);
    }
}

void MainScene::zoomOut()
{
    if (state == Grid) {
        browser->zoomOutThumbnails();
        layoutScene();
    } else if (state == Preview) {
        stepZoom(0.5, true);
    }
}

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

// ---------------------------------------------------------------- transitions

PreviewItem* MainScene::makePreview(MediaItemPtr media, QPixmap placeholder)
{
    return new PreviewItem(media, splitMode, overlayItems, placeholder, server);
}

void MainScene::startTransition()
{
    timeLine.setDuration(std::max(1, transitionDuration));
    if (timeLine.currentValue() == 0.0)
        animationStep(0.0);
    else
        timeLine.setCurrentTime(0);
    timeLine.start();
}

void MainScene::openPreview(BrowserImageItem* item)
{
    if (pluginMode())
        return;
    if (state == GridToPreview || state == PreviewToGrid)
        return;
    if (state == Grid) {
        if (!item)
            return;
        state = GridToPreview;
    } else if (state == Preview) {
        if (item && item == previewSource)
            return;
        state = PreviewToGrid;
    }
    if (!item) {
        state = PreviewToGrid;
        previewSource = browser->currentImage();
    }
    if (state == PreviewToGrid) {
        startTransition();
        return;
    }
    if (!oneToOneRequested)
        fitMode = true;
    BrowserImageItem* current = browser->currentImage();
    preview = makePreview(item->media, current ? current->thumbnailPixmap() : QPixmap());
    previewSource = item;
    addItem(preview);
    startTransition();
}

void MainScene::zoomGrid()
{
    if (state != Preview || pluginMode() || !previewSource)
        return;
    state = PreviewToGrid;
    previewSource = browser->currentImage();
    startTransition();
}

void MainScene::animationStep(qreal value)
{
    if (state == GridToPreview)
        stepGridToPreview(value);
    else if (state == PreviewToGrid)
        stepPreviewToGrid(value);
}

void MainScene::stepGridToPreview(qreal t)
{
    if (!preview)
        return;
    const double dpr = BrowserHost::devicePixelRatio();
    if (t == 0.0) {
        preview->setZValue(1);
        browser->setZValue(0);
        if (!oneToOneRequested) {
            computeFit(toScale, transitionToPos);
        } else {
            toScale = oneToOneScale();
            const int W = theView ? theView->width() : int(sceneRect().width());
            const int H = PreviewRect().height();
            const QRectF b = preview->boundingRect();
            transitionToPos =
                QPointF(qRound((W - 1) / 2 - b.width() / (2 * dpr)), qRound((H - 1) / 2 - b.height() / (2 * dpr)));
        }
        const QRectF thumb = previewSource
                                 ? previewSource->pixmapItem->mapRectToScene(previewSource->pixmapItem->boundingRect())
                                 : QRectF();
        fromScale = preview->boundingRect().width() > 0 && thumb.width() > 0
                        ? qRound(thumb.width()) / preview->boundingRect().width()
                        : toScale;
        preview->holdGeometry();
        transitionFromPos = previewSource ? thumb.topLeft() : transitionToPos;
        preview->setPosAndScale(transitionFromPos, fromScale);
        preview->requestForGeometry(transitionToPos, toScale);
        if (toolBar) {
            toolBarFromPos = toolBar->pos();
            const int s = filmStripShown ? browser->visibleStripHeight() : 0;
            toolBarToPos = QPoint(0, int(sceneRect().height() - s - toolBar->height()));
        }
    } else if (t < 1.0) {
        preview->setPosAndScale(transitionFromPos + (transitionToPos - transitionFromPos) * t,
                                fromScale + (toScale - fromScale) * t);
        browser->setOpacity(1.01 - t);
        if (toolBar) {
            const QPoint d = toolBarToPos - toolBarFromPos;
            toolBar->move(toolBarFromPos + QPoint(qRound(d.x() * t), qRound(d.y() * t)));
        }
    } else {
        preview->releaseGeometry();
        preview->setPosAndScale(transitionToPos, toScale);
        browser->setStripMode(true);
        if (filmStripShown)
            browser->setOpacity(1);
        else
            browser->hide();
        state = Preview;
        emit currentStateChanged();
        layoutScene();
        preview->setZValue(0);
        browser->setZValue(1);
        browser->scrollToItem(previewSource, false, true);
        if (oneToOneRequested)
            emit ZoomWasSetToOneToOne();
        else
            emit ZoomWasFit(toScale);
        oneToOneRequested = false;
        zoomAnimating = false;
        update();
        countUiUsage(QStringLiteral("GridPreviewToggled"));
    }
}

void MainScene::stepPreviewToGrid(qreal t)
{
    if (!preview)
        return;
    if (t == 0.0) {
        browser->setStripMode(false);
        browser->setPos(0, 0);
        browser->recalculateLayout(mediaList);
        browser->scrollToItem(previewSource, false, true);
        browser->setOpacity(0);
        browser->show();
        transitionFromPos = preview->pos();
        fromScale = preview->scale();
        if (previewSource && preview->boundingRect().width() > 0) {
            transitionToPos = browser->mapToScene(previewSource->pos() + previewSource->pixmapItem->pos());
            toScale = previewSource->pixmapItem->mapRectToScene(previewSource->pixmapItem->boundingRect()).width() /
                      preview->boundingRect().width();
        } else {
            transitionToPos = preview->pos();
            toScale = preview->scale();
        }
        if (toolBar) {
            toolBarFromPos = toolBar->pos();
            toolBarToPos = QPoint(0, int(sceneRect().height() - toolBar->sizeHint().height()));
        }
        preview->holdGeometry();
    } else if (t < 1.0) {
        preview->setOpacity(1 - t);
        preview->setPosAndScale(transitionFromPos + (transitionToPos - transitionFromPos) * t,
                                fromScale + (toScale - fromScale) * t);
        browser->setOpacity(t);
        if (toolBar) {
            const QPoint d = toolBarToPos - toolBarFromPos;
            toolBar->move(toolBarFromPos + QPoint(qRound(d.x() * t), qRound(d.y() * t)));
        }
    } else {
        emit CurrentRectangleChanged(preview->boundingRect());
        removeItem(preview);
        delete preview;
        preview = nullptr;
        browser->setOpacity(1);
        state = Grid;
        emit currentStateChanged();
        layoutScene();
        if (toolBar)
            toolBar->setWindowOpacity(1);
        zoomAnimating = false;
        if (!restoreCursorOnMove) {
            QGuiApplication::setOverrideCursor(browser->cursor());
            restoreCursorOnMove = true;
        }
        oneToOneRequested = false;
        countUiUsage(QStringLiteral("GridPreviewToggled"));
    }
}

// ---------------------------------------------------------------- selection

void MainScene::SelectionChanged()
{
    BrowserImageItem* c = browser->currentImage();
    if (state == Preview && c) {
        previewSource = c;
        if (preview) {
            preview->cancelRequests();
            preview->hide();
            removeItem(preview);
            // The overlay items go to the next preview now, not when this
            // one is deleted.
            preview->releaseOverlays();
            retiredPreviews.removeAll(nullptr);
            retiredPreviews.append(preview);
            preview->deleteLater();
        }
        preview = makePreview(c->media, c->thumbnailPixmap());
        qreal s;
        QPointF p;
        addItem(preview);
        preview->setZValue(0);
        computeFit(s, p);
        preview->setPosAndScale(p, s);
        browser->scrollToItem(c, true, true);
        fitMode = true;
        emit ZoomWasFit(s);
    }
    if (c) {
        emit currentImageChanged(c->media, c->thumbnailPixmap());
        auto set = std::make_shared<MediaParams>(c->media->GetParams().completedWithDefaults());
        emittingBrowserParameters = true;
        emit newParametersFromBrowser(set);
        emittingBrowserParameters = false;
    } else {
        emit currentImageChanged(std::make_shared<MediaItem>(MediaItem::ImageKind), QPixmap());
        const bool anyImage =
            std::any_of(mediaList->begin(), mediaList->end(), [](const MediaItemPtr& m) { return !m->IsCollection(); });
        if (!anyImage)
            initialised = false;
    }
}

void MainScene::OnUIParameterChanged(int key, QVariant value)
{
    bool changed = false;
    for (BrowserImageItem* t : browser->selectedThumbnails()) {
        if (!std::dynamic_pointer_cast<ImageMediaItem>(t->media))
            continue;
        t->media->SetParam(key, value);
        const MediaParams params = t->media->GetParams();
        const bool modified = params.contains(kKeyModified)
                                  ? params.value(kKeyModified).toBool()
                                  : ParameterRegistry::instance().defaultValue(kKeyModified).toBool();
        if (!modified)
            t->media->SetParam(kKeyModified, true);
        browser->invalidateThumbnail(t);
        changed = true;
    }
    if (changed || preview)
        triggerRedraw();
}

void MainScene::onNewParameters(MediaParamsPtr p)
{
    if (emittingBrowserParameters)
        return;
    browser->setParamsToSelectedItems(p);
    triggerRedraw();
}

void MainScene::nextImage()
{
    if (state == Grid || state == Preview)
        browser->nextImage();
}

void MainScene::previousImage()
{
    if (state == Grid || state == Preview)
        browser->previousImage();
}

void MainScene::upImage()
{
    if (state == Grid)
        browser->upImage();
    else if (state == Preview)
        browser->previousImage();
}

void MainScene::downImage()
{
    if (state == Grid)
        browser->downImage();
    else if (state == Preview)
        browser->nextImage();
}

// ---------------------------------------------------------------- initialisation and redraw

void MainScene::flattenMediaList(MediaListPtr list, MediaListPtr out)
{
    const MediaList copy = *list;
    for (const MediaItemPtr& item : copy)
        if (!item->IsCollection())
            out->append(item);
    for (const MediaItemPtr& item : copy) {
        if (!item->IsCollection())
            continue;
        out->append(item);
        flattenMediaList(item->GetChildren(MediaItem::AnyKind, false), out);
    }
}

void MainScene::selectedFoldersHaveChanged(MediaListPtr newSelection)
{
    folderSelection = newSelection ? newSelection : std::make_shared<MediaList>();
    mediaList->clear();
    if (!folderSelection->isEmpty())
        flattenMediaList(folderSelection, mediaList);
    if (state == Preview) {
        layoutScene();
    } else if (state == Grid) {
        browser->setPos(browser->x(), 0);
        scrollBar->setValue(0);
        layoutScene();
    }
}

void MainScene::setUpInitialPreview(MediaItemPtr media)
{
    preview = makePreview(media, QPixmap());
    addItem(preview);
    preview->hide();
    preview->holdGeometry();
}

void MainScene::InitializeScene()
{
    MediaListPtr all = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
    const int kind = BrowserHost::hostKind();
    if (kind != IHostAdapter::Standalone) {
        if (kind == IHostAdapter::PluginSession) {
            filmStripShown = false;
            browser->setStripMode(false);
            browser->hide();
        }
        if (!all->isEmpty() && !preview) {
            if (kind == IHostAdapter::PluginSession) {
                if (IBrowserWindow* window = BrowserHost::window())
                    window->AddStepToUndoStack();
                setUpInitialPreview(all->first());
                preview->setZValue(0);
                browser->setZValue(1);
                state = Preview;
                HideOrShowFilmStripBasedonNumberOfPics();
                {
                    InstantTransitions instant;
                    zoomToFit();
                    preview->updatePreview();
                }
                emit currentImageChanged(all->first(), QPixmap());
            } else {
                setUpInitialPreview(all->first());
                state = Preview;
                preview->setZValue(0);
                browser->setZValue(1);
                browser->setStripMode(true);
                HideOrShowFilmStripBasedonNumberOfPics();
                InstantTransitions instant;
                zoomToFit();
            }
        }
        selectedFoldersHaveChanged(all);
        browser->selectFirstImage();
        initialised = true;
    } else {
        if (!all->isEmpty() && !initialised) {
            setUpInitialPreview(all->first());
            state = Preview;
            preview->setZValue(0);
            browser->setZValue(1);
            browser->setStripMode(true);
            HideOrShowFilmStripBasedonNumberOfPics();
            InstantTransitions instant;
            zoomToFit();
        }
        selectedFoldersHaveChanged(all);
        if (!initialised && !all->isEmpty()) {
            browser->selectFirstImage();
            initialised = true;
        }
    }
    HideOrShowFilmStripBasedonNumberOfPics();
    emit currentStateChanged();
}

void MainScene::HideOrShowFilmStripBasedonNumberOfPics()
{
    const int count = DBManager::instance()->GetItems(MediaItem::AnyKind, 0)->size();
    if (count == 1) {
        filmStripShown = false;
        if (state == Preview) {
            browser->hide();
            browser->setStripMode(true);
        }
        layoutScene();
    } else if (count > 1 && !pluginMode()) {
        const bool refit = !filmStripShown && fitMode;
        filmStripShown = true;
        if (state == Preview)
            browser->setStripMode(true);
        browser->show();
        browser->setOpacity(1.0);
        layoutScene();
        if (refit)
            zoomToFit();
    }
}

void MainScene::triggerRedraw()
{
    if (!redrawClock.isValid() || !redrawTimer.isActive()) {
        redrawClock.start();
        if (!redrawTimer.isActive())
            redrawTimer.start(10);
    } else if (redrawClock.nsecsElapsed() > 10 * 1000 * 1000) {
        // Measured in nanoseconds: whole milliseconds would read the first
        // 10 ms tick as "not yet" and cost every burst a second tick.
        redrawTimer.stop();
        redrawClock.invalidate();
        if (preview) {
            preview->updatePreview();
            thumbnailsFollowPreview = true;
        } else {
            browser->rerenderThumbnails();
        }
    }
}

void MainScene::renderedImageArrived(QGraphicsItem* source)
{
    if (state == Preview && source == preview) {
        emit NewRenderedImageOfSelectedItem();
        if (thumbnailsFollowPreview)
            browser->rerenderThumbnails();
    } else if (state == Grid && source == browser) {
        emit NewRenderedImageOfSelectedItem();
    }
}

// ---------------------------------------------------------------- commands

void MainScene::setBackgroundBrush(QBrush b)
{
    QGraphicsScene::setBackgroundBrush(b);
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(backgroundKey, b);
}

void MainScene::recenterView(qreal x, qreal y)
{
    if (state != Preview || !preview)
        return;
    const QPointF a = preview->mapFromScene(sceneRect().center());
    const QPointF p = preview->pos() - (QPointF(x, y) - a) * preview->scale();
    {
        const QSignalBlocker blocker(this);
        preview->setPosAndScale(p, preview->scale());
        BoundPreviewToView();
    }
    preview->setPosAndScale(preview->pos(), preview->scale());
}

void MainScene::selectAll()
{
    browser->selectAll();
}

void MainScene::deselectAll()
{
    browser->deselectAllButMaster();
}

void MainScene::removeSelected()
{
    if (browser->selectedThumbnails().isEmpty() || removing)
        return;
    removing = true;
    IBrowserWindow* window = BrowserHost::window();
    QWidget* parent = dynamic_cast<QWidget*>(window);
    if (QMessageBox::question(parent, tr("Remove Selected"), tr("Are you sure you want to remove the selected images?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes) {
        removing = false;
        return;
    }
    BrowserImageItem* follower = browser->nextImageAfterSelection();
    MediaItemPtr followerMedia = follower ? follower->media : nullptr;
    browser->removeSelected();
    MediaListPtr list = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
    browser->recalculateLayout(list);
    selectedFoldersHaveChanged(list);
    browser->selectFirstImage();
    if (browser->selectedThumbnails().isEmpty())
        emit currentImageChanged(std::make_shared<MediaItem>(MediaItem::ImageKind), QPixmap());
    if (state == Preview) {
        BrowserImageItem* next = followerMedia ? browser->thumbnailFor(followerMedia) : nullptr;
        if (next)
            browser->makeSelected(next);
        else if (BrowserImageItem* last = browser->lastImageItem())
            browser->makeSelected(last);
        else
            openPreview(nullptr);
    }
    removing = false;
    HideOrShowFilmStripBasedonNumberOfPics();
}

void MainScene::copySetting()
{
    BrowserImageItem* item = browser->currentImage();
    if (!item)
        return;
    copiedSetting = item->media->GetParams();
    if (IBrowserWindow* window = BrowserHost::window())
        if (QAction* paste = window->pastePresetAction())
            paste->setEnabled(true);
}

void MainScene::pasteSetting()
{
    browser->applyParamsToSelection(std::make_shared<MediaParams>(copiedSetting));
    browser->rerenderThumbnails();
    if (preview)
        preview->updatePreview();
}

void MainScene::ForceAbortRenderingForSelectedImages()
{
    if (preview)
        preview->cancelRequests();
}

void MainScene::showInExplorer(QWidget*, QString path)
{
    // Linux file managers select nothing when given a file; open its folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void MainScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    IBrowserWindow* window = BrowserHost::window();
    if (window && window->applicationState() != Qt::ApplicationActive)
        return;
    struct Entry
    {
        const char* text;
        int grey;
    };
    static const Entry backgrounds[] = {
        {QT_TR_NOOP("White Background"), 255},       {QT_TR_NOOP("Light Gray Background"), 180},
        {QT_TR_NOOP("Medium Gray Background"), 140}, {QT_TR_NOOP("Dark Gray Background"), 100},
        {QT_TR_NOOP("Almost Black Background"), 34}, {QT_TR_NOOP("Black Background"), 0},
    };
    auto* menu = new QMenu(theView);
    QMap<QAction*, int> greys;
    for (const Entry& e : backgrounds) {
        QAction* action = menu->addAction(tr(e.text));
        action->setCheckable(true);
        action->setChecked(QColor(e.grey, e.grey, e.grey, 255) == backgroundBrush().color());
        greys.insert(action, e.grey);
    }
    QMap<QAction*, MediaItemPtr> reveal;
    for (QGraphicsItem* it : items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        MediaItemPtr media;
        QString group;
        if (auto* t = dynamic_cast<BrowserImageItem*>(it)) {
            media = t->media;
            group = QStringLiteral("image");
        } else if (auto* f = dynamic_cast<FolderItem*>(it)) {
            media = f->folder;
            group = QStringLiteral("folder");
        } else if (auto* p = dynamic_cast<PreviewItem*>(it)) {
            media = p->media();
            group = QStringLiteral("image");
        } else {
            continue;
        }
        menu->addSeparator()->setText(group);
        reveal.insert(menu->addAction(tr("Show In Explorer")), media);
    }
    QAction* chosen =
        menu->exec(theView ? theView->mapToGlobal(event->scenePos().toPoint()) + QPoint(1, 1) : event->screenPos());
    if (chosen && greys.contains(chosen)) {
        const int v = greys.value(chosen);
        setBackgroundBrush(QBrush(QColor(v, v, v, 255), Qt::SolidPattern));
    } else if (chosen && reveal.contains(chosen)) {
        const QString path = reveal.value(chosen)->GetPath();
        if (!path.isEmpty())
            showInExplorer(theView, path);
    }
    menu->deleteLater();
}

// ---------------------------------------------------------------- mouse, wheel, keys

void MainScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Right && key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    event->accept();
    if (state != Grid && state != Preview)
        return;
    switch (key) {
    case Qt::Key_Right: browser->nextImage(); break;
    case Qt::Key_Left: browser->previousImage(); break;
    case Qt::Key_Up: state == Grid ? browser->upImage() : browser->previousImage(); break;
    case Qt::Key_Down: state == Grid ? browser->downImage() : browser->nextImage(); break;
    default: break;
    }
}

void MainScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    wheelDelta += event->delta();
    if (state == Grid) {
        if (scrollBar->isVisible()) {
            if (std::abs(wheelDelta) >= 60) {
                const int c = browser->gridCellSize();
                scrollBar->setValue(wheelDelta > 0 ? scrollBar->value() - c : scrollBar->value() + c);
                wheelDelta = 0;
            }
            event->accept();
        }
        QGraphicsScene::wheelEvent(event);
        return;
    }
    if (state == Preview && preview && theView) {
        QRect R(0, 0, theView->width() - 1, theView->height() - 1);
        if (browser->isVisible() && filmStripShown)
            R.setBottom(R.bottom() - browser->visibleStripHeight());
        R.setBottom(R.bottom() - toolBarHintHeight());
        const QPoint at(qRound(event->scenePos().x()), qRound(event->scenePos().y()));
        if (!R.contains(at)) {
            QGraphicsScene::wheelEvent(event);
            return;
        }
        const QPointF a = preview->mapFromScene(event->scenePos());
        if (std::abs(wheelDelta) >= 60) {
            stepZoom(wheelDelta < 0 ? kWheelOut : kWheelIn, false);
            wheelDelta = 0;
        }
        const QPointF b = preview->mapFromScene(event->scenePos());
        preview->setPosAndScale(preview->pos() + (b - a) * preview->scale(), preview->scale());
        BoundPreviewToView();
        event->accept();
        countUiUsage(QStringLiteral("PreviewWheel"));
        QGraphicsScene::wheelEvent(event);
        return;
    }
    QGraphicsScene::wheelEvent(event);
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressCount += 1;
    QGraphicsScene::mousePressEvent(event);
    if (preview && state == Preview && itemAt(event->scenePos(), QTransform()) == preview) {
        pressCount = 0;
        pressPos = event->scenePos();
        pressClock.start();
    }
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (singleClickPending || !preview)
        return;
    const QPointF r = event->scenePos();
    const int half = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2;
    if (itemAt(r, QTransform()) == preview && pressCount == 0 &&
        QApplication::startDragDistance() > std::abs(pressPos.x() - r.x()) + std::abs(pressPos.y() - r.y()) &&
        pressClock.isValid() && pressClock.elapsed() < half) {
        singleClickPending = true;
        QTimer::singleShot(half, this, &MainScene::singleClickDetector);
        clickPos = r;
    }
}

void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (restoreCursorOnMove) {
        QGuiApplication::restoreOverrideCursor();
        restoreCursorOnMove = false;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void MainScene::singleClickDetector()
{
    // A double click that closed the preview in the meantime leaves no zoom behind.
    if (preview && singleClickPending && pressCount == 0 && state == Preview) {
        countUiUsage(QStringLiteral("PreviewSingleClick"));
        const qreal one = oneToOneScale();
        if (qFuzzyCompare(preview->scale(), one)) {
            zoomAnimating = true;
            zoomToFit();
        } else {
            zoomToPos = clickPos - preview->mapFromScene(clickPos) / BrowserHost::devicePixelRatio();
            const QPointF savedPos = preview->pos();
            const qreal savedScale = preview->scale();
            preview->setPosAndScale(zoomToPos, one);
            BoundPreviewToView();
            zoomToPos = preview->pos();
            preview->setPosAndScale(savedPos, savedScale);
            endPosPreset = true;
            zoomAnimating = true;
            if (state == Preview) {
                fitMode = false;
                zoomToLevel(one, true);
            } else if (browser->currentImage()) {
                fitMode = false;
                oneToOneRequested = true;
                openPreview(browser->currentImage());
            }
            if (preview)
                preview->setCursor(Qt::ArrowCursor);
        }
    }
    singleClickPending = false;
    pressCount = 0;
}

void MainScene::filmStripScrollChanged(int val)
{
    if (!theView)
        return;
    browser->setPos(theView->mapToScene(QPoint(-val, 0)).x(), browser->y());
    browser->startThumbUpdateTimer();
}
