#include "ipc/host/RemoteHostAdapter.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kNewLayerKey = ('N' << 24) | ('L' << 16) | ('n' << 8) | 'l';
// Largest profile the program takes from the plug-in; real ones are a few
// hundred kilobytes at most.
constexpr std::int32_t kMaxProfileBytes = 64 << 20;
// Documents larger than this are refused before anything is allocated.
constexpr std::int64_t kMaxDocumentPixels = std::int64_t(1) << 30;
constexpr std::int64_t kMaxDocumentBytes = std::int64_t(1) << 33;

std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

std::int64_t paddedRowBytes(std::int64_t width, int bytesPerSample, int samplesPerPixel)
{
    return (width * bytesPerSample * samplesPerPixel + 3) / 4 * 4;
}

// Severity of a render result, so results fold the same in any order.
int severity(std::int32_t code)
{
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case -108: return 3;
    default: return 2;
    }
}

std::int32_t fold(std::int32_t a, std::int32_t b) { return severity(b) > severity(a) ? b : a; }

void zeroFill(VxImageBuffer& buffer)
{
    if (!buffer.data || buffer.rect.isEmpty())
        return;
    const std::size_t rowLength = std::size_t(buffer.width()) * std::size_t(buffer.pixelBytes);
    for (int y = buffer.rect.top; y < buffer.rect.bottom; ++y)
        std::memset(buffer.pixelAddress(buffer.rect.left, y), 0, rowLength);
}

// Copies one tile from its transfer layout in a block into the destination.
void copyTileFromBlock(VxImageBuffer& destination, const IntRect& tile, const unsigned char* payload,
                       std::int32_t rowBytes)
{
    const IntRect overlap = tile.intersected(destination.rect);
    if (overlap.isEmpty())
        return;
    const std::size_t length = std::size_t(overlap.width()) * std::size_t(destination.pixelBytes);
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        const unsigned char* from = payload + std::int64_t(y - tile.top) * rowBytes
                                    + std::int64_t(overlap.left - tile.left) * destination.pixelBytes;
        std::memcpy(destination.pixelAddress(overlap.left, y), from, length);
    }
}

