#pragma once

#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/window/LumetraWindow.h"
#include "ui/window/ThumbnailWidget.h"

#include "FilterWindowTestPeer.h"

#include "app/shell/UsageCounters.h"
#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"
#include "params/SettingKeys.h"
#include "tests/support/HostedTestApplication.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTest>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using WindowTestApplication = HostedTestApplication;

// The window with the outside world it waits for and asks scripted: the
// media cache's busy state, the unsaved-changes question, the exporter, the
// rejection message and the preset dialog.
class TestWindow : public LumetraWindow
{
public:
    bool renderBusy() override { return busyPolls > 0 ? (--busyPolls, true) : false; }
    void cancelAllRenders() override { ++cancelCalls; }
    void resumeRenders() override { ++resumeCalls; }
    bool askDiscardUnsavedChanges() override
    {
        ++questions;
        return discard;
    }
    void exportSelection(MediaListPtr items) override
    {
        ++exports;
        exported = items;
        if (realExport)
            LumetraWindow::exportSelection(items);
    }
    void showRejectedFiles(const QString& message) override { rejections.append(message); }
    bool saveCurrentPreset() override
    {
        ++presetDialogs;
        return presetSaved;
    }
    void stepSetting(int direction) override
    {
        settingSteps += direction;
        LumetraWindow::stepSetting(direction);
    }
    void settingsWidgetCreated() override
    {
        LumetraWindow::settingsWidgetCreated();
        if (whileBuilding)
            whileBuilding(this);
    }

    int settingSteps = 0; // the browser's position, as the keys moved it
    int busyPolls = 0;
    int cancelCalls = 0;
    int resumeCalls = 0;
    int questions = 0;
    bool discard = true;
    int exports = 0;
    bool realExport = false; // hand the selection to the application's exporter too
    MediaListPtr exported;
    QStringList rejections;
    int presetDialogs = 0;
    bool presetSaved = true;
    std::function<void(TestWindow*)> whileBuilding;
};

// Each test starts with fresh preferences, an empty media library and a
// window of the host kind it asks for.
class WindowTest : public ::testing::Test
{
protected:
    void TearDown() override { closeWindow(); }

    // `preferences` are stored (key paths as QSettings takes them) before
    // the window, a TestWindow or one of its own, is made; `whileBuilding`
    // runs inside its building, right after the preset browser is made.
    template <class Window = TestWindow>
    Window* open(int kind, const QStringList& images = {}, const QVariantMap& preferences = {},
                 std::function<void(TestWindow*)> whileBuilding = {})
    {
        closeWindow();
        QSettings().clear();
        // The usage-report question is answered, or it would wait for a
        // click 200 ms after the window is built.
        QSettings().setValue(QStringLiteral("FilterDialog/AnalyticsEnabled"), false);
        for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it)
            QSettings().setValue(it.key(), it.value());
        clearLibrary();
        uiUsageCounts().clear();
        WindowTestApplication::instance()->host.kind = kind;
        if (!images.isEmpty())
            WindowTestApplication::instance()->importer().ImportFileList(images, nullptr);
        auto made = std::make_shared<Window>();
        WindowTestApplication::instance()->window = made;
        made->whileBuilding = std::move(whileBuilding);
        made->prepareToShow();
        made->show();
        QCoreApplication::processEvents();
        window = made.get();
        return made.get();
    }
    void closeWindow()
    {
        if (!window)
            return;
        peer(window).openingHelp() = false;
        window->busyPolls = 0;
        window->discard = true;
        window->hide();
        WindowTestApplication::instance()->window.reset();
        window = nullptr;
        QCoreApplication::processEvents();
    }
    static void clearLibrary()
    {
        const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::AnyKind, 0);
        if (items)
            for (const MediaItemPtr& item : *items)
                DBManager::instance()->RemoveItem(item);
    }
    static MediaListPtr images() { return DBManager::instance()->GetItems(MediaItem::ImageKind, 0); }
    static int count(const char* event) { return uiUsageCounts().value(QLatin1String(event)); }

    TestWindow* window = nullptr;
};
