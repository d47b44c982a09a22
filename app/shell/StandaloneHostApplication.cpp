#include "app/shell/StandaloneHostApplication.h"

#include "app/headless/HeadlessExport.h"
#include "app/shell/Analytics.h"
#include "app/shell/SessionUsage.h"
#include "app/shell/UsageCounters.h"
#include "app/shell/Preferences.h"
#include "app/shell/ApplicationFilterHost.h"
#include "app/shell/SingleInstance.h"

#include "base/qt/AssertionManager.h"
#include "base/qt/RetryTimer.h"
#include "base/qt/VxThreadPool.h"
#include "imageio/ColorManager.h"
#include "imageio/ImageIO2Factory.h"
#include "imageio/PhotoshopImageIO2.h"
#include "ipc/host/RemoteHostAdapter.h"
#include "ipc/host/StandaloneHostAdapter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "params/GeneralFilter.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"
#include "library/cache/MediaCache.h"
#include "library/exchange/Exporter.h"
#include "params/IGeneralFilter.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <cstdio>

Q_LOGGING_CATEGORY(lcShell, "lumetra.app")

namespace {

StandaloneHostApplication::WindowOpener& windowOpener()
{
    static StandaloneHostApplication::WindowOpener opener;
    return opener;
}

StandaloneHostApplication::FileOpenDialog& fileOpenDialog()
{
    static StandaloneHostApplication::FileOpenDialog dialog;
    return dialog;
}

} // namespace

void StandaloneHostApplication::setWindowOpener(WindowOpener opener)
{
    windowOpener() = std::move(opener);
}

void StandaloneHostApplication::setFileOpenDialog(FileOpenDialog dialog)
{
    fileOpenDialog() = std::move(dialog);
}

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv, const QStringList& paths)
    : BaseGraphicsApplication(argc, argv)
{
    // The program ends only through onQuitApp or a failed start.
    setQuitOnLastWindowClosed(false);
    // The application's own share of the outcome runs first; the start
    // slots connect the adapter's (and the quit) after these.
    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &StandaloneHostApplication::onCancel);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, this, &StandaloneHostApplication::onOK);

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!paths.isEmpty())
        arguments << QStringLiteral("--") << paths;
    m_commandLine = CommandLine::parse(arguments, importer());
    m_imageList = m_commandLine.imageList;
    filterHostImpl().setHostKind(m_commandLine.serverMode ? IHostAdapter::PluginSession : IHostAdapter::Standalone);
    if (!m_commandLine.ok()) {
        QTimer::singleShot(0, this, [this] { fail(m_commandLine.error); });
        return;
    }
    if (m_commandLine.rejected.rejected)
        showRejected(m_commandLine.rejected);
    if (m_commandLine.serverMode)
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsServer);
    else
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsStandAlone);
}

StandaloneHostApplication::~StandaloneHostApplication()
{
    pollTimer.stop();
    m_headless.reset();
    // The window goes before what it may still use.
    mainWindowRef.reset();
    if (m_filterModule)
        destroyGeneralFilter(m_filterModule);
    delete m_adapter;
    sharedBlock.reset();
}

void StandaloneHostApplication::fail(const QString& message)
{
    std::fprintf(stderr, "lumetra: %s\n", qPrintable(message));
    m_exitCode = 1;
    quit();
}

