/*
 * An expandable group of settings that draws nothing itself and opens or closes by scaling its
 * child grid between 0 and 1. A click arrives as a focus event and calls toggle(); animateTo()
 * then animates the thumbScale property, and setThumbScale() passes each value on to the grid, the
 * scene's layout and the arrow. animationEnded() lets the scene catch up. What the next toggle
 * does depends on animDirection (1 opening, -1 closing, 0 idle) together with the grid's scale.
 */
#include "ui/presets/CategoryObject.h"

#include <QFocusEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSimpleTextItem>
#include <QPropertyAnimation>

#include "ui/presets/PresetBrowserFonts.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsScene.h"

QGraphicsRectItem* categoryHoverHighlight()
{
    // One item serves every category, so giving it a new parent takes it from the header that had
    // it before.
    static QGraphicsRectItem highlight;
    return &highlight;
}

CategoryObject::CategoryObject(const QString& title, QGraphicsScene* scene)
    : title(title)
{
    scene->addItem(this);
    arrow = new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/icons/D-Arrow-Side-Passive")), this);
    arrow->setPos(5, 6);
    arrow->setTransformOriginPoint(arrow->boundingRect().center());
    arrow->setRotation(-90);
    titleItem = new QGraphicsSimpleTextItem(title, this);
    titleItem->setPos(20, 0);
    titleItem->setFont(uiFontForPixelSize(4));
    titleItem->setBrush(Qt::white);
    grid = new ThumbGrid(this);
    grid->setScale(0); // every category starts closed
    grid->setPos(0, browserScaleForDpi(20));
    setAcceptHoverEvents(true);
    setAcceptDrops(true);
    setFlag(ItemIsFocusable);
    categoryHoverHighlight()->setBrush(QColor(100, 100, 100, 255));
    // Without this flag the highlight, a child like the arrow and the title, could be painted over
    // them.
    categoryHoverHighlight()->setFlag(ItemStacksBehindParent);
}

CategoryObject::~CategoryObject()
{
    // The shared highlight is no child of ours to delete.
    if (categoryHoverHighlight()->parentItem() == this) {
        categoryHoverHighlight()->setParentItem(nullptr);
        // Unparenting leaves the item in the scene as a top-level item, and a scene deletes the
        // items it holds; a static object must not go that way.
        if (categoryHoverHighlight()->scene())
            categoryHoverHighlight()->scene()->removeItem(categoryHoverHighlight());
    }
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
}

QRectF CategoryObject::boundingRect() const
{
    QRectF r = QRectF(0, 0, width, 0).united(arrow->boundingRect());
    // The grid counts by its drawn height: arrow 16, title 15 and a grid of 300 at scale 0.5 give
    // 16 + 15 + 150 = 181.
    r.setHeight(r.height() + titleItem->boundingRect().height() + grid->height * thumbScale());
    return r;
}

qreal CategoryObject::thumbScale() const
{
    return grid ? grid->scale() : 0;
}

void CategoryObject::setThumbScale(qreal s)
{
    // Must come before the scale changes, since boundingRect() depends on it.
    prepareGeometryChange();
    grid->setScale(s);
    if (auto* settings = qobject_cast<SettingsScene*>(scene()))
        settings->layoutCategories();
    // Turns along with the opening: scale 0 gives -90 degrees, 0.5 gives -45 and 1 gives 0.
    arrow->setRotation(90 * s - 90);
}

bool CategoryObject::isCollapsed() const
{
    return thumbScale() == 0;
}

bool CategoryObject::opensOnToggle() const
{
    // An opening that has not advanced yet still sits at scale 0: it counts
    // as opening, not as closed.
    return animDirection == -1 || (animDirection == 0 && isCollapsed());
}

void CategoryObject::toggle()
{
    animateTo(opensOnToggle());
}

void CategoryObject::animateTo(bool open)
{
    // A running animation is replaced and never reports its end.
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
    }
    m_animation = new QPropertyAnimation(this, "thumbScale", this);
    m_animation->setDuration(200);
    // Starts from the present scale, so a category reversed at 0.4 closes from 0.4 without a jump,
    // still in 200 ms.
    m_animation->setStartValue(double(thumbScale()));
    m_animation->setEndValue(open ? QVariant(1) : QVariant(0.0f));
    connect(m_animation, &QPropertyAnimation::finished, this, &CategoryObject::animationEnded);
    m_animation->start();
    animDirection = open ? 1 : -1;
}

void CategoryObject::expand()
{
    if (opensOnToggle())
        animateTo(true);
}

void CategoryObject::contract()
{
    // Open, opening and closing categories (close) again; a closed one stays.
    if (animDirection != 0 || !isCollapsed())
        animateTo(false);
}

void CategoryObject::animationEnded()
{
    if (m_animation) {
        // The animation is still emitting finished() here, so it may only be deleted later.
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    animDirection = 0;
    grid->syncDecorations();
    auto* settings = qobject_cast<SettingsScene*>(scene());
    if (settings) {
        // Scrolls the current setting into view once the scene reports no running animation; the
        // request is dropped even if that setting has no item.
        if (settings->revealPending && !settings->currentKey().isEmpty() && !settings->isAnimating()) {
            const auto it = settings->settingItems.constFind(settings->currentKey());
            if (it != settings->settingItems.constEnd() && it.value().second)
                it.value().second->ensureVisible(it.value().second->boundingRect(), 50, 50);
            settings->revealPending = false;
        }
        settings->requestVisibleThumbnails();
    }
    arrow->setRotation(isCollapsed() ? -90 : 0);
}

void CategoryObject::focusInEvent(QFocusEvent* event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::OtherFocusReason)
        return;
    toggle();
    // Gives the focus up again, as a second click on an item that kept it would bring no new focus
    // event.
    if (scene())
        scene()->setFocusItem(nullptr, Qt::OtherFocusReason);
}

void CategoryObject::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem* highlight = categoryHoverHighlight();
    if (event->pos().y() < grid->pos().y() - 2) {
        highlight->setParentItem(this);
        highlight->show();
        const QRectF a = arrow->boundingRect();
        const QRectF t = titleItem->boundingRect();
        highlight->setRect(a.x() + 1, a.y() - 2, width - 2, t.height() + 4);
    } else {
        // Without a parent the highlight still belongs to the scene, so it has to be hidden as
        // well.
        highlight->setParentItem(nullptr);
        highlight->hide();
    }
}

void CategoryObject::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    categoryHoverHighlight()->setParentItem(nullptr);
    categoryHoverHighlight()->hide();
}

void CategoryObject::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(acceptsDroppedUrls(this, event));
}

void CategoryObject::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    dropUrls(this, event);
}