void fillFullySelected(VxImageBuffer& mask)
{
    for (int y = mask.rect.top; y < mask.rect.bottom; ++y) {
        unsigned char* row = mask.pixelAddress(mask.rect.left, y);
        const int count = mask.width() * (mask.pixelBytes / std::max(1, mask.bytesPerSample));
        if (mask.bytesPerSample == 1) {
            std::memset(row, 255, std::size_t(count));
        } else if (mask.bytesPerSample == 2) {
            const std::uint16_t full = 32768;
            for (int i = 0; i < count; ++i)
                std::memcpy(row + 2 * i, &full, 2);
        } else if (mask.bytesPerSample == 4) {
            const float full = 1.0f;
            for (int i = 0; i < count; ++i)
                std::memcpy(row + 4 * i, &full, 4);
        }
    }
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

RemoteHostAdapter::RemoteHostAdapter(const QString& sessionName, int clientPid, RemoteHostServices services,
                                     RemoteHostTimings timings, QObject* parent)
    : IHostAdapter(parent)
    , ClientProxy(sessionName.toStdString(), clientPid)
    , m_pollTimer(this)
    , m_sessionName(sessionName)
    , m_clientPid(clientPid)
    , m_services(std::move(services))
    , m_timings(timings)
{
    m_outputBlock = std::make_unique<IPCMemoryBuffer>(LinkConstants::outputBlockPrefix, sessionName.toStdString(),
                                                      LinkConstants::outputBlockInitialSize, true);

    registerHandler(LinkSelector::HostInfo, [this](const msgBase* m) { onHostInfo(m); });
    registerDeferrable(LinkSelector::ShowUI, &RemoteHostAdapter::onShowUI);
    registerDeferrable(LinkSelector::HideUI, &RemoteHostAdapter::onHideUI);
    registerHandler(LinkSelector::BringToFront, [this](const msgBase* m) { onBringToFront(m); });
    registerDeferrable(LinkSelector::Exit, &RemoteHostAdapter::onExit);
    registerDeferrable(LinkSelector::KeepAlive, &RemoteHostAdapter::onKeepAlive);
    registerDeferrable(LinkSelector::SessionInfoStart, &RemoteHostAdapter::onSessionStart);
    registerDeferrable(LinkSelector::SessionInfoUpdate, &RemoteHostAdapter::onSessionUpdate);
    registerDeferrable(LinkSelector::Render, &RemoteHostAdapter::onRender);
    registerHandler(LinkSelector::SetApplyDirectly, [this](const msgBase* m) { onSetApplyDirectly(m); });
    registerHandler(LinkSelector::SetParameters, [this](const msgBase* m) { onSetParameters(m); });
    registerHandler(LinkSelector::GetParameters, [this](const msgBase* m) { onGetParameters(m); });
    registerHandler(LinkSelector::GetParametersSize, [this](const msgBase* m) { onGetParametersSize(m); });
    registerHandler(LinkSelector::GetNewLayerParameters, [this](const msgBase* m) { onGetNewLayerParameters(m); });
    registerHandler(LinkSelector::WriteOutputPixelsResult,
                    [this](const msgBase* m) { onWriteOutputPixelsResult(m); });
    registerHandler(LinkSelector::Progress, [this](const msgBase* m) { onProgress(m); });

    connect(&m_pollTimer, &QTimer::timeout, this, &RemoteHostAdapter::processClientMessage);
    m_pollTimer.start(m_timings.fastPollMs);
    m_activity.start();
}

RemoteHostAdapter::~RemoteHostAdapter() = default;

void RemoteHostAdapter::registerDeferrable(std::int32_t selector, void (RemoteHostAdapter::*handler)(const msgBase*))
{
    registerHandler(selector, [this, handler](const msgBase* m) {
        // While the exporter delivers a result, exit or a new render would
        // pull the ground from under it: they run once it has returned.
        if (m_deliveryDepth > 0) {
            m_deferred.push_back(*m);
            return;
        }
        (this->*handler)(m);
    });
}

void RemoteHostAdapter::refuse(const char* what)
{
    std::fprintf(stderr, "lumetra: refused a malformed %s message from the plug-in\n", what);
}

// Link failures end the session the way a dead plug-in does; a request we
// do not know is refused and the session goes on.
void RemoteHostAdapter::handleSafely(const msgBase* message)
{
    try {
        handleRequest(message);
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), "Unknown selector in handleRequest.") == 0) {
            refuse("unknown");
            return;
        }
        throw;
    }
}

bool RemoteHostAdapter::processOneGuarded(int timeoutMs)
{
    try {
        return processOne(timeoutMs);
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), "Unknown selector in handleRequest.") == 0) {
            refuse("unknown");
            return true;
        }
        throw;
    }
}

void RemoteHostAdapter::processClientMessage()
{
    try {
        const bool hadDeadline = m_keepAliveSet;
        bool handled = false;
        if (m_deliveryDepth == 0 && !m_deferred.empty()) {
            const msgBase message = m_deferred.front();
            m_deferred.pop_front();
            handleSafely(&message);
            handled = true;
        } else {
            handled = processOneGuarded(0);
        }
        if (handled) {
            m_activity.restart();
            if (hadDeadline || !m_keepAliveSet)
                m_keepAliveSet = false;
            return;
        }
        if (m_keepAliveSet && m_keepAliveClock.elapsed() >= m_keepAliveMs) {
            exitForKeepAlive();
            return;
        }
        if (m_activity.elapsed() <= m_timings.watchIdleMs)
            return;
        if (isPeerAlive()) {
            m_activity.restart();
            return;
        }
        endAfterClientDeath();
    } catch (const std::exception& e) {
        // Never let an exception unwind through the event loop.
        std::fprintf(stderr, "lumetra: the link to the plug-in failed: %s\n", e.what());
        m_pollTimer.stop();
        m_cancel = true;
        if (m_services.quit)
            m_services.quit(1);
    }
}