void StandaloneHostApplication::showRejected(const RejectedFiles& rejected)
{
    const QString message = Importer::rejectedFilesMessage(rejected);
    if (m_commandLine.showUI)
        QMessageBox::critical(nullptr, productName(), message, QMessageBox::Ok, QMessageBox::NoButton);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void StandaloneHostApplication::VxAssertFailed(QString fileName, uint lineNumber, QString function, void* result)
{
    AssertionManager::instance();
    AssertionManager::reportForwardedFailure(fileName, lineNumber, function, result);
}

void StandaloneHostApplication::startAsServer()
{
    // What the plug-in link drives in the rest of the program.
    RemoteHostServices services;
    services.importHostImage = [this](RemoteHostAdapter& adapter) { importer().ImportHostImage(adapter); };
    services.hostDocumentReplaced = [] {
        for (const MediaItemPtr& item : DBManager::instance()->GetItemsForPath(QLatin1String(kHostImagePath)))
            MediaCache::instance()->ForgetImage(item->id);
    };
    services.setHostItemParameters = [](const ParameterValues& values) {
        auto set = std::make_shared<MediaParams>();
        set->assignFrom(values);
        const std::pair<int, int> described[] = {{kKeyLanguageNames, kKeySettingName},
                                                 {kKeyLanguageCategories, kKeySettingCategory},
                                                 {kKeyLanguageDescriptions, kKeySettingDescription}};
        for (const auto& pair : described)
            if (!set->contains(pair.first))
                set->setValue(pair.first, QVariantMap{{uiLanguage(), set->getString(pair.second)}});
        const MediaListPtr items = DBManager::instance()->GetItems(1, 0);
        if (items && !items->isEmpty())
            items->first()->SetParams(set);
    };
    services.parametersForPlugin = [] {
        MediaParams set;
        const MediaListPtr items = DBManager::instance()->GetItems(1, 0);
        if (items && !items->isEmpty())
            set = items->first()->GetParams();
        if (GeneralFilter::current && GeneralFilter::current->filter())
            GeneralFilter::current->filter()->mergeParams(set);
        return set.values();
    };
    services.runFinalRender = [this] {
        MediaCache::instance()->Resume();
        exporter().Run(DBManager::instance()->GetItems(1, 0));
        return exporter().isRunning();
    };
    services.newLayerInfo = [this] {
        NewLayerInfo info;
        if (m_filterModule) {
            info.filterName = m_filterModule->filterName();
            info.uniqueName = m_filterModule->uniqueName();
            info.settingName = m_filterModule->currentSettingName();
            info.newLayerMode = m_filterModule->newLayerKind();
        }
        return info;
    };
    services.bringToFront = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("FilterWindow")) {
                widget->activateWindow();
                return;
            }
    };
    services.tellUser = [](const QString& text) {
        std::fprintf(stderr, "lumetra: %s\n", qPrintable(text));
        // The program quits once this returns, and the window's work with
        // it: the user must have read why. Without a screen nobody can
        // answer a box, and the log line above is all there is.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return;
        QMessageBox box(QMessageBox::Critical, productName(), text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    services.quit = [this](int code) {
        m_exitCode = code;
        onQuitApp();
    };
    services.gammaForProfile = [](const IccProfilePtr& profile) {
        return ColorManager::gammaForFormat(PixelFormat::SpaceEmbeddedProfile, profile);
    };

    QString error;
    RemoteHostAdapter* adapter = createRemoteHostAdapter(m_commandLine.serverName, m_commandLine.clientPid,
                                                         std::move(services), nullptr, &error);
    if (!adapter) {
        fail(error);
        return;
    }
    m_adapter = adapter;
    exporter().setHostAdapter(adapter);
    PhotoshopImageIO2::setHost(adapter);
    setHostImageIO2Maker(&PhotoshopImageIO2::make);
    m_filterModule = createGeneralFilter(0);
    if (!m_filterModule) {
        fail(tr("The filter module could not be created."));
        return;
    }
    connect(this, &StandaloneHostApplication::filterDialogAccepted, adapter, &RemoteHostAdapter::onOK);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, adapter, &RemoteHostAdapter::onCancel);
    connect(adapter, &IHostAdapter::exitApplication, this, &StandaloneHostApplication::onQuitApp);
    connect(adapter, &IHostAdapter::showUI, this, &StandaloneHostApplication::RunUI);
    // A host abort stops the final render.
    connect(adapter, &RemoteHostAdapter::cancelled, &exporter(), &Exporter::OnCancelExport);
}

