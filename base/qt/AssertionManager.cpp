/*
 * Takes failed checks, logs them, and asks the user whether to keep seeing them. A failure goes
 * through reportFailure to the installed handler, which is either the default box or the graphical
 * one. On a worker thread the graphical handler registers a shared report, queues a call to the
 * GUI thread and waits. That call returns through reportForwardedFailure to the same handler,
 * which finds the report by its result pointer, shows the box and wakes the worker. Each report's
 * state, guarded by its own lock, settles whether the box or the timeout wins.
 */
#include "base/qt/AssertionManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QPushButton>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {
// The function-local static is built on first use. Callers hold gNativeBoxLock while touching it.
AssertionManager::NativeBox& nativeBoxOverride()
{
    static AssertionManager::NativeBox box;
    return box;
}
std::mutex gNativeBoxLock;

// Separate from the manager's own display flag: No in the graphical box clears this one, No in the
// default box clears the other.
std::atomic<bool> gShow{true};
QMutex gForwardLock; // one forwarded report at a time
std::atomic<int> gForwardTimeoutMs{10000};

const char* orEmpty(const char* s)
{
    return s ? s : "";
}

bool onApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool widgetsAvailable()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && onApplicationThread();
}

// A report handed to the GUI thread. The worker waits for the answer while
// the GUI thread shows the box; if the GUI thread never takes the report (it
// may itself be waiting for this worker) the worker abandons it.
struct ForwardedReport
{
    // Pending goes to Showing and then Answered, or to Abandoned on timeout. It goes straight to
    // Answered when the GUI thread replies without a box.
    enum State { Pending, Showing, Answered, Abandoned };
    int32_t result = 0;
    State state = Pending;
    std::mutex lock;
    std::condition_variable changed;
};

std::mutex gRegistryLock;
// Keyed by the address of the report's own result field, the pointer that travels through the
// queued call. Looking it up does not dereference it, and the stored shared pointer keeps the
// report alive after the worker has left. Access needs gRegistryLock.
std::map<const int32_t*, std::shared_ptr<ForwardedReport>>& registry()
{
    static std::map<const int32_t*, std::shared_ptr<ForwardedReport>> reports;
    return reports;
}

std::shared_ptr<ForwardedReport> findForwarded(const int32_t* result)
{
    std::lock_guard<std::mutex> guard(gRegistryLock);
    auto it = registry().find(result);
    return it == registry().end() ? nullptr : it->second;
}

void forgetForwarded(const int32_t* result)
{
    std::lock_guard<std::mutex> guard(gRegistryLock);
    registry().erase(result);
}

// Must not be called with the report's lock held, since this takes it and std::mutex is not
// recursive. The caller's shared pointer keeps the report alive when the registry entry goes.
void answerForwarded(const std::shared_ptr<ForwardedReport>& report, int32_t code)
{
    {
        std::lock_guard<std::mutex> guard(report->lock);
        report->result = code;
        report->state = ForwardedReport::Answered;
    }
    report->changed.notify_all();
    forgetForwarded(&report->result);
}

QString guiMessage(const char* file, uint32_t line, const char* function)
{
    return QObject::tr("Assertion failed on line %1 in file %2 (function %3).")
        .arg(line)
        .arg(QString::fromLatin1(orEmpty(file)))
        .arg(QString::fromLatin1(orEmpty(function)));
}
} // namespace

AssertionManager* AssertionManager::instance()
{
    static AssertionManager* manager = new AssertionManager(); // lives until exit
    return manager;
}

std::string AssertionManager::logFilePath()
{
    const char* home = std::getenv("HOME");
    if (!home)
        return std::string();
    return std::string(home) + "/lumetra.log";
}

AssertionManager::AssertionManager()
{
    // The log stays null when HOME is unset or no regular log file can be opened; reportFailure
    // tests for that.
    m_handler = &AssertionManager::defaultHandler;
    const std::string path = logFilePath();
    if (path.empty())
        return;
    struct stat status;
    // Only an existing log is used, and it is appended to, never emptied.
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        m_log = std::fopen(path.c_str(), "a");
}

void AssertionManager::setHandler(const AssertionHandler& handler)
{
    std::lock_guard<std::mutex> guard(m_handlerLock);
    m_handler = handler;
}

void AssertionManager::reportFailure(const char* file, uint32_t line, const char* function, int32_t* result)
{
    if (m_log && !result) {
        // Forwarded reports were logged by the thread that failed.
        std::fprintf(m_log, "Assertion failed on line %u in file %s (function %s).\n", unsigned(line), orEmpty(file),
                     orEmpty(function));
        std::fflush(m_log);
    }
    // Copied under the lock and called outside it, so a handler may install another handler or
    // fail a check itself without deadlocking.
    AssertionHandler handler;
    {
        std::lock_guard<std::mutex> guard(m_handlerLock);
        handler = m_handler;
    }
    if (handler)
        handler(file, line, function, result);
}

