/*
 * Starts or rejoins the separate program and serves its requests over two channels, one named
 * after each process id. The order is fixed: the own channel exists before the ping, and the peer
 * channel is opened once the ping has returned. After that runMessageLoop or runModalWait takes
 * requests from the peer channel and hands them to handleRequest. The handlers end these loops by
 * clearing loopRunning or calling endModalWait. Both loops check during quiet spells that the
 * program is alive and throw when it is gone.
 */
#include "plugins/filter/ServerProxy.h"

#include "base/core/PreferenceKeys.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkLog.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"
#include "plugins/filter/MessageWindow.h"
#include "plugins/filter/WaitDialogLayout.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::int32_t ownProcessId()
{
    return std::int32_t(::getpid());
}

std::string decimalSessionName()
{
    // Sixteen hexadecimal digits of randomness, written as a decimal number.
    const std::string hex = IpcPlatform::makeSessionName();
    // Sixteen hexadecimal digits are 64 bits, so the value fits; "ff" would become "255".
    unsigned long long value = std::strtoull(hex.c_str(), nullptr, 16);
    return std::to_string(value);
}

// Reaps the started program whenever it ends, so it never lingers as a
// zombie in the host's process table. The library is linked not to unload,
// so this thread's code stays mapped.
void reapWhenDone(pid_t pid)
{
    std::thread([pid]() {
        int status = 0;
        // A signal can interrupt the wait; without the retry the thread would end with the child
        // still unreaped.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
}

std::string pluginFolder()
{
    // Looking up this function's own address finds the library that contains it, so the folder is
    // the plug-in's and not that of the host's executable.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&pluginFolder), &info) == 0 || !info.dli_fname)
        return std::string();
    std::string name = info.dli_fname;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    // A library directly under the root gives an empty string, which findServerPath takes as no
    // folder and skips.
    if (slash == 0)
        return std::string();
    return name.substr(0, slash);
}

// LUMETRA_FILTER_TRACE=1 writes every request of the program to standard
// error, for finding out where a run stopped.
void trace(const msgBase& request)
{
    // The environment is read once, at the first request; later changes have no effect.
    static const bool on = std::getenv("LUMETRA_FILTER_TRACE") != nullptr;
    if (on)
        linkLog("filter: request %d", int(request.selector()));
}

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    std::size_t e = s.find_last_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to keep and gives an empty string.
    // Otherwise both positions exist.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

} // namespace

// Each proxy starts with a fresh session name; reconnectServer replaces it with that of the
// running program.
ServerProxy::ServerProxy()
{
    setSessionName(decimalSessionName());
}

// Defined here because the header only declares MessageWindow, and destroying the unique_ptr needs
// the complete type.
ServerProxy::~ServerProxy() = default;

std::string ServerProxy::configurationFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty XDG_CONFIG_HOME is treated like an unset one.
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        return std::string();
    return base + "/Quarrow/Lumetra 6.conf";
}

std::string ServerProxy::findServerPath()
{
    const std::string folder = pluginFolder();
    if (!folder.empty()) {
        const std::string candidate = folder + "/Quarrow Lumetra 6";
        // Only this candidate is tested for being executable. A path from the environment or the
        // configuration file is returned as it stands, and a wrong one shows up as a spawn error
        // in launchServer.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    if (const char* overridden = std::getenv("LUMETRA_SERVER_PATH")) {
        if (*overridden)
            return overridden;
    }
    const std::string config = configurationFile();
    if (!config.empty()) {
        std::ifstream in(config);
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            const std::string key = Preferences::kServerPath;
            // The key must be followed by '=' after optional blanks, so a longer key that merely
            // starts the same is passed over. The first matching line wins, even when its value is
            // empty.
            if (line.compare(0, key.size(), key) == 0) {
                std::string rest = trim(line.substr(key.size()));
                if (!rest.empty() && rest[0] == '=')
                    return trim(rest.substr(1));
            }
        }
    }
    return std::string();
}

void ServerProxy::launchServer()
{
    const std::string path = findServerPath();
    const std::string serverArg = "-server:" + sessionName();
    const std::string clientArg = "-clientpid:" + std::to_string(ownProcessId());
    // The array borrows the buffers of the three strings above, which must outlive the spawn call.
    // The closing null ends the argument list.
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>(serverArg.c_str()),
                            const_cast<char*>(clientArg.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number directly and does not report it through errno. An empty
    // path is reported as ENOENT without trying to start anything.
    int error = path.empty() ? ENOENT : ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw std::runtime_error(" Unable to launch server at " + path +
                                 "\nError : " + std::to_string(unsigned(error)));
    reapWhenDone(pid);
    setPeerProcess(std::int32_t(pid));
}

void ServerProxy::startServer()
{
    const std::int32_t self = ownProcessId();
    // The own queues are in place before the program starts, since the command line gives it the
    // session and process id from which their names are built.
    setOwnChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName(), self),
                                                 responseQueueName(sessionName(), self), true));
    launchServer();
    pingServer();
    // The names of the program's queues contain its process id, which is known only after
    // launchServer has stored it.
    setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName(), peerProcessId()),
                                                  responseQueueName(sessionName(), peerProcessId()), false));
}

