#pragma once

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPixmap>
#include <QSize>

#include "library/presets/ISettingsScene.h"
#include "params/SettingKeys.h"

class QFontMetrics;

class SettingsScene;
class SettingName;

// Item data keys of a setting item.
constexpr int kDataSettingKey = kSettingDataKey;
constexpr int kDataFavorite = kSettingDataFavourite;
constexpr int kDataUser = kKeyUserSetting;
constexpr int kDataRecent = kSettingDataRecent;
constexpr int kDataFilterMode = kKeyFilterMode;
constexpr int kDataColumn = kSettingDataColumn;

// A pixmap of fixed logical size, scaled into its rectangle when painted.
class MyPixmapItem : public QGraphicsItem
{
public:
    explicit MyPixmapItem(QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void announceGeometryChange() { prepareGeometryChange(); }

    bool textMode = false;
    double width = -1;
    double height = -1;
    QPixmap pixmap;
};

// The favourite star of a setting.
class FavPixmapItem : public QGraphicsPixmapItem
{
public:
    using QGraphicsPixmapItem::QGraphicsPixmapItem;
    QRectF boundingRect() const override;
};

// One setting of the browser: the photograph rendered with it, its star and
// its name label.
class SettingThumbnail : public MyPixmapItem
{
public:
    explicit SettingThumbnail(QGraphicsItem* parent);
    ~SettingThumbnail() override;

    QRectF boundingRect() const override;

    void setFavorite(bool favorite);
    void placeStarAndName();
    void requestRender();
    QString key() const { return data(kDataSettingKey).toString(); }
    SettingsScene* settingsScene() const;

    FavPixmapItem* star = nullptr;
    SettingName* nameItem = nullptr;
    QString name;
    QGraphicsPixmapItem* spinner = nullptr;
    bool needsRender = false;
    bool needsPlaceholder = false;
    // Render size of the request in flight; empty when none is pending.
    QSize pendingSize;
    // A mouse press gave the star focus, which toggled the favourite: the
    // same press reaches this item next and must not select the setting.
    bool starTookPress = false;

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent*) override { }

private:
    QString starPixmapName(bool hover) const;
};

// The name label of a setting.
class SettingName : public QGraphicsItem
{
public:
    SettingName(const QRectF& rect, QGraphicsItem* parent);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setRect(const QRectF& rect);
    void announceGeometryChange() { prepareGeometryChange(); }
    // The name as it fits in `width` pixels: cut in the middle, so that both
    // the stock at its start and the variant at its end stay readable (the
    // full name is in the tooltip).
    static QString fitted(const QString& name, const QFontMetrics& metrics, int width);

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    QString text;
    bool textMode = false;

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

// The grid of one category's settings.
class ThumbGrid : public QGraphicsItem
{
public:
    explicit ThumbGrid(QGraphicsItem* parent);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    SettingThumbnail* addSettingItem(const QString& name, const QString& tooltip);
    void insertSorted(SettingThumbnail* item);
    QStringList settingKeys() const;
    void layoutItems();
    void syncDecorations();
    void resetThumbnails();
    SettingsScene* settingsScene() const;

    int width = -1;
    int height = 0;
    QList<SettingThumbnail*> items;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

// The frame behind the selected setting.
class SelectionBorder : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
};

// The process-wide highlight of a names-only row under the pointer.
QGraphicsRectItem* settingHoverHighlight();
// Shared by every item that accepts dropped files.
bool acceptsDroppedUrls(QGraphicsItem* item, QGraphicsSceneDragDropEvent* event);
void dropUrls(QGraphicsItem* item, QGraphicsSceneDragDropEvent* event);
