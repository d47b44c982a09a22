#include "ProgramRun.h"
#include "tests/support/FuzzReproducers.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The real program on the hostile files of the fuzz suite
// (tests/fuzz/make_reproducers.py): a batch goes on past whatever one image
// does, refuses what cannot be read quickly and within its memory, renders
// out-of-range looks as proper pictures, and keeps one line per image. Run
// under AddressSanitizer and UndefinedBehaviorSanitizer by the test command,
// where any report of theirs ends the program and fails the run.

namespace {

QString reproducer(const QString& name)
{
    return fuzzReproducerFolder() + '/' + name;
}

QString photograph(const QTemporaryDir& home, const QString& name, int seed)
{
    const QString path = home.filePath(name);
    int code = -1;
    runTool("convert", {"-size", "240x160", "-seed", QString::number(seed), "plasma:fractal", "-quality", "92", path},
            &code);
    EXPECT_EQ(code, 0) << "ImageMagick is needed";
    return path;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of `utf8` in UTF-16, with or without a byte-order mark.
QByteArray utf16(const QByteArray& utf8, bool bigEndian, bool mark)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out;
    if (mark)
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return out;
}

QString neutral()
{
    return QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/neutral.f1s");
}

} // namespace

TEST(HostileBatch, GoesOnPastAJpegWhoseTablesHoldAZero)
{
    LUMETRA_REQUIRE_TOOLS("convert", "djpeg", "python3");
    QTemporaryDir home;
    const QString first = photograph(home, "first.jpg", 1);
    const QString zero = home.filePath("zero.jpg");
    ASSERT_TRUE(QFile::copy(reproducer("jpeg/zero-quant-table.jpg"), zero));
    const QString last = photograph(home, "last.jpg", 2);
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + neutral(), first, zero, last});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("3 of 3 images written.")) << run.errors.toStdString();
    for (const char* name : {"first-Lumetra.jpg", "zero-Lumetra.jpg", "last-Lumetra.jpg"}) {
        int code = -1;
        runTool("djpeg", {"-outfile", "/dev/null", home.filePath(name)}, &code);
        EXPECT_EQ(code, 0) << name << " is not a sound JPEG";
    }
}

TEST(HostileBatch, TiffsWithoutPixelDataAreRefusedQuicklyWithinBoundedMemory)
{
    LUMETRA_REQUIRE_TOOLS("convert", "time", "python3");
    QTemporaryDir home;
    const QString wide = home.filePath("wide.tif"), long_ = home.filePath("long.tif");
    ASSERT_TRUE(QFile::copy(reproducer("tiff/no-pixel-data-32808x9508.tif"), wide));
    ASSERT_TRUE(QFile::copy(reproducer("tiff/no-pixel-data-4194344x36.tif"), long_));
    const QString good = home.filePath("good.tif");
    int code = -1;
    runTool("convert", {"-size", "240x160", "gradient:red-blue", "-type", "TrueColor", good}, &code);
    ASSERT_EQ(code, 0);
    const ProgramRun run = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), wide, long_, good});
    EXPECT_NE(run.exitCode, 0);
    const std::string errors = run.errors.toStdString();
    for (const QString& path : {wide, long_}) {
        EXPECT_TRUE(run.errors.contains("Cannot read " + path +
                                        ": pixel data unreadable: the file is damaged or cut "
                                        "short."))
            << errors;
        const QFileInfo source(path);
        EXPECT_FALSE(QFile::exists(home.filePath(source.completeBaseName() + "-Lumetra.tif")));
    }
    EXPECT_TRUE(QFile::exists(home.filePath("good-Lumetra.tif")));
    EXPECT_TRUE(run.errors.contains("1 of 3 images written.")) << errors;
    // The wide one claims 1.25 GB of pixels and once took 2.5 GB; refused
    // from its header, the batch needs what one small image needs.
    ASSERT_GT(run.peakKilobytes, 0) << "no memory figure from time";
    const ProgramRun alone = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), good});
    ASSERT_GT(alone.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, alone.peakKilobytes + 64 * 1024)
        << run.peakKilobytes / 1024 << " MB against " << alone.peakKilobytes / 1024 << " MB for the good image alone";
}

