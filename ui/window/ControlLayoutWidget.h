#pragma once

#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

class QVBoxLayout;

// The scroll area of the control pane's column form. Horizontal wheel turns
// travel on to the parent instead of scrolling the column sideways.
class TabWidget : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    bool m_horizontalWheel = true;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class ButtonTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};

// The control pane of the window's right side: the column modes give one
// scrolling column of sections with pinned widgets above it, any other mode
// gives tabs.
class ControlLayoutWidget : public QWidget
{
    Q_OBJECT
public:
    enum Mode {
        Tabs = 0,
        Column = 1,
        // The column with the navigator pinned above it and the decoration
        // closing it.
        NavigatorColumn = 2
    };

    explicit ControlLayoutWidget(Mode mode);

    QWidget* addPinnedWidget(QWidget* widget);
    QVBoxLayout* sectionLayout() const { return m_sectionLayout; }
    bool isColumn() const { return m_mode == Column || m_mode == NavigatorColumn; }

    // A Mode; int, so that a pane of another kind can be told apart too.
    int m_mode;
    ButtonTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_sectionLayout = nullptr;
    TabWidget* m_scrollArea = nullptr;
    int m_pinnedCount = 0;

signals:
    void currentChanged(int index);

public slots:
    void currentTabChanged(int index) { emit currentChanged(index); }
};
