/*
 * Runs the program's end of a plug-in session from a timer: each tick asks the message guard to
 * serve a message, and the handler registered for its selector updates the session, moves pixels
 * through the band transfer or calls one of the services. Queries about the host are answered from
 * what the session has stored, so they mean something only after the host information and session
 * start have arrived. Handlers run on the GUI thread, while a render may report progress from its
 * own threads; the two meet in the atomic cancel flag. The session ends by an exit message, an
 * expired keep-alive, the death of the plug-in's process or a broken link.
 */
#include "ipc/host/RemoteHostAdapter.h"

#include "base/core/PreferenceKeys.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/LinkResult.h"
#include "ipc/core/ProxyChannel.h"
#include "ipc/host/LinkLogging.h"
#include "params/SettingKeys.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The transfer is handed the guard, the session, the timings and the cancel flag from this object,
// so those members must stay declared before it in the class. Polling starts last, once every
// handler is registered, at the fast interval used for setting up.
RemoteHostAdapter::RemoteHostAdapter(const QString& sessionName, int clientPid, RemoteHostServices services,
                                     RemoteHostTimings timings, QObject* parent)
    : IHostAdapter(parent)
    , ClientProxy(sessionName.toStdString(), clientPid)
    , m_pollTimer(this)
    , m_sessionName(sessionName)
    , m_clientPid(clientPid)
    , m_services(std::move(services))
    , m_timings(timings)
    , m_guard(*this)
    , m_transfer(
          *this, m_guard, sessionName.toStdString(), m_session, m_timings, m_cancel,
          [this] { return getPixelFormat(); },
          // The session ends as a cancel, on the GUI thread.
          [this] { QTimer::singleShot(0, this, &RemoteHostAdapter::requestCancel); })
{
    // Exit, keep-alive, a new session or render wait for a delivery in
    // progress to return.
    const auto deferrable = [this](std::int32_t selector, void (RemoteHostAdapter::*handler)(const msgBase*)) {
        // The guard wraps the handler, so a message that arrives in the middle of a delivery is
        // kept until that delivery has returned instead of changing the session underneath it.
        registerHandler(selector, m_guard.deferrable([this, handler](const msgBase* m) { (this->*handler)(m); }));
    };
    // Handlers registered directly, like this one, are not held back by a delivery in progress.
    // They must therefore not replace the document or start a render.
    registerHandler(LinkSelector::HostInfo, [this](const msgBase* m) { onHostInfo(m); });
    deferrable(LinkSelector::ShowUI, &RemoteHostAdapter::onShowUI);
    deferrable(LinkSelector::HideUI, &RemoteHostAdapter::onHideUI);
    registerHandler(LinkSelector::BringToFront, [this](const msgBase* m) { onBringToFront(m); });
    deferrable(LinkSelector::Exit, &RemoteHostAdapter::onExit);
    deferrable(LinkSelector::KeepAlive, &RemoteHostAdapter::onKeepAlive);
    deferrable(LinkSelector::SessionInfoStart, &RemoteHostAdapter::onSessionStart);
    deferrable(LinkSelector::SessionInfoUpdate, &RemoteHostAdapter::onSessionUpdate);
    deferrable(LinkSelector::Render, &RemoteHostAdapter::onRender);
    registerHandler(LinkSelector::SetApplyDirectly, [this](const msgBase* m) { onSetApplyDirectly(m); });
    registerHandler(LinkSelector::SetParameters, [this](const msgBase* m) { onSetParameters(m); });
    registerHandler(LinkSelector::GetParameters, [this](const msgBase* m) { onGetParameters(m); });
    registerHandler(LinkSelector::GetParametersSize, [this](const msgBase* m) { onGetParametersSize(m); });
    registerHandler(LinkSelector::GetNewLayerParameters, [this](const msgBase* m) { onGetNewLayerParameters(m); });
    // This must not be deferrable: it brings the acknowledgment that a delivery in progress waits
    // for, and holding it back until the delivery returns would let the wait run into its timeout.
    registerHandler(LinkSelector::WriteOutputPixelsResult,
                    [this](const msgBase* m) { m_transfer.onWriteOutputPixelsResult(m); });
    // Registered directly so that a cancel from the host sets the flag even while a delivery is
    // running.
    registerHandler(LinkSelector::Progress, [this](const msgBase* m) { onProgress(m); });

    connect(&m_pollTimer, &QTimer::timeout, this, &RemoteHostAdapter::processClientMessage);
    m_pollTimer.start(m_timings.fastPollMs);
    m_activity.start();
}

