#include "ProgramRun.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/OutsideTools.h"

#include "library/cache/MediaCache.h"
#include "library/cache/RequestClient.h"
#include "library/media/ImageMediaItem.h"
#include "imageio/ImageIO2Factory.h"
#include "params/IGeneralFilter.h"
#include "render/pipeline/RenderPreferences.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace {

// A photograph as a camera writes it: EXIF and an embedded sRGB profile.
QString writeCameraJpeg(const QTemporaryDir& dir, const QString& name)
{
    QImage image(96, 64, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 95);

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number bytes = 0;
    cmsSaveProfileToMem(srgb, nullptr, &bytes);
    QByteArray profile(int(bytes), '\0');
    cmsSaveProfileToMem(srgb, profile.data(), &bytes);
    cmsCloseProfile(srgb);
    const QString iccPath = dir.filePath("srgb.icc");
    QFile icc(iccPath);
    icc.open(QIODevice::WriteOnly);
    icc.write(profile);
    icc.close();
    runTool("exiftool", {"-q", "-overwrite_original", "-Make=Quarrow Test Camera", "-Model=T1",
                         "-DateTimeOriginal=2026:12:01 10:00:00", "-ICC_Profile<=" + iccPath, path});
    return path;
}

// The program's render, done here in-process: the export request of the
// exporter through the media cache, written with the same writer.
class DirectRender : public RequestClient
{
public:
    DirectRender() { MediaCache::instance()->AddClient(this); }
    void deliver(QVariant result, QVariant) override
    {
        image = result.value<std::shared_ptr<VxImageBuffer>>();
        done = true;
    }

    bool render(const QString& source, const QString& look, const QString& target)
    {
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(source);
        item->id = 900001;
        auto params = std::make_shared<MediaParams>();
        if (!MediaParams::load(look, *params))
            return false;
        item->SetParams(params);
        const std::pair<int, int> size = item->GetImageSize();
        MediaCacheRequest request(size.first, size.second, IntRect(0, 0, size.first, size.second), true,
                                  MediaCacheRequest::Export, true);
        MediaCache::instance()->AddRequest(item, request, this, QVariant(1));
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        if (!image)
            return false;
        WriteImageResult written;
        createImageIO2(target)->write(written, image, target, source, nullptr);
        return written.succeeded();
    }

    std::shared_ptr<VxImageBuffer> image;
    bool done = false;
};

// A headless batch of `count` small photographs whose saved "Save to Folder"
// choice is `locked`, made empty; its arguments.
void saveIntoLockedFolder(const QTemporaryDir& home, const QString& locked, int count, QStringList& arguments)
{
    ASSERT_TRUE(QDir().mkpath(locked));
    arguments = QStringList{"-no-ui", "-s:" + QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s")};
    for (int i = 0; i < count; ++i) {
        const QString photo = home.filePath(QString("p%1.jpg").arg(i));
        ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", photo}), 0);
        arguments << photo;
    }
    QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
    settings.setValue("FilterDialog/Lumetra/Save To Original Folder", false);
    settings.setValue("FilterDialog/Lumetra/Save Folder", locked + "/");
}

} // namespace