void RemoteHostAdapter::endAfterClientDeath()
{
    m_pollTimer.stop();
    m_clientGone = true;
    m_cancel = true;
    emit cancelled();
    if (m_services.tellUser)
        m_services.tellUser(tr("An unexpected error has occurred.  The filter will now exit."));
    if (m_services.quit)
        m_services.quit(0);
}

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
    std::_Exit(0);
}

// --- host queries ----------------------------------------------------------

bool RemoteHostAdapter::hostFlag(int offset) const
{
    return m_hostInfo && (*m_hostInfo)[std::size_t(offset - 4)] != 0;
}

void RemoteHostAdapter::getBackgroundColor(int32_t& model, uint16_t components[4])
{
    if (!m_hostInfo)
        return;
    model = 0;
    for (int i = 0; i < 4; ++i)
        components[i] = get16(m_hostInfo->data() + 14 + 2 * i);
}

void RemoteHostAdapter::getForegroundColor(int32_t& model, uint16_t components[4])
{
    if (!m_hostInfo)
        return;
    model = 0;
    for (int i = 0; i < 4; ++i)
        components[i] = get16(m_hostInfo->data() + 22 + 2 * i);
}

QString RemoteHostAdapter::hostVersionString()
{
    return describeHost(hostProgramOf(m_clientPid));
}

QString RemoteHostAdapter::describeHost(const HostProgram& host)
{
    if (!host.known())
        return QStringLiteral("VersionError");
    const QString base = QFileInfo(host.path).baseName();
    const QString lower = base.toLower();
    if (!lower.contains(QLatin1String("photoshop")))
        return host.describe(base);
    return host.describe(lower.contains(QLatin1String("elements")) ? QStringLiteral("PSE") : QStringLiteral("PS"));
}

bool RemoteHostAdapter::sessionValid() const
{
    QMutexLocker lock(&m_sessionLock);
    return m_session.bytesPerChannel != 0 && m_session.colorModel != -1;
}

bool RemoteHostAdapter::hasSelection()
{
    QMutexLocker lock(&m_sessionLock);
    return m_session.bytesPerChannel != 0 && m_session.colorModel != -1 && m_session.selectionCase != 0;
}

int32_t RemoteHostAdapter::bytesPerSample()
{
    QMutexLocker lock(&m_sessionLock);
    return m_session.bytesPerChannel != 0 && m_session.colorModel != -1 ? m_session.bytesPerChannel : 0;
}

IntRect RemoteHostAdapter::selectionRect()
{
    QMutexLocker lock(&m_sessionLock);
    if (m_session.bytesPerChannel == 0 || m_session.colorModel == -1)
        return IntRect(0, 0, 0, 0);
    return m_session.selectionBounds;
}

IntRect RemoteHostAdapter::getHostImageRect()
{
    QMutexLocker lock(&m_sessionLock);
    if (m_session.bytesPerChannel == 0 || m_session.colorModel == -1)
        return IntRect(0, 0, 0, 0);
    return m_session.imageRect;
}

bool RemoteHostAdapter::hasHostMask()
{
    QMutexLocker lock(&m_sessionLock);
    return m_session.bytesPerChannel != 0 && m_session.colorModel != -1 && m_session.maskRead;
}