RemoteHostAdapter::~RemoteHostAdapter() = default;

// One tick of the poll timer. A served message ends the tick, so the keep-alive deadline and the
// check of the plug-in's process are only reached when nothing was waiting.
void RemoteHostAdapter::processClientMessage()
{
    try {
        // Remembered before serving, because the handler may itself set a deadline. Without it, a
        // keep-alive message would cancel the deadline it has just started.
        const bool hadDeadline = m_keepAliveSet;
        if (m_guard.serveOne(0)) {
            m_activity.restart();
            if (hadDeadline || !m_keepAliveSet)
                m_keepAliveSet = false;
            return;
        }
        // Tested before the idle check, so an expired deadline ends the program even while the
        // plug-in's process is still running.
        if (m_keepAliveSet && m_keepAliveClock.elapsed() >= m_keepAliveMs) {
            exitForKeepAlive();
            // The adapter may already be gone or shutting down here, so no member may be touched
            // after the call.
            return;
        }
        if (m_activity.elapsed() <= m_timings.watchIdleMs)
            return;
        // A living process restarts the idle clock, so with the default of 3000 ms the process is
        // looked up about once in three quiet seconds and not at every tick.
        if (isPeerAlive()) {
            m_activity.restart();
            return;
        }
        endAfterClientDeath();
    } catch (const std::exception& e) {
        // Never let an exception unwind through the event loop.
        qCWarning(lcLink, "the link to the plug-in failed: %s", e.what());
        // Polling stops before the user is told: a dialog can run its own event loop, in which
        // further ticks would fail again and stack up messages.
        m_pollTimer.stop();
        m_cancel = true;
        // The user is waiting in the host for a result that will not come.
        if (m_services.tellUser)
            m_services.tellUser(tr("The connection to the image editor has failed (%1).  The filter will now exit.")
                                    .arg(QString::fromLocal8Bit(e.what())));
        if (m_services.quit)
            m_services.quit(1);
    }
}

// Ends the session once the plug-in's process is gone. The exit code is 0 here, while a failed
// link quits with 1.
void RemoteHostAdapter::endAfterClientDeath()
{
    m_pollTimer.stop();
    // Set before the cancel is announced, because a render that stops in answer to it may call
    // onFinishedRendering, which must then send nothing.
    m_clientGone = true;
    m_cancel = true;
    emit cancelled();
    if (m_services.tellUser)
        m_services.tellUser(tr("An unexpected error has occurred.  The filter will now exit."));
    if (m_services.quit)
        m_services.quit(0);
}

// Leaves without the quit path or a word to the user. The timer and deadline are cleared first, so
// that nothing fires again where the exitProcess service returns.
void RemoteHostAdapter::exitForKeepAlive()
{
    m_pollTimer.stop();
    m_keepAliveSet = false;
    if (m_services.exitProcess) {
        m_services.exitProcess(0);
        return;
    }
    // Our endpoint removes the names it owns (its channel and, after the
    // hand-over, the plug-in's) as it goes; then leave at once.
    delete this;
    // std::_Exit runs no destructors, which is why the adapter had to be deleted explicitly just
    // before.
    std::_Exit(0);
}

// --- host queries ----------------------------------------------------------

void RemoteHostAdapter::getBackgroundColor(int32_t& model, uint16_t components[4])
{
    m_session.hostColor(14, model, components);
}

void RemoteHostAdapter::getForegroundColor(int32_t& model, uint16_t components[4])
{
    m_session.hostColor(22, model, components);
}

QString RemoteHostAdapter::hostVersionString()
{
    return describeHost(hostProgramOf(m_clientPid));
}