TEST(HeadlessRun, RendersNextToTheSourcesKeepingMetadataAndNeverOverwrites)
{
    LUMETRA_REQUIRE_TOOLS("exiftool", "tiffinfo", "compare", "convert");
    QTemporaryDir home;
    const QString a = writeCameraJpeg(home, "a.jpg");
    const QString b = home.filePath("b.tif");
    runTool("convert", {"-size", "80x60", "gradient:white-navy", "-depth", "16", "-compress", "none", b});
    QDir(home.path()).mkpath("more");
    const QString c = home.filePath("more/c.jpg");
    QFile::copy(a, c);
    const QString look = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/high-contrast-bw.f1s");

    const ProgramRun first = ProgramRun::run(home, {"-no-ui", "-s:" + look, a, b, home.filePath("more")});
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    for (const char* line :
         {"Image 1 of 3: a-Lumetra.jpg", "Image 2 of 3: b-Lumetra.tif", "Image 3 of 3: c-Lumetra.jpg"})
        EXPECT_TRUE(first.errors.contains(line)) << line << "\n" << first.errors.toStdString();

    const QString renderedA = home.filePath("a-Lumetra.jpg");
    const QString exif =
        runTool("exiftool", {"-s", "-Make", "-Model", "-DateTimeOriginal", "-ProfileDescription", renderedA});
    EXPECT_TRUE(exif.contains("Quarrow Test Camera")) << exif.toStdString();
    EXPECT_TRUE(exif.contains("2026:12:01 10:00:00")) << exif.toStdString();
    EXPECT_TRUE(exif.contains("ProfileDescription")) << "the ICC profile is kept\n" << exif.toStdString();
    EXPECT_TRUE(runTool("tiffinfo", {home.filePath("b-Lumetra.tif")}).contains("Bits/Sample: 16"));

    EXPECT_TRUE(QFile::exists(home.filePath("more/c-Lumetra.jpg")));

    // The program's pixels are the library's pixels.
    IGeneralFilter* module = createGeneralFilter(0);
    // The seed of a headless batch.
    setRenderPreferenceSource([] {
        RenderPreferences preferences;
        preferences.seed = 0;
        return preferences;
    });
    const ScopedRestore clockSeed([] { setRenderPreferenceSource({}); });
    DirectRender direct;
    const QString directPath = home.filePath("direct.jpg");
    ASSERT_TRUE(direct.render(a, look, directPath));
    destroyGeneralFilter(module);
    int compareCode = -1;
    const QString difference = runTool("compare", {"-metric", "AE", renderedA, directPath, "null:"}, &compareCode);
    EXPECT_EQ(difference.trimmed(), "0") << difference.toStdString();

    // The targets exist now: each is reported and skipped, and the run fails.
    const ProgramRun second = ProgramRun::run(home, {"-no-ui", "-s:" + look, a, b});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains("exists")) << second.errors.toStdString();
}

TEST(HeadlessRun, SixteenBitExportsKeepTheFullRangeOfTheFile)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString source = home.filePath("g.tif");
    runTool("convert", {"-size", "64x32", "gradient:black-white", "-type", "TrueColor", "-depth", "16", source});
    const QString look = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s");
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look, source});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The program works in 0..32768; the file gets 0..65535 back.
    EXPECT_EQ(runTool("convert", {home.filePath("g-Lumetra.tif"), "-format", "%[max]", "info:"}).trimmed(), "65535");
}

TEST(HeadlessRun, AnUnreadableImageFailsTheRunWithoutWritingAPlaceholder)
{
    QTemporaryDir home;
    const QString broken = home.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photograph");
    file.close();
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + writeLook(home, "look.f1s"), broken});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(home.filePath("broken-Lumetra.jpg")));
    EXPECT_FALSE(run.errors.trimmed().isEmpty());
}

