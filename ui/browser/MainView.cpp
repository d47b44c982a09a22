/*
 * Passes the window's commands and the view's events on to the scene. Each zoom slot looks the
 * scene up through a checked cast and does nothing if it is not a MainScene; resizing goes the
 * same way. Dropped URLs bypass the scene and go to the browser window. MainWidget ties one view
 * to one scene, either its own or one handed in.
 */
#include "ui/browser/MainView.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainScene.h"

#include "ipc/host/IHostAdapter.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// Shared by all three drag handlers, so a drop is taken on the same terms on which the drag was
// accepted.
bool acceptsDrop(const QMimeData* data)
{
    return BrowserHost::hostKind() == IHostAdapter::Standalone && data && data->hasUrls();
}

} // namespace

MainScene* MainView::mainScene() const
{
    return qobject_cast<MainScene*>(scene());
}

void MainView::showOriginal(bool on)
{
    if (MainScene* s = mainScene())
        s->showOriginal(on);
}

void MainView::ZoomIn()
{
    if (MainScene* s = mainScene())
        s->zoomIn();
}

void MainView::ZoomOut()
{
    if (MainScene* s = mainScene())
        s->zoomOut();
}

void MainView::ZoomFit()
{
    if (MainScene* s = mainScene())
        s->zoomToFit();
}

void MainView::ZoomOneToOne()
{
    if (MainScene* s = mainScene())
        s->zoomOneToOne();
}

void MainView::ZoomGrid()
{
    if (MainScene* s = mainScene())
        s->zoomGrid();
}

void MainView::setZoomLevel(double zoom)
{
    if (MainScene* s = mainScene())
        s->zoomToLevel(zoom, true);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the scene reacts to a view that has already handled its
    // new size.
    QGraphicsView::resizeEvent(event);
    if (MainScene* s = mainScene())
        s->viewResized();
}

void MainView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void MainView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void MainView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->mimeData()))
        return;
    if (IBrowserWindow* window = BrowserHost::window())
        window->urlsDropped(event->mimeData()->urls());
}

MainWidget::MainWidget()
{
    build(new MainScene(IBrowserRenderServer::mediaCache()));
}

MainWidget::MainWidget(MainScene* scene)
{
    build(scene);
}

void MainWidget::build(MainScene* s)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    m_view = new MainView;
    m_view->setObjectName(QStringLiteral("PreviewView"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_view->setFrameShape(QFrame::NoFrame);
    // Without this a scene smaller than the view would be centred in it, and positions worked out
    // from the view's width and height would be off.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The widget becomes the scene's owner, for a scene passed in as well, and deletes it along
    // with itself.
    s->setParent(this);
    s->setView(m_view);
    m_view->setScene(s);
    layout->addWidget(m_view);
    setLayout(layout);
}

MainScene* MainWidget::scene() const
{
    return m_view ? m_view->mainScene() : nullptr;
}
