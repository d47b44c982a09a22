#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

TEST(HeadlessRun, RendersNextToTheSourcesAndNeverOverwrites)
{
    QTemporaryDir home;
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QString a = home.filePath("a.jpg");
    ASSERT_TRUE(image.save(a, "JPEG", 95));
    QDir(home.path()).mkpath("more");
    const QString inFolder = home.filePath("more/c.jpg");
    ASSERT_TRUE(image.save(inFolder, "JPEG", 95));
    const QString look = writeLook(home, "look.f1s");

    const ProgramRun first = ProgramRun::run(home, {"-no-ui", "-s:" + look, a, home.filePath("more")});
    EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("a-Lumetra.jpg")));
    EXPECT_TRUE(QFile::exists(home.filePath("more/c-Lumetra.jpg")));
    EXPECT_TRUE(first.errors.contains("Image 1 of 2")) << first.errors.toStdString();

    const QImage rendered(home.filePath("a-Lumetra.jpg"));
    EXPECT_EQ(rendered.size(), image.size());

    // The targets exist now: each is reported and skipped, and the run fails.
    const ProgramRun second = ProgramRun::run(home, {"-no-ui", "-s:" + look, a});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains("exists")) << second.errors.toStdString();
}
