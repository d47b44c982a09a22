#pragma once

#include "imageio/PhotoshopImageIO2.h"
#include "ipc/core/ClientProxy.h"
#include "ipc/host/HostProgram.h"
#include "ipc/host/IHostAdapter.h"
#include "ipc/host/HostBandTransfer.h"
#include "ipc/host/MessageGuard.h"
#include "ipc/host/RemoteHostServices.h"
#include "ipc/host/RemoteHostTimings.h"
#include "ipc/host/RemoteSession.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

// The program's side of one run of the filter plug-in: its host adapter,
// its end of the link and the guard that ends the program when the
// plug-in's process goes. What the plug-in announced is kept by the
// session, the pixels travel through the band transfer, and requests pass
// the message guard.
class RemoteHostAdapter : public IHostAdapter, public ClientProxy, public HostDocumentAccess
{
    Q_OBJECT
public:
    // Throws std::runtime_error or InterProcessException when the plug-in's
    // channel cannot be opened.
    RemoteHostAdapter(const QString& sessionName, int clientPid, RemoteHostServices services,
                      RemoteHostTimings timings = RemoteHostTimings(), QObject* parent = nullptr);
    ~RemoteHostAdapter() override;

    // IHostAdapter
    void getForegroundColor(int32_t& model, uint16_t components[4]) override;
    void getBackgroundColor(int32_t& model, uint16_t components[4]) override;
    bool canOutputToNewLayer() override { return m_session.hostFlag(8); }
    bool isTransparencyMask() override { return m_session.hostFlag(12); }
    bool isWholeImageSelected() override { return m_session.hostFlag(13); }
    bool isStandalone() override { return false; }
    // The host program that loaded the plug-in, seen through its process
    // ("PS 25.1"; "VersionError" when it cannot be seen or its file has no
    // version record).
    QString hostVersionString() override;
    static QString describeHost(const HostProgram& host);
    bool hasScriptParameters() override { return m_session.hostFlag(14); }
    bool isInSmartLayer() override { return m_session.hostFlag(15); }
    bool isPlayedBackInAction() override { return m_session.hostFlag(16); }
    bool hasSelection() override;
    bool isApplyDirectly() override { return m_applyDirectly; }
    bool isSessionActive() override { return m_sessionActive; }
    int32_t hostKind() override { return PluginSession; }
    int32_t bytesPerSample() override;

    IntRect selectionRect();
    IntRect getHostImageRect() override;
    PixelFormat getPixelFormat();
    bool sessionValid() const;

    // Host document (HostDocumentAccess)
    std::shared_ptr<VxImageBuffer> getHostImage() override;
    bool hostImageReadFailed() override { return m_transfer.documentReadFailed(); }
    std::shared_ptr<VxImageBuffer> getHostMask() override;
    bool hasHostMask() override;
    int writeOutputPixels(std::shared_ptr<VxImageBuffer> buffer) override;

    // Progress and abort of a render for the host; safe on render threads.
    bool isAborted() override;
    void update(double fraction) override;
    // Sends msgRenderFailure with the reason.
    void reportRenderFailure(const QString& reason) override;
    void cancel() { m_cancel = true; }

    // The output block's current name (tests look at its growth).
    std::string outputBlockName() const;

signals:
    void cancelled();

public slots:
    void onOK() override;
    void onCancel() override;
    void onFinishedRendering(int32_t imageId, int32_t result) override;
    void processClientMessage();
    void requestCancel();

private:
    void endAfterClientDeath();
    void exitForKeepAlive();

    void onHostInfo(const msgBase* m);
    void onShowUI(const msgBase* m);
    void onHideUI(const msgBase* m);
    void onBringToFront(const msgBase* m);
    void onExit(const msgBase* m);
    void onKeepAlive(const msgBase* m);
    void onSessionStart(const msgBase* m);
    void onSessionUpdate(const msgBase* m);
    void onRender(const msgBase* m);
    void onSetApplyDirectly(const msgBase* m);
    void onSetParameters(const msgBase* m);
    void onGetParameters(const msgBase* m);
    void onGetParametersSize(const msgBase* m);
    void onGetNewLayerParameters(const msgBase* m);
    void onProgress(const msgBase* m);

    QByteArray blobForPlugin();

    std::atomic<bool> m_cancel{false};
    QTimer m_pollTimer;
    QElapsedTimer m_activity;
    QString m_sessionName;
    int m_clientPid;
    bool m_keepAliveSet = false;
    QElapsedTimer m_keepAliveClock;
    std::int64_t m_keepAliveMs = 0;
    bool m_applyDirectly = false;
    bool m_sessionActive = false;
    RemoteSession m_session;

    RemoteHostServices m_services;
    RemoteHostTimings m_timings;
    MessageGuard m_guard;
    HostBandTransfer m_transfer;
    bool m_finishedSent = false;
    // The plug-in's process has ended: nobody waits for anything any more.
    bool m_clientGone = false;
};

// The factory the application's server start calls: null, with the reason
// in `error`, when the plug-in's channel cannot be opened or the client
// process is not the user's. The guard's times are the defaults with the
// environment's overrides (RemoteHostTimings::withEnvironment).
RemoteHostAdapter* createRemoteHostAdapter(const QString& serverName, int clientPid, RemoteHostServices services,
                                           QObject* parent, QString* error = nullptr);
