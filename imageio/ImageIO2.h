#pragma once

#include "base/core/IntRect.h"
#include "base/core/VxImageBuffer.h"
#include "base/qt/SourceFile.h"
#include "base/qt/SystemError.h"

#include <QString>

#include <cstdint>
#include <memory>

class ProgressAbortDelegate;
class QImage;

namespace GenericResultCode {
enum ResultCode : int32_t {
    Success = 0,
    SuccessWithInfo = 1, // counts as success; no reader or writer sets it
    Failure = 2,         // also "not supported"
    Aborted = 3
};
}

namespace ReadImageSuccessInfo {
enum Info : int32_t { None = 0 };
}

namespace ReadImageFailReason {
enum Reason : int32_t { NotSet = 0, UnsupportedLayout = 32, Unreadable = 33, SourceUnavailable = 34, EmptyImage = 35 };
}

namespace ReadImageFailInfo {
enum Info : int32_t {
    NotSet = 0,
    LayoutNotSupported = 48,
    HeaderUnreadable = 49,
    PixelsUnreadable = 50,
    FileDoesNotOpen = 51,
    PermissionDenied = 52,
    QtCannotLoad = 53,
    NoBytes = 54,
    ZeroSize = 55,
    OutOfMemory = 56,
    NotRegularFile = 57, // a device, pipe or folder under the image's name
    Missing = 58,        // no file of that name
    TooLarge = 59,       // larger than any file a reader takes (SourceFile::kMaxReadBytes)
    ReadFailed = 60      // opened, but the system failed a read of it (systemError tells why)
};
// The detail of a read that could not have its file.
Info fromSource(SourceFile::Status status);
} // namespace ReadImageFailInfo

namespace WriteImageFailReason {
enum Reason : int32_t {
    OutputFile = 0, // also "not set"
    Processing = 1
};
}

namespace WriteImageFailInfo {
enum Info : int32_t {
    OpenFailed = 0, // also "not set"
    AccessOrWrite = 1,
    CompressorFailed = 2
};
}

// Outcome of one read or write: a code and, on failure, a reason and detail.
template <typename Code, typename SuccessInfo, typename FailReason, typename FailInfo>
class ReturnResult
{
public:
    explicit ReturnResult(Code c = Code(GenericResultCode::Failure))
        : code(c)
    {
    }
    virtual ~ReturnResult() = default;

    virtual bool succeeded() const
    {
        return code == GenericResultCode::Success || code == GenericResultCode::SuccessWithInfo;
    }

    void fail(FailReason reason, FailInfo info)
    {
        code = Code(GenericResultCode::Failure);
        failReason = reason;
        failInfo = info;
    }

    Code code;
    SuccessInfo successInfo = SuccessInfo(0);
    FailReason failReason = FailReason(0);
    FailInfo failInfo = FailInfo(0);
    // The errno of the system call that failed, when that is the cause; its
    // text is the reason a message gives.
    int systemError = 0;
};

using ReadImageResult = ReturnResult<GenericResultCode::ResultCode, ReadImageSuccessInfo::Info,
                                     ReadImageFailReason::Reason, ReadImageFailInfo::Info>;
using WriteImageResult = ReturnResult<GenericResultCode::ResultCode, ReadImageSuccessInfo::Info,
                                      WriteImageFailReason::Reason, WriteImageFailInfo::Info>;

class AtomicFileReplacer;
// Fails a writer's result: with the replacer's own failure and the system's
// reason when it had one, else with the writer's reason.
void failWriteResult(WriteImageResult& result, const AtomicFileReplacer& replacer,
                     WriteImageFailReason::Reason reason = WriteImageFailReason::OutputFile,
                     WriteImageFailInfo::Info info = WriteImageFailInfo::AccessOrWrite);