void AssertionManager::reportForwardedFailure(const QString& fileName, unsigned int lineNumber, const QString& function,
                                              void* result)
{
    // These arrays own the bytes behind the pointers passed on, which are therefore valid only
    // until the handler returns.
    const QByteArray file = fileName.toLatin1(); // the forwarding side reads Latin-1
    const QByteArray func = function.toLatin1();
    instance()->reportFailure(file.constData(), lineNumber, func.constData(), static_cast<int32_t*>(result));
}

void AssertionManager::setNativeBox(const NativeBox& box)
{
    std::lock_guard<std::mutex> guard(gNativeBoxLock);
    nativeBoxOverride() = box;
}

bool AssertionManager::isDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // Linux puts the tracing process's id on this line, 0 when there is none; atoi skips the tab
    // before the number. If the file can't be read, the answer is false.
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void AssertionManager::debugBreak()
{
    // Without a debugger the default action of this signal ends the process, which is why the
    // handlers check for one first.
    std::raise(SIGTRAP);
}

void AssertionManager::debugOutput(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void AssertionManager::defaultHandler(const char* file, uint32_t line, const char* function, int32_t*)
{
    AssertionManager* manager = instance();
    if (!manager->displayEnabled())
        return;
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Assertion failed on line %d in file %s (function %s). Continue displaying assertions?", int(line),
                  orEmpty(file), orEmpty(function));
    // Asked once, so the text, the offered buttons and the final break agree even if a debugger
    // comes or goes while the box is open.
    const bool debugger = isDebuggerAttached();
    if (debugger) {
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof(text) - used, "%s", "\n\nPress Cancel to debug.");
    }

    NativeBox box;
    {
        std::lock_guard<std::mutex> guard(gNativeBoxLock);
        box = nativeBoxOverride();
    }
    // Stays Yes when only stderr is available, so later reports are still printed.
    int32_t answer = AssertionAnswerYes;
    if (box) {
        answer = box("Assertion", text, debugger);
    } else if (widgetsAvailable()) {
        QMessageBox message(QMessageBox::NoIcon, QStringLiteral("Assertion"), QString::fromUtf8(text),
                            debugger ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                     : (QMessageBox::Yes | QMessageBox::No));
        const int code = message.exec();
        // Any answer other than Yes or No becomes 0, which below means break if a debugger was
        // found.
        answer = code == QMessageBox::Yes ? AssertionAnswerYes : code == QMessageBox::No ? AssertionAnswerNo : 0;
    } else {
        // No window can be shown here: say it on stderr and carry on.
        std::fprintf(stderr, "Assertion: %s\n", text);
        std::fflush(stderr);
    }
    if (answer == AssertionAnswerYes)
        return;
    if (answer == AssertionAnswerNo)
        manager->disableDisplay();
    else if (debugger)
        debugBreak();
}

void setAssertionForwardTimeout(int milliseconds)
{
    // The timeout is read when a wait begins, so a worker already waiting keeps its deadline.
    gForwardTimeoutMs.store(milliseconds);
}

bool guiAssertionsShown()
{
    return gShow.load();
}

