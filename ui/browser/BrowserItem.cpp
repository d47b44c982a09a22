// BrowserItem's construction and its place in the scene: the widgets it
// owns until the view takes them, its bounds and background, and what
// follows the item when it moves or joins a scene.

#include "ui/browser/BrowserItem.h"
#include "ui/browser/BrowserItem_p.h"

#include "ui/browser/AutoHideButton.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/MainScene.h"

#include "library/media/MediaCollection.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>

BrowserItem::BrowserItem(IBrowserRenderServer* renderServer)
    : server(renderServer)
    , flatList(std::make_shared<MediaList>())
{
    qRegisterMetaType<BrowserImageItem*>("BrowserImageItem*");
    connect(&thumbUpdateTimer, &QTimer::timeout, this, &BrowserItem::updateVisibleThumbnails);
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges);

    scrollBar = new QScrollBar(Qt::Horizontal);
    scrollBar->setMaximumHeight(16);
    scrollBar->hide();
    connect(scrollBar, &QScrollBar::valueChanged, this, &BrowserItem::filmStripScrollChanged);

    autoHideTimer.setInterval(100);
    connect(&autoHideTimer, &QTimer::timeout, this, &BrowserItem::onTimeOut);

    resizeHandle = new ResizeHandlerItem(this);
    resizeHandle->hide();
    resizeHandle->setCursor(Qt::SizeVerCursor);

    QSettings settings;
    filterDialogSettings(settings);
    QScreen* first = QGuiApplication::screens().value(0);
    const QRect screen = first ? first->geometry() : QRect(0, 0, 1000, 1000);
    minStripHeight = std::max(1, int((screen.bottom() - screen.top() + 1) * 0.06));
    stripHeight = settings.value(QStringLiteral("FilmStripHeight"), minStripHeight).toInt();

    rootFolderItem = new FolderItem(std::make_shared<FolderMediaItem>(), this);
    rootFolderItem->hide();

    if (!settings.value(QStringLiteral("FilmStripDocked"), true).toBool()) {
        docking = 1.0f;
        docked = false;
    }
}

BrowserItem::~BrowserItem()
{
    // The widgets live on the view once parented; without one they are ours.
    if (!scrollBar->parent())
        delete scrollBar;
    if (autoHideButton && !autoHideButton->parent())
        delete autoHideButton;
}

MainScene* BrowserItem::mainScene() const
{
    return qobject_cast<MainScene*>(scene());
}

QRectF BrowserItem::sceneRectangle() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

QRectF BrowserItem::boundingRect() const
{
    if (!stripMode)
        return rect;
    const int buttonY = autoHideButton ? autoHideButton->pos().y() : 0;
    const int d = int(buttonY * docking);
    return QRectF(rect.x(), rect.y() + d, rect.width(), rect.height() - d);
}

void BrowserItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor background = scene() ? scene()->backgroundBrush().color() : QColor(34, 34, 34);
    painter->fillRect(boundingRect(), background);
}

void BrowserItem::setWidgetParent(QWidget* parent)
{
    scrollBar->setParent(parent);
    scrollBar->hide();
    if (autoHideButton) {
        autoHideButton->setParent(parent);
        autoHideButton->hide();
    }
}

QVariant BrowserItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemScenePositionHasChanged) {
        FillInVisiblePages();
        if (stripMode) {
            const QSignalBlocker blocker(scrollBar);
            scrollBar->setValue(int(-x()));
            resizeHandle->setPos(-x(), 0);
        } else if (MainScene* s = mainScene()) {
            s->verticalScrollChangedFromBrowser(int(y()));
        }
    } else if (change == ItemSceneHasChanged && scene() && !autoHideButton) {
        autoHideButton = new AutoHideButton();
        updateDockIcon();
        autoHideButton->setMinimumHeight(kButtonHeight);
        autoHideButton->setMaximumHeight(kButtonHeight);
        autoHideButton->setStyleSheet(QStringLiteral("QToolButton{background-color:rgba(0, 0, 0, 255)}"));
        autoHideButton->setAutoRaise(true);
        autoHideButton->setAttribute(Qt::WA_MouseTracking);
        autoHideButton->hide();
        connect(autoHideButton, &QToolButton::pressed, this, &BrowserItem::toggleDock);
        connect(autoHideButton, &AutoHideButton::mouseEvent, this, &BrowserItem::showStrip);
        connect(autoHideButton, &AutoHideButton::crossed, this, &BrowserItem::mouseCrossed);
        resizeHandle->installSceneEventFilter(this);
    }
    return QGraphicsObject::itemChange(change, value);
}