// A failed image's line names its source and why it failed, in words; the
// progress lines count the images given, as the closing line does, also
// when some fail before they are rendered.
TEST(HeadlessRun, FailuresNameTheSourceAndTheReasonAndTheCountsAgree)
{
    QTemporaryDir home;
    const QString grey = home.filePath("grey.tif");
    int code = -1;
    runTool("convert", {"-size", "40x30", "gradient:", "-colorspace", "Gray", "-depth", "8", grey}, &code);
    ASSERT_EQ(code, 0) << "ImageMagick is needed";
    const QString plain = home.filePath("plain.jpg");
    runTool("convert", {"-size", "380x380", "-seed", "5", "plasma:fractal", "-quality", "95", plain}, &code);
    ASSERT_EQ(code, 0);
    const QString forged = home.filePath("forged.jpg");
    runTool(QDir(LUMETRA_SOURCE_DIR).filePath("tests/imageio/forge_jpeg_size.py"), {plain, forged, "60000", "60000"},
            &code);
    ASSERT_EQ(code, 0);
    const QString good = home.filePath("good.tif");
    runTool("convert", {"-size", "40x30", "gradient:red-blue", "-type", "TrueColor", good}, &code);
    ASSERT_EQ(code, 0);
    const QString junk = home.filePath("junk.jpg");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photograph");
    file.close();

    const QString look = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s");
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look, grey, forged, good, junk, plain});
    EXPECT_NE(run.exitCode, 0);
    const std::string errors = run.errors.toStdString();
    for (const QString& line :
         {"Cannot read " + grey + ": pixel layout not supported.",
          "Cannot read " + forged + ": pixel data unreadable: the file is damaged or cut short.",
          "Cannot read " + junk + ": header unreadable.", QString("Image 3 of 5: good-Lumetra.tif"),
          QString("Image 5 of 5: plain-Lumetra.jpg"), QString("2 of 5 images written.")})
        EXPECT_TRUE(run.errors.contains(line)) << line.toStdString() << "\n" << errors;
    EXPECT_FALSE(run.errors.contains("Cannot process")) << errors;
    EXPECT_FALSE(QFile::exists(home.filePath("grey-Lumetra.tif")));
    EXPECT_FALSE(QFile::exists(home.filePath("forged-Lumetra.jpg")));

    // A save folder that cannot exist: the writer's reason, with the source.
    QFile blocker(home.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
        settings.setValue("FilterDialog/Lumetra/Save To Original Folder", false);
        settings.setValue("FilterDialog/Lumetra/Save Folder", home.filePath("blocker/out"));
    }
    const ProgramRun blocked = ProgramRun::run(home, {"-no-ui", "-s:" + look, good});
    EXPECT_NE(blocked.exitCode, 0);
    EXPECT_TRUE(blocked.errors.contains("Cannot write " + home.filePath("blocker/out") + ": " +
                                        home.filePath("blocker") + " is a file, not a folder."))
        << blocked.errors.toStdString();
    EXPECT_FALSE(blocked.errors.contains("Image 1 of 1")) << "nothing is rendered for a folder that cannot be made";
    EXPECT_TRUE(blocked.errors.contains("0 of 1 images written.")) << blocked.errors.toStdString();
}

// A save folder that is missing is made, with its parents.
TEST(HeadlessRun, AMissingSaveFolderIsMade)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString photo = home.filePath("photo.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", photo}), 0);
    {
        QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
        settings.setValue("FilterDialog/Lumetra/Save To Original Folder", false);
        settings.setValue("FilterDialog/Lumetra/Save Folder", home.filePath("Pictures/Lumetra/"));
    }
    const QString look = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s");
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look, photo});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("Pictures/Lumetra/photo-Lumetra.jpg")).size() > 0) << run.errors.toStdString();
}

// The first image that cannot be written into a folder that takes no file
// ends the batch: the others would fail alike.
TEST(HeadlessRun, AFolderThatTakesNoFileStopsTheBatchOnce)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString locked = home.filePath("locked");
    QStringList arguments;
    ASSERT_NO_FATAL_FAILURE(saveIntoLockedFolder(home, locked, 4, arguments));
    const ProgramRun run = lockedFolderRun(home, locked, arguments);
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_EQ(run.errors.count("Cannot write"), 1) << errors;
    EXPECT_TRUE(run.errors.contains("Cannot write " + locked + "/p0-Lumetra.jpg from " + home.filePath("p0.jpg")))
        << errors;
    EXPECT_TRUE(run.errors.contains("The save stops: nothing can be written in " + locked + ".")) << errors;
    EXPECT_FALSE(run.errors.contains("Image 3 of 4")) << errors;
    EXPECT_TRUE(run.errors.contains("0 of 4 images written.")) << errors;
    EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A save stopped by such a folder ends, with its exit code, every time: the
// quit does not wait for the stopped run's next render, which may still be
// on its way while the program quits.
TEST(HeadlessRun, ASaveStoppedByAFolderThatTakesNoFileAlwaysEnds)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString locked = home.filePath("locked");
    QStringList arguments;
    ASSERT_NO_FATAL_FAILURE(saveIntoLockedFolder(home, locked, 2, arguments));
    // One run in a few used to wait for ever; each run takes well under a
    // second, so the bound only catches one that does not end.
    for (int run = 0; run < 12; ++run) {
        const ProgramRun result = lockedFolderRun(home, locked, arguments, 30000);
        const std::string errors = result.errors.toStdString();
        ASSERT_FALSE(result.timedOut) << "run " << run << " did not end:\n" << errors;
        EXPECT_EQ(result.exitCode, 1) << errors;
        EXPECT_TRUE(result.errors.contains("The save stops: nothing can be written in " + locked + ".")) << errors;
        EXPECT_TRUE(result.errors.contains("0 of 2 images written.")) << errors;
    }
    EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A batch reads the next image and writes the last while it renders one: the