PixelFormat RemoteHostAdapter::getPixelFormat()
{
    QMutexLocker lock(&m_sessionLock);
    if (m_session.bytesPerChannel == 0 || m_session.colorModel == -1) {
        PixelFormat none(PixelFormat::ModelUnspecified, 0, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
        none.samplesPerPixel = 0;
        return none;
    }
    PixelFormat format(m_session.colorModel, m_session.channels, m_session.alpha != 0, 2.2f, 0,
                       PixelFormat::SpaceSRGB, 1, 1);
    format.recomputeSamplesPerPixel();
    if (!m_session.iccProfile.empty()) {
        format.iccProfile = std::make_shared<IccProfileBytes>(m_session.iccProfile);
        format.workingSpace = PixelFormat::SpaceEmbeddedProfile;
        if (m_services.gammaForProfile)
            format.gamma = m_services.gammaForProfile(format.iccProfile);
    }
    return format;
}

std::string RemoteHostAdapter::outputBlockName() const
{
    return m_outputBlock ? m_outputBlock->name() : std::string();
}

// --- senders ---------------------------------------------------------------

void RemoteHostAdapter::onOK()
{
    sendMessage(msgBase(LinkSelector::OK, 4));
    m_pollTimer.setInterval(m_timings.fastPollMs);
}

void RemoteHostAdapter::onCancel()
{
    sendMessage(msgBase(LinkSelector::Cancel, 4));
}

void RemoteHostAdapter::requestCancel()
{
    onCancel();
}

bool RemoteHostAdapter::waitForAcknowledgment()
{
    ++m_deliveryDepth;
    struct Leave { int& depth; ~Leave() { --depth; } } leave{m_deliveryDepth};
    processOneGuarded(0);
    QElapsedTimer waited;
    waited.start();
    while (m_outputPending) {
        if (waited.elapsed() > m_timings.ackTimeoutMs)
            return false;
        processOneGuarded(m_timings.ackWaitStepMs);
    }
    return true;
}

void RemoteHostAdapter::onFinishedRendering(int32_t imageId, int32_t result)
{
    // A render stopped because the plug-in died has nobody to report to,
    // and waiting for its acknowledgment would only hold up the exit.
    if (m_clientGone)
        return;
    std::int32_t folded = result;
    try {
        // The last band's acknowledgment decides whether the host really
        // has the result.
        if (m_outputPending && !waitForAcknowledgment())
            m_writeFailed = true;
    } catch (const std::exception&) {
        m_writeFailed = true;
    }
    const std::int32_t ack = m_lastAck;
    if (ack == -128)
        folded = fold(folded, 1);
    else if (ack != 0)
        folded = fold(folded, -1);
    if (m_writeFailed)
        folded = fold(folded, -1);
    m_writeFailed = false;
    m_lastAck = 0;
    msgFinishedRendering finished;
    finished.imageId = imageId;
    finished.result = folded;
    m_finishedSent = true;
    sendMessage(finished.write());
}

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
    progress.value = static_cast<std::int32_t>(fraction * 1000.0);
    try {
        trySendMessage(progress.write());
    } catch (const std::exception&) {
    }
}

// --- handlers --------------------------------------------------------------

void RemoteHostAdapter::onHostInfo(const msgBase* m)
{
    msgHostInfo info;
    if (!msgHostInfo::read(*m, info)) {
        refuse("host information");
        return;
    }
    auto copy = std::make_unique<std::array<std::uint8_t, 30>>();
    std::memcpy(copy->data(), m->data() + 4, copy->size());
    m_hostInfo = std::move(copy);
}

void RemoteHostAdapter::onShowUI(const msgBase*)
{
    m_sessionActive = true;
    m_pollTimer.setInterval(m_timings.slowPollMs);
    if (!m_hostReadFailed)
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
        refuse("keep-alive");
        return;
    }
    if (peerChannel())
        peerChannel()->setOwner(true);
    if (value.value > 0) {
        m_keepAliveSet = true;
        m_keepAliveMs = std::int64_t(value.value) * 1000;
        m_keepAliveClock.start();
    } else {
        m_keepAliveSet = false;
    }
}

