#pragma once

#include "base/core/ParkMillerRandom.h"
#include "ui/textures/TextureLibrary.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QPropertyAnimation;
class QPushButton;

// The chooser of one overlay layer: categories and an "Import..." button on
// the left, the thumbnails of the layer type's textures on the right. Hover
// previews, a click chooses and fades out, a press outside closes without a
// choice. User textures offer Edit and Delete on a right click.
class TextureSwitchPopup : public QDialog
{
    Q_OBJECT
public:
    TextureSwitchPopup(QWidget* slot, const QString& textureType, int layerKey);
    ~TextureSwitchPopup() override;

    void ScanTextures();
    void ScanTextureFolder(const QString& folder, const QString& typeName, bool isUser);
    TextureDefPtr findTextureByFileName(const QString& path) const;
    void setCurrentTexture(const TextureDefPtr& def);
    TextureDefPtr pickRandomSimilar();
    void showAt(const QPoint& topLeft, const QPoint& bottomRight);
    static void countTextureUsage(int layerKey, const QString& event);
    // Where the popup of size goes for a slot rectangle (global, bottomRight
    // inclusive) on a screen area a: below, else above, else beside the
    // slot, else into the area's bottom-right corner.
    static QPoint placement(const QRect& a, const QSize& size, const QPoint& topLeft, const QPoint& bottomRight);

    const QList<TextureDefPtr>& textures() const { return m_catalog.textures; }
    const QStringList& categories() const { return m_categories; }
    bool isShownFlag() const { return m_shownFlag; }
    qint64 msecsSinceHidden() const { return m_hideClock.elapsed(); }
    QListWidget* iconList() const { return m_iconList; }
    QListWidget* categoryList() const { return m_categoryList; }
    QPushButton* importButton() const { return m_importButton; }
    QMenu* contextMenu() const { return m_menu; }
    // The texture that Edit and Delete act on (set by the context menu).
    void setContextTexture(const TextureDefPtr& def) { m_contextTexture = def; }

    // Asks before a delete; replaceable so that a caller without a screen
    // can answer.
    std::function<bool(const QString& name)> confirmDelete;

signals:
    void TextureSelected(TextureDefPtr def, bool addUndo);
    void popupOpen();
    void popupClosed(bool chosen);
    void categoriesUpdated(QStringList cats);
    void texturePreview(int key, QString params);
    void restoreConfig(int key);
    // The lists were rescanned after an import, edit or delete.
    void texturesRescanned();

public slots:
    void DoSetup();
    void OnItemClicked(QListWidgetItem* item);
    void OnShowHideAnimationFinished();
    void OnCategoryClicked(QListWidgetItem* item);
    void FilterByCategory(const QString& cat);
    void onTexturePreview(int key, QString params);
    void OnListItemEntered(QListWidgetItem* item);
    void onEditTexture();
    void onDeleteTexture();
    void onAddTexture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TextureDefPtr textureOfItem(const QListWidgetItem* item) const;
    TextureDefPtr firstSelectedTexture() const;
    void rescan();
    void fade(double from, double to);

    QString m_textureType;
    int m_layerKey;
    TextureLibrary::Catalog m_catalog;
    bool m_scannedOnce = false;
    QStringList m_categories;
    bool m_setupDone = false;
    TextureDefPtr m_pendingCurrent;
    TextureDefPtr m_lastSelected;
    TextureDefPtr m_contextTexture;
    bool m_chosen = false;
    bool m_selfSelecting = false;
    bool m_shownFlag = false;
    QElapsedTimer m_hideClock;
    bool m_watching = false;
    QListWidget* m_categoryList = nullptr;
    QListWidget* m_iconList = nullptr;
    QPushButton* m_importButton = nullptr;
    QMenu* m_menu = nullptr;
    QPropertyAnimation* m_fadeAnimation = nullptr;
    ParkMillerRandom m_random;
};