// One reader and writer per path; see createImageIO2. An object holds its
// path and the create-only flag of its writes, and no open file between
// calls: different objects may run on different threads at once, while one
// object's flag is set before its write, on the thread that writes. The
// input renderer and the usage recorder are the process's, installed at
// start-up.
class ImageIO2
{
public:
    using AbortPtr = std::shared_ptr<ProgressAbortDelegate>;
    using BufferPtr = std::shared_ptr<VxImageBuffer>;

    // The input pipeline that turns a decoded buffer upright and brings it to
    // the requested size. It lives above this folder, so the render side (or
    // the application) installs it; its signature is that of renderInputImage.
    using InputRenderer = BufferPtr (*)(BufferPtr source, const IntRect& sourceRect, const IntRect& extent,
                                        const IntRect& region, int tileCount, AbortPtr abort);

    virtual void read(ReadImageResult& result, BufferPtr& image, AbortPtr abort);
    virtual void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort) = 0;
    virtual void readMask(ReadImageResult& result, BufferPtr& mask, AbortPtr abort);
    virtual void readMaskScaled(ReadImageResult& result, BufferPtr& mask, int width, int height, AbortPtr abort);
    virtual void getSize(ReadImageResult& result, int size[2]) = 0;
    virtual void write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
                       AbortPtr abort) = 0;
    virtual bool hasMask();
    virtual ~ImageIO2();

    // The last step of every readScaled: upright and exactly width x height
    // (-1 in either: full size). An empty image afterwards means the render
    // failed or was aborted.
    static void fitAfterRead(BufferPtr& image, int width, int height, AbortPtr abort, bool allThreads);

    // Installs the input pipeline (nullptr restores the built-in fallback,
    // which orients and resamples with the base library's resampling).
    static void setInputRenderer(InputRenderer renderer);
    static InputRenderer inputRenderer();

    // The built-in fallback used when no input pipeline is installed.
    static BufferPtr orientAndResample(BufferPtr source, const IntRect& sourceRect, const IntRect& extent,
                                       const IntRect& region, int tileCount, AbortPtr abort);

    // True once the abort delegate (which may be empty) asks to stop.
    static bool isAborted(const AbortPtr& abort);

    // Largest pixel count and buffer size any reader allocates; declared
    // sizes above them are refused as out of memory rather than attempted.
    static constexpr int64_t kMaxPixels = int64_t(1) << 30;
    static constexpr int64_t kMaxBufferBytes = int64_t(1) << 32;
    static bool sizeIsAcceptable(int64_t width, int64_t height, int samplesPerPixel, int bytesPerSample);

    // "Quarrow Lumetra 6": the Software tag and XMP creator tool of written files.
    static QString softwareText();

    // Usage events of the writers ("FinalRender", "Input Color Space", the
    // source's colour space) go to the application's usage reports, which
    // live above this folder; the application installs the recorder.
    using UsageRecorder = void (*)(const QString& category, const QString& key, const QString& value);
    static void setUsageRecorder(UsageRecorder recorder);
    static void recordUsage(const QString& category, const QString& key, const QString& value);

    // Whether write() may only make a new file: a file or link at the
    // target, there already or made while the image is written, is kept and
    // the write fails with "File exists" (a result that was checked to be
    // new must not replace what appeared since). Set before write().
    void setCreateOnly(bool createOnly) { m_createOnly = createOnly; }
    bool createOnly() const { return m_createOnly; }

private:
    bool m_createOnly = false;
};

// A failed read or write in words for messages, such as "pixel layout not
// supported", in the program's language; empty for a success.
QString describeReadResult(const ReadImageResult& result);
QString describeWriteResult(const WriteImageResult& result);

// Fails a read whose file could not be had, with SourceFile's reason.
void failReadFromSource(ReadImageResult& result, SourceFile::Status status, int systemError);

// The preview bridge: an RGB QImage of the buffer; 8-bit RGB without alpha
// shares the buffer's memory (keep the buffer alive while the image is used).
std::shared_ptr<QImage> imageBufferToQImage(std::shared_ptr<VxImageBuffer> buffer);