bool ServerProxy::reconnectServer(const std::string& session, std::int32_t programProcessId)
{
    // The session and process id are stored before any message is sent. The function returns true
    // whenever it returns; a failure can only leave it as an exception.
    setSessionName(session);
    setPeerProcess(programProcessId);
    const std::int32_t self = ownProcessId();
    setOwnChannel(
        std::make_shared<ProxyChannel>(requestQueueName(session, self), responseQueueName(session, self), false));
    pingServer();
    setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(session, programProcessId),
                                                  responseQueueName(session, programProcessId), false));
    return true;
}

std::shared_ptr<msgBase> ServerProxy::pingServer()
{
    return postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
}

void ServerProxy::runMessageLoop()
{
    std::time_t lastActivity = std::time(nullptr);
    loopRunning = true;
    std::vector<unsigned char> buffer(msgBase::maxLength);
    while (loopRunning) {
        if (peerChannel() && peerChannel()->receiveRequest(buffer.data(), msgBase::maxLength, 250)) {
            msgBase request(buffer.data(), msgBase::maxLength);
            trace(request);
            handleRequest(&request);
            lastActivity = std::time(nullptr);
            continue;
        }
        const std::time_t now = std::time(nullptr);
        // The clock counts whole seconds: with the last activity at 100, nothing is checked at 102
        // and the check comes at 103. Served requests restart the count, so liveness is tested
        // only while the program is silent.
        if (now - lastActivity > 2) {
            lastActivity = now;
            if (!isPeerAlive())
                throw std::runtime_error("The remote process is not running.");
        }
    }
}

// False means that no request was handled, whether for lack of a channel or because none arrived
// in time.
bool ServerProxy::processPendingRequest()
{
    if (!peerChannel())
        return false;
    std::vector<unsigned char> buffer(msgBase::maxLength);
    if (!peerChannel()->receiveRequest(buffer.data(), msgBase::maxLength, 250))
        return false;
    msgBase request(buffer.data(), msgBase::maxLength);
    trace(request);
    handleRequest(&request);
    return true;
}

void ServerProxy::setWaitTimings(int pumpIntervalMs, int livenessIntervalMs)
{
    m_pumpIntervalMs = pumpIntervalMs;
    m_livenessIntervalMs = livenessIntervalMs;
}

void ServerProxy::runModalWait(std::intptr_t)
{
    // Both flags are reset so that the same proxy can wait again after an earlier wait has ended.
    m_waitEnded = false;
    m_programDied = false;
    // The host's stand-in while the user works in the program's window: a
    // window of the host's process that says where the filter went, and
    // sends the user back there when it is turned to. It stands over
    // nothing, and without a display the wait runs without it.
    m_waitWindow = std::make_unique<MessageWindow>();
    if (!m_waitWindow->open(WaitDialogLayout::caption(),
                            WaitDialogLayout::message(WaitDialogLayout::interfaceLanguage()), false))
        m_waitWindow.reset();
    // However the wait ends, its window goes with it.
    struct CloseWindow
    {
        // A reference to the member, so the destructor also closes the window when a handler
        // throws, and does nothing more if endModalWait has already closed it.
        std::unique_ptr<MessageWindow>& window;
        ~CloseWindow() { window.reset(); }
    } closeWindow{m_waitWindow};
    std::int64_t lastPump = IpcPlatform::monotonicMs();
    while (!m_waitEnded) {
        bool served = false;
        // Queued requests are drained before the window gets a turn. A handler that calls
        // endModalWait stops this loop before the next request is taken.
        while (!m_waitEnded && processPendingRequest())
            served = true;
        const std::int64_t now = IpcPlatform::monotonicMs();
        if (served) {
            // A served request proves the program alive and restarts the liveness interval.
            lastPump = now;
        } else if (now - lastPump > m_livenessIntervalMs) {
            lastPump = now;
            if (!isPeerAlive()) {
                m_programDied = true;
                m_waitEnded = true;
            }
        }
        // Once the wait has ended, the loop leaves without another pause or turn of the window.
        if (m_waitEnded)
            break;
        if (m_waitWindow) {
            if (m_waitWindow->poll(m_pumpIntervalMs).activated)
                bringServerToFront();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_pumpIntervalMs));
        }
    }
    // Thrown only after the loop, so an end through endModalWait returns normally and only the
    // program's death raises the error.
    if (m_programDied)
        throw std::runtime_error("The remote process is not running.");
}

void ServerProxy::endModalWait()
{
    // Meant to be called from a request handler while runModalWait is on the stack; the flag is
    // what makes that loop return.
    m_waitEnded = true;
    // The window goes with the program's answer, before anything else is
    // handled.
    m_waitWindow.reset();
}

void ServerProxy::exitServer()
{
    sendMessage(msgBase(LinkSelector::Exit, 4));
}

void ServerProxy::keepServerAlive()
{
    // Ownership of the own channel is given up before the program is asked to stay; a later run
    // joins it through reconnectServer.
    if (ownChannel())
        ownChannel()->setOwner(false);
    msgIntValue keep;
    keep.selector = LinkSelector::KeepAlive;
    keep.value = 600;
    sendMessage(keep.write());
}

void ServerProxy::bringServerToFront()
{
    sendMessage(msgBase(LinkSelector::BringToFront, 4));
}
