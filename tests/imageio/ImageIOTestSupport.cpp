/*
 * Prepares what the image tests share: a corpus of pictures made by a Python script, private
 * preferences, empty scratch folders, external tools and buffers with predictable pixels. Linking
 * this code into a test program is enough, because a static initialiser registers the environment
 * whose SetUp runs before the first test. The folders come from build-time macros, and a lock file
 * there keeps parallel test processes from making the corpus at once.
 */
#include "ImageIOTestSupport.h"

#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include "base/core/ProgressAbortDelegate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>

namespace {

QString corpusDir()
{
    return QStringLiteral(LUMETRA_TEST_BINARY_DIR "/corpus");
}

class ImageIOEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Preferences of the tests stay in the build folder.
        const QString config = QStringLiteral(LUMETRA_TEST_BINARY_DIR "/config");
        QDir().mkpath(config);
        // Set before the tests run, so that Qt looks for settings here and not in the user's own
        // folder; tools started later inherit it.
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("Quarrow"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumetra 6"));

        // CTest runs the cases as parallel processes; one makes the corpus.
        QDir().mkpath(QStringLiteral(LUMETRA_TEST_BINARY_DIR));
        QLockFile lock(QStringLiteral(LUMETRA_TEST_BINARY_DIR "/corpus.lock"));
        // Zero means that the lock does not expire by age, so a slow corpus script does not lose
        // it to a waiting process.
        lock.setStaleLockTime(0);
        lock.lock();
        const QFileInfo stamp(corpusDir() + "/stamp");
        const QFileInfo script(QStringLiteral(LUMETRA_CORPUS_SCRIPT));
        // Looked at only once the lock is held: a process that had to wait finds the finished
        // corpus and skips the work. Nothing here writes the stamp, so the script must leave it. A
        // script newer than the stamp has the corpus made afresh.
        if (!stamp.exists() || stamp.lastModified() < script.lastModified()) {
            QDir(corpusDir()).removeRecursively();
            int code = -1;
            const QByteArray out = runTool(QStringLiteral("python3"), {script.absoluteFilePath(), corpusDir()}, &code);
            if (code != 0)
                fprintf(stderr, "corpus script failed:\n%s\n", out.constData());
        }
    }
};

// GoogleTest owns the environment and deletes it; the variable exists only to have the
// registration run before main.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ImageIOEnvironment);

} // namespace

QString corpusPath(const QString& name)
{
    return corpusDir() + "/" + name;
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(LUMETRA_TEST_DATA_DIR "/") + name;
}

// Empties the folder on every call, so a second call with the same name deletes what the first
// one's user wrote there. Tests that may run in parallel need different names.
QString scratchFolder(const QString& testName)
{
    const QString dir = QStringLiteral(LUMETRA_TEST_BINARY_DIR "/scratch/") + testName;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

bool toolAvailable(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// An exit code of -1 stands for a tool that did not start, ran beyond two minutes or crashed;
// after a crash the output so far is still returned. Error output is mixed into the result, which
// matters to callers that parse it.
QByteArray runTool(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAll();
}

// Gives empty bytes for a file that cannot be opened, just as for an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so an old target has to go first. The copy takes over the
    // source's permissions, hence the step that makes it writable.
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::shared_ptr<VxImageBuffer> makeRgb8(int w, int h, bool alpha)
{
    auto b = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, alpha, 2.2f, 0, 1000, 1, 1), IntRect(0, 0, w, h), 1);
    b->maxValue = 255;
    const int spp = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* px = b->pixelAddress(x, y);
            // A ramp over the full range: five pixels across give 0, 63, 127, 191 and 255. The
            // lower bound of 1 avoids dividing by zero when a side is one pixel.
            px[0] = uint8_t(x * 255 / std::max(1, w - 1));
            px[1] = uint8_t(y * 255 / std::max(1, h - 1));
            px[2] = uint8_t((x + y) & 0xFF);
            if (spp == 4)
                px[3] = uint8_t(200);
        }
    return b;
}

std::shared_ptr<VxImageBuffer> makeRgb16(int w, int h, bool alpha, int maxValue)
{
    auto b = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, alpha, 2.2f, 0, 1000, 1, 1), IntRect(0, 0, w, h), 2);
    b->maxValue = maxValue;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t* px = b->samplesAt<uint16_t>(x, y);
            // Widened to 64 bits because x times 65535 overflows an int from x = 32769 on.
            px[0] = uint16_t(int64_t(x) * maxValue / std::max(1, w - 1));
            px[1] = uint16_t(int64_t(y) * maxValue / std::max(1, h - 1));
            px[2] = uint16_t(maxValue / 2);
            if (alpha)
                px[3] = uint16_t(maxValue);
        }
    return b;
}

// Raising the abort before the delegate is handed over makes the outcome independent of timing.
std::shared_ptr<ProgressAbortDelegate> makeAbort(bool aborted)
{
    auto d = std::make_shared<ProgressAbortDelegate>();
    if (aborted)
        d->abort();
    return d;
}

// The makers name their classes directly, so the choice by path in createImageIO2 plays no part.
const WriterCase kWriters[3] = {
    {"jpeg", "meta.jpg",
     [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<JpegImageIO2>(p); }},
    {"tiff", "meta.tif",
     [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<TiffImageIO2>(p); }},
    {"png", "rgb.png", [](const QString& p) -> std::shared_ptr<ImageIO2> { return std::make_shared<QImageIO2>(p); }},
};

QByteArray tiffXmpTag(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return QByteArray();
    uint32_t count = 0;
    void* data = nullptr;
    QByteArray bytes;
    // The data belongs to the open TIFF handle, so it is copied before TIFFClose frees it. A file
    // without the tag gives empty bytes, as does one that does not open.
    if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &count, &data) == 1 && data)
        bytes = QByteArray(static_cast<const char*>(data), int(count));
    TIFFClose(tif);
    return bytes;
}