TEST(HostileBatch, OutOfRangeLooksGiveProperPicturesOrAReason)
{
    LUMETRA_REQUIRE_TOOLS("convert", "python3");
    QTemporaryDir home;
    const QString source = photograph(home, "photo.jpg", 3);
    const QImage original(source);
    ASSERT_FALSE(original.isNull());
    for (const char* name : {"sharpen-radius-1e308", "random-seed-int-max", "clarity-formula-int-min",
                             "every-double-nan", "every-double-infinite", "int-beyond-32-bits", "grain-strength-1e300",
                             "sharpen-amount-1e300", "vignette-centre-beyond-int"}) {
        SCOPED_TRACE(name);
        const QString input = home.filePath(QString(name) + ".jpg");
        ASSERT_TRUE(QFile::copy(source, input));
        const ProgramRun run =
            ProgramRun::run(home, {"-no-ui", "-s:" + reproducer(QString("setting-document/") + name + ".f1s"), input});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage out(home.filePath(QString(name) + "-Lumetra.jpg"));
        ASSERT_EQ(out.size(), original.size());
        // The photograph is still there: neither black nor one flat grey.
        double sum = 0, sumSquares = 0, change = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const int v = qGray(out.pixel(x, y));
                sum += v;
                sumSquares += double(v) * v;
                change += std::abs(v - qGray(original.pixel(x, y)));
            }
        const double n = double(out.width()) * out.height();
        const double mean = sum / n, deviation = std::sqrt(sumSquares / n - mean * mean);
        EXPECT_GT(mean, 30.0);
        EXPECT_LT(mean, 225.0);
        EXPECT_GT(deviation, 10.0);
        EXPECT_LT(change / n, 60.0);
    }
    // Five million unclosed elements: refused with the document's name, and
    // quickly (the reader stops at the 257th level).
    const QString unclosed = reproducer("setting-document/five-million-unclosed.f1s");
    const ProgramRun refused = ProgramRun::run(home, {"-no-ui", "-s:" + unclosed, source});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.errors.contains("Cannot read the setting document " + unclosed +
                                        ": its elements are nested deeper than 256 levels."))
        << refused.errors.toStdString();
}

