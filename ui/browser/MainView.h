#pragma once

#include <QGraphicsView>
#include <QWidget>

class MainScene;

// The view of the browser's scene: no scroll bars of its own (the scene
// scrolls its content), zoom slots for the window, file drops when the
// program runs standalone.
class MainView : public QGraphicsView
{
    Q_OBJECT
public:
    using QGraphicsView::QGraphicsView;

    MainScene* mainScene() const;
    void showOriginal(bool on);

public slots:
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void ZoomOneToOne();
    void ZoomGrid();
    void setZoomLevel(double zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The widget the window places in its layout: one view and its scene.
class MainWidget : public QWidget
{
    Q_OBJECT
public:
    MainWidget();
    // A widget for a scene that posts to another render server (tests).
    explicit MainWidget(MainScene* scene);

    MainView* view() const { return m_view; }
    MainScene* scene() const;

private:
    void build(MainScene* scene);
    MainView* m_view = nullptr;
};
