#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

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
