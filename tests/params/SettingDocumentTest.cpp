/*
 * Checks how a MediaParams set is written as a setting document and read back: exact bytes, value
 * conversions, refusals with their reasons, and the cost of extreme input. Most tests build a
 * document with exampleSet or wrapParams, pass it to fromXml, parse or load, and then look at the
 * values, the valid mark and the ReadFailure. fromXml is content with a document that has no
 * language entry, parse is not, and load puts the file checks in front. The test host, the
 * parameter registry and SourceFile's read function are shared by the whole process, so what one
 * test changes there can reach the next unless it is put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>

#include "ParamsTestSupport.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/SmallDisk.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "base/qt/SourceFile.h"

namespace {

// Gives each test a fresh temporary directory, removed with its contents afterwards, and a second
// opinion on written documents from xmllint, which shares no code with the writer under test.
class SettingDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureFilterModule();
        resetTestHost();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(dir.isValid());
    }

    void expectWellFormed(const QByteArray& document)
    {
        QString error;
        EXPECT_TRUE(xmllintAccepts(document, &error)) << error.toStdString() << document.constData();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// The set whose saved form is the fixture neutral-grain.f1s. A change to a value here must go
// together with a change to that file, or the byte comparison fails.
MediaParams exampleSet()
{
    MediaParams set;
    // Names, categories and descriptions are three maps keyed by locale. In the document they
    // become the attributes of one lang element per locale.
    set.setValue(kKeyLanguageNames, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Neutral")}});
    set.setValue(kKeyLanguageCategories, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Grain")}});
    set.setValue(kKeyLanguageDescriptions, QVariantMap{{QStringLiteral("en-us"), QString()}});
    set.setValue(fourCharCode("CGeg"), true);
    set.setValue(fourCharCode("CGsa"), 0.25);
    set.setValue(kKeyFilterMode, kModeColorFilm);
    set.setValue(fourCharCode("RndS"), 7);
    return set;
}

QByteArray wrapParams(const QByteArray& params,
                      const QByteArray& languages = "<lang locale=\"en_us\" name=\"N\" category=\"C\" desc=\"\"/>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting set=\"Lumetra 6\" filter=\"Lumetra\" "
           "vxxml_version=\"1\"><languages>" +
           languages + "</languages><parameters>" + params + "</parameters></setting>\n";
}

// `count` empty attributes of distinct names: duplicates would stop Qt's
// reader at the second one, distinct names make it compare every pair.
QByteArray distinctAttributes(int count)
{
    QByteArray out;
    // Base 36 keeps the names short: index 249999 is "5cwf", so its attribute takes 9 bytes.
    // Twelve bytes each is enough to build the whole text without reallocating.
    out.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i, 36) + "=\"\"";
    return out;
}

} // namespace

TEST_F(SettingDocumentTest, ExampleSetIsByteIdenticalToTheFixture)
{
    const QString fixture = QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s");
    const QString written = path(QStringLiteral("neutral.f1s"));
    ASSERT_TRUE(exampleSet().save(written, QStringLiteral("Lumetra")));
    EXPECT_EQ(readFileBytes(written), readFileBytes(fixture));
    // readFileBytes gives empty bytes for a file it cannot open, so two unreadable files would
    // compare equal above. cmp does not exit with 0 in that case.
    const QString cmp = QStringLiteral("cmp -s '%1' '%2'").arg(written, fixture);
    EXPECT_EQ(std::system(cmp.toLocal8Bit().constData()), 0);
    // Saving and toXml must agree byte for byte for this set.
    EXPECT_EQ(exampleSet().toXml(QStringLiteral("Lumetra")), readFileBytes(fixture));
    expectWellFormed(readFileBytes(written));
}

TEST_F(SettingDocumentTest, EmptyPartsAndValueTexts)
{
    MediaParams set;
    // Pins the layout of a document with nothing in it: both parts are still written, as
    // self-closing elements, and a null filter name becomes an empty attribute.
    const QByteArray empty = set.toXml(QString());
    EXPECT_EQ(empty, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<setting set=\"Lumetra 6\" filter=\"\" vxxml_version=\"1\">\n"
                                "    <languages/>\n    <parameters/>\n</setting>\n"));
    expectWellFormed(empty);

    struct Case
    {
        QVariant value;
        const char* text;
    };
    // Doubles are written with 15 significant digits, so 0.1 + 0.2, stored as 0.30000000000000004,
    // comes out as 0.3. A map has no text form and gives an empty one. A carriage return becomes a
    // character reference, because an XML reader turns a raw one into a line feed. U+0001 and
    // U+FFFF are not allowed in XML 1.0 and are dropped.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0, "1"},
        {1e15, "1e+15"},
        {0.000012, "1.2e-05"},
        {0.25, "0.25"},
        {-3, "-3"},
        {false, "false"},
        {QString(), ""},
        {QVariantMap{{QStringLiteral("a"), 1}}, ""},
        {QStringLiteral("a&<>\"b"), "a&amp;&lt;&gt;&quot;b"},
        {QStringLiteral("l1\nl2\tt\rr"), "l1\nl2\tt&#13;r"},
        {QString(QChar(0x01)) + "x" + QChar(0xFFFF), "x"},
    };
    // The key is registered as text, yet numbers and booleans put under it are written in their
    // own form: the stored value decides, not the registered type.
    const int key = fourCharCode("CEre");
    for (const Case& c : cases) {
        MediaParams one;
        one.setValue(key, c.value);
        const QByteArray doc = one.toXml(QString());
        const QByteArray expected =
            QByteArray("<param keyid=\"") + QByteArray::number(key) + "\">" + c.text + "</param>";
        EXPECT_TRUE(doc.contains(expected)) << doc.constData();
        expectWellFormed(doc);
    }
}

TEST_F(SettingDocumentTest, EmptyTextReadsBackAsAbsent)
{
    MediaParams set = exampleSet();
    // A null string is written as an empty param, and the reader stores nothing for it. After the
    // round trip getString therefore answers with the default curve and not with an empty text.
    set.setValue(fourCharCode("CEre"), QString());
    MediaParams back;
    ASSERT_TRUE(MediaParams::parse(set.toXml(QString()), back));
    EXPECT_FALSE(back.contains(fourCharCode("CEre")));
    EXPECT_EQ(back.getString(fourCharCode("CEre")), QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 1"));
}

TEST_F(SettingDocumentTest, LineFeedsSurviveInAttributesAndContent)
{
    MediaParams set = exampleSet();
    // XML readers turn a raw line feed, carriage return or tab in an attribute value into a blank.
    // They survive only as character references, which the check on the document's bytes looks
    // for.
    set.setValue(kKeyLanguageDescriptions,
                 QVariantMap{{QStringLiteral("en-us"), QStringLiteral("one\ntwo\r\nthree\tfour")}});
    set.setValue(fourCharCode("TxMO"), QStringLiteral("a\nb")); // not saved
    // In element content a raw CR LF pair would be read as a single line feed, so the carriage
    // return needs its reference here as well. The final line feed shows that the text is not
    // trimmed.
    set.setValue(fourCharCode("CEbl"), QStringLiteral("a\r\nb\n"));
    const QByteArray doc = set.toXml(QString());
    EXPECT_TRUE(doc.contains("desc=\"one&#10;two&#13;&#10;three&#9;four\""));
    MediaParams back;
    ASSERT_TRUE(MediaParams::parse(doc, back));
    EXPECT_EQ(back.getString(kKeySettingDescription), QStringLiteral("one\ntwo\r\nthree\tfour"));
    EXPECT_EQ(back.getString(fourCharCode("CEbl")), QStringLiteral("a\r\nb\n"));
    expectWellFormed(doc);
}

TEST_F(SettingDocumentTest, SaveLeavesOutUserFlagsAndUnsavedKeys)
{
    MediaParams set = exampleSet();
    set.setValue(kKeyUserSetting, true);
    set.setValue(kKeyModified, true);
    set.setValue(kKeyUnsavedChanges, true);
    // The test creates neither sub nor dir, so the save has to make the missing folders.
    const QString file = path(QStringLiteral("sub/dir/flags.f1s"));
    ASSERT_TRUE(set.save(file, QStringLiteral("Lumetra")));
    const QByteArray saved = readFileBytes(file);
    // The quotes in the searched text make the number match a whole attribute value, not part of a
    // longer number.
    for (int key : {kKeyUserSetting, kKeyModified, kKeyUnsavedChanges})
        EXPECT_FALSE(saved.contains("\"" + QByteArray::number(key) + "\"")) << key;
    // Text made from the set follows another rule than a saved file: the user and modified flags
    // are kept, and of the three only the unsaved-changes mark is left out.
    const QString text = set.toText(false, QStringLiteral("Lumetra"));
    EXPECT_TRUE(text.contains(QString::number(kKeyUserSetting)));
    EXPECT_TRUE(text.contains(QString::number(kKeyModified)));
    EXPECT_FALSE(text.contains(QString::number(kKeyUnsavedChanges)));
    expectWellFormed(saved);
}

TEST_F(SettingDocumentTest, OtherFormatsAndCompressionAreRefused)
{
    const MediaParams set = exampleSet();
    const QString file = path(QStringLiteral("json.f1s"));
    // The member and the static form are each tried with one unsupported choice: JSON in the first
    // call, compression in the second. Both must refuse before a file is created, as the existence
    // check shows.
    EXPECT_FALSE(set.save(file, MediaParams::FormatJson, QStringLiteral("Lumetra"), false));
    EXPECT_FALSE(MediaParams::save(set, MediaParams::FormatXml, file, QStringLiteral("Lumetra"), true));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(set.toText(MediaParams::FormatJson, false, QString(), false).isEmpty());
    EXPECT_EQ(set.toText(MediaParams::FormatXml, false, QString(), false), set.toText(false, QString()));
    ASSERT_TRUE(MediaParams::save(set, MediaParams::FormatXml, file, QStringLiteral("Lumetra"), false));
    MediaParams read;
    // The file is a good XML document by now, so the requested format and the compression flag are
    // the sole reasons for these refusals.
    EXPECT_FALSE(MediaParams::load(file, MediaParams::FormatJson, read, false));
    EXPECT_FALSE(MediaParams::parse(readFileBytes(file), MediaParams::FormatXml, read, true));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(MediaParams::load(file, MediaParams::FormatXml, read, false));
}

// A full disk, a real one: a small tmpfs. A document smaller than any
// buffer is refused by the system and the save says so, with the system's
// reason; the old document stays byte for byte and nothing is left beside it.
TEST_F(SettingDocumentTest, ASaveOnAFullDiskKeepsTheOldDocumentAndSaysWhy)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    SmallDisk disk(dir.path() + "/disk", 1024 * 1024);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
    const QString file = disk.path + "/Mine__Warm.f1s";
    QString reason;
    ASSERT_TRUE(exampleSet().save(file, QStringLiteral("Lumetra"), &reason)) << reason.toStdString();
    const QByteArray before = readFileBytes(file);
    ASSERT_FALSE(before.isEmpty());
    // Fills the disk to the last byte, so the next save has no room for even a small document.
    ASSERT_TRUE(disk.leaveRoom(disk.path + "/filler", 0));
    MediaParams other;
    // A set unlike the saved one, so a replacement would change the bytes on disk.
    other.setValue(fourCharCode("Lxvf"), 1);
    EXPECT_FALSE(other.save(file, QStringLiteral("Lumetra"), &reason));
    EXPECT_EQ(reason, QString("No space left on device"));
    EXPECT_EQ(readFileBytes(file), before);
    // Hidden and system entries are listed too, since a leftover temporary file might be either.
    // QDir sorts without regard to case by default, which puts "filler" before "Mine__Warm.f1s".
    EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"filler", "Mine__Warm.f1s"}));
    // With room again the same save goes through.
    QFile::remove(disk.path + "/filler");
    EXPECT_TRUE(other.save(file, QStringLiteral("Lumetra"), &reason)) << reason.toStdString();
    EXPECT_NE(readFileBytes(file), before);
}

TEST_F(SettingDocumentTest, FailedSaveKeepsTheOldDocument)
{
    // A folder is no file: the save fails and says why.
    QString reason;
    // The target is the temporary directory itself, which exists and can be written to, so being a
    // folder is the reason left for the failure.
    EXPECT_FALSE(MediaParams().save(dir.path(), QString(), &reason));
    EXPECT_EQ(reason, QString("Is a directory"));
    // A name so long that the temporary file's own name must be shortened
    // still saves beside it, and leaves nothing else.
    const QString file = path(QString(250, QLatin1Char('k')));
    ASSERT_TRUE(exampleSet().save(file, QStringLiteral("Lumetra")));
    const QByteArray before = readFileBytes(file);
    ASSERT_FALSE(before.isEmpty());
    MediaParams other;
    other.setValue(fourCharCode("Lxvf"), 1);
    EXPECT_TRUE(other.save(file, QStringLiteral("Lumetra")));
    EXPECT_NE(readFileBytes(file), before);
    // Hidden files are counted as well, so a temporary file left behind would make this 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A document its owner made read-only is not replaced.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray kept = readFileBytes(file);
    EXPECT_FALSE(exampleSet().save(file, QStringLiteral("Lumetra"), &reason));
    EXPECT_EQ(reason, QString("Permission denied"));
    EXPECT_EQ(readFileBytes(file), kept);
}

TEST_F(SettingDocumentTest, FailedReadKeepsValuesAndMarksInvalid)
{
    // One document for each way to fail: no input, a tag cut short, keyids that are not a number,
    // too large by one (4294967296 is 2^32), led by a blank or absent, and a type declaration.
    const QByteArray bad[] = {
        QByteArray(),
        "<setting",
        wrapParams("<param keyid=\"abc\">1</param>"),
        wrapParams("<param keyid=\"1282963046\">5</param><param keyid=\"4294967296\">1</param>"),
        wrapParams("<param keyid=\" 12\">1</param>"),
        wrapParams("<param>1</param>"),
        QByteArray("<?xml version=\"1.0\"?><!DOCTYPE setting [<!ENTITY a \"b\">]><setting/>"),
    };
    for (const QByteArray& document : bad) {
        MediaParams set;
        set.setValue(fourCharCode("Lxvf"), 12);
        EXPECT_FALSE(MediaParams::fromXml(document, set)) << document.constData();
        EXPECT_FALSE(set.isValid());
        EXPECT_EQ(set.keys(), QList<int>{fourCharCode("Lxvf")});
        // The fourth document holds a good param first: 1282963046 is the keyid of Lxvf, with the
        // value 5. The set must still say 12, so nothing is stored until the whole document has
        // been accepted.
        EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 12);
        MediaParams parsed;
        parsed.setValue(fourCharCode("Lxvf"), 12);
        EXPECT_FALSE(MediaParams::parse(document, parsed));
        EXPECT_EQ(parsed.keys(), QList<int>{fourCharCode("Lxvf")});
    }
}

TEST_F(SettingDocumentTest, TextThatIsNotUtf8ReadsWithReplacementCharactersAndKeepsEveryParameter)
{
    // A look whose name was typed in Latin-1 by hand, or written by another
    // tool: its parameters are the look, and none of them may be lost.
    const QByteArray document =
        wrapParams("<param keyid=\"" + QByteArray::number(fourCharCodeFrom("CGsa")) + "\">0.5</param>" +
                       "<param keyid=\"" + QByteArray::number(fourCharCodeFrom("RndS")) + "\">7</param>",
                   "<lang locale=\"en_us\" name=\"Caf\xe9 Noir\" category=\"Mine\" desc=\"\xe9t\xe9 \xff\xfe\"/>");
    // Each byte that cannot be decoded becomes one U+FFFD and the text around it stays: the two
    // stray bytes at the end of the description give two such characters, not one.
    MediaParams set;
    ASSERT_TRUE(MediaParams::parse(document, set));
    EXPECT_TRUE(set.isValid());
    EXPECT_EQ(set.getString(kKeySettingName), QString::fromUtf8("Caf\xef\xbf\xbd Noir"));
    EXPECT_EQ(set.getString(kKeySettingDescription),
              QString::fromUtf8("\xef\xbf\xbdt\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd"));
    EXPECT_EQ(set.value(fourCharCodeFrom("CGsa")), QVariant(0.5));
    EXPECT_EQ(set.value(fourCharCodeFrom("RndS")), QVariant(7));

    // Through the file reader as the preset library and a headless run use it.
    const QString file = path("latin1.f1s");
    {
        // The inner block ends the life of the file object, which closes it and writes out its
        // buffer before the load below opens the same name.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(document);
    }
    MediaParams loaded;
    MediaParams::ReadFailure failure;
    ASSERT_TRUE(MediaParams::load(file, loaded, &failure));
    EXPECT_EQ(loaded.getString(kKeySettingName), QString::fromUtf8("Caf\xef\xbf\xbd Noir"));
    EXPECT_EQ(loaded.value(fourCharCodeFrom("CGsa")), QVariant(0.5));
    QString name, category, description;
    EXPECT_TRUE(loaded.settingInfo(QStringLiteral("Lumetra"), name, category, description));
}

TEST_F(SettingDocumentTest, EveryRefusalNamesItsReason)
{
    using Problem = MediaParams::DocumentProblem;
    const QByteArray cgsa = QByteArray::number(fourCharCodeFrom("CGsa"));
    // Every level is closed again, so the document is well-formed and its depth alone is wrong.
    const QByteArray deep = wrapParams(QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300));
    struct Case
    {
        const char* what;
        QByteArray document;
        Problem problem;
        // Zero means that the line is not checked.
        qint64 line;
    };
    const Case cases[] = {
        {"empty", QByteArray(), Problem::NotXml, 1},
        {"cut short", "<?xml version=\"1.0\"?>\n<setting>\n<languages>", Problem::NotXml, 3},
        {"a DTD with an entity", "<?xml version=\"1.0\"?><!DOCTYPE setting [<!ENTITY a \"b\">]><setting/>",
         Problem::HasDtd, 0},
        {"nested 300 levels", deep, Problem::TooDeep, 0},
        {"a keyid that is no number", "<setting>\n<parameters>\n<param keyid=\"abc\">1</param>", Problem::BadKeyid, 3},
        {"no language entry", "<setting><parameters><param keyid=\"" + cgsa + "\">0.5</param></parameters></setting>",
         Problem::NoName, 0},
        {"over 16 MB", QByteArray(int(MediaParams::kMaxDocumentBytes) + 1, ' '), Problem::TooLarge, 0},
        {"2 MB of attributes on one element", "<setting>\n<lang" + distinctAttributes(250000) + "/>",
         Problem::TooManyAttributes, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams set;
        MediaParams::ReadFailure failure;
        EXPECT_FALSE(MediaParams::parse(c.document, set, &failure));
        // The enumerators are compared as integers, so that a mismatch prints as two numbers.
        EXPECT_EQ(int(failure.problem), int(c.problem));
        if (c.line > 0) {
            EXPECT_EQ(failure.line, c.line);
        }
        if (c.problem == Problem::NotXml) {
            EXPECT_FALSE(failure.detail.isEmpty());
        }
    }

    // Files: none there, a folder, and a device that never ends (refused
    // before a byte of it is read, or this test would not finish).
    struct FileCase
    {
        const char* what;
        QString path;
        Problem problem;
    };
    // The name belongs to a symbolic link in an ordinary folder; what it leads to has to be
    // judged, not the name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.f1s")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.f1s")));
    const FileCase files[] = {
        {"missing", path("missing.f1s"), Problem::Unreadable},
        {"a folder", path("folder.f1s"), Problem::NotAFile},
        {"a link to /dev/zero", path("zero.f1s"), Problem::NotAFile},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.what);
        MediaParams set;
        MediaParams::ReadFailure failure;
        EXPECT_FALSE(MediaParams::load(c.path, set, &failure));
        EXPECT_EQ(int(failure.problem), int(c.problem));
    }
    MediaParams set;
    MediaParams::ReadFailure failure;
    // The return value was checked in the loop above. This call is made for the failure's detail,
    // which must carry the system's own words.
    MediaParams::load(path("missing.f1s"), set, &failure);
    EXPECT_TRUE(failure.detail.contains(QStringLiteral("No such file"))) << failure.detail.toStdString();
}

namespace {

// A disk that fails: reads give the first `sound` bytes of a file, then EIO.
std::atomic<qint64> g_soundBytes{0};
// Keeps the contract of read: a count of bytes, or -1 with errno set. With 40 sound bytes the
// first call delivers at most 40, and once they are used up the next one fails with EIO, as a disk
// does that breaks in mid-file.
ssize_t failingRead(int fd, void* data, size_t size)
{
    const qint64 left = g_soundBytes.load();
    if (left <= 0) {
        errno = EIO;
        return -1;
    }
    // Capping the size at what is left keeps a reader with a large buffer from getting past the
    // point of failure in one call.
    const ssize_t n = ::read(fd, data, std::min<size_t>(size, size_t(left)));
    if (n > 0)
        g_soundBytes -= n;
    return n;
}

} // namespace

// A document the system cannot read is told by the system's reason, never
// as a damaged document or another error: a failing disk under a sound
// document, a loop of links.
TEST_F(SettingDocumentTest, ADocumentTheSystemCannotReadIsToldByItsReason)
{
    using Problem = MediaParams::DocumentProblem;
    const QString sound = path("sound.f1s");
    ASSERT_TRUE(exampleSet().save(sound, QStringLiteral("Lumetra")));
    // Each link is made with the other's name as its target. The first one dangles until the
    // second exists, which symbolic links permit.
    ASSERT_TRUE(QFile::link(path("loop-b.f1s"), path("loop-a.f1s")));
    ASSERT_TRUE(QFile::link(path("loop-a.f1s"), path("loop-b.f1s")));
    struct Case
    {
        const char* what;
        QString path;
        qint64 soundBytes; // -1: the disk does not fail
        int systemError;
        const char* detail;
    } const cases[] = {
        {"a disk that fails at once", sound, 0, EIO, "Input/output error"},
        {"a disk that fails half-way", sound, 40, EIO, "Input/output error"},
        {"a loop of links", path("loop-a.f1s"), -1, ELOOP, "Too many levels of symbolic links"},
        {"no file", path("missing.f1s"), -1, ENOENT, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.soundBytes >= 0) {
            // The budget is set before the function is installed, since the case before may have
            // used it up.
            g_soundBytes = c.soundBytes;
            SourceFile::setReadFunctionForTesting(failingRead);
        }
        MediaParams set;
        set.setValue(fourCharCode("Lxvf"), 12);
        MediaParams::ReadFailure failure;
        const bool loaded = MediaParams::load(c.path, set, &failure);
        // Put back right after the load and before the checks, so that the cases without a disk
        // failure and the reads that follow use the system's read again.
        SourceFile::setReadFunctionForTesting(nullptr);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(int(failure.problem), int(Problem::Unreadable)) << failure.detail.toStdString();
        EXPECT_EQ(failure.systemError, c.systemError);
        // Compared as standard strings, so that a mismatch prints readable text.
        EXPECT_EQ(failure.detail.toStdString(), c.detail);
        // Nothing of a document that was not read reaches the set.
        EXPECT_EQ(set.keys(), QList<int>{fourCharCode("Lxvf")});
    }
    // The same document reads once the disk is sound again.
    MediaParams set;
    EXPECT_TRUE(MediaParams::load(sound, set));
}

TEST_F(SettingDocumentTest, KeyidForms)
{
    // 4294967295 is keyid -1 (not registered: nothing stored); the signed form
    // written by older versions reads like the unsigned one.
    MediaParams set;
    // Covers both ends of what a 32-bit key can be written as: 4294967295 is the largest unsigned
    // form and -2147483648 the smallest signed one. Keys that nobody registered are skipped
    // without failing the document, and the Lxvf after them is still read.
    EXPECT_TRUE(MediaParams::parse(wrapParams("<param keyid=\"4294967295\">1</param>"
                                              "<param keyid=\"-2147483648\">1</param>"
                                              "<param keyid=\"1282963046\">33</param>"),
                                   set));
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 33);
    EXPECT_FALSE(set.contains(-1));

    ParameterRegistry& registry = ParameterRegistry::instance();
    // The cast gives -469762047, which is 3825205249 - 4294967296. The document is written with
    // the unsigned form, and both forms must lead back to this key.
    const int highKey = static_cast<int>(0xE4000001u); // only tests register keys with the top bit set
    // The registry belongs to the process and this test does not take the key out again, so tests
    // that go through the registered keys later in the same run meet it too.
    registry.registerParameter(highKey, kTypeInt, 0, QStringLiteral("High Key"), kModeAllFilters, true);
    MediaParams high = exampleSet();
    high.setValue(highKey, 9);
    const QByteArray doc = high.toXml(QString());
    EXPECT_TRUE(doc.contains("keyid=\"3825205249\""));
    expectWellFormed(doc);
    MediaParams back;
    ASSERT_TRUE(MediaParams::parse(doc, back));
    EXPECT_EQ(back.intValue(highKey), 9);
    MediaParams signedForm;
    ASSERT_TRUE(MediaParams::parse(wrapParams("<param keyid=\"-469762047\">4</param>"), signedForm));
    EXPECT_EQ(signedForm.intValue(highKey), 4);
}

TEST_F(SettingDocumentTest, ConversionsByRegisteredType)
{
    struct Case
    {
        const char* key;
        const char* text;
        // False when the text does not suit the type: the key is then absent, and value is not
        // looked at.
        bool stored;
        QVariant value;
    };
    // Integers are cut towards zero, 12.7 to 12 and -3.9 to -3, and left out when they do not fit
    // 32 bits. For a boolean just the exact text "true" means true; "True" and "1" are stored as
    // false rather than dropped. The smallest integer is spelled -2147483647 - 1 because
    // 2147483648 is no int literal, and the QVariant would get a wider type.
    const Case cases[] = {
        {"Lxvf", "12.7", true, 12},
        {"Lxvf", "-3.9", true, -3},
        {"Lxvf", "abc", false, QVariant()},
        {"Lxvf", "1e10", false, QVariant()},
        {"Lxvf", "-2147483648", true, -2147483647 - 1},
        {"Lxvf", "2147483648", false, QVariant()},
        {"Lxvf", "nan", false, QVariant()},
        {"CGsa", "0.5", true, 0.5},
        {"CGsa", "x", false, QVariant()},
        // No pass can use a double that is not a finite number.
        {"CGsa", "nan", false, QVariant()},
        {"CGsa", "inf", false, QVariant()},
        {"CGsa", "-inf", false, QVariant()},
        {"CGsa", "1e308", true, 1e308},
        {"CGeg", "true", true, true},
        {"CGeg", "True", true, false},
        {"CGeg", "1", true, false},
        {"CEre", " a b ", true, QStringLiteral(" a b ")},
        {"SEls", "x", false, QVariant()},
    };
    for (const Case& c : cases) {
        MediaParams set;
        const int key = fourCharCodeFrom(c.key);
        const QByteArray param = "<param keyid=\"" + QByteArray::number(key) + "\">" + c.text + "</param>";
        // A value that cannot be converted costs its own param, not the document. The empty
        // language part is no obstacle, because fromXml does not ask for a name.
        ASSERT_TRUE(MediaParams::fromXml(wrapParams(param, ""), set)) << c.text;
        EXPECT_EQ(set.contains(key), c.stored) << c.key << " " << c.text;
        if (c.stored) {
            EXPECT_EQ(set.value(key), c.value) << c.key << " " << c.text;
        }
    }
}

TEST_F(SettingDocumentTest, LanguageEntries)
{
    MediaParams set;
    ASSERT_TRUE(MediaParams::parse(
        wrapParams("", "<lang locale=\"en_US\" name=\"E\" category=\"EC\" desc=\"ED\"/><lang locale=\"fr\"/>"
                       "<lang name=\"nolocale\"/>"),
        set));
    // The locale en_US is stored as en-us, in lower case and with a hyphen. An entry without a
    // name and one without a locale both leave no trace in the map.
    EXPECT_EQ(set.value(kKeyLanguageNames).toMap(), (QVariantMap{{QStringLiteral("en-us"), QStringLiteral("E")}}));

    struct Case
    {
        const char* ui;
        QByteArray langs;
        const char* name;
        const char* category;
        const char* description;
    };
    const QByteArray enJa = "<lang locale=\"en_us\" name=\"E\" category=\"EC\" desc=\"ED\"/>"
                            "<lang locale=\"ja_jp\" name=\"J\" category=\"JC\" desc=\"JD\"/>";
    // The interface language wins where it has an entry; otherwise English is taken. With neither
    // there, ja is chosen although zh stands first in the document, so the order of the entries
    // does not decide.
    const Case cases[] = {
        {"ja-jp", enJa, "J", "JC", "JD"},
        {"de-de", enJa, "E", "EC", "ED"},
        {"de-de",
         "<lang locale=\"zh_cn\" name=\"Z\" category=\"ZC\" desc=\"ZD\"/>"
         "<lang locale=\"ja_jp\" name=\"J\" category=\"JC\" desc=\"JD\"/>",
         "J", "JC", "JD"},
    };
    for (const Case& c : cases) {
        // The texts are chosen while the document is read, so the host must have its language
        // before parse is called. The next test's SetUp puts the default back.
        testHost().language = QString::fromLatin1(c.ui);
        MediaParams one;
        ASSERT_TRUE(MediaParams::parse(wrapParams("", c.langs), one));
        EXPECT_EQ(one.getString(kKeySettingName), QString::fromLatin1(c.name)) << c.ui;
        EXPECT_EQ(one.getString(kKeySettingCategory), QString::fromLatin1(c.category)) << c.ui;
        EXPECT_EQ(one.getString(kKeySettingDescription), QString::fromLatin1(c.description)) << c.ui;
    }
}

TEST_F(SettingDocumentTest, NoLanguageEntryKeepsValuesButFails)
{
    const QString file = path(QStringLiteral("nolang.f1s"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(wrapParams("<param keyid=\"1282963046\">33</param>", ""));
    // Closed here because the load below opens the same file, and buffered bytes would be missing
    // from it.
    out.close();
    MediaParams set;
    EXPECT_FALSE(MediaParams::load(file, set));
    EXPECT_FALSE(set.isValid());
    // Different from a malformed document: the params were read and stay in the set, although the
    // load fails and marks it invalid.
    EXPECT_EQ(set.intValue(fourCharCode("Lxvf")), 33);
    MediaParams untouched;
    untouched.setValue(1, 1);
    EXPECT_FALSE(MediaParams::load(path(QStringLiteral("missing.f1s")), untouched));
    // A file that cannot be opened leaves even the valid mark alone, unlike a document that was
    // read and refused.
    EXPECT_TRUE(untouched.isValid());
    EXPECT_EQ(untouched.count(), 1);
}

TEST_F(SettingDocumentTest, LayoutVariantsReadLikeTheCanonicalForm)
{
    // Changes what should not matter, indentation and line ends, and adds three elements that test
    // where params are recognised. The keyids 1282963046, 1282963041 and 1282963059 are Lxvf, Lxva
    // and Lxvs.
    QByteArray variant = readFileBytes(QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s"));
    variant.replace("    ", "\t");
    variant.replace("\n", "\r\n");
    variant.replace("<parameters>",
                    "<parameters><!--<param keyid=\"1282963046\">1</param>-->"
                    "<Param keyid=\"1282963041\">5</Param><group><param keyid=\"1282963059\">3</param></group>");
    MediaParams canonical, other;
    ASSERT_TRUE(
        MediaParams::parse(readFileBytes(QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s")), canonical));
    ASSERT_TRUE(MediaParams::parse(variant, other));
    EXPECT_FALSE(other.contains(fourCharCode("Lxvf"))); // inside a comment
    EXPECT_FALSE(other.contains(fourCharCode("Lxva"))); // element name in another case
    EXPECT_EQ(other.intValue(fourCharCode("Lxvs")), 3); // nested elsewhere
    other.values();
    MediaParams trimmed = other;
    trimmed.setValue(fourCharCode("Lxvs"), canonical.value(fourCharCode("Lxvs")));
    // The nested element gave Lxvs a value of its own, so that key stays out of the comparison.
    // Everything else must equal the canonical reading.
    MediaParams::ValueMap a = trimmed.values(), b = canonical.values();
    a.remove(fourCharCode("Lxvs"));
    EXPECT_EQ(a, b);
}

TEST_F(SettingDocumentTest, ColourFilmKeysAreNotSavedInBlackAndWhite)
{
    MediaParams set;
    // The mode is part of the set and decides at save time which parameters go into the document.
    set.setValue(kKeyFilterMode, kModeBlackAndWhite);
    set.setValue(kKeyLanguageNames, QVariantMap{{QStringLiteral("en-us"), QStringLiteral("Mono")}});
    set.completedWithDefaults();
    const QString file = path(QStringLiteral("mono.f1s"));
    ASSERT_TRUE(set.save(file, QStringLiteral("Lumetra")));
    expectWellFormed(readFileBytes(file));
    LUMETRA_REQUIRE_TOOLS("xmllint");
    // The keys are listed by xmllint and not by the reader under test, so a mistake shared by
    // writer and reader cannot hide here.
    const QString keyids = xmllintXpath(file, QStringLiteral("//param/@keyid"));
    ASSERT_FALSE(keyids.isEmpty()) << "xmllint --xpath found no keys";
    QSet<int> written;
    const QRegularExpression re(QStringLiteral("keyid=\"(\\d+)\""));
    for (auto it = re.globalMatch(keyids); it.hasNext();)
        written.insert(static_cast<int>(it.next().captured(1).toUInt()));
    const char* colourOnly[] = {"BAsa", "PRsa", "CFsb", "CSbr", "CSby", "CSbg",
                                "CSbc", "CSbb", "CSbm", "CSsh", "CSmi", "CShi"};
    // Keys of the colour film must be missing in black and white, while the two checks further
    // down make sure that the document is not simply empty.
    for (const char* key : colourOnly)
        EXPECT_FALSE(written.contains(fourCharCodeFrom(key))) << key;
    for (const char* key : {"FUsC", "TxMO", "BKpm", "SEus", "SEmo", "Vxsf", "InOr", "NLnl"})
        EXPECT_FALSE(written.contains(fourCharCodeFrom(key))) << key;
    EXPECT_TRUE(written.contains(fourCharCode("BWcc")));
    EXPECT_TRUE(written.contains(fourCharCode("RndS")));
    // Everything else that the mode saves is there.
    int expectedCount = 0;
    for (const auto& entry : ParameterRegistry::instance().parameters()) {
        // The expected number comes from the registry, so a newly registered parameter is counted
        // without a change here. Metadata keys and the two user flags are left out because no
        // param element carries them.
        const int key = entry.first;
        if (ParameterRegistry::instance().isSavedInMode(key, kModeBlackAndWhite) && !set.metadataKeys().contains(key) &&
            key != kKeyUserSetting && key != kKeyModified)
            ++expectedCount;
    }
    EXPECT_EQ(written.size(), expectedCount);
}

TEST_F(SettingDocumentTest, RandomSetsSurviveWriteAndRead)
{
    // The fixed seed gives the same 60 sets on each run, so a failure can be repeated.
    std::mt19937 random(20261221);
    // Holds the characters most likely to be lost: markup and quotes that need escaping, line
    // feed, tab and carriage return, and letters beyond ASCII.
    const QString alphabet = QStringLiteral("aZ9 &<>\"'\n\t\r-_;:*^é日本語");
    // Returns minLength to minLength + 11 characters. Names and text parameters ask for at least
    // one, because an empty text would be missing after the read and spoil the comparison.
    auto randomText = [&](int minLength) {
        QString text;
        const int length = minLength + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(static_cast<int>(random() % alphabet.size()));
        return text;
    };
    std::vector<int> keys;
    for (const auto& entry : ParameterRegistry::instance().parameters())
        keys.push_back(entry.first);
    const QStringList locales = {QStringLiteral("en-us"), QStringLiteral("ja-jp"), QStringLiteral("de-de"),
                                 QStringLiteral("zh-cn")};
    for (int round = 0; round < 60; ++round) {
        MediaParams set;
        QVariantMap names, categories, descriptions;
        for (const QString& locale : locales) {
            // The names are empty at the first locale, so en-us is always put in and each set has
            // the name that load requires. The other locales are left to chance.
            if (random() % 2 || names.isEmpty()) {
                names.insert(locale, randomText(1));
                categories.insert(locale, randomText(0));
                descriptions.insert(locale, randomText(0));
            }
        }
        set.setValue(kKeyLanguageNames, names);
        set.setValue(kKeyLanguageCategories, categories);
        set.setValue(kKeyLanguageDescriptions, descriptions);
        for (int key : keys) {
            // About a third of the keys stay unset, so that sets with gaps are written as well.
            if (random() % 3 == 0)
                continue;
            switch (ParameterRegistry::instance().type(key)) {
            case kTypeBool: set.setValue(key, random() % 2 == 0); break;
            case kTypeInt: set.setValue(key, static_cast<int>(random())); break;
            case kTypeDouble: {
                // A signed 32-bit number scaled by a power of two between 2^-40 and 2^39, which
                // covers both plain and exponent notation.
                const double d =
                    std::ldexp(static_cast<double>(random()) - 2147483648.0, static_cast<int>(random() % 80) - 40);
                // Rounding first makes the value one that the written text can give back exactly;
                // otherwise the last bits would differ after the read.
                set.setValue(key, QString::number(d, 'g', 15).toDouble()); // what 15 digits can hold
                break;
            }
            case kTypeText: set.setValue(key, randomText(1)); break;
            default: break;
            }
        }
        // Set after the loop, which may have put any integer under this key. The mode must be one
        // of the two real ones, since it decides what is saved.
        set.setValue(kKeyFilterMode, random() % 2 ? kModeColorFilm : kModeBlackAndWhite);
        // What the document should hold: the keys the mode does not save are already gone from
        // this copy, so it can be compared with the set read back.
        const MediaParams expected = set.copyForSaving(true);
        const QString file = path(QStringLiteral("random%1.f1s").arg(round));
        ASSERT_TRUE(set.save(file, QStringLiteral("Lumetra")));
        const QByteArray bytes = readFileBytes(file);
        expectWellFormed(bytes);
        MediaParams back;
        ASSERT_TRUE(MediaParams::load(file, back));
        // The read adds the chosen-language texts; the rest must match.
        MediaParams::ValueMap got = back.values();
        for (int key : {kKeySettingName, kKeySettingCategory, kKeySettingDescription})
            got.remove(key);
        MediaParams::ValueMap want = expected.values();
        for (int key : {kKeySettingName, kKeySettingCategory, kKeySettingDescription})
            want.remove(key);
        // The key lists are compared first and must match, so the loop over the wanted keys below
        // cannot miss an extra one.
        ASSERT_EQ(got.keys(), want.keys()) << bytes.constData();
        for (int key : want.keys())
            EXPECT_EQ(got.value(key), want.value(key)) << fourCharCodeText(key).toStdString();
        // A second write gives the same bytes.
        EXPECT_EQ(back.copyForSaving(true).toXml(QStringLiteral("Lumetra")), bytes);
    }
}

// Elements nest as deep as 256 levels, wherever the parameters stand; a
// deeper document is refused as soon as the reader gets there, so five
// million unclosed elements cost a small multiple of the document, not the
// stream reader's stack of all of them.
TEST_F(SettingDocumentTest, NestingIsBoundedAndCostsLittle)
{
    // Three levels are setting, parameters and param, so a depth of 256 needs 253 wrappers. The
    // pair 256 and 257 fixes the limit from both sides.
    const auto nested = [](int depth) {
        const QByteArray param = "<param keyid=\"" + QByteArray::number(fourCharCodeFrom("CGsa")) + "\">0.5</param>";
        return wrapParams(QByteArray("<a>").repeated(depth - 3) + param + QByteArray("</a>").repeated(depth - 3));
    };
    // setting, parameters, the wrappers and param: `depth` levels in all.
    MediaParams deepest;
    ASSERT_TRUE(MediaParams::fromXml(nested(256), deepest));
    EXPECT_EQ(deepest.value(fourCharCodeFrom("CGsa")), QVariant(0.5));
    MediaParams deeper;
    EXPECT_FALSE(MediaParams::fromXml(nested(257), deeper));
    // Empty and element-holding params close as they open: a thousand of
    // them leave the depth where it was.
    const QByteArray empty = "<param keyid=\"" + QByteArray::number(fourCharCodeFrom("CGgo")) + "\"/>";
    // A param that holds an element leaves the reader's normal path for values, so the depth has
    // to be counted down correctly there too.
    const QByteArray holding = "<param keyid=\"" + QByteArray::number(fourCharCodeFrom("CGgo")) + "\"><x/></param>";
    MediaParams many;
    ASSERT_TRUE(MediaParams::fromXml(wrapParams((empty + holding).repeated(1000)), many));
    MediaParams manyDeep;
    // Inside 200 wrappers the params stand at level 203 and the x in them at 204. Just 52 levels
    // remain, so even a small miscount per param would hit the limit within the 2000 of them.
    ASSERT_TRUE(MediaParams::fromXml(wrapParams(QByteArray("<a>").repeated(200) + (empty + holding).repeated(1000) +
                                                QByteArray("</a>").repeated(200)),
                                     manyDeep));

    // The fuzz suite's reproducer: 15 MB of "<a>" never closed.
    const QString unclosed = path("five-million-unclosed.f1s");
    {
        // The block closes the file, so its size and contents are complete before they are used.
        // At 15 MB it stays below the size limit, and the depth must be what stops it.
        QFile file(unclosed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<setting set=\"Lumetra 6\" filter=\"Lumetra\">");
        file.write(QByteArray("<a>").repeated(5000000));
    }
    const qint64 documentKilobytes = QFileInfo(unclosed).size() / 1024;
    MediaParams set;
    set.setValue(fourCharCodeFrom("CGsa"), 0.25);
    // Starts as true, so the check below passes only if the load really ran and refused.
    bool read = true;
    const long growth = peakGrowthKilobytes([&] { read = MediaParams::load(unclosed, set); });
    // A negative result means that no measurement was possible; without this check it would pass
    // as very low growth.
    ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
    EXPECT_FALSE(read);
    EXPECT_FALSE(set.isValid());
    // The bytes and the reader's text of them (two bytes a character) are
    // all it takes. A sanitizer's own bookkeeping of every allocation counts
    // in its builds' peak, so the plain build holds this bound.
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(growth, 4 * documentKilobytes)
        << growth / 1024 << " MB for a document of " << documentKilobytes / 1024 << " MB";
#endif
}

TEST_F(SettingDocumentTest, OnlyARegularFileIsRead)
{
    // A name that leads to a device that never ends, a pipe no one writes
    // and a folder: refused unread, the set untouched.
    const QString zero = path("zero.f1s"), pipe = path("pipe.f1s"), folder = path("folder.f1s");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    // Opening a pipe for reading normally waits for a writer, and here there is none. A load that
    // opened it the plain way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {zero, pipe, folder}) {
        MediaParams set;
        set.setValue(1, 1);
        bool read = true;
        const long growth = peakGrowthKilobytes([&] { read = MediaParams::load(name, set); });
        ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
        EXPECT_FALSE(read) << name.toStdString();
        // A refused file leaves the valid mark as it was, since no part of it was taken for a
        // document.
        EXPECT_TRUE(set.isValid()) << name.toStdString();
        EXPECT_EQ(set.count(), 1) << name.toStdString();
        // 64 MB is far above what a refusal needs, yet a load that went on reading /dev/zero would
        // soon exceed it.
        EXPECT_LT(growth, 64 * 1024) << name.toStdString() << ": " << growth / 1024 << " MB";
    }
}

// Qt's reader compares each attribute of an element with every other one, so
// the document is measured before the reader meets a tag: a count of
// attributes per element, in one pass, whatever hides them from a plain count.
TEST_F(SettingDocumentTest, AttributesPerElementAreCountedBeforeTheReaderMeetsThem)
{
    // The lang element has four attributes of its own, so most - 4 extra ones reach the limit
    // exactly. Each extra value holds an equals sign, which would double a count made by looking
    // for that character.
    const auto lang = [](int extra, const QByteArray& around = QByteArray()) {
        QByteArray attributes = " locale=\"en_us\" name=\"N\" category=\"C\" desc=\"\"";
        for (int i = 0; i < extra; ++i)
            attributes += " x" + QByteArray::number(i) + "=\"a=b\"";
        return wrapParams(around, "<lang" + attributes + "/>");
    };
    const int most = MediaParams::kMaxAttributes;
    // One attribute more than allowed, all with the same name. Quoted inside a comment, CDATA or a
    // processing instruction it is just text; as a real element it must be refused by the count,
    // before the reader can complain about duplicates.
    const QByteArray crowd = "<x" + QByteArray(" a=\"\"").repeated(most + 1) + "/>";
    struct Case
    {
        const char* what;
        QByteArray document;
        bool reads;
    };
    // The last case shows that counting starts again once a comment has ended. The value in single
    // quotes shows that both kinds of quote are followed.
    const Case cases[] = {
        {"as many as allowed, each value holding an =", lang(most - 4), true},
        {"one more", lang(most - 3), false},
        {"a crowd inside a comment", lang(0, "<!--" + crowd + "-->"), true},
        {"a crowd inside CDATA", lang(0, "<![CDATA[" + crowd + "]]>"), true},
        {"a crowd inside a processing instruction", lang(0, "<?pi " + crowd + "?>"), true},
        {"a crowd quoted in one value", lang(0, "<x v='" + QByteArray("a=\"\" ").repeated(most + 1) + "'/>"), true},
        {"a crowd after a comment", lang(0, "<!-- -->" + crowd), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams set;
        MediaParams::ReadFailure failure;
        EXPECT_EQ(MediaParams::parse(c.document, set, &failure), c.reads) << failure.detail.toStdString();
        if (!c.reads) {
            EXPECT_EQ(int(failure.problem), int(MediaParams::DocumentProblem::TooManyAttributes));
        }
    }

    // Many elements each at the limit cost only their own count: the
    // document reads.
    const QByteArray full = "<x" + QByteArray(" a0=\"\"") + [&] {
        QByteArray more;
        for (int i = 1; i < most; ++i)
            more += " a" + QByteArray::number(i) + "=\"\"";
        return more;
    }() + "/>";
    MediaParams many;
    // The limit applies to each element by itself: 2000 full ones in a row do not add up.
    EXPECT_TRUE(MediaParams::parse(lang(0, full.repeated(2000)), many));

    // 2 MB of empty attributes on one element, which took Qt's reader minutes:
    // refused on the line of its tag.
    MediaParams set;
    MediaParams::ReadFailure failure;
    EXPECT_FALSE(
        MediaParams::parse("<?xml version=\"1.0\"?>\n\n<setting" + distinctAttributes(250000) + ">", set, &failure));
    EXPECT_EQ(int(failure.problem), int(MediaParams::DocumentProblem::TooManyAttributes));
    // The tag opens on the third line, after the declaration and an empty line.
    EXPECT_EQ(failure.line, 3);
}

// Qt's reader parses a document type declaration's whole internal subset
// before it reports the declaration, and resolves every name against every
// namespace declaration in scope: both are refused by the byte scan, on the
// line of their tag, before the reader starts. A subset that breaks far in
// shows which came first: the reader would call it malformed.
TEST_F(SettingDocumentTest, TypeDeclarationsAndNamespacesAreRefusedBeforeTheReaderStarts)
{
    using Problem = MediaParams::DocumentProblem;
    // These definitions are valid. The break comes after all 2000 of them, so a reader that parsed
    // the subset would report malformed XML and not a type declaration.
    QByteArray definitions;
    for (int i = 0; i < 2000; ++i)
        definitions += "<!ATTLIST setting a" + QByteArray::number(i) + " CDATA #IMPLIED>\n";
    const QByteArray brokenSubset = "<?xml version=\"1.0\"?>\n\n<!DOCTYPE setting [\n" + definitions + "<!BROKEN";
    QByteArray prefixes;
    for (int i = 0; i < 60; ++i)
        prefixes += " xmlns:p" + QByteArray::number(i) + "=\"urn:p" + QByteArray::number(i) + "\"";
    // The root's prefixes stay in scope for everything inside it, so each of the hundred elements
    // below would be resolved against all 60.
    const QByteArray manyNamespaces = "<?xml version=\"1.0\"?>\n<setting set=\"Lumetra 6\" filter=\"Lumetra\"" +
                                      prefixes +
                                      "><languages><lang locale=\"en_us\" name=\"N\" category=\"C\" "
                                      "desc=\"\"/></languages>" +
                                      QByteArray("<parameters/>").repeated(100) + "</setting>";
    const int most = MediaParams::kMaxNamespaceDeclarations;
    // Every N in the form is replaced by the running number: with 7, xmlns:pN="urn:N" becomes
    // xmlns:p7="urn:7". Each declaration gets an element of its own that closes at once.
    const auto declarations = [](int count, const char* form) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += "<x " + QByteArray(form).replace("N", QByteArray::number(i)) + "/>";
        return out;
    };
    struct Case
    {
        const char* what;
        QByteArray document;
        Problem problem; // None: the document reads
        qint64 line;
    };
    // Namespace declarations are counted over the whole document, unlike attributes: one on each
    // of most + 1 elements is too many, even though no two are in scope together. Default
    // declarations count like prefixed ones, whereas text in a value or a comment does not, nor
    // does a name such as xmlns7.
    const Case cases[] = {
        {"a subset of 2000 definitions that breaks at its end", brokenSubset, Problem::HasDtd, 3},
        {"60 prefixes on the root", manyNamespaces, Problem::TooManyNamespaces, 2},
        {"as many declarations as allowed, one per element", wrapParams(declarations(most, "xmlns:pN=\"urn:N\"")),
         Problem::None, 0},
        {"one more, as default namespaces", wrapParams(declarations(most + 1, "xmlns=\"urn:N\"")),
         Problem::TooManyNamespaces, 2},
        {"declarations quoted in values", wrapParams(declarations(most + 1, "v=\"a xmlns:pN='u'\"")), Problem::None, 0},
        {"declarations inside a comment", wrapParams("<!--" + declarations(most + 1, "xmlns:pN=\"urn:N\"") + "-->"),
         Problem::None, 0},
        {"attributes whose names only begin with xmlns", wrapParams(declarations(most + 1, "xmlnsN=\"u\"")),
         Problem::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams set;
        MediaParams::ReadFailure failure;
        EXPECT_EQ(MediaParams::parse(c.document, set, &failure), c.problem == Problem::None)
            << failure.detail.toStdString();
        EXPECT_EQ(int(failure.problem), int(c.problem));
        // The line is compared in every case here, so a document that reads must leave it at 0.
        EXPECT_EQ(failure.line, c.line);
    }
}

// Qt's reader decodes UTF-16 and UTF-32 from a document's first bytes, where
// the byte scan sees bytes with NULs between them: a document type
// declaration or crowds of namespaces pass unseen and cost the reader
// seconds to minutes. Such a document is refused by its encoding, on line 1,
// whatever it holds and whatever a program writing UTF-8 or ASCII put
// before it (a byte-order mark, blanks, a comment, a declaration); one in
// UTF-8 with its byte-order mark still reads.
TEST_F(SettingDocumentTest, DocumentsInUtf16OrUtf32AreRefusedByTheirEncoding)
{
    using Problem = MediaParams::DocumentProblem;
    const QByteArray cgsa = QByteArray::number(fourCharCodeFrom("CGsa"));
    const QByteArray plain = wrapParams("<param keyid=\"" + cgsa + "\">0.5</param>");
    QByteArray definitions;
    for (int i = 0; i < 2000; ++i)
        definitions += "<!ATTLIST setting a" + QByteArray::number(i) + " CDATA #IMPLIED>\n";
    QByteArray withDtd = plain;
    // The type declaration goes in right after the first line, because it has to follow the XML
    // declaration and precede the root.
    withDtd.insert(withDtd.indexOf('\n') + 1, "<!DOCTYPE setting [\n" + definitions + "]>\n");
    QByteArray namespaces;
    for (int i = 0; i < 2000; ++i)
        namespaces += "<x xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"/>";
    const QByteArray withNamespaces = wrapParams(namespaces);

    struct Encoding
    {
        const char* codec;
        QByteArray mark; // the byte-order mark put before the text, or none
        const char* named;
    };
    // The last mark is built with an explicit length because it begins with NUL bytes, where a
    // plain C string would end. With or without a mark, the same encoding name is expected.
    const Encoding encodings[] = {
        {"UTF-16LE", "", "UTF-16LE"},         {"UTF-16BE", "", "UTF-16BE"},
        {"UTF-16LE", "\xFF\xFE", "UTF-16LE"}, {"UTF-16BE", "\xFE\xFF", "UTF-16BE"},
        {"UTF-32LE", "", "UTF-32LE"},         {"UTF-32BE", QByteArray("\0\0\xFE\xFF", 4), "UTF-32BE"},
    };
    // All of these are single-byte text, so the wide characters may begin well inside the
    // document. A look at its first bytes alone would miss them.
    const QByteArray before[] = {"", "\xEF\xBB\xBF", " \r\n\t", "<!-- exported -->\n",
                                 "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!--a-->\n<?pi x?>"};
    for (const Encoding& e : encodings) {
        for (const QByteArray& prefix : before) {
            // The second and third texts would be refused for other reasons in UTF-8. Here the
            // encoding must be reported, which shows that it is checked first.
            for (const QByteArray& utf8 : {plain, withDtd, withNamespaces, "\n" + plain}) {
                SCOPED_TRACE(std::string(e.codec) + (e.mark.isEmpty() ? ", " : " with its mark, ") + "after \"" +
                             prefix.constData() + "\", " + utf8.left(60).constData());
                const QByteArray document =
                    prefix + e.mark + QTextCodec::codecForName(e.codec)->fromUnicode(QString::fromUtf8(utf8));
                MediaParams set;
                MediaParams::ReadFailure failure;
                EXPECT_FALSE(MediaParams::parse(document, set, &failure));
                EXPECT_EQ(int(failure.problem), int(Problem::WideEncoding));
                EXPECT_EQ(failure.detail, QString(e.named));
                // The line is 1 even where the prefix contains line feeds, since the refusal
                // concerns the document as a whole.
                EXPECT_EQ(failure.line, 1);
            }
        }
    }

    MediaParams set;
    MediaParams::ReadFailure failure;
    // A byte-order mark as such is no reason to refuse: this one belongs to UTF-8, and the params
    // and the name behind it are read as usual.
    ASSERT_TRUE(MediaParams::parse("\xEF\xBB\xBF" + plain, set, &failure)) << failure.detail.toStdString();
    EXPECT_EQ(set.value(fourCharCodeFrom("CGsa")), QVariant(0.5));
    EXPECT_EQ(set.getString(kKeySettingName), QStringLiteral("N"));
}

// The check is made on the open file: a pipe put under the document's name
// after any look at the name would still not block the read. A watchdog
// ends the test as failed rather than let it hang.
TEST_F(SettingDocumentTest, APipeIsRefusedWithoutWaitingForAWriter)
{
    const QString pipe = path("pipe.f1s");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> done{false};
    // Needed because a blocked load would never return to a check in this thread.
    std::thread watchdog([&done] {
        // Waits at most 200 times 50 ms, which is 10 seconds, and notices a finished load within
        // 50 ms.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "reading a pipe as a setting document blocked\n");
            // The main thread would still be stuck in the load and could not be joined, so the
            // process ends at once without running destructors.
            std::_Exit(1);
        }
    });
    MediaParams set;
    MediaParams::ReadFailure failure;
    const bool read = MediaParams::load(pipe, set, &failure);
    // Set before the join: otherwise the watchdog would run out its time and end the process
    // although the load had returned.
    done = true;
    watchdog.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(int(failure.problem), int(MediaParams::DocumentProblem::NotAFile));
}