TEST(HostileBatch, RefusedSettingDocumentsSayWhyAndOnesInAnotherEncodingRender)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString source = photograph(home, "photo.jpg", 6);
    const auto write = [&home](const QString& name, const QByteArray& bytes) {
        QFile file(home.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray lang = "<languages><lang locale=\"en_us\" name=\"N\"/></languages>";
    struct Case
    {
        QString document;
        const char* reason;
    };
    ASSERT_TRUE(QFile::link("/dev/zero", home.filePath("zero.f1s")));
    const Case cases[] = {
        {write("dtd.f1s", "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"b\">]><setting/>"),
         "it holds a document type declaration, which no setting carries"},
        {write("cut.f1s", "<?xml version=\"1.0\"?>\n<setting>\n" + lang + "\n<parameters>"),
         "it is not well-formed XML (line 4: "},
        {write("keyid.f1s", "<setting>" + lang + "\n<parameters>\n<param keyid=\"CGst\">1</param>"),
         "line 3 holds a parameter whose keyid is not a number"},
        {write("nameless.f1s", "<setting><parameters/></setting>"), "it names no setting (it has no language entry)"},
        {write("large.f1s", QByteArray(17 * 1024 * 1024, ' ')), "it is larger than 16 MB"},
        {home.filePath("zero.f1s"), "it is not a regular file"},
        {home.filePath("missing.f1s"), "No such file or directory"},
        // Qt's reader decodes UTF-16 from its first bytes; the byte scan
        // before it reads bytes.
        {write("le.f1s", utf16(bytesOf(neutral()), false, false)), "it is written in UTF-16LE, and settings are UTF-8"},
        {write("be.f1s", utf16(bytesOf(neutral()), true, false)), "it is written in UTF-16BE, and settings are UTF-8"},
        {write("le-bom.f1s", utf16(bytesOf(neutral()), false, true)),
         "it is written in UTF-16LE, and settings are UTF-8"},
        {write("be-bom.f1s", utf16(bytesOf(neutral()), true, true)),
         "it is written in UTF-16BE, and settings are UTF-8"},
        // The same behind what a program writing ASCII or UTF-8 put first.
        {write("utf8-bom-le.f1s", "\xEF\xBB\xBF" + utf16(bytesOf(neutral()), false, false)),
         "it is written in UTF-16LE, and settings are UTF-8"},
        {write("declared-be.f1s", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!-- exported -->\n" +
                                      utf16(bytesOf(neutral()).mid(bytesOf(neutral()).indexOf('\n') + 1), true, false)),
         "it is written in UTF-16BE, and settings are UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + c.document, source});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains("Cannot read the setting document " + c.document + ": " + c.reason))
            << run.errors.toStdString();
    }

    // A name and a description typed in Latin-1: the look is still the look.
    QByteArray look;
    {
        QFile example(QDir(LUMETRA_SOURCE_DIR).filePath("examples/looks/warm-colour-film.f1s"));
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        look = example.readAll();
    }
    const int name = look.indexOf("name=\"");
    ASSERT_GT(name, 0);
    QByteArray latin1 = look;
    latin1.insert(name + 6, "Caf\xe9 ");
    const QString utf8Look = write("utf8.f1s", look);
    const QString latin1Look = write("latin1.f1s", latin1);
    const QString markedLook = write("utf8-bom.f1s", "\xEF\xBB\xBF" + look);
    ASSERT_TRUE(QFile::copy(source, home.filePath("a.jpg")));
    ASSERT_TRUE(QFile::copy(source, home.filePath("b.jpg")));
    ASSERT_TRUE(QFile::copy(source, home.filePath("c.jpg")));
    const ProgramRun a = ProgramRun::run(home, {"-no-ui", "-s:" + utf8Look, home.filePath("a.jpg")});
    const ProgramRun b = ProgramRun::run(home, {"-no-ui", "-s:" + latin1Look, home.filePath("b.jpg")});
    const ProgramRun c = ProgramRun::run(home, {"-no-ui", "-s:" + markedLook, home.filePath("c.jpg")});
    ASSERT_EQ(a.exitCode, 0) << a.errors.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.errors.toStdString();
    ASSERT_EQ(c.exitCode, 0) << c.errors.toStdString();
    // Every parameter held: the renders are the same picture, also from a
    // UTF-8 document that begins with its byte-order mark.
    const QImage fromUtf8(home.filePath("a-Lumetra.jpg"));
    const QImage fromLatin1(home.filePath("b-Lumetra.jpg"));
    ASSERT_FALSE(fromUtf8.isNull());
    EXPECT_EQ(fromUtf8, fromLatin1);
    EXPECT_EQ(fromUtf8, QImage(home.filePath("c-Lumetra.jpg")));
}

// XMP nested 6,000 deep behind one entity of a document type declaration:
// its bytes nest nothing, and the parser, left to expand it, ran out of
// stack in the middle of the batch, leaving a partial file. Each batch now
// writes all three; the JPEG gets the default packet with the creator tool,
// the TIFF keeps its packet unchanged.
TEST(HostileBatch, XmpNestedBehindAnEntityEndsNoBatch)
{
    LUMETRA_REQUIRE_TOOLS("convert", "exiftool", "python3");
    struct Case
    {
        const char* reproducer;
        const char* suffix;
    };
    for (const Case& c : {Case{"jpeg/xmp-nested-6000-deep-behind-an-entity.jpg", ".jpg"},
                          Case{"tiff/xmp-nested-6000-deep-behind-an-entity.tif", ".tif"}}) {
        SCOPED_TRACE(c.reproducer);
        QTemporaryDir home;
        const QString entity = home.filePath(QString("b") + c.suffix);
        ASSERT_TRUE(QFile::copy(reproducer(c.reproducer), entity));
        QStringList images;
        for (const char* name : {"a", "c"}) {
            const QString path = home.filePath(name + QString(c.suffix));
            int code = -1;
            runTool("convert", {"-size", "96x64", "-seed", "5", "plasma:fractal", "-depth", "8", path}, &code);
            ASSERT_EQ(code, 0);
            images << path;
        }
        images.insert(1, entity);
        const ProgramRun run = ProgramRun::run(home, QStringList{"-no-ui", "-s:" + neutral()} + images);
        const std::string errors = run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << errors;
        EXPECT_TRUE(run.errors.contains("3 of 3 images written.")) << errors;
        EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
        const QString written = home.filePath(QString("b-Lumetra") + c.suffix);
        ASSERT_TRUE(QFile::exists(written));
        const QByteArray source = bytesOf(entity), out = bytesOf(written);
        const int begin = source.indexOf("<?xpacket begin"), end = source.indexOf("<?xpacket end");
        ASSERT_TRUE(begin >= 0 && end > begin);
        if (QString(c.suffix) == ".jpg") {
            EXPECT_EQ(runTool("exiftool", {"-s3", "-XMP-xmp:CreatorTool", written}).trimmed(),
                      QStringLiteral("Quarrow Lumetra 6"));
            EXPECT_FALSE(out.contains("<!DOCTYPE"));
        } else {
            EXPECT_TRUE(out.contains(source.mid(begin, end - begin))) << "the packet was not kept unchanged";
        }
    }
}

TEST(HostileBatch, OneLinePerImageWhateverItsNameHolds)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString broken = photograph(home, "a\nb.jpg", 4);
    const QString plain = photograph(home, "plain.jpg", 5);
    const QString coloured = home.filePath("bad\x1b[31m\tname.jpg");
    QFile junk(coloured);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a photograph");
    junk.close();
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + neutral(), broken, plain, coloured});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(home.filePath("a\nb-Lumetra.jpg")));
    const QStringList lines = run.errors.split('\n', Qt::SkipEmptyParts);
    const std::string errors = run.errors.toStdString();
    EXPECT_TRUE(lines.contains("Image 1 of 3: a\\nb-Lumetra.jpg")) << errors;
    EXPECT_TRUE(lines.contains("Image 2 of 3: plain-Lumetra.jpg")) << errors;
    EXPECT_TRUE(lines.contains("Cannot read " + home.path() + "/bad\\u001b[31m\\tname.jpg: header unreadable."))
        << errors;
    EXPECT_TRUE(lines.contains("2 of 3 images written.")) << errors;
    // Nothing of a name begins a line of its own or reaches the terminal raw.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith("b-Lumetra")) << errors;
        EXPECT_FALSE(line.contains('\x1b')) << errors;
    }
}

