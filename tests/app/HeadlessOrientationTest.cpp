#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// o<N>-<bits>.tif in every orientation and ImageMagick's upright up<N>-<bits>.tif.
void makeOrientationTiffs(const QString& folder)
{
    int code = -1;
    const QString log =
        runTool(QDir(LUMETRA_SOURCE_DIR).filePath("tests/imageio/make_orientation_tiffs.sh"), {folder}, &code);
    ASSERT_EQ(code, 0) << log.toStdString();
}

QStringList fixtureNames(const QString& prefix)
{
    QStringList names;
    for (int bits : {8, 16})
        for (int o = 1; o <= 8; ++o)
            names << QStringLiteral("%1%2-%3").arg(prefix).arg(o).arg(bits);
    return names;
}

QString sizeOf(const QString& path)
{
    return runTool("identify", {"-format", "%wx%h", path}).trimmed();
}

// Pixels differing by more than 0.01 % of full scale: the 16-bit files pass
// through the program's 0..32768 and back, which moves a sample by a count.
QString differingPixels(const QString& a, const QString& b)
{
    return runTool("compare", {"-metric", "AE", "-fuzz", "0.01%", a, b, "null:"}).trimmed();
}

} // namespace

// Every orientation a camera writes, at 8 and 16 bits, comes out of the batch
// upright at the upright size: with the look that leaves pixels as they are
// it equals ImageMagick's -auto-orient, and with a look that changes them it
// equals the program's own render of the upright file.
TEST(HeadlessOrientation, TiffsOfEveryOrientationComeOutUpright)
{
    QTemporaryDir home;
    const QString identity = home.filePath("identity");
    makeOrientationTiffs(identity);

    QStringList sources;
    for (const QString& name : fixtureNames("o"))
        sources << QDir(identity).filePath(name + ".tif");
    const QString neutral = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s");
    const ProgramRun run = ProgramRun::run(home, QStringList{"-no-ui", "-s:" + neutral} + sources);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const QString& name : fixtureNames("o")) {
        const QString rendered = QDir(identity).filePath(name + "-Lumetra.tif");
        const QString upright = QDir(identity).filePath("up" + name.mid(1) + ".tif");
        EXPECT_EQ(sizeOf(rendered), sizeOf(upright)) << name.toStdString();
        EXPECT_EQ(differingPixels(rendered, upright), "0") << name.toStdString();
    }

    const QString looked = home.filePath("looked");
    makeOrientationTiffs(looked);
    QStringList both;
    for (const QString& name : fixtureNames("o") + fixtureNames("up"))
        both << QDir(looked).filePath(name + ".tif");
    const QString blackAndWhite = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/high-contrast-bw.f1s");
    const ProgramRun lookRun = ProgramRun::run(home, QStringList{"-no-ui", "-s:" + blackAndWhite} + both);
    ASSERT_EQ(lookRun.exitCode, 0) << lookRun.errors.toStdString();
    for (const QString& name : fixtureNames("o")) {
        const QString rendered = QDir(looked).filePath(name + "-Lumetra.tif");
        const QString renderedUpright = QDir(looked).filePath("up" + name.mid(1) + "-Lumetra.tif");
        EXPECT_EQ(sizeOf(rendered), sizeOf(renderedUpright)) << name.toStdString();
        EXPECT_EQ(runTool("compare", {"-metric", "AE", rendered, renderedUpright, "null:"}).trimmed(), "0")
            << name.toStdString();
        // The look did change the picture, so the comparison above means something.
        EXPECT_NE(differingPixels(rendered, QDir(looked).filePath("up" + name.mid(1) + ".tif")), "0")
            << name.toStdString();
    }
}
