#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

class QString;

// Receives a failed check: source file, line, function (8-bit texts, may be
// null) and a result pointer that is non-null only for a report forwarded
// from a worker thread, through which the box's answer is returned.
using AssertionHandler = std::function<void(const char* file, uint32_t line, const char* function, int32_t* result)>;

// Answer codes of the assertion boxes.
enum AssertionAnswer : int32_t {
    AssertionAnswerYes = 0x4000,
    AssertionAnswerNo = 0x10000,
};

// The process-wide receiver of failed checks. It passes reports to the
// installed handler (the native default until the start-up installs the
// graphical one) and appends them to "lumetra.log" in the user's home folder
// when that file already exists; it never creates or empties the log.
class AssertionManager
{
public:
    static AssertionManager* instance();

    // An empty handler switches reporting off.
    void setHandler(const AssertionHandler& handler);
    void reportFailure(const char* file, uint32_t line, const char* function, int32_t* result);
    // The application object's VxAssertFailed slot calls this on the GUI
    // thread with the arguments it received.
    static void reportForwardedFailure(const QString& fileName, unsigned int lineNumber, const QString& function,
                                       void* result);

    // Native box without a toolkit window of its own: a Qt box on the GUI
    // thread once an application exists, a line on stderr otherwise.
    static void defaultHandler(const char* file, uint32_t line, const char* function, int32_t* result);

    bool displayEnabled() const { return m_display.load(); }
    void disableDisplay() { m_display.store(false); }
    FILE* logFile() const { return m_log; }
    // "<home>/lumetra.log", empty when the home folder is not known.
    static std::string logFilePath();

    static bool isDebuggerAttached();
    static void debugBreak();
    static void debugOutput(const std::string& text);

    // Replaces how the default handler asks its question (tests, headless
    // runs). The function gets the caption, the text and whether a third
    // "debug" answer is offered, and returns AssertionAnswerYes,
    // AssertionAnswerNo or any other value for "debug". Empty restores the
    // built-in behaviour.
    using NativeBox = std::function<int32_t(const std::string& caption, const std::string& text, bool offerDebug)>;
    static void setNativeBox(const NativeBox& box);

private:
    AssertionManager();
    AssertionManager(const AssertionManager&) = delete;
    AssertionManager& operator=(const AssertionManager&) = delete;

    std::atomic<bool> m_display{true};
    FILE* m_log = nullptr;
    AssertionHandler m_handler;
    std::mutex m_handlerLock;
};

// The graphical handler: a QMessageBox on the GUI thread; worker threads
// forward their report to the application object's VxAssertFailed slot and
// wait for the answer. A worker gives up (and prints the report to stderr)
// when the GUI thread does not take the report within the forward timeout.
void guiAssertionHandler(const char* file, uint32_t line, const char* function, int32_t* result);
void setAssertionForwardTimeout(int milliseconds);
// Whether the graphical box is still shown (cleared by answering No).
bool guiAssertionsShown();

// A modal box with an OK button; owner is a native window handle or null.
void messageBoxUtf8(const char* caption, const char* text, void* owner);
std::wstring utf8ToWide(const std::string& text);

#define VX_ASSERT(condition)                                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            AssertionManager::instance()->reportFailure(__FILE__, __LINE__, __func__, nullptr);                        \
    } while (0)