QString RemoteHostAdapter::describeHost(const HostProgram& host)
{
    // A program that cannot be seen, or whose file carries no version
    // record (every native program), has no version to report.
    if (!host.known() || !host.hasVersion())
        return QStringLiteral("VersionError");
    // The name is compared in lower case, and the test for Elements comes second because those
    // names contain "photoshop" too: "Photoshop.exe" is described as PS, "PhotoshopElements.exe"
    // as PSE, and any other program under its own base name.
    const QString base = QFileInfo(host.path).baseName();
    const QString lower = base.toLower();
    if (!lower.contains(QLatin1String("photoshop")))
        return host.describe(base);
    return host.describe(lower.contains(QLatin1String("elements")) ? QStringLiteral("PSE") : QStringLiteral("PS"));
}

bool RemoteHostAdapter::sessionValid() const
{
    return m_session.current().valid();
}

bool RemoteHostAdapter::hasSelection()
{
    return m_session.current().selectionCase != 0;
}

int32_t RemoteHostAdapter::bytesPerSample()
{
    return m_session.current().bytesPerChannel;
}

IntRect RemoteHostAdapter::selectionRect()
{
    return m_session.current().selectionBounds;
}

IntRect RemoteHostAdapter::getHostImageRect()
{
    return m_session.current().imageRect;
}

bool RemoteHostAdapter::hasHostMask()
{
    return m_session.current().maskRead;
}

// The session's format keeps its own gamma unless the document has a profile and the service is
// there to work one out. The transfer also asks for the format through this method.
PixelFormat RemoteHostAdapter::getPixelFormat()
{
    PixelFormat format = m_session.current().pixelFormat();
    if (format.iccProfile && m_services.gammaForProfile)
        format.gamma = m_services.gammaForProfile(format.iccProfile);
    return format;
}

std::string RemoteHostAdapter::outputBlockName() const
{
    return m_transfer.outputBlockName();
}

// --- senders ---------------------------------------------------------------

void RemoteHostAdapter::onOK()
{
    sendMessage(msgBase(LinkSelector::OK, 4));
    // Back to the fast interval, as the window is done and the messages leading up to a render
    // should not each wait for a slow tick.
    m_pollTimer.setInterval(m_timings.fastPollMs);
}

void RemoteHostAdapter::onCancel()
{
    sendMessage(msgBase(LinkSelector::Cancel, 4));
}

// Only sends the cancel message; the local cancel flag stays as it is. The transfer reaches this
// through a zero-delay timer, so the send happens on the GUI thread.
void RemoteHostAdapter::requestCancel()
{
    onCancel();
}

// Reports the end of a render to the plug-in. The value sent is the one the transfer returns from
// finishRender, which may differ from the caller's result.
void RemoteHostAdapter::onFinishedRendering(int32_t imageId, int32_t result)
{
    // A render stopped because the plug-in died has nobody to report to,
    // and waiting for its acknowledgment would only hold up the exit.
    if (m_clientGone)
        return;
    msgFinishedRendering finished;
    finished.imageId = imageId;
    finished.result = m_transfer.finishRender(result);
    // Tells onRender that the end has been reported, in case this runs while runFinalRender is
    // still on the stack.
    m_finishedSent = true;
    sendMessage(finished.write());
}

void RemoteHostAdapter::reportRenderFailure(const QString& reason)
{
    // An empty reason is dropped, so the plug-in gets a failure message only when there is
    // something to tell.
    if (m_clientGone || reason.isEmpty())
        return;
    msgRenderFailure failure;
    failure.reason = reason.toStdString();
    sendMessage(failure.write());
}

// Answers from the flag and, while it is clear, sends a progress value of -1 as a poll. A Progress
// message coming back sets the flag in onProgress, so a cancel shows up in a later call and not in
// the one that asked.
bool RemoteHostAdapter::isAborted()
{
    if (m_cancel)
        return true;
    msgProgress poll;
    poll.value = -1;
    try {
        trySendMessage(poll.write());
    } catch (const std::exception&) {
        // A broken link is noticed by the GUI thread's next send.
    }
    return false;
}