void guiAssertionHandler(const char* file, uint32_t line, const char* function, int32_t* result)
{
    const QString message = guiMessage(file, line, function);
    QCoreApplication* app = QCoreApplication::instance();
    const bool guiThread = onApplicationThread();
    // Null for a worker's own call, for a direct GUI-thread failure, and for a result pointer that
    // is not in the registry.
    const std::shared_ptr<ForwardedReport> forwarded = guiThread && result ? findForwarded(result) : nullptr;
    if (forwarded) {
        std::lock_guard<std::mutex> guard(forwarded->lock);
        if (forwarded->state == ForwardedReport::Abandoned) {
            // The worker gave up waiting and has printed the report itself.
            forgetForwarded(result);
            return;
        }
    }
    // A worker skips this: the GUI thread prints the report when it takes it, or the worker prints
    // it after giving up.
    if (!app || guiThread)
        AssertionManager::debugOutput(message.toUtf8().toStdString());

    if (!gShow.load()) {
        // Releases the waiting worker at once; otherwise it would sit out the whole timeout.
        if (forwarded)
            answerForwarded(forwarded, AssertionAnswerNo);
        return;
    }
    if (!app) {
        AssertionManager::defaultHandler(file, line, function, result);
        return;
    }

    if (!guiThread) {
        QMutexLocker locker(&gForwardLock);
        // Another worker may have been answered No while this one waited for the lock.
        if (!gShow.load())
            return;
        auto report = std::make_shared<ForwardedReport>();
        {
            // Registered before the call is queued, because the GUI thread may run the slot before
            // invokeMethod even returns here.
            std::lock_guard<std::mutex> guard(gRegistryLock);
            registry()[&report->result] = report;
        }
        const bool sent = QMetaObject::invokeMethod(
            app, "VxAssertFailed", Qt::QueuedConnection, Q_ARG(QString, QString::fromLatin1(orEmpty(file))),
            Q_ARG(unsigned int, line), Q_ARG(QString, QString::fromLatin1(orEmpty(function))),
            Q_ARG(void*, static_cast<void*>(&report->result)));
        // Nothing will arrive on the GUI thread to remove the entry, so it is dropped here.
        if (!sent) {
            forgetForwarded(&report->result);
            return;
        }
        int32_t code = 0;
        {
            std::unique_lock<std::mutex> guard(report->lock);
            // A fixed deadline keeps spurious wake-ups from lengthening the wait.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(gForwardTimeoutMs.load());
            while (report->state == ForwardedReport::Pending) {
                // The state is tested again after a timeout, since the GUI thread may have claimed
                // the report just before this thread got the lock back.
                if (report->changed.wait_until(guard, deadline) == std::cv_status::timeout &&
                    report->state == ForwardedReport::Pending) {
                    report->state = ForwardedReport::Abandoned;
                    break;
                }
            }
            // Once the box is up the worker waits for the user's answer.
            while (report->state == ForwardedReport::Showing)
                report->changed.wait(guard);
            // The registry entry is left in place so that the GUI thread can still recognise the
            // late call; it removes the entry then.
            if (report->state == ForwardedReport::Abandoned) {
                guard.unlock();
                AssertionManager::debugOutput(message.toUtf8().toStdString() +
                                              " (not shown: the user interface did not answer)");
                return;
            }
            code = report->result;
        }
        if (code == AssertionAnswerYes)
            return;
        // The worker acts on the answer itself: it clears the flag, or breaks on its own thread,
        // where the failing call is still on the stack.
        if (code == AssertionAnswerNo)
            gShow.store(false);
        else if (AssertionManager::isDebuggerAttached())
            AssertionManager::debugBreak();
        return;
    }

    // On the GUI thread.
    if (forwarded) {
        // Checked again because the worker may have timed out since the first look. Moving to
        // Showing under the lock ends its timeout. The lock is released before the box opens, as
        // answerForwarded has to take it later.
        std::unique_lock<std::mutex> guard(forwarded->lock);
        if (forwarded->state == ForwardedReport::Abandoned) {
            guard.unlock();
            forgetForwarded(result);
            return;
        }
        forwarded->state = ForwardedReport::Showing;
        guard.unlock();
        forwarded->changed.notify_all();
    }
    if (!qobject_cast<QApplication*>(app)) {
        // A core application has no boxes: the report went to stderr above.
        if (forwarded)
            answerForwarded(forwarded, AssertionAnswerYes);
        else if (result)
            *result = AssertionAnswerYes;
        return;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setText(message);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setIcon(QMessageBox::Warning);
    box.setInformativeText(QObject::tr("Continue viewing failed assertions?"));
    QPushButton* debugButton = nullptr;
    // A custom button makes exec return neither Yes nor No, and both the worker and the code below
    // rely on that to recognise a request to debug.
    if (AssertionManager::isDebuggerAttached())
        debugButton = box.addButton(QObject::tr("Debugger"), QMessageBox::ActionRole);
    const int code = box.exec();
    if (forwarded) {
        // Qt's Yes (0x4000) and No (0x10000) equal the AssertionAnswer values, so the code passes
        // through unconverted. The flag is left to the worker.
        answerForwarded(forwarded, code);
        box.close();
        return;
    }
    // The pointer is not in the registry, so the answer is written straight to it and acting on it
    // is left to the caller.
    if (result) {
        *result = code;
        box.close();
        return;
    }
    if (code == QMessageBox::No)
        gShow.store(false);
    else if (code != QMessageBox::Yes && debugButton && box.clickedButton() == debugButton &&
             AssertionManager::isDebuggerAttached())
        AssertionManager::debugBreak();
    box.close();
}

void messageBoxUtf8(const char* caption, const char* text, void* /*owner*/)
{
    const QString captionText = QString::fromUtf8(orEmpty(caption));
    const QString bodyText = QString::fromUtf8(orEmpty(text));
    // Off the GUI thread, or without a widget application, the text goes to stderr and the call
    // returns without waiting for anyone.
    if (widgetsAvailable()) {
        QMessageBox box(QMessageBox::NoIcon, captionText, bodyText, QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", captionText.toUtf8().constData(), bodyText.toUtf8().constData());
    std::fflush(stderr);
}

std::wstring utf8ToWide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // Malformed UTF-8 yields replacement characters, not an error.
    return QString::fromUtf8(text.data(), int(text.size())).toStdWString();
}
