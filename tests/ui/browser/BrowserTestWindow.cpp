/*
 * Wraps a browser widget in a main window and wires the menu action and Grid button straight to
 * its scene and view. Calls the browser makes through the window interface leave counts or values
 * in public members, which a test reads afterwards.
 */
#include "BrowserTestWindow.h"

#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"

#include "library/exchange/Importer.h"

#include <QAction>
#include <QApplicationStateChangeEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolButton>

BrowserTestWindow::BrowserTestWindow(MainScene* scene)
    : widget(scene ? new MainWidget(scene) : new MainWidget())
{
    setCentralWidget(widget);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    pastePreset = edit->addAction(QStringLiteral("Paste Preset"));
    pastePreset->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    // Disabled, so Ctrl+V does nothing until a holder of pastePresetAction() enables it.
    pastePreset->setEnabled(false);
    connect(pastePreset, &QAction::triggered, widget->scene(), &MainScene::pasteSetting);

    toolBarWidget = new QWidget;
    toolBarWidget->setObjectName(QStringLiteral("mainToolBar"));
    auto* layout = new QHBoxLayout(toolBarWidget);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addStretch();
    gridButton = new QToolButton;
    gridButton->setText(QStringLiteral("Grid"));
    layout->addWidget(gridButton);
    layout->addStretch();
    toolBarWidget->setAutoFillBackground(true);
    connect(gridButton, &QToolButton::clicked, widget->view(), &MainView::ZoomGrid);
    widget->scene()->setToolBar(toolBarWidget);
    // On the application object the filter sees events for other objects too, so eventFilter picks
    // out state changes and passes everything on.
    qApp->installEventFilter(this);
}

MainScene* BrowserTestWindow::scene() const
{
    return widget->scene();
}

void BrowserTestWindow::copyParameters(const MediaParams& from, MediaParams& to)
{
    ++copies;
    to = from;
}

void BrowserTestWindow::urlsDropped(QList<QUrl> urls)
{
    // Recorded before the cast, so the list is kept even when the application is of another class.
    dropped = urls;
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(qApp)) {
        QStringList paths;
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        // One file URL and one web URL give one path here; with no local files the call still
        // happens, with an empty list.
        app->importer().ImportFiles(paths, nullptr);
    }
}

bool BrowserTestWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationStateChange)
        appState = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
    return QMainWindow::eventFilter(watched, event);
}