void RemoteHostAdapter::update(double fraction)
{
    if (m_cancel)
        return;
    msgProgress progress;
    // Progress travels in thousandths, cut to a whole number: 0.25 is sent as 250 and 0.9999 as
    // 999.
    progress.value = static_cast<std::int32_t>(fraction * 1000.0);
    try {
        trySendMessage(progress.write());
    } catch (const std::exception&) {
    }
}

// --- handlers --------------------------------------------------------------

void RemoteHostAdapter::onHostInfo(const msgBase* m)
{
    // Parsed only to check the message; the session then stores the message itself, from which the
    // flag and colour queries read.
    msgHostInfo info;
    if (!msgHostInfo::read(*m, info)) {
        MessageGuard::refuse("host information");
        return;
    }
    m_session.setHostInfo(*m);
}

void RemoteHostAdapter::onShowUI(const msgBase*)
{
    // The session counts as active even when the document could not be read; only the window is
    // withheld in that case.
    m_sessionActive = true;
    m_pollTimer.setInterval(m_timings.slowPollMs);
    if (!m_transfer.documentReadFailed())
        emit showUI();
}

void RemoteHostAdapter::onHideUI(const msgBase*)
{
    emit hideUI();
}

void RemoteHostAdapter::onBringToFront(const msgBase*)
{
    if (m_services.bringToFront)
        m_services.bringToFront();
}

void RemoteHostAdapter::onExit(const msgBase*)
{
    emit exitApplication();
}

void RemoteHostAdapter::onKeepAlive(const msgBase* m)
{
    msgIntValue value;
    if (!msgIntValue::read(*m, LinkSelector::KeepAlive, value)) {
        MessageGuard::refuse("keep-alive");
        return;
    }
    // From here on our endpoint owns the plug-in's channel name as well and removes it when it is
    // destroyed, even if the plug-in has left by then.
    if (peerChannel())
        peerChannel()->setOwner(true);
    if (value.value > 0) {
        m_keepAliveSet = true;
        // The message carries seconds: 30 becomes 30000 ms. Widening before the multiplication
        // keeps large values from overflowing an int. Zero or a negative value clears the deadline
        // instead.
        m_keepAliveMs = std::int64_t(value.value) * 1000;
        m_keepAliveClock.start();
    } else {
        m_keepAliveSet = false;
    }
}

// Takes over the document the plug-in announces. All checks, including reading the profile, come
// before the session is changed, so a refused start leaves the earlier session and its pixels in
// place.
void RemoteHostAdapter::onSessionStart(const msgBase* m)
{
    msgSessionInfo info;
    if (!msgSessionInfo::read(*m, info)) {
        MessageGuard::refuse("session information");
        return;
    }
    if (const char* refusal = RemoteSession::refusalOf(info)) {
        MessageGuard::refuse(refusal);
        return;
    }
    IccProfileBytes profile;
    if (const char* refusal = RemoteSession::readProfile(info, peerProcessId(), profile)) {
        MessageGuard::refuse(refusal);
        return;
    }
    // A repeated start replaces the profile; it never grows by copies.
    m_session.start(RemoteSession::fromMessage(info, std::move(profile)));
    // Pixels of an earlier start belong to that document.
    m_transfer.forgetDocument();
    // Must come last: the importer receives this adapter and may ask for the image at once, which
    // needs the new session and a transfer that has dropped the old pixels.
    if (m_services.importHostImage)
        m_services.importHostImage(*this);
}

void RemoteHostAdapter::onSessionUpdate(const msgBase* m)
{
    msgSessionInfo info;
    if (!msgSessionInfo::read(*m, info)) {
        MessageGuard::refuse("session update");
        return;
    }
    // Only filters that put their result on a layer of their own (new-layer
    // modes 1 and 2) take anything from an update; this one reports 4. The
    // update still starts a replay onto the layer the host has made: its
    // pixels are read afresh, never taken from the first run.
    m_transfer.forgetDocument();
    if (m_services.hostDocumentReplaced)
        m_services.hostDocumentReplaced();
}