void RemoteHostAdapter::onSessionStart(const msgBase* m)
{
    msgSessionInfo info;
    if (!msgSessionInfo::read(*m, info)) {
        refuse("session information");
        return;
    }
    const int model = info.colorModel;
    if (model != PixelFormat::ModelRGB && model != PixelFormat::ModelCMYK && model != PixelFormat::ModelLab
        && model != PixelFormat::ModelGray) {
        refuse("session information (colour model)");
        return;
    }
    // The document's size decides the one big allocation and the size of
    // the input block: both must be possible before anything is made.
    const int samples = info.channelCount + (info.alpha ? 1 : 0);
    const std::int64_t width = std::int64_t(info.imageRect.right) - info.imageRect.left;
    const std::int64_t height = std::int64_t(info.imageRect.bottom) - info.imageRect.top;
    const std::int64_t rowBytes = paddedRowBytes(width, info.bytesPerSample, samples);
    if (width * height > kMaxDocumentPixels || rowBytes * height > kMaxDocumentBytes
        || rowBytes * LinkConstants::bandRows > std::numeric_limits<std::int32_t>::max()) {
        refuse("session information (document size)");
        return;
    }
    if (info.hasSelectionMask && !LinkBand::insideImage(info.selectionBounds, info.imageRect)) {
        refuse("session information (selection bounds)");
        return;
    }
    IccProfileBytes profile;
    if (!info.profileBlockName.empty()) {
        // The profile block is the plug-in's, named by its process id.
        if (!startsWith(info.profileBlockName, std::to_string(peerProcessId()))) {
            refuse("session information (profile block name)");
            return;
        }
        try {
            IPCMemoryBuffer block(false);
            block.open(info.profileBlockName);
            if (block.size() > kMaxProfileBytes) {
                refuse("session information (profile size)");
                return;
            }
            profile.assign(block.data(), block.data() + block.size());
        } catch (const InterProcessException&) {
            refuse("session information (profile block)");
            return;
        }
    }
    {
        QMutexLocker lock(&m_sessionLock);
        m_session.bytesPerChannel = info.bytesPerSample;
        m_session.channels = info.channelCount;
        m_session.imageRect = info.imageRect;
        m_session.alpha = info.alpha ? 1 : 0;
        m_session.maskRead = info.hasSelectionMask;
        m_session.selectionBounds = info.selectionBounds;
        m_session.selectionCase = info.filterCaseWithSelection ? 1 : 0;
        m_session.colorModel = model;
        // A repeated start replaces the profile; it never grows by copies.
        m_session.iccProfile = std::move(profile);
    }
    {
        // Pixels of an earlier start belong to that document.
        QMutexLocker lock(&m_imageLock);
        m_hostImage.reset();
        m_hostMask.reset();
        m_hostReadFailed = false;
    }
    if (m_services.importHostImage)
        m_services.importHostImage(*this);
}

void RemoteHostAdapter::onSessionUpdate(const msgBase* m)
{
    msgSessionInfo info;
    if (!msgSessionInfo::read(*m, info))
        refuse("session update");
    // Only filters that put their result on a layer of their own (new-layer
    // modes 1 and 2) take anything from an update; this one reports 4.
}

void RemoteHostAdapter::onRender(const msgBase*)
{
    m_pollTimer.setInterval(m_timings.slowPollMs);
    m_writeFailed = false;
    m_lastAck = 0;
    m_finishedSent = false;
    const bool started = sessionValid() && m_services.runFinalRender && m_services.runFinalRender();
    m_sessionActive = true;
    // The plug-in waits for the end of the render: a render that never
    // started must still end, as a failure.
    if (!started && !m_finishedSent)
        onFinishedRendering(0, -1);
}

void RemoteHostAdapter::onSetApplyDirectly(const msgBase* m)
{
    msgSetApplyDirectly message;
    if (!msgSetApplyDirectly::read(*m, message)) {
        refuse("apply-directly");
        return;
    }
    m_applyDirectly = message.applyDirectly;
}

void RemoteHostAdapter::onSetParameters(const msgBase* m)
{
    msgIntValue reply;
    reply.selector = LinkSelector::SetParametersResponse;
    reply.value = 1;
    msgParameterBlock request;
    const std::string expected = std::string(LinkConstants::setParamsBlockPrefix) + std::to_string(peerProcessId());
    if (!msgParameterBlock::read(*m, request) || !startsWith(request.blockName, expected)) {
        refuse("set-parameters");
        sendResponse(reply.write());
        return;
    }
    QByteArray blob;
    try {
        IPCMemoryBuffer block(false);
        block.open(request.blockName);
        blob = QByteArray(reinterpret_cast<const char*>(block.data()), block.size());
    } catch (const InterProcessException&) {
        refuse("set-parameters (block)");
        sendResponse(reply.write());
        return;
    }
    ParameterValues values;
    if (!ParameterBlob::read(blob, values)) {
        refuse("set-parameters (blob)");
        sendResponse(reply.write());
        return;
    }
    if (m_services.setHostItemParameters)
        m_services.setHostItemParameters(values);
    reply.value = 0;
    sendResponse(reply.write());
}

