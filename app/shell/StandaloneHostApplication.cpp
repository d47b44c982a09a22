#include "app/shell/StandaloneHostApplication.h"

#include "app/headless/HeadlessExport.h"

#include "ipc/host/StandaloneHostAdapter.h"
#include "library/cache/MediaCache.h"
#include "library/exchange/Exporter.h"
#include "params/IGeneralFilter.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

StandaloneHostApplication::WindowOpener& windowOpener()
{
    static StandaloneHostApplication::WindowOpener opener;
    return opener;
}

} // namespace

void StandaloneHostApplication::setWindowOpener(WindowOpener opener)
{
    windowOpener() = std::move(opener);
}

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv)
{
    m_commandLine = CommandLine::parse(arguments().mid(1), importer());
    if (!m_commandLine.ok()) {
        QTimer::singleShot(0, this, [this] { fail(m_commandLine.error); });
        return;
    }
    if (m_commandLine.rejected.rejected) {
        const QString message = Importer::rejectedFilesMessage(m_commandLine.rejected);
        if (m_commandLine.showUI)
            QMessageBox::critical(nullptr, productName(), message, QMessageBox::Ok, QMessageBox::NoButton);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (m_commandLine.serverMode)
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsServer);
    else
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsStandAlone);
}

StandaloneHostApplication::~StandaloneHostApplication()
{
    m_headless.reset();
    if (m_filterModule)
        destroyGeneralFilter(m_filterModule);
    delete m_adapter;
}

void StandaloneHostApplication::fail(const QString& message)
{
    std::fprintf(stderr, "lumetra: %s\n", qPrintable(message));
    m_exitCode = 1;
    quit();
}

void StandaloneHostApplication::startAsServer()
{
    // The plug-in link's adapter is not part of this program yet.
    fail(tr("Server mode is not available in this build."));
}

void StandaloneHostApplication::startAsStandAlone()
{
    m_adapter = new StandaloneHostAdapter;
    exporter().setHostAdapter(m_adapter);
    m_filterModule = createGeneralFilter(0);
    if (!m_filterModule) {
        fail(tr("The filter module could not be created."));
        return;
    }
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
    RunUI();
}

void StandaloneHostApplication::RunUI()
{
    if (!windowOpener() || !windowOpener()(*this)) {
        emit filterDialogFailed();
        fail(tr("The filter window cannot be opened; use -no-ui with -s:<setting document> to render without it."));
    }
}

void StandaloneHostApplication::onQuitApp()
{
    // Let aborted or finishing renders come home before the cache goes.
    MediaCache::instance()->shutdown();
    quit();
}