void StandaloneHostApplication::startAsStandAlone()
{
    m_adapter = new StandaloneHostAdapter;
    filterHostImpl().setHostKind(m_adapter->hostKind());
    exporter().setHostAdapter(m_adapter);
    // A start with setting documents or without interface keeps to itself.
    if (m_commandLine.settingList.isEmpty() && m_commandLine.showUI) {
        if (handOverToRunningInstance()) {
            quit();
            return;
        }
        connect(&pollTimer, &QTimer::timeout, this, &StandaloneHostApplication::CheckForClients);
        pollTimer.start(1000);
    }
    m_filterModule = createGeneralFilter(0);
    if (!m_filterModule) {
        fail(tr("The filter module could not be created."));
        return;
    }
    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &StandaloneHostApplication::onQuitApp);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, m_adapter, &IHostAdapter::onOK);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, m_adapter, &IHostAdapter::onCancel);
    connect(m_adapter, &IHostAdapter::exitApplication, this, &StandaloneHostApplication::onQuitApp);
    // A window the user closed with OK must end the program too: nothing
    // else would once it is gone. An external editor quits when its export
    // has finished (onOK).
    if (m_adapter->hostKind() == IHostAdapter::Standalone)
        connect(this, &StandaloneHostApplication::filterDialogAccepted, this, &StandaloneHostApplication::onQuitApp);

    if (!m_commandLine.showUI) {
        m_headless = std::make_unique<HeadlessExport>(exporter());
        connect(m_headless.get(), &HeadlessExport::finished, this, [this](int code) {
            m_exitCode = code;
            onQuitApp();
        });
        QString error;
        if (!m_headless->start(m_commandLine.imageList, m_commandLine.settingList, error))
            fail(error);
        return;
    }
    QTimer::singleShot(0, this, &StandaloneHostApplication::RunUI);
}

