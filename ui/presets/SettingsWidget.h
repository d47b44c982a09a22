#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <memory>

class IPresetBrowserHost;
class MediaItem;
class QHBoxLayout;
class QToolButton;
class SettingsManager;
class SettingsScene;
class SettingsView;
class ThumbnailServer;

// The search field with its clear button.
class LineEditWithButton : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditWithButton(QWidget* parent = nullptr);
    QToolButton* clearButton = nullptr;

public slots:
    void updateCloseButton(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The drag handle on the browser's right edge.
class ResizeHandler : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The preset browser pane: header with column modes, collapse-all, delete
// and new-preset buttons, the view-filter row with the search toggle, the
// search field, the view of the scene and the drag handle.
class SettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWidget(IPresetBrowserHost* host, QWidget* parent = nullptr, ThumbnailServer* server = nullptr,
                            SettingsManager* library = nullptr);
    ~SettingsWidget() override;

    // The one panel, null while there is none.
    static SettingsWidget* current();

    QSize sizeHint() const override;
    SettingsScene* scene() const;
    void readHoverPreviewPreference();
    void setCurrentImage(std::shared_ptr<MediaItem> item);
    void selectSetting(const QString& category, const QString& name, bool user);
    void clearSelection();
    void selectNextSetting();
    void selectPreviousSetting();
    // Whether the window shows a hovered look instead of the applied one.
    bool hoverPreviewShown() const;
    // Ends a hover preview, giving the window back the applied look.
    void endHoverPreview();

    ResizeHandler* resizeHandler = nullptr;
    int preferredWidth = 300;
    int sizeHintHeight = 0;
    SettingsView* view = nullptr;
    QToolButton* deleteButton = nullptr;
    QHBoxLayout* headerRow = nullptr;
    QToolButton* allButton = nullptr;
    QToolButton* colorButton = nullptr;
    QToolButton* blackAndWhiteButton = nullptr;
    QToolButton* userButton = nullptr;
    QToolButton* favoriteButton = nullptr;
    QToolButton* recentButton = nullptr;
    QToolButton* searchButton = nullptr;
    QToolButton* twoColumnsButton = nullptr;
    QToolButton* threeColumnsButton = nullptr;
    QToolButton* namesOnlyButton = nullptr;
    LineEditWithButton* searchField = nullptr;
    bool hoverPreviewEnabled = true;
    QHBoxLayout* searchRow = nullptr;

signals:
    void AddUndoStep();
    void LoadNeutralSetting();

public slots:
    void recalculateLayout();
    void forwardUndoStep() { emit AddUndoStep(); }
    void disableDeleteButton();
    void enableDeleteButton();
    void onHomePressed() { emit LoadNeutralSetting(); }
    void collapseAll();
    void onTextCol();
    void onTwoCol();
    void onThreeCol();
    void onSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setColumnMode(int mode);

    IPresetBrowserHost* m_host;
    // The window owns the scene and may delete it before this panel; the
    // panel's own events (a resize while the window is torn down) then find
    // it gone.
    QPointer<SettingsScene> m_scene;
    int m_pressCursorX = 0;
    int m_pressWidth = 0;
};
