#include "ProgramRun.h"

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
// Latin-1, a leading "-" that looks like an option. Each is rendered, given
// on the command line or met in a folder, and "--" ends the options.
TEST(CommandLine, EveryNamedOrHeldFileIsRenderedWhateverItsName)
{
    QTemporaryDir home;
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const QString plain = home.filePath("plain.jpg");
    ASSERT_TRUE(image.save(plain));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-no-ui.jpg")));
    ASSERT_TRUE(QFile::copy(plain, home.filePath("-s:odd.jpg")));
    ASSERT_TRUE(QDir(home.path()).mkdir("folder"));
    const QByteArray root = QFile::encodeName(home.path());
    ASSERT_TRUE(writeRawNamed(plain, root + "/caf\xe9.jpg"));
    ASSERT_TRUE(writeRawNamed(plain, root + "/folder/gr\xfcn.jpg"));
    const QString look = writeLook(home, "look.f1s");

    // The shell hands the program the raw bytes; the second start shows that
    // an argument merely beginning with "-no-ui" is a path, not the option.
    const QString script = QStringLiteral(
        "cd \"$1\" && \"$2\" -no-ui -s:look.f1s -- -no-ui.jpg -s:odd.jpg \"$(printf 'caf\\351.jpg')\" folder && "
        "mv -- -no-ui-Lumetra.jpg first.jpg && exec \"$2\" -no-ui -s:look.f1s -no-ui.jpg");
    const ProgramRun run =
        ProgramRun::run(home, {"-c", script, "sh", home.path(), QStringLiteral(LUMETRA_PROGRAM)}, true, "sh");
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains("4 of 4 images written.")) << errors;
    EXPECT_TRUE(run.errors.contains("1 of 1 images written.")) << errors;
    EXPECT_TRUE(rawExists(root + "/caf\xe9-Lumetra.jpg")) << errors;
    EXPECT_TRUE(rawExists(root + "/folder/gr\xfcn-Lumetra.jpg")) << errors;
    EXPECT_TRUE(QFile::exists(home.filePath("-s:odd-Lumetra.jpg"))) << errors;
    EXPECT_TRUE(QFile::exists(home.filePath("first.jpg"))) << errors;
    EXPECT_TRUE(QFile::exists(home.filePath("-no-ui-Lumetra.jpg"))) << errors;
    // The names reach the terminal escaped, one line each.
    EXPECT_TRUE(run.errors.contains("caf\\xe9-Lumetra.jpg")) << errors;
    EXPECT_TRUE(run.errors.contains("gr\\xfcn-Lumetra.jpg")) << errors;
}