bool StandaloneHostApplication::handOverToRunningInstance()
{
    sharedBlock = std::make_unique<SingleInstance>(SingleInstance::keyFor(
        QCoreApplication::applicationName(), m_adapter->hostKind(), SingleInstance::currentSession()));
    // The running instance has another working folder: hand over absolute paths.
    QStringList images;
    for (const QString& path : m_imageList)
        images.append(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    const SingleInstance::Result result = sharedBlock->handOver(images);
    // Every box comes after the block is unlocked.
    if (!result.dropped.isEmpty()) {
        const QString message =
            tr("These images do not fit into the hand-over to the running %1 and were not opened:\n\n%2")
                .arg(productName(), result.dropped.join(QLatin1Char(',')));
        std::fprintf(stderr, "lumetra: %s\n", qPrintable(message));
        QMessageBox::warning(nullptr, productName(), message, QMessageBox::Ok, QMessageBox::NoButton);
    }
    switch (result.role) {
    case SingleInstance::Role::HandedOver: return true;
    case SingleInstance::Role::First: return false;
    case SingleInstance::Role::OnItsOwn:
        // This start still opens: an unusable block must not stop the user.
        qCWarning(lcShell).noquote() << result.problem;
        return false;
    }
    return false;
}

void StandaloneHostApplication::CheckForClients()
{
    if (!sharedBlock)
        return;
    // The paths leave the block under its lock before anything is shown, so
    // no box is open while another process waits for the lock and a poll
    // during the box cannot take the same paths again.
    QStringList paths;
    if (!sharedBlock->takePending(paths) || paths.isEmpty())
        return;
    importPaths(paths);
    if (QWidget* window = QApplication::activeWindow())
        window->activateWindow();
}

void StandaloneHostApplication::importPaths(const QStringList& paths)
{
    RejectedFiles rejected;
    for (const QString& path : paths)
        importer().ImportPath(path, m_imageList, &rejected);
    if (rejected.rejected)
        showRejected(rejected);
}

void StandaloneHostApplication::RunUI()
{
    if (!m_filterModule) {
        QMessageBox::critical(nullptr, productName(),
                              tr("General error processing image.  Reinstalling the product may fix the problem. (2)"),
                              QMessageBox::Ok);
        emit filterDialogFailed();
        if (!m_commandLine.serverMode)
            fail(tr("The filter module is missing."));
        return;
    }
    // Usage reports start with the first window, before it is built.
    if (!m_reportsStarted) {
        m_reportsStarted = true;
        Analytics::instance().start();
    }
    try {
        std::shared_ptr<QWidget> window = windowOpener() ? windowOpener()(*this) : nullptr;
        if (!window) {
            emit filterDialogFailed();
            // Nothing else would end a standalone run without a window.
            if (!m_commandLine.serverMode)
                fail(tr("The filter window cannot be opened; use -no-ui with -s:<setting document> to render "
                        "without it."));
            return;
        }
        mainWindowRef = window;
        // By name: the window class lives above this folder.
        if (window->metaObject()->indexOfSignal("mainWindowClosed()") >= 0)
            connect(window.get(), SIGNAL(mainWindowClosed()), this, SLOT(onMainWindowClose()), Qt::UniqueConnection);
        ShowFileOpenIfNeeded();
    } catch (...) {
        QMessageBox::critical(nullptr, productName(), tr("The operation failed."), QMessageBox::Ok);
        emit filterDialogFailed();
        if (!m_commandLine.serverMode)
            fail(tr("The operation failed."));
    }
}

void StandaloneHostApplication::ShowFileOpenIfNeeded()
{
    if (!m_adapter || m_adapter->hostKind() != IHostAdapter::Standalone || !mainWindowRef || !fileOpenDialog())
        return;
    const MediaListPtr images = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    if (images && !images->isEmpty())
        return;
    fileOpenDialog()(*this, mainWindowRef.get());
}

bool StandaloneHostApplication::event(QEvent* e)
{
    if (e->type() != QEvent::FileOpen)
        return BaseGraphicsApplication::event(e);
    if (!m_adapter)
        return true; // before the start: nowhere to take the file yet
    if (m_adapter->hostKind() == IHostAdapter::PluginSession)
        return BaseGraphicsApplication::event(e);
    importPaths({static_cast<QFileOpenEvent*>(e)->file()});
    return true;
}

void StandaloneHostApplication::onMainWindowClose()
{
    QWidget* window = mainWindowRef.get();
    if (!window)
        return;
    // The window reports its close from inside its close handling; the
    // outcome follows once it is really hidden.
    if (window->isVisible()) {
        retryLater(closeCheckTimer, this, 5, &StandaloneHostApplication::onMainWindowClose);
        return;
    }
    if (closeCheckTimer)
        closeCheckTimer->stop();
    const QVariant result = window->property("cancelResult");
    if (!result.isValid() || result.toInt() != 0)
        emit filterDialogCanceled();
    else
        emit filterDialogAccepted();
}

void StandaloneHostApplication::onOK()
{
    if (accepted)
        return;
    accepted = true;
    if (m_adapter && m_adapter->hostKind() == IHostAdapter::ExternalEditor) {
        // The external application waits for its images: write them back,
        // then quit.
        connect(&exporter(), &Exporter::FinishedRendering, this, &StandaloneHostApplication::onExternalEditWritten,
                Qt::UniqueConnection);
        MediaCache::instance()->Resume();
        exportMedia(DBManager::instance()->GetItems(MediaItem::ImageKind, 0));
    }
}

void StandaloneHostApplication::onExternalEditWritten()
{
    // A photograph that was not written (another program changed it while
    // it rendered, a full disk) keeps its edit: the window comes back, and
    // the user applies again or leaves. Quitting would lose the edit.
    QWidget* window = mainWindowRef.get();
    if (window && exporter().failedCount() > 0 && !m_quitting) {
        accepted = false;
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    onQuitApp();
}

void StandaloneHostApplication::onCancel()
{
    cancelled = true;
}

void StandaloneHostApplication::onQuitApp()
{
    // The waits below process events, which may ask to quit again; the
    // running quit finishes the job.
    if (m_quitting)
        return;
    m_quitting = true;

    const int kind = m_adapter ? m_adapter->hostKind() : IHostAdapter::Standalone;
    const bool sessionCounts = kind != IHostAdapter::PluginSession || (m_adapter && m_adapter->isSessionActive());
    if (kind == IHostAdapter::Standalone) {
        const bool unsaved = m_filterModule && GeneralFilter::current && GeneralFilter::current->hasUnsavedChanges();
        cancelled = unsaved;
        accepted = !unsaved;
    }
    m_exitPaths.clear();
    if (sessionCounts) {
        if (cancelled)
            m_exitPaths.append(QStringLiteral("Canceled"));
        if (accepted)
            m_exitPaths.append(QStringLiteral("OK"));
        if (!cancelled && !accepted)
            m_exitPaths.append(QStringLiteral("Exited"));
    }

    if (sessionCounts && m_reportsStarted) {
        sendSessionSpecs();
        for (const QString& path : m_exitPaths)
            Analytics::instance().recordEvent(QStringLiteral("Session"), QStringLiteral("ExitPath"), path);
    }
    // Bounded: waits at most five seconds for uploads.
    if (m_reportsStarted)
        Analytics::instance().flushOnQuit();

    // Renders still running deliver on this thread: let them come home.
    // The quit often runs inside the delivery of a posted event, where the
    // event loop's own pass can leave a completion posted meanwhile in the
    // queue: send the posted events too.
    while (MediaCache::instance()->IsBusy()) {
        QThread::msleep(50);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
    VxThreadPool::instance()->stopAllThreads();
    MediaCache::instance()->shutdown();
    quit();
}

void StandaloneHostApplication::sendUIUsage()
{
    SessionUsage::sendUIUsage(Analytics::instance(), uiUsageCounts(), uiStateValues());
}

void StandaloneHostApplication::sendSessionSpecs()
{
    Analytics& reports = Analytics::instance();
    const QString session = QStringLiteral("Session");
    sendUIUsage();
    const int kind = m_adapter ? m_adapter->hostKind() : IHostAdapter::Standalone;
    if (m_adapter && (kind == IHostAdapter::ExternalEditor || kind == IHostAdapter::PluginSession))
        reports.recordEvent(session, QStringLiteral("HostVersion"), m_adapter->hostVersionString());
    const char* launched = kind == IHostAdapter::Standalone       ? "Standalone"
                           : kind == IHostAdapter::ExternalEditor ? "External"
                           : kind == IHostAdapter::PluginSession  ? "Plugin"
                                                                  : "Error";
    reports.recordEvent(session, QStringLiteral("LaunchedAs"), QLatin1String(launched));
    reports.recordEvent(session, QStringLiteral("Version"), productVersionString());
    reports.recordEvent(session, QStringLiteral("SessionLength"), SessionUsage::sessionLengthText(sessionElapsedMs()));
    if (reports.isRecording()) {
        QSettings settings;
        settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
        const int limitRuns = settings.value(QLatin1String(Preferences::kReportCountLimitReached), 0).toInt();
        if (limitRuns != 0) {
            reports.recordEvent(session, QLatin1String(Preferences::kReportCountLimitReached),
                                QString::number(limitRuns));
            settings.remove(QLatin1String(Preferences::kReportCountLimitReached));
        }
    }
    if (m_adapter && kind != IHostAdapter::Standalone && kind != IHostAdapter::ExternalEditor) {
        if (m_adapter->isInSmartLayer())
            reports.recordEvent(session, QStringLiteral("InSmartLayer"), QStringLiteral("YES"));
        if (m_adapter->isPlayedBackInAction())
            reports.recordEvent(session, QStringLiteral("playedBackInAction"), QStringLiteral("YES"));
    }
}