TEST(HostileBatch, StripsOnTheSameBytesATiledFileAndASharedExifBlockKeepOneLineEach)
{
    LUMETRA_REQUIRE_TOOLS("convert", "compare", "time", "python3");
    QTemporaryDir home;
    const QString strips = home.filePath("strips.tif");
    ASSERT_TRUE(QFile::copy(reproducer("tiff/strips-on-the-same-bytes-6x3801088.tif"), strips));
    // A sound picture in 32 x 32 tiles, the last column and row cut by the
    // picture's edge, and the same in strips.
    const QString tiled = home.filePath("tiled.tif"), inStrips = home.filePath("in-strips.tif");
    int code = -1;
    runTool("convert", {"-size", "100x70", "-seed", "9", "plasma:fractal", "-compress", "none", inStrips}, &code);
    ASSERT_EQ(code, 0);
    runTool("convert", {inStrips, "-define", "tiff:tile-geometry=32x32", tiled}, &code);
    ASSERT_EQ(code, 0);
    const QString exif = home.filePath("exif.jpg");
    ASSERT_TRUE(QFile::copy(reproducer("jpeg/exif-400-longs-spanning-the-block.jpg"), exif));

    const ProgramRun run = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), strips, tiled, inStrips, exif});
    EXPECT_NE(run.exitCode, 0);
    // The program's own lines and nothing of libtiff's (Qt's note on a
    // missing runtime folder belongs to the test machine).
    QStringList lines = run.errors.split('\n', Qt::SkipEmptyParts);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.startsWith("QStandardPaths: "); }),
                lines.end());
    const QStringList expected = {"Image 1 of 4: strips-Lumetra.tif",
                                  "Cannot read " + strips +
                                      ": pixel data unreadable: the file is damaged or cut short.",
                                  "Image 2 of 4: tiled-Lumetra.tif",
                                  "Image 3 of 4: in-strips-Lumetra.tif",
                                  "Image 4 of 4: exif-Lumetra.jpg",
                                  "3 of 4 images written."};
    EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(QFile::exists(home.filePath("strips-Lumetra.tif")));
    // The tiled file renders as the same picture in strips does.
    const QString difference = runTool("compare", {"-metric", "AE", home.filePath("tiled-Lumetra.tif"),
                                                   home.filePath("in-strips-Lumetra.tif"), "null:"})
                                   .trimmed();
    EXPECT_EQ(difference, QStringLiteral("0"));
    // 64 kB of EXIF whose entries share their bytes once took 668 MB.
    ASSERT_GT(run.peakKilobytes, 0) << "no memory figure from time";
    const ProgramRun alone = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), inStrips});
    ASSERT_GT(alone.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, alone.peakKilobytes + 64 * 1024)
        << run.peakKilobytes / 1024 << " MB against " << alone.peakKilobytes / 1024 << " MB for one image alone";
}

