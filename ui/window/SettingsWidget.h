#pragma once

#include "library/media/MediaItem.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The preset browser's search field: a line edit with a clear button.
class LineEditWithButton : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEditWithButton(QWidget* parent = nullptr);
};

// The preset browser's view.
class SettingsView : public QGraphicsView
{
    Q_OBJECT
public:
    using QGraphicsView::QGraphicsView;
};

// The left pane of the window. Until the preset browser lands this is its
// frame: the search field, an empty view, the current setting's name and a
// button for the neutral settings; it keeps the calls the window makes.
class SettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsWidget(QWidget* parent);

    void clearSelection();
    void selectSetting(const QString& category, const QString& name, bool user);
    void selectNextSetting() { ++m_steps; }
    void selectPreviousSetting() { --m_steps; }
    void setCurrentImage(MediaItemPtr item) { m_currentImage = item; }
    void readHoverPreviewPreference();

    QString selectedName() const { return m_selected; }
    int settingSteps() const { return m_steps; }
    MediaItemPtr currentImage() const { return m_currentImage; }
    LineEditWithButton* searchField() const { return m_search; }
    SettingsView* view() const { return m_view; }

signals:
    void AddUndoStep();
    void LoadNeutralSetting();

private:
    LineEditWithButton* m_search;
    SettingsView* m_view;
    QLabel* m_current;
    QString m_selected;
    int m_steps = 0;
    MediaItemPtr m_currentImage;
    bool m_hoverPreview = true;
};
