#pragma once

#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QSet>
#include <QTime>
#include <QTimer>

#include <memory>

#include "library/cache/RequestClient.h"
#include "library/presets/ISettingsScene.h"
#include "ui/presets/HoverVisit.h"

// What the preset browser shows, for the window checks (QT_LOGGING_RULES):
// each thumbnail as it arrives, with its place on the screen, and the
// search field once it takes the keys.
Q_DECLARE_LOGGING_CATEGORY(lcPresetBrowser)

class CategoryObject;
class ImageMediaItem;
class IPresetBrowserHost;
class MediaItem;
class SelectionBorder;
class SettingThumbnail;
class SettingsManager;
class SettingsWidget;
class ThumbnailServer;
struct MediaCacheRequest;

// The preset browser's scene: one category group per category of the preset
// library, each holding one item per setting, whose thumbnails show the
// current photograph rendered with that setting by the media cache.
// GUI thread only.
class SettingsScene : public QGraphicsScene, public RequestClient, public ISettingsScene
{
    Q_OBJECT

public:
    explicit SettingsScene(ThumbnailServer* server = nullptr, SettingsManager* library = nullptr);
    ~SettingsScene() override;

    // The library's side.
    void clearSettings() override;
    void addSetting(const QString& key, const QString& category, const QString& name, const QString& tooltip) override;
    void removeSetting(const QString& key) override;
    void setSettingData(const QString& key, int dataKey, const QVariant& value) override;
    void refreshThumbnail(const QString& key) override;
    QStringList settingKeysInOrder() const override;
    void selectSetting(const QString& key) override;
    void showSelection(const QString& key) override;
    void clearSelection() override;
    QString currentKey() const override { return m_currentKey; }

    // Layout.
    void insertCategory(CategoryObject* category);
    void computeThumbnailSize();
    void layoutCategories();
    bool isAnimating() const;
    bool passesViewFilter(const QGraphicsItem* item) const;
    void applyViewFilter(bool reveal);
    void revealCurrentSetting();
    int thumbW() const;
    int thumbH() const;
    void setAvailableWidth(int width);
    void pickResizeAnchor(QPoint viewPos);

    // Thumbnails.
    void requestThumbnails(std::shared_ptr<MediaItem> item);
    void refreshAllThumbnails();
    void requestVisibleThumbnails();
    void requestRender(SettingThumbnail* item);
    QPixmap placeholderPixmap(QSize size);
    void deliver(QVariant result, QVariant tag) override;
    QSize renderSize(bool limited) const;
    void itemDestroyed(SettingThumbnail* item);

    // Selection.
    void updateSelectionBorder();

    // Hover preview: the pointer's visit, which HoverVisit owns.
    void hoverPreview(const QString& key);
    // The same for the pointer entering a look's thumbnail at `screenPos`,
    // which the log names, so that whoever watches can tell which move of
    // the pointer showed which look however late the line comes.
    void hoverPreviewAt(const QString& key, const QPoint& screenPos);
    // The pointer left the browser: the photographs get their own looks back.
    void hoverLeft();
    // Ends the visit as leaving does when the pointer is no longer over the
    // browser: a menu or modal box held the input while it left, and the
    // view heard of no leave.
    void hoverLeftWhileAway();
    // Gives the photographs back the looks the hover replaced, so that a
    // command acting on the current look acts on the one applied. The next
    // thumbnail entered starts a fresh visit.
    void endHoverPreview();
    bool hoverPreviewShown() const { return m_hoverVisit.previewShown(); }

    SettingsManager* library() const { return m_library; }
    void setHost(IPresetBrowserHost* host) { m_host = host; }
    IPresetBrowserHost* host() const { return m_host; }
    // The panel whose buttons and preview flag the scene uses; null once
    // the panel is gone, which the scene outlives.
    SettingsWidget* panel() const;
    void setPanel(SettingsWidget* panel);
    bool hoverPreviewEnabled() const;

    QList<CategoryObject*> categories;
    int viewFilter = 0;
    int filterModeValue = 0;
    SelectionBorder* selectionBorder = nullptr;
    QString keyToDelete;
    int rememberedColumn = -1;
    QTime iconSizeClock;
    QTimer iconSizeTimer;
    QTime scrollClock;
    QTimer rectChangeTimer;
    double thumbnailScale = 1.0;
    double sourceWidth = -1.0;
    double sourceHeight = -1.0;
    QMap<QString, QPair<CategoryObject*, SettingThumbnail*>> settingItems;
    mutable QStringList keyOrderCache;
    QMap<CategoryObject*, bool> savedExpandState;
    QString searchText;
    int availableWidth = -1;
    bool revealPending = false;
    int numberColumns = 2;
    QList<CategoryObject*> recentExpanded;
    QGraphicsItem* resizeAnchorItem = nullptr;
    int resizeAnchorOffset = 0;
    std::shared_ptr<ImageMediaItem> currentImage;
    QPixmap currentImagePixmap;
    // The items that may still receive a delivery.
    QSet<const void*> liveItems;

signals:
    void AddUndoStep();
    void userSettingSelected();
    void factorySettingSelected();
    void pressHome();

public slots:
    void showAll();
    void showFavorite();
    void showUser();
    void showRecent();
    void showBlackAndWhite();
    void showColor();
    void forwardSelection();
    void SelectNextSetting();
    void SelectPreviousSetting();
    void SelectSettingUp();
    void SelectSettingDown();
    void deleteSettingNow();
    void viewScrolled();
    void triggerNewIconSize();
    void triggerRectChangeAction();
    void filterTextChanged(const QString& filter);
    void collapseAll();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setViewFilter(int filter, int mode);
    void checkFilterButton();
    bool reachable(const QString& key) const;
    void selectVertically(bool down);
    void dropPointersTo(CategoryObject* category);
    void takeHighlightsOut();
    void deleteDetachedSelectionBorder();
    void cancelItemRequest(SettingThumbnail* item);
    MediaCacheRequest thumbnailRequest(SettingThumbnail* item, int rw, int rh) const;
    MediaCacheRequest currentImageRequest() const;
    QVariant currentImageTag() const;

    QString m_currentKey;
    ThumbnailServer* m_server;
    SettingsManager* m_library;
    IPresetBrowserHost* m_host = nullptr;
    HoverVisit m_hoverVisit{*this};
};

// The search text split into its terms (blanks and full stops separate,
// double quotes group), and whether a term starts a word of a text.
QStringList searchTerms(const QString& text);
bool termMatches(const QString& term, const QString& text);
// The vertical scroll bar's maximum and page step for content of that
// height in a view of that height.
QPair<int, int> browserScrollRange(float contentHeight, int viewHeight);