void RemoteHostAdapter::onRender(const msgBase*)
{
    m_pollTimer.setInterval(m_timings.slowPollMs);
    m_transfer.beginRender();
    // Cleared before the render starts, since a short render may report its end before
    // runFinalRender returns. Clearing it afterwards would lose that report and send a second one.
    m_finishedSent = false;
    // Without a valid session the service is not called at all, and the render counts as not
    // started.
    const bool started = sessionValid() && m_services.runFinalRender && m_services.runFinalRender();
    m_sessionActive = true;
    // The plug-in waits for the end of the render: a render that never
    // started must still end, as a failure, and say why.
    if (!started && !m_finishedSent) {
        // The reason goes out ahead of the finished message, because the plug-in stops waiting
        // once it has that.
        if (!sessionValid())
            reportRenderFailure(tr("The filter did not receive the document to render."));
        onFinishedRendering(0, LinkResult::failed);
    }
}

void RemoteHostAdapter::onSetApplyDirectly(const msgBase* m)
{
    msgSetApplyDirectly message;
    if (!msgSetApplyDirectly::read(*m, message)) {
        MessageGuard::refuse("apply-directly");
        return;
    }
    m_applyDirectly = message.applyDirectly;
}

// Takes a parameter set from a shared block the plug-in has filled. Each path sends exactly one
// response, with status 1 until the values have been handed on and 0 after that, so the plug-in is
// not left waiting.
void RemoteHostAdapter::onSetParameters(const msgBase* m)
{
    msgIntValue reply;
    reply.selector = LinkSelector::SetParametersResponse;
    reply.value = 1;
    msgParameterBlock request;
    if (!msgParameterBlock::read(*m, request) ||
        !MessageGuard::isPeerBlock(request.blockName, LinkConstants::setParamsBlockPrefix, peerProcessId())) {
        MessageGuard::refuse("set-parameters");
        sendResponse(reply.write());
        return;
    }
    QByteArray blob;
    try {
        IPCMemoryBuffer block(false);
        block.open(request.blockName);
        // This constructor copies the bytes, so the parsing below works on memory of our own that
        // outlives the mapped block.
        blob = QByteArray(reinterpret_cast<const char*>(block.data()), block.size());
    } catch (const InterProcessException&) {
        MessageGuard::refuse("set-parameters (block)");
        sendResponse(reply.write());
        return;
    }
    ParameterValues values;
    if (!ParameterBlob::read(blob, values)) {
        MessageGuard::refuse("set-parameters (blob)");
        sendResponse(reply.write());
        return;
    }
    if (m_services.setHostItemParameters)
        m_services.setHostItemParameters(values);
    reply.value = 0;
    sendResponse(reply.write());
}

// Builds the set afresh on each call. The size query and the fetch both use it, so the size
// announced matches the bytes copied as long as no parameter changes in between.
QByteArray RemoteHostAdapter::blobForPlugin()
{
    ParameterValues values;
    if (m_services.parametersForPlugin)
        values = m_services.parametersForPlugin();
    const QString newLayerKey = QLatin1String(Preferences::kGroupFilterDialog) + QLatin1Char('/') +
                                QLatin1String(Preferences::kOutputOnNewLayer);
    // Added last, so the user's setting replaces any value the service gave under this key. toInt
    // makes it an integer record, and the blob is therefore never empty, even without a host item.
    values.insert(kKeyCreateNewLayer, QSettings().value(newLayerKey, 1).toInt());
    return ParameterBlob::write(values);
}

void RemoteHostAdapter::onGetParametersSize(const msgBase*)
{
    msgIntValue reply;
    reply.selector = LinkSelector::GetParametersSizeResponse;
    reply.value = blobForPlugin().size();
    sendResponse(reply.write());
}

