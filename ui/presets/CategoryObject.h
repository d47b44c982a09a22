#pragma once

#include <QGraphicsObject>

class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QPropertyAnimation;
class ThumbGrid;

// One category of the browser: a header with a disclosure arrow and title,
// and the grid of its settings, opened and closed by a 200 ms animation of
// the grid's scale.
class CategoryObject : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(qreal thumbScale READ thumbScale WRITE setThumbScale)

public:
    CategoryObject(const QString& title, QGraphicsScene* scene);
    ~CategoryObject() override;

    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

    qreal thumbScale() const;
    void setThumbScale(qreal scale);
    void toggle();
    void animateTo(bool open);
    bool opensOnToggle() const;
    void announceGeometryChange() { prepareGeometryChange(); }

    QString title;
    QGraphicsPixmapItem* arrow = nullptr;
    QGraphicsSimpleTextItem* titleItem = nullptr;
    ThumbGrid* grid = nullptr;
    int width = -1;
    int animDirection = 0;

public slots:
    void animationEnded();
    void expand();
    bool isCollapsed() const;
    void contract();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent*) override { }

private:
    QPropertyAnimation* m_animation = nullptr;
};

// The process-wide highlight of a category header under the pointer.
QGraphicsRectItem* categoryHoverHighlight();