QByteArray RemoteHostAdapter::blobForPlugin()
{
    ParameterValues values;
    if (m_services.parametersForPlugin)
        values = m_services.parametersForPlugin();
    values.insert(kNewLayerKey, QSettings().value(QStringLiteral("FilterDialog/Output On New Layer"), 1).toInt());
    return ParameterBlob::write(values);
}

void RemoteHostAdapter::onGetParametersSize(const msgBase*)
{
    msgIntValue reply;
    reply.selector = LinkSelector::GetParametersSizeResponse;
    reply.value = blobForPlugin().size();
    sendResponse(reply.write());
}

void RemoteHostAdapter::onGetParameters(const msgBase* m)
{
    msgIntValue reply;
    reply.selector = LinkSelector::GetParametersResponse;
    reply.value = 1;
    msgParameterBlock request;
    const std::string expected = std::string(LinkConstants::getParamsBlockPrefix) + std::to_string(peerProcessId());
    if (!msgParameterBlock::read(*m, request) || request.selector != LinkSelector::GetParameters
        || !startsWith(request.blockName, expected)) {
        refuse("get-parameters");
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
        refuse("get-parameters (block)");
    }
    sendResponse(reply.write());
}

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
    const QString name = info.settingName.left(64);
    reply.settingName = std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
    sendResponse(reply.write());
}

void RemoteHostAdapter::onWriteOutputPixelsResult(const msgBase* m)
{
    msgIntValue result;
    if (msgIntValue::read(*m, LinkSelector::WriteOutputPixelsResult, result)) {
        if (result.value != 0) {
            m_lastAck = result.value;
            m_cancel = true;
        }
    } else {
        refuse("write result");
    }
    m_outputPending = false;
}

void RemoteHostAdapter::onProgress(const msgBase*)
{
    m_cancel = true;
    emit cancelled();
}

// --- host image transfer ---------------------------------------------------

std::shared_ptr<VxImageBuffer> RemoteHostAdapter::getHostImage()
{
    QMutexLocker lock(&m_imageLock);
    if (!m_hostImage) {
        m_hostReadFailed = false;
        const int bytes = bytesPerSample();
        if (bytes == 0) {
            // No session: there is no document to read.
            m_hostReadFailed = true;
            return nullptr;
        }
        auto image = std::make_shared<VxImageBuffer>(getPixelFormat(), getHostImageRect(), bytes);
        m_hostImage = image;
        if (readScaledInputPixels(*image, 1) != 0)
            m_hostReadFailed = true;
    }
    return m_hostImage;
}