// results must still be each photograph's own render, the lines must come in
// the order of the images, and the memory must not grow with the batch.
TEST(HeadlessRun, ABatchKeepsItsOrderAndItsMemoryWhateverItsLength)
{
    LUMETRA_REQUIRE_TOOLS("convert", "time");
    QTemporaryDir home;
    const QString look = QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/high-contrast-bw.f1s");
    // Three different photographs, large enough that the images in flight
    // show in the memory figure beside the program's own.
    QStringList photographs;
    for (int k = 0; k < 3; ++k) {
        const QString path = home.filePath(QString("photo%1.jpg").arg(k));
        int code = -1;
        runTool("convert",
                {"-size", "3000x2000", "-seed", QString::number(k + 1), "plasma:fractal", "-quality", "90", path},
                &code);
        ASSERT_EQ(code, 0);
        photographs << path;
    }
    // Each photograph rendered on its own: what every batch must write.
    QDir(home.path()).mkpath("single");
    QList<QByteArray> expected;
    for (int k = 0; k < 3; ++k) {
        const QString copy = home.filePath(QString("single/photo%1.jpg").arg(k));
        QFile::copy(photographs[k], copy);
        const ProgramRun single = ProgramRun::run(home, {"-no-ui", "-s:" + look, copy});
        ASSERT_EQ(single.exitCode, 0) << single.errors.toStdString();
        QFile result(home.filePath(QString("single/photo%1-Lumetra.jpg").arg(k)));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        expected << result.readAll();
    }

    long peak[2] = {0, 0};
    const int lengths[2] = {3, 18};
    for (int run = 0; run < 2; ++run) {
        const int count = lengths[run];
        const QString folder = home.filePath(QString("batch%1").arg(count));
        QDir(home.path()).mkpath(folder);
        QStringList arguments{"-no-ui", "-s:" + look};
        for (int i = 0; i < count; ++i) {
            const QString input = folder + QString("/in-%1.jpg").arg(i, 2, 10, QChar('0'));
            QFile::copy(photographs[i % 3], input);
            arguments << input;
        }
        const ProgramRun batch = ProgramRun::measured(home, arguments);
        ASSERT_EQ(batch.exitCode, 0) << batch.errors.toStdString();
        ASSERT_GT(batch.peakKilobytes, 0) << "no memory figure from time";
        peak[run] = batch.peakKilobytes;
        // The lines in the order of the images, then the count.
        int from = 0;
        for (int i = 0; i < count; ++i) {
            const QString line =
                QString("Image %1 of %2: in-%3-Lumetra.jpg").arg(i + 1).arg(count).arg(i, 2, 10, QChar('0'));
            const int at = batch.errors.indexOf(line, from);
            ASSERT_GE(at, 0) << line.toStdString() << " missing or out of order\n" << batch.errors.toStdString();
            from = at + line.size();
        }
        EXPECT_GT(batch.errors.indexOf(QString("%1 of %1 images written.").arg(count), from), 0);
        for (int i = 0; i < count; ++i) {
            QFile result(folder + QString("/in-%1-Lumetra.jpg").arg(i, 2, 10, QChar('0')));
            ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << i;
            EXPECT_TRUE(result.readAll() == expected[i % 3]) << "image " << i << " of " << count;
        }
    }
    // Six times the images: the same three images in flight, so about the
    // same peak. Every further image kept would add 17 MB of pixels, fifteen
    // of them 255 MB (the media cache kept each source until it held
    // 112 MB: 3 images peaked at 157 MB, 18 at 245); the timing of the
    // hand-overs and the allocator move the peak by up to about one and a
    // half images, so three are allowed.
    // Under AddressSanitizer freed blocks wait in its quarantine (up to
    // 256 MB) before they are reused, so the peak follows the allocation
    // history rather than what the program holds; the plain build checks it.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peak[1], peak[0] + 3 * 17 * 1024)
        << "3 images: " << peak[0] / 1024 << " MB, 18 images: " << peak[1] / 1024 << " MB";
#endif
}