// Copies the set into a block the plug-in provides. The status starts at 1 and becomes 0 only
// after the copy, so a refused name, a block that will not open and one that is too small all
// report 1.
void RemoteHostAdapter::onGetParameters(const msgBase* m)
{
    msgIntValue reply;
    reply.selector = LinkSelector::GetParametersResponse;
    reply.value = 1;
    msgParameterBlock request;
    if (!msgParameterBlock::read(*m, request) || request.selector != LinkSelector::GetParameters ||
        !MessageGuard::isPeerBlock(request.blockName, LinkConstants::getParamsBlockPrefix, peerProcessId())) {
        MessageGuard::refuse("get-parameters");
        sendResponse(reply.write());
        return;
    }
    try {
        IPCMemoryBuffer block(false);
        block.open(request.blockName);
        const QByteArray blob = blobForPlugin();
        // A set that grew since the size was asked does not fit: status 1
        // makes the plug-in ask for the size again.
        if (blob.size() <= block.size()) {
            std::memcpy(block.data(), blob.constData(), std::size_t(blob.size()));
            reply.value = 0;
        }
    } catch (const InterProcessException&) {
        MessageGuard::refuse("get-parameters (block)");
    }
    sendResponse(reply.write());
}

// Describes the filter for a replay. Without the service the defaults of NewLayerInfo apply: empty
// names and mode 4, which gives notMode2 true, mode3 false and mode4 true.
void RemoteHostAdapter::onGetNewLayerParameters(const msgBase*)
{
    NewLayerInfo info;
    if (m_services.newLayerInfo)
        info = m_services.newLayerInfo();
    msgGetNewLayerParametersResponse reply;
    reply.filterName = info.filterName.toLocal8Bit().toStdString();
    reply.uniqueName = info.uniqueName.toLocal8Bit().toStdString();
    reply.notMode2 = info.newLayerMode != 2;
    reply.mode3 = info.newLayerMode == 3;
    reply.mode4 = info.newLayerMode == 4;
    // Cut to 64 UTF-16 units, not bytes; the copy below takes its length from the shortened
    // string.
    const QString name = info.settingName.left(64);
    reply.settingName = std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
    sendResponse(reply.write());
}

// The value in the message is not looked at: its arrival alone means cancel. Setting the flag
// stops render threads at their next isAborted call, and the signal informs the rest of the
// program.
void RemoteHostAdapter::onProgress(const msgBase*)
{
    m_cancel = true;
    emit cancelled();
}

// --- host document (HostDocumentAccess) -----------------------------------

std::shared_ptr<VxImageBuffer> RemoteHostAdapter::getHostImage()
{
    return m_transfer.document();
}

std::shared_ptr<VxImageBuffer> RemoteHostAdapter::getHostMask()
{
    return m_transfer.mask();
}

int RemoteHostAdapter::writeOutputPixels(std::shared_ptr<VxImageBuffer> buffer)
{
    return m_transfer.writeOutput(std::move(buffer));
}

// --- factory ---------------------------------------------------------------

RemoteHostAdapter* createRemoteHostAdapter(const QString& serverName, int clientPid, RemoteHostServices services,
                                           QObject* parent, QString* error)
{
    // The caller may pass no error string, so each failure below goes through this check. On
    // success the string is left untouched.
    auto setError = [error](const QString& text) {
        if (error)
            *error = text;
    };
    // The session name becomes part of every object and block name, which
    // must stay below 32 characters with their prefixes and counters.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    // Twenty characters at most leave 11 for prefix and counter within the 31 that a name may
    // have.
    if (!validName.match(serverName).hasMatch()) {
        setError(QStringLiteral("Invalid session name \"%1\".").arg(serverName));
        return nullptr;
    }
    // Zero and negative numbers are turned away first, because process calls can give them a
    // special meaning, such as a whole process group.
    if (clientPid <= 0 || !IpcPlatform::isProcessAlive(clientPid, 0)) {
        setError(QStringLiteral("The client process %1 is not running.").arg(clientPid));
        return nullptr;
    }
    if (!IpcPlatform::isProcessOfCurrentUser(clientPid)) {
        setError(QStringLiteral("The client process %1 belongs to another user.").arg(clientPid));
        return nullptr;
    }
    const RemoteHostTimings timings = RemoteHostTimings().withEnvironment();
    try {
        // The constructor opens the channel and can throw; the caller sees that as null with a
        // reason, like the checks above. The adapter belongs to `parent` if one is given,
        // otherwise to the caller.
        return new RemoteHostAdapter(serverName, clientPid, std::move(services), timings, parent);
    } catch (const std::exception& e) {
        setError(QStringLiteral("Cannot open the plug-in's channel: %1").arg(QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
}