int RemoteHostAdapter::readScaledInputPixels(VxImageBuffer& destination, int samplingRate)
{
    const IntRect rect = destination.rect;
    if (rect.isEmpty())
        return 0;
    std::unique_ptr<IPCMemoryBuffer> block;
    const std::int64_t payload = std::int64_t(destination.rowBytes) * LinkConstants::bandRows;
    try {
        if (payload > std::numeric_limits<std::int32_t>::max())
            throw InterProcessException("IPC cannot create file mapping");
        block = std::make_unique<IPCMemoryBuffer>(LinkConstants::inputBlockPrefix, m_sessionName.toStdString(),
                                                  std::int32_t(payload), true);
    } catch (const InterProcessException&) {
        zeroFill(destination);
        return -1;
    }
    bool first = true;
    for (const IntRect& tile : rect.splitIntoSquares(LinkConstants::bandRows)) {
        msgReadScaledInputPixels request;
        request.band = tile;
        request.samplingRate = samplingRate;
        request.firstBand = first;
        request.rowBytes = destination.rowBytes;
        request.bytesPerSample = destination.bytesPerSample;
        request.samplesPerPixel = destination.format.samplesPerPixel;
        request.colorModel = std::uint8_t(destination.format.colorModel);
        request.channelCount = std::uint8_t(destination.format.channels);
        request.alpha = destination.format.hasAlpha;
        request.blockName = block->name();
        msgIntValue reply;
        try {
            const std::shared_ptr<msgBase> answer =
                postMessage(request.write(), LinkSelector::ReadScaledInputPixelsResponse, msgIntValue::size);
            if (!msgIntValue::read(*answer, LinkSelector::ReadScaledInputPixelsResponse, reply))
                reply.value = -1;
        } catch (const std::exception&) {
            zeroFill(destination);
            return -1;
        }
        if (first)
            block->unlinkName(); // the plug-in holds the block from its first band on
        first = false;
        if (reply.value == -128) {
            QTimer::singleShot(0, this, &RemoteHostAdapter::requestCancel);
            zeroFill(destination);
            return 1;
        }
        if (reply.value != 0) {
            zeroFill(destination);
            return -1;
        }
        copyTileFromBlock(destination, tile, block->data(), destination.rowBytes);
        if (destination.bytesPerSample == 2)
            destination.maxValue = 32768;
    }
    return 0;
}

std::shared_ptr<VxImageBuffer> RemoteHostAdapter::getHostMask()
{
    QMutexLocker lock(&m_imageLock);
    readScaledMaskPixels();
    return m_hostMask;
}

