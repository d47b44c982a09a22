#pragma once

#include "ui/browser/IBrowserWindow.h"

#include "tests/support/HostedTestApplication.h"

#include <QMainWindow>

class MainScene;
class MainWidget;
class QAction;
class QToolButton;

using TestApplication = HostedTestApplication;

// Stands in for the filter window: what the browser calls on it, a tool bar
// with a Grid button and a "Paste Preset" action.
class BrowserTestWindow : public QMainWindow, public IBrowserWindow
{
    Q_OBJECT
public:
    explicit BrowserTestWindow(MainScene* scene = nullptr);

    MainWidget* mainWidget() const { return widget; }
    MainScene* scene() const;

    void copyParameters(const MediaParams& from, MediaParams& to) override;
    QAction* pastePresetAction() const override { return pastePreset; }
    Qt::ApplicationState applicationState() const override { return appState; }
    void AddStepToUndoStack() override { ++undoSteps; }
    void urlsDropped(QList<QUrl> urls) override;

    int undoSteps = 0;
    int copies = 0;
    QList<QUrl> dropped;
    Qt::ApplicationState appState = Qt::ApplicationActive;
    QWidget* toolBarWidget = nullptr;
    QToolButton* gridButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWidget* widget;
    QAction* pastePreset;
};
