#include "ProgramRun.h"

#include "base/qt/FileNameCodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each bad command line ends the program with a non-zero code and a line on
// stderr saying why, before anything is rendered.
TEST(CommandLine, RefusedArgumentsExitNonZeroWithAMessage)
{
    QTemporaryDir home;
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(Qt::gray);
    const QString a = home.filePath("a.jpg");
    const QString b = home.filePath("b.jpg");
    const QString c = home.filePath("c.jpg");
    ASSERT_TRUE(image.save(a) && image.save(b) && image.save(c));
    const QString look1 = writeLook(home, "one.f1s");
    const QString look2 = writeLook(home, "two.f1s");
    QFile broken(home.filePath("broken.f1s"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<setting><parameters><param keyid=\"x\">");
    broken.close();

    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    const Case cases[] = {
        {"capital F is a plain path", {"-no-ui", "-F:" + a}},
        {"empty server name", {"-server:", "-clientpid:42"}},
        {"pid with a letter", {"-server:abc", "-clientpid:12a"}},
        {"server without pid", {"-server:abc"}},
        {"pid zero", {"-server:abc", "-clientpid:0"}},
        {"missing file", {"-no-ui", "-s:" + look1, home.filePath("nowhere.jpg")}},
        {"two documents, three images", {"-no-ui", "-s:" + look1, "-s:" + look2, a, b, c}},
        {"no document", {"-no-ui", a}},
        {"broken document", {"-no-ui", "-s:" + broken.fileName(), a}},
        {"unreadable document path", {"-no-ui", "-s:" + home.filePath("missing.f1s"), a}},
    };
    for (const Case& c : cases) {
        const ProgramRun run = ProgramRun::run(home, c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_FALSE(run.errors.trimmed().isEmpty()) << c.what;
    }
}

namespace {

// A file whose name holds raw bytes, made beside `home` without any text
// encoding on the way (Qt would have turned the bytes into U+FFFD).
bool writeRawNamed(const QString& source, const QByteArray& rawPath)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

bool rawExists(const QByteArray& rawPath)
{
    struct stat info;
    return ::stat(rawPath.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Names a camera, an old program or a script gives a photograph: a byte of
// Latin-1, a leading "-" that looks like an option of ours or of Qt's. After
// "--" each is a path, for Qt too; the toolkit's own options (-platform,
// -style=, -reverse) would otherwise be taken from the user or end the run.
TEST(CommandLine, EveryNamedOrHeldFileIsRenderedWhateverItsName)
{
    // As the program does: else the raw names below could not be removed
    // with the folder.
    FileNameCodec::install();
    QTemporaryDir home;
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QString plain = home.filePath("plain.jpg");
    ASSERT_TRUE(image.save(plain));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-no-ui.jpg")));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-s:odd.jpg")));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-style=w.jpg")));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("c.jpg")));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-platform")));
    ASSERT_TRUE(QDir(home.path()).mkdir("folder"));
    ASSERT_TRUE(QDir(home.path()).mkdir("-reverse"));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-reverse/r.jpg")));
    const QByteArray root = QFile::encodeName(home.path());
    ASSERT_TRUE(writeRawNamed(plain, root + "/caf\xe9.jpg"));
    ASSERT_TRUE(writeRawNamed(plain, root + "/folder/gr\xfcn.jpg"));
    const QString look = writeLook(home, "look.f1s");

    // The shell hands the program the raw bytes. "-platform" names a file
    // that is no image: listed as refused, and the run goes on.
    const QString script = QStringLiteral(
        "cd \"$1\" && exec \"$2\" -no-ui -s:look.f1s -- -no-ui.jpg -s:odd.jpg \"$(printf 'caf\\351.jpg')\" folder "
        "-platform c.jpg -style=w.jpg -reverse");
    const ProgramRun run =
        ProgramRun::run(home, {"-c", script, "sh", home.path(), QStringLiteral(LUMETRA_PROGRAM)}, true, "sh");
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains("7 of 7 images written.")) << errors;
    EXPECT_TRUE(run.errors.contains("-platform")) << errors;
    EXPECT_TRUE(rawExists(root + "/caf\xe9-Lumetra.jpg")) << errors;
    EXPECT_TRUE(rawExists(root + "/folder/gr\xfcn-Lumetra.jpg")) << errors;
    for (const char* result : {"-no-ui-Lumetra.jpg", "-s:odd-Lumetra.jpg", "c-Lumetra.jpg", "-style=w-Lumetra.jpg",
                               "-reverse/r-Lumetra.jpg"})
        EXPECT_TRUE(QFile::exists(home.filePath(result))) << result << "\n" << errors;
    // The names reach the terminal escaped, one line each.
    EXPECT_TRUE(run.errors.contains("caf\\xe9-Lumetra.jpg")) << errors;
    EXPECT_TRUE(run.errors.contains("gr\\xfcn-Lumetra.jpg")) << errors;
}

// Before "--" an argument that begins with "-no-ui" asks for a start without
// interface, whatever follows; there is no display here, so a windowed start
// would end the run without an image.
TEST(CommandLine, AnArgumentBeginningWithNoUiBeforeTheDashesAsksForNoInterface)
{
    QTemporaryDir home;
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QString photo = home.filePath("photo.jpg");
    ASSERT_TRUE(image.save(photo));
    ASSERT_TRUE(QFile::copy(photo, home.filePath("-no-ui.jpg")));
    writeLook(home, "look.f1s");
    struct Case
    {
        const char* what;
        QStringList arguments;
        const char* written;
    };
    const Case cases[] = {
        {"-no-uix", {"-no-uix", "-s:look.f1s", "photo.jpg"}, "photo-Lumetra.jpg"},
        {"-no-ui.jpg is the option, not the photograph",
         {"-no-ui.jpg", "-s:look.f1s", "photo.jpg"},
         "photo-Lumetra.jpg"},
        {"-no-ui.jpg after -- is the photograph", {"-no-ui", "-s:look.f1s", "--", "-no-ui.jpg"}, "-no-ui-Lumetra.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(home.filePath("photo-Lumetra.jpg"));
        QFile::remove(home.filePath("-no-ui-Lumetra.jpg"));
        // Run in the photographs' folder, so that the names stand as given.
        const QStringList shell{"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", home.path(),
                                QStringLiteral(LUMETRA_PROGRAM)};
        const ProgramRun run = ProgramRun::run(home, shell + c.arguments, true, "sh");
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("1 of 1 images written.")) << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(home.filePath(c.written))) << run.errors.toStdString();
    }
}