void RemoteHostAdapter::readScaledMaskPixels()
{
    if (!hasHostMask()) {
        m_hostMask.reset();
        return;
    }
    if (m_hostMask)
        return;
    PixelFormat format(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    format.samplesPerPixel = 1;
    auto mask = std::make_shared<VxImageBuffer>(format, selectionRect(), bytesPerSample());
    // Tiles a failed read did not reach stay unselected, not undefined.
    zeroFill(*mask);
    m_hostMask = mask;
    std::unique_ptr<IPCMemoryBuffer> block;
    const std::int64_t payload = std::int64_t(mask->rowBytes) * LinkConstants::bandRows;
    try {
        if (payload > std::numeric_limits<std::int32_t>::max())
            return;
        block = std::make_unique<IPCMemoryBuffer>(LinkConstants::maskBlockPrefix, m_sessionName.toStdString(),
                                                  std::int32_t(payload), true);
    } catch (const InterProcessException&) {
        return;
    }
    bool first = true;
    for (const IntRect& tile : mask->rect.splitIntoSquares(LinkConstants::bandRows)) {
        msgReadScaledMaskPixels request;
        request.band = tile;
        request.firstBand = first;
        request.rowBytes = mask->rowBytes;
        request.bytesPerSample = mask->bytesPerSample;
        request.samplesPerPixel = 1;
        request.blockName = block->name();
        msgReadScaledMaskPixelsResponse reply;
        try {
            const std::shared_ptr<msgBase> answer = postMessage(
                request.write(), LinkSelector::ReadScaledMaskPixelsResponse, msgReadScaledMaskPixelsResponse::size);
            if (!msgReadScaledMaskPixelsResponse::read(*answer, reply))
                return;
        } catch (const std::exception&) {
            return;
        }
        if (first)
            block->unlinkName();
        first = false;
        if (!reply.hasMask) {
            fillFullySelected(*mask);
            return;
        }
        copyTileFromBlock(*mask, tile, block->data(), mask->rowBytes);
    }
}

int RemoteHostAdapter::writeOutputPixels(std::shared_ptr<VxImageBuffer> buffer)
{
    if (m_cancel)
        return 0;
    ++m_deliveryDepth;
    struct Leave { int& depth; ~Leave() { --depth; } } leave{m_deliveryDepth};
    try {
        processOneGuarded(0);
        QElapsedTimer waited;
        waited.start();
        while (m_outputPending) {
            if (waited.elapsed() > m_timings.ackTimeoutMs) {
                m_writeFailed = true;
                return -1;
            }
            processOneGuarded(m_timings.ackWaitStepMs);
        }
        // The previous band's acknowledgment may have cancelled the run.
        if (m_cancel)
            return 0;
        const PixelFormat host = getPixelFormat();
        if (!buffer || !buffer->data || buffer->rect.isEmpty() || !LinkBand::validBytesPerSample(buffer->bytesPerSample)
            || buffer->bytesPerSample != bytesPerSample() || buffer->format.samplesPerPixel != host.samplesPerPixel
            || !LinkBand::insideImage(buffer->rect, getHostImageRect())) {
            std::fprintf(stderr, "lumetra: the rendered band does not match the host document\n");
            m_writeFailed = true;
            return -1;
        }
        // The block holds packed rows (padded to 4 bytes), whatever the
        // buffer's own row step: that is the layout the message announces.
        const std::int64_t rowBytes =
            paddedRowBytes(buffer->width(), buffer->bytesPerSample, buffer->format.samplesPerPixel);
        const std::int64_t size = rowBytes * buffer->height();
        if (size > std::numeric_limits<std::int32_t>::max()) {
            m_writeFailed = true;
            return -1;
        }
        const bool recreated = m_outputBlock->grow(std::int32_t(size));
        msgWriteOutputPixels request;
        request.band = buffer->rect;
        request.rowBytes = std::int32_t(rowBytes);
        request.bytesPerSample = buffer->bytesPerSample;
        request.samplesPerPixel = buffer->format.samplesPerPixel;
        request.colorModel = host.colorModel;
        request.channelCount = host.channels;
        request.alpha = host.hasAlpha;
        request.blockName = m_outputBlock->name();
        request.recreated = recreated;
        const std::size_t copy = std::size_t(buffer->width()) * std::size_t(buffer->pixelBytes);
        unsigned char* to = m_outputBlock->data();
        for (int y = buffer->rect.top; y < buffer->rect.bottom; ++y) {
            std::memcpy(to, buffer->pixelAddress(buffer->rect.left, y), copy);
            if (std::size_t(rowBytes) > copy)
                std::memset(to + copy, 0, std::size_t(rowBytes) - copy);
            to += rowBytes;
        }
        m_outputPending = true;
        sendMessage(request.write());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumetra: cannot send the rendered band to the plug-in: %s\n", e.what());
        m_writeFailed = true;
        return -1;
    }
}

// --- factory ---------------------------------------------------------------

RemoteHostAdapter* createRemoteHostAdapter(const QString& serverName, int clientPid, RemoteHostServices services,
                                           QObject* parent, QString* error)
{
    auto setError = [error](const QString& text) {
        if (error)
            *error = text;
    };
    // The session name becomes part of every object and block name, which
    // must stay below 32 characters with their prefixes and counters.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    if (!validName.match(serverName).hasMatch()) {
        setError(QStringLiteral("Invalid session name \"%1\".").arg(serverName));
        return nullptr;
    }
    if (clientPid <= 0 || !IpcPlatform::isProcessAlive(clientPid, 0)) {
        setError(QStringLiteral("The client process %1 is not running.").arg(clientPid));
        return nullptr;
    }
    if (!IpcPlatform::isProcessOfCurrentUser(clientPid)) {
        setError(QStringLiteral("The client process %1 belongs to another user.").arg(clientPid));
        return nullptr;
    }
    RemoteHostTimings timings;
    bool ok = false;
    const int watch = qEnvironmentVariableIntValue("LUMETRA_LINK_WATCH_MS", &ok);
    if (ok && watch > 0)
        timings.watchIdleMs = watch;
    const int ack = qEnvironmentVariableIntValue("LUMETRA_LINK_ACK_TIMEOUT_MS", &ok);
    if (ok && ack > 0)
        timings.ackTimeoutMs = ack;
    try {
        return new RemoteHostAdapter(serverName, clientPid, std::move(services), timings, parent);
    } catch (const std::exception& e) {
        setError(QStringLiteral("Cannot open the plug-in's channel: %1").arg(QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
}