// Started as an external editor the program writes every image over its own
// file. A disk with room for only part of the new file must leave the
// photograph as it was, leave nothing beside it, and say why it failed.
TEST(HostileBatch, ExternalEditorOnAFullDiskKeepsThePhotographAndSaysWhy)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    LUMETRA_WITH_MOUNT_RIGHTS();
    // An uncompressed TIFF, which libtiff writes in many pieces, and a JPEG,
    // written in one; each new file is larger than the room left on the disk.
    for (const char* name : {"e.tif", "e.jpg"}) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        const QString made = home.filePath(name);
        int code = -1;
        runTool("convert", {"-size", "600x400", "-seed", "7", "plasma:fractal", "-quality", "98", made}, &code);
        ASSERT_EQ(code, 0);
        const QByteArray original = bytesOf(made);
        const qint64 room = 64 * 1024;
        SmallDisk disk(home.filePath("disk"), original.size() + room);
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
        const QString photo = disk.path + '/' + name;
        ASSERT_TRUE(QFile::copy(made, photo));
        // The rendered picture is larger than what the disk has left.
        const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + neutral(), photo}, true,
                                               QString(LUMETRA_PROGRAM), {"LUMETRA_EXTERNAL_EDITOR=1"});
        const std::string errors = run.errors.toStdString();
        EXPECT_NE(run.exitCode, 0) << errors;
        EXPECT_TRUE(run.errors.contains("Cannot write " + photo + " from " + photo + ": No space left on device."))
            << errors;
        EXPECT_TRUE(run.errors.contains("0 of 1 images written.")) << errors;
        EXPECT_EQ(bytesOf(photo), original);
        EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    }
}

// A photograph's name that leads to a device (here one that never ends) is
// refused before a byte of it is read, with its name and why; the batch goes
// on, in the memory one small image needs.
TEST(HostileBatch, ANameThatLeadsToADeviceIsRefusedUnread)
{
    LUMETRA_REQUIRE_TOOLS("convert", "time");
    QTemporaryDir home;
    const QString device = home.filePath("zero.jpg");
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString good = photograph(home, "good.jpg", 6);
    const ProgramRun run = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), device, good});
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains("Cannot read " + device + ": not a regular file.")) << errors;
    EXPECT_TRUE(run.errors.contains("1 of 2 images written.")) << errors;
    EXPECT_TRUE(QFile::exists(home.filePath("good-Lumetra.jpg")));
    ASSERT_GT(run.peakKilobytes, 0) << "no memory figure from time";
    const ProgramRun alone = ProgramRun::measured(home, {"-no-ui", "-s:" + neutral(), good});
    ASSERT_GT(alone.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, alone.peakKilobytes + 64 * 1024)
        << run.peakKilobytes / 1024 << " MB against " << alone.peakKilobytes / 1024 << " MB for the good image alone";
}

// A write killed midway leaves its temporary file beside the photograph; the
// next run that writes the photograph removes it, and nothing else.
TEST(HostileBatch, TheNextRunRemovesWhatAKilledWriteLeftAndNothingElse)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString photo = home.filePath("e.tif");
    int code = -1;
    runTool("convert", {"-size", "240x160", "-seed", "8", "plasma:fractal", photo}, &code);
    ASSERT_EQ(code, 0);
    auto make = [&home](const QString& name) {
        QFile file(home.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    };
    const QString leftover = ".e.tif.lumetra-partial-Xk3v9Q";
    make(leftover);
    // Alike, but not the leftovers of this photograph's writes.
    const QStringList others = {".e.tif.Xk3v9Q", ".f.tif.lumetra-partial-Xk3v9Q", "e.tif.lumetra-partial-Xk3v9Q",
                                ".e.tif.lumetra-partial-Xk3v9Q.bak"};
    for (const QString& name : others)
        make(name);
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + neutral(), photo}, true, QString(LUMETRA_PROGRAM),
                                           {"LUMETRA_EXTERNAL_EDITOR=1"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("1 of 1 images written.")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(leftover)));
    for (const QString& name : others)
        EXPECT_EQ(bytesOf(home.filePath(name)), name.toUtf8()) << name.toStdString();
}
