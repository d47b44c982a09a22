/*
 * Runs a preset library against temporary factory and user folders and checks what it lists, what
 * it writes to disk and what it tells a recording scene. Most tests follow one path: put files in
 * place, start a manager, change something on disk, start again, then compare keys, files and
 * scene calls. The static count of document reads tells a start served by the manifest (0 reads)
 * from one that scanned the folders (4 reads with the basic fixture). State passes from one start
 * to the next through manifest.xml and Fav.dat in the user root, so the order of the starts within
 * a test matters.
 */
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QMutex>
#include <QSet>
#include <QTextCodec>

#include <gtest/gtest.h>

#include "PresetsTestSupport.h"
#include "base/qt/FileNameCodec.h"
#include "library/cache/MediaCacheServices.h"
#include "library/presets/SettingsManager.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"

namespace {

// The scene's data is kept per preset key and then per code; this is the code under which the
// favourite mark arrives as a boolean.
const int kFavs = fourCharCode("favs");

// Failure comes back as text instead of being raised, so a comparison with the expected value
// fails and prints the tool's own error. With --noout a well-formed file gives an empty string,
// which is why tests compare that call with QString().
QString xmllint(const QStringList& args)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), args);
    // waitForFinished is false both when the program cannot be started and when it runs past 30
    // seconds, so either ends up in the failure text.
    if (!lint.waitForFinished(30000) || lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QStringLiteral("xmllint failed: ") + QString::fromUtf8(lint.readAllStandardError());
    QString out = QString::fromUtf8(lint.readAllStandardOutput());
    if (out.endsWith('\n'))
        out.chop(1); // xmllint ends its answer with a line feed
    return out;
}

// A set makes comparisons independent of the order in which folders are scanned. It also hides
// duplicates, so a test that must notice a preset listed twice has to look at the size of the key
// list itself.
QSet<QString> keySet(const QStringList& keys)
{
    return QSet<QString>(keys.begin(), keys.end());
}

// The keys used throughout are one mark plus the path below a root: "<" for user and recently used
// presets, ">" for factory ones. So userRoot + "/Mine__Warm.f1s" becomes "</Mine__Warm.f1s".
// Googletest builds a new fixture object for each test, so no test sees the folders object of
// another.
class SettingsLibraryTest : public ::testing::Test
{
protected:
    // Two factory and two user documents, hence the 4 in the read counts and entry counts below;
    // adding a document here changes all of those numbers. The first description holds a blank
    // line, an ampersand and angle brackets, so that it exercises the escaping of XML attributes.
    void SetUp() override
    {
        writeLook(f.factoryRoot + "/Film__Kodak.f1s", "Kodak", "Film", "First line\n\nSecond & <third>");
        writeLook(f.factoryRoot + "/BW/BW__Grit.f1s", "Grit", "BW");
        writeLook(f.userRoot + "/Mine__Warm.f1s", "Warm", "Mine", "");
        writeLook(f.userRoot + "/Recently Used/2024_05_01_14_03_07.f1s", "2024.05.01 14:03:07", "Recently Used");
    }

    // One start of the program: the library loads, the browser attaches,
    // the manifest check ends and its findings are handled.
    std::unique_ptr<SettingsManager> start(RecordingScene& scene)
    {
        auto manager = std::make_unique<SettingsManager>();
        manager->SetSettingsScene(&scene);
        manager->waitForVerification();
        // Findings that were posted to this thread are delivered here, once the check is over.
        // Before waitForVerification() they might not have been posted yet, and the tests would
        // look at the library too early.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return manager;
    }

    // Gives short timers time to fire. processEvents returns as soon as nothing is pending, so the
    // sleeps supply the waiting: five rounds of 5 ms make at least 25 ms.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }

    // The recently used preset has the "<" mark although its user flag is false, because its file
    // lies in the user root.
    const QSet<QString> fixtureKeys{">/Film__Kodak.f1s", ">/BW/BW__Grit.f1s", "</Mine__Warm.f1s",
                                    "</Recently Used/2024_05_01_14_03_07.f1s"};
    PresetFolders f;
};

TEST_F(SettingsLibraryTest, FirstStartWritesManifestAndSecondStartReadsNoDocument)
{
    const QString manifest = f.userRoot + "/manifest.xml";
    // The counter is static and runs on across managers and tests, so only the difference from a
    // value taken just before has a meaning.
    int reads = SettingsManager::documentReads();
    {
        SettingsManager first;
        // The constructor alone has read all four documents, since no manifest exists yet;
        // attaching the scene further down is what brings the manifest into being.
        EXPECT_EQ(SettingsManager::documentReads() - reads, 4);
        EXPECT_FALSE(QFile::exists(manifest)) << "no manifest before a scene is attached";
        RecordingScene scene;
        first.SetSettingsScene(&scene);
        ASSERT_TRUE(QFile::exists(manifest));
        EXPECT_EQ(keySet(first.keys()), fixtureKeys);
        const SettingEntryPtr recent = first.entry("</Recently Used/2024_05_01_14_03_07.f1s");
        ASSERT_TRUE(recent);
        EXPECT_TRUE(recent->recent);
        EXPECT_FALSE(recent->user);
        EXPECT_TRUE(first.entry("</Mine__Warm.f1s")->user);
    }
    EXPECT_EQ(xmllint({"--noout", manifest}), QString());
    EXPECT_EQ(xmllint({"--xpath", "count(/en-us/s)", manifest}), "4");
    // Every entry, rebuilt into its key from path and flags, is a fixture.
    QSet<QString> listed;
    // A recently used entry is written with user='NO', so testing the user flag alone would give
    // it the factory mark. An entry whose flags are spelled in some other way matches neither
    // query and would be missing from the set.
    const QPair<QString, QString> kinds[] = {{"<", "@user='YES' or @recent='YES'"},
                                             {">", "@user='NO' and @recent='NO'"}};
    for (const auto& kind : kinds) {
        const QString paths = xmllint({"--xpath", "//s[" + kind.second + "]/@path", manifest});
        for (QString line : paths.split('\n', Qt::SkipEmptyParts)) {
            // Cuts the value out of the printed attribute: path="/Film__Kodak.f1s" loses the six
            // characters up to and including the opening quote, then the closing quote, and with
            // its mark becomes ">/Film__Kodak.f1s".
            line = line.trimmed().mid(6); // path="..."
            line.chop(1);
            listed.insert(kind.first + line);
        }
    }
    EXPECT_EQ(listed, fixtureKeys);
    // An XML reader turns a raw line feed inside an attribute into a space, so this text comes
    // back whole only if the line feeds were written as character references.
    EXPECT_EQ(xmllint({"--xpath", "string(/en-us/s[@set='Kodak']/@tooltip)", manifest}),
              "First line\n\nSecond & <third>");
    EXPECT_EQ(xmllint({"--xpath", "string(/en-us/s[@path='/Mine__Warm.f1s']/@user)", manifest}), "YES");
    EXPECT_EQ(xmllint({"--xpath", "string(/en-us/s[@set='Grit']/@filterMode)", manifest}),
              QString::number(fourCharCode("l4cf")));
    const QByteArray bytes = fileBytes(manifest);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-us>\n    <s cat="));
    EXPECT_TRUE(bytes.endsWith("</en-us>"));

    reads = SettingsManager::documentReads();
    RecordingScene scene;
    auto second = start(scene);
    // Nothing but the manifest was read, so the description checked below must have come back
    // through its tooltip attribute.
    EXPECT_EQ(SettingsManager::documentReads() - reads, 0);
    EXPECT_EQ(keySet(second->keys()), fixtureKeys);
    EXPECT_EQ(second->entry(">/Film__Kodak.f1s")->description, "First line\n\nSecond & <third>");
    EXPECT_TRUE(QFile::exists(manifest)) << "a valid manifest survives its check";
    EXPECT_EQ(scene.shown.size(), 4);
}

// A preset without a category is listed in the manifest as the folder scan
// registered it; reading the manifest back must not refuse it, or every
// start reads every document again.
TEST_F(SettingsLibraryTest, APresetWithoutCategoryKeepsTheManifest)
{
    writeLook(f.userRoot + "/Plain.f1s", "Plain", "");
    writeLook(f.factoryRoot + "/Loose.f1s", "Loose", "");
    const QString manifest = f.userRoot + "/manifest.xml";
    {
        RecordingScene scene;
        auto first = start(scene);
        ASSERT_TRUE(first->entry("</Plain.f1s"));
        EXPECT_EQ(first->entry("</Plain.f1s")->category, QString());
        ASSERT_TRUE(first->entry(">/Loose.f1s"));
    }
    ASSERT_TRUE(QFile::exists(manifest));
    EXPECT_EQ(xmllint({"--xpath", "string(/en-us/s[@path='/Plain.f1s']/@cat)", manifest}), QString());
    // The time shows a rewrite even where the new content would equal the old, which a comparison
    // of the text would miss.
    const QDateTime written = QFileInfo(manifest).lastModified();

    const int reads = SettingsManager::documentReads();
    RecordingScene scene;
    auto second = start(scene);
    settle();
    EXPECT_EQ(SettingsManager::documentReads() - reads, 0) << "the second start reads the manifest only";
    const QSet<QString> added{"</Plain.f1s", ">/Loose.f1s"};
    // The sum of two sets is their union: four fixture presets and the two without a category, the
    // same six the scene has to show at the end.
    EXPECT_EQ(keySet(second->keys()), fixtureKeys + added);
    ASSERT_TRUE(second->entry("</Plain.f1s"));
    EXPECT_EQ(second->entry("</Plain.f1s")->name, "Plain");
    EXPECT_EQ(second->entry("</Plain.f1s")->category, QString());
    EXPECT_TRUE(second->entry("</Plain.f1s")->user);
    EXPECT_EQ(second->entry(">/Loose.f1s")->category, QString());
    EXPECT_FALSE(second->entry(">/Loose.f1s")->user);
    EXPECT_TRUE(QFile::exists(manifest)) << "the check keeps a manifest that matches the folders";
    EXPECT_EQ(QFileInfo(manifest).lastModified(), written);
    EXPECT_EQ(scene.shown.size(), 6);
}

TEST_F(SettingsLibraryTest, DeletingAListedFileMakesTheNextStartRebuild)
{
    {
        RecordingScene scene;
        // The returned manager is a temporary and is destroyed at the end of this statement. What
        // the next start can find of it is on disk: the manifest it wrote.
        start(scene);
    }
    ASSERT_TRUE(QFile::remove(f.userRoot + "/Mine__Warm.f1s"));
    const int reads = SettingsManager::documentReads();
    RecordingScene scene;
    auto manager = start(scene);
    // Three documents are left of four, and all three are read again: a listed file that is gone
    // discards the whole manifest rather than just its own entry.
    EXPECT_EQ(SettingsManager::documentReads() - reads, 3) << "rebuilt from the folders";
    EXPECT_FALSE(manager->entry("</Mine__Warm.f1s"));
    EXPECT_FALSE(scene.shown.contains("</Mine__Warm.f1s"));
    EXPECT_EQ(scene.shown.size(), 3);
}

TEST_F(SettingsLibraryTest, ANewFactoryFileMakesTheNextStartRebuild)
{
    {
        RecordingScene scene;
        start(scene);
    }
    writeLook(f.factoryRoot + "/Film__Fuji.f1s", "Fuji", "Film");
    RecordingScene scene;
    auto manager = start(scene);
    EXPECT_TRUE(manager->entry(">/Film__Fuji.f1s"));
    EXPECT_TRUE(scene.shown.contains(">/Film__Fuji.f1s"));
}

TEST_F(SettingsLibraryTest, ALookCopiedIntoTheUserRootAppearsWithoutAFullReload)
{
    {
        RecordingScene scene;
        start(scene);
    }
    writeLook(f.userRoot + "/Copied__In.f1s", "In", "Copied");
    const int reads = SettingsManager::documentReads();
    RecordingScene scene;
    auto manager = start(scene);
    settle();
    // A rebuild would have cost five reads, four fixture documents and the new one. A new file in
    // the user root is cheaper than a new factory file, which makes the library start over.
    EXPECT_EQ(SettingsManager::documentReads() - reads, 1) << "only the new document is read";
    EXPECT_TRUE(manager->entry("</Copied__In.f1s"));
    EXPECT_EQ(scene.calls.count("clear"), 1) << "the scene is filled once and then only added to";
    // The scene records an addition as the key followed by category and name with a bar between
    // them. Being the last call, it shows that the new preset came after the four known ones.
    EXPECT_EQ(scene.calls.last(), QString("add </Copied__In.f1s Copied|In"));
    EXPECT_EQ(xmllint({"--xpath", "count(/en-us/s)", f.userRoot + "/manifest.xml"}), "5");
}

TEST_F(SettingsLibraryTest, AnImportFoundBeforeTheBrowserExistsRunsOnceItIsAttached)
{
    {
        RecordingScene scene;
        start(scene);
    }
    writeLook(f.userRoot + "/Copied__Early.f1s", "Early", "Copied");
    SettingsManager manager;
    manager.waitForVerification(); // finds the new file while no scene exists
    EXPECT_FALSE(manager.entry("</Copied__Early.f1s"));
    RecordingScene scene;
    // The test itself turns the event loop for the first time in settle(), so the new preset is
    // still absent straight after this call and present after the timer had its chance.
    manager.SetSettingsScene(&scene);
    EXPECT_FALSE(manager.entry("</Copied__Early.f1s")) << "the scan waits for its timer";
    settle();
    EXPECT_TRUE(manager.entry("</Copied__Early.f1s"));
    EXPECT_TRUE(scene.shown.contains("</Copied__Early.f1s"));
    EXPECT_EQ(xmllint({"--xpath", "count(/en-us/s)", f.userRoot + "/manifest.xml"}), "5");
}

TEST_F(SettingsLibraryTest, ManifestEntriesOutsideTheirRootOrNotSettingsMakeARebuild)
{
    // In turn: a path that climbs out of the root, a wrong suffix, a missing leading slash, and a
    // path that starts inside but ends outside. In the last, the first ".." cancels BW and the
    // second steps above the root. One such entry is enough to have the manifest refused and all
    // four documents read.
    const char* badPaths[] = {"/../../../../etc/passwd.f1s", "/Mine__Warm.txt", "Mine__Warm.f1s", "/BW/../../x.f1s"};
    for (const char* bad : badPaths) {
        writeBytes(f.userRoot + "/manifest.xml",
                   QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-us>\n"
                                  "    <s cat=\"X\" set=\"Y\" tooltip=\"\" user=\"YES\" recent=\"NO\" "
                                  "filterMode=\"0\" path=\"%1\"/>\n</en-us>")
                       .arg(bad)
                       .toUtf8());
        const int reads = SettingsManager::documentReads();
        SettingsManager manager;
        EXPECT_EQ(SettingsManager::documentReads() - reads, 4) << bad;
        EXPECT_EQ(keySet(manager.keys()), fixtureKeys) << bad;
    }
}

TEST_F(SettingsLibraryTest, ManifestOfAnotherLanguageOrWithLowerCaseFlags)
{
    {
        RecordingScene scene;
        start(scene);
    }
    QByteArray manifest = fileBytes(f.userRoot + "/manifest.xml");
    // The flag counts as set only in capitals. Just one fixture entry has user="YES", so this
    // changes Mine__Warm.f1s and nothing else, and its key moves from the "<" mark to ">".
    manifest.replace("user=\"YES\"", "user=\"yes\"");
    writeBytes(f.userRoot + "/manifest.xml", manifest);
    {
        SettingsManager manager;
        // Read as a factory setting, so its key changes with the flag.
        EXPECT_FALSE(manager.entry("</Mine__Warm.f1s"));
        ASSERT_TRUE(manager.entry(">/Mine__Warm.f1s"));
        EXPECT_FALSE(manager.entry(">/Mine__Warm.f1s")->user);
        manager.waitForVerification();
    }
    // The manifest's root element is named after the host's language, so a change of language
    // leads to a manifest under <de-de> and to all documents being read again.
    presetsHost().language = "de-de";
    const int reads = SettingsManager::documentReads();
    RecordingScene scene;
    auto manager = start(scene);
    EXPECT_EQ(SettingsManager::documentReads() - reads, 4);
    EXPECT_TRUE(fileBytes(f.userRoot + "/manifest.xml").contains("<de-de>"));
}

TEST_F(SettingsLibraryTest, KeysStripOnlyTheLeadingRoot)
{
    // A folder path that repeats the root's own text below the root.
    const QString nested = f.userRoot + f.userRoot;
    writeLook(nested + "/Deep__Look.f1s", "Look", "Deep");
    SettingsManager manager;
    const QString key = "<" + f.userRoot + "/Deep__Look.f1s";
    ASSERT_TRUE(manager.entry(key)) << manager.keys().join(", ").toStdString();
    EXPECT_EQ(manager.SettingAbsolutePath(key), nested + "/Deep__Look.f1s");
    EXPECT_EQ(manager.entry(key)->relativePath, f.userRoot + "/Deep__Look.f1s");
}

TEST_F(SettingsLibraryTest, FolderScansDoNotFollowLinkLoops)
{
    // One link leads from the user root to itself, the other from BW to itself. Following them
    // would list the same documents again under longer paths such as /BW/again/BW__Grit.f1s, which
    // both the read count and the length of the key list would show.
    ASSERT_TRUE(QFile::link(f.userRoot, f.userRoot + "/loop"));
    ASSERT_TRUE(QFile::link(f.factoryRoot + "/BW", f.factoryRoot + "/BW/again"));
    const int reads = SettingsManager::documentReads();
    SettingsManager manager;
    EXPECT_EQ(SettingsManager::documentReads() - reads, 4);
    EXPECT_EQ(manager.keys().size(), 4);
}

// The manifest and the favourites keep a Latin-1 name byte for byte: the
// start after the one that wrote the manifest reads no document, and the
// favourite mark of such a preset outlives restarts and other marks.
TEST_F(SettingsLibraryTest, APresetNamedInLatin1KeepsManifestAndFavourite)
{
    // The codec has to be in place before any name is encoded or decoded here. The byte 0xE9
    // standing alone is not valid UTF-8; the codec holds it as the lone surrogate U+DCE9, that is
    // 0xDC00 + 0xE9, and can therefore give the same byte back.
    FileNameCodec::install();
    const QByteArray raw = QFile::encodeName(f.userRoot) + "/Mine__Caf\xe9.f1s";
    writeLook(f.userRoot + "/Mine__Cafe.f1s", "Cafe", "Mine");
    // The document is first written under a plain name and then renamed by the system call, which
    // takes the bytes as they are, so the odd name on disk does not depend on the codec under
    // test.
    ASSERT_EQ(::rename(QFile::encodeName(f.userRoot + "/Mine__Cafe.f1s").constData(), raw.constData()), 0);
    const QString key = QStringLiteral("</Mine__Caf") + QChar(0xDCE9) + QStringLiteral(".f1s");
    {
        RecordingScene scene;
        auto manager = start(scene);
        ASSERT_TRUE(manager->entry(key)) << scene.calls.join('\n').toStdString();
        manager->ToggleFavorite(key);
        manager->DumpSettingsInfo();
    }
    const QByteArray manifest = fileBytes(f.userRoot + "/manifest.xml");
    EXPECT_EQ(xmllint({"--noout", f.userRoot + "/manifest.xml"}), QString());
    // The first run proves that manifest and mark outlive a restart, the second that the mark also
    // outlived the rewrite of the favourites caused by the first.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const int reads = SettingsManager::documentReads();
        RecordingScene scene;
        auto manager = start(scene);
        settle();
        EXPECT_EQ(SettingsManager::documentReads() - reads, 0) << "a start with a current manifest reads no document";
        EXPECT_EQ(fileBytes(f.userRoot + "/manifest.xml"), manifest);
        ASSERT_TRUE(manager->entry(key));
        EXPECT_TRUE(manager->entry(key)->favourite);
        EXPECT_EQ(scene.data[key][kFavs], QVariant(true));
        // Another mark rewrites the favourites and keeps this one.
        manager->ToggleFavorite(">/Film__Kodak.f1s");
    }
    // The favourites hold the name's own bytes, as every key of theirs.
    EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"), QByteArray("</Mine__Caf\xe9.f1s\n"));
    // The name's bytes are in an attribute of their own; "path" is empty, so
    // a program that knows no such attribute reads the folders, as before.
    EXPECT_TRUE(manifest.contains(R"(path="" pathBytes="/Mine__Caf%E9.f1s"/>)")) << manifest.toStdString();
    // An ordinary name gets no second attribute: the element closes directly after its path.
    EXPECT_TRUE(manifest.contains(R"(path="/Mine__Warm.f1s"/>)"));
}

// A file name with a character XML cannot hold (a control character,
// U+FFFF) goes into the manifest byte for byte too: without it the listed
// path would name no file, every start would read every document again and
// the favourite mark would be lost.
TEST_F(SettingsLibraryTest, APresetNamedWithCharactersXmlCannotHoldKeepsManifestAndFavourite)
{
    FileNameCodec::install();
    struct Case
    {
        const char* what;
        QByteArray fileName; // the name's own bytes
        QString keyName;     // the same as the library holds it
        // The name's bytes with the unusual ones percent-encoded: 0x01 becomes %01, and U+FFFF,
        // which is EF BF BF in UTF-8, becomes %EF%BF%BF.
        const char* pathBytes;
    };
    // A hex escape in a C++ string runs on as long as hex digits follow. Here it ends because "L"
    // is not one; a name going on with a letter from a to f would need the literal to be split.
    const Case cases[] = {
        {"a control character", "Mine__Odd\x01Look.f1s", QStringLiteral("Mine__Odd") + QChar(0x01) + "Look.f1s",
         "/Mine__Odd%01Look.f1s"},
        {"U+FFFF", "Mine__Odd\xef\xbf\xbfLook.f1s", QStringLiteral("Mine__Odd") + QChar(0xFFFF) + "Look.f1s",
         "/Mine__Odd%EF%BF%BFLook.f1s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are left over from the case before. An old favourites file would matter most,
        // since ToggleFavorite flips the mark and has to start from an unmarked preset.
        QFile::remove(f.userRoot + "/manifest.xml");
        QFile::remove(f.userRoot + "/Fav.dat");
        writeLook(f.userRoot + "/Mine__Odd.f1s", "Odd", "Mine");
        const QByteArray raw = QFile::encodeName(f.userRoot) + "/" + c.fileName;
        ASSERT_EQ(::rename(QFile::encodeName(f.userRoot + "/Mine__Odd.f1s").constData(), raw.constData()), 0);
        const QString key = "</" + c.keyName;
        {
            RecordingScene scene;
            auto manager = start(scene);
            ASSERT_TRUE(manager->entry(key)) << manager->keys().join(", ").toStdString();
            manager->ToggleFavorite(key);
            manager->DumpSettingsInfo();
        }
        const QByteArray manifest = fileBytes(f.userRoot + "/manifest.xml");
        EXPECT_EQ(xmllint({"--noout", f.userRoot + "/manifest.xml"}), QString());
        EXPECT_TRUE(manifest.contains("path=\"\" pathBytes=\"" + QByteArray(c.pathBytes) + "\"/>"))
            << manifest.toStdString();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const int reads = SettingsManager::documentReads();
            RecordingScene scene;
            auto manager = start(scene);
            settle();
            EXPECT_EQ(SettingsManager::documentReads() - reads, 0)
                << "a start with a current manifest reads no document";
            ASSERT_TRUE(manager->entry(key));
            EXPECT_TRUE(manager->entry(key)->favourite);
            EXPECT_EQ(scene.data[key][kFavs], QVariant(true));
        }
        EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"), "</" + c.fileName + "\n");
        // Removed so that the next case lists its own odd name alone. Decoding the raw bytes gives
        // a name that QFile encodes back to the same bytes, again by way of the codec.
        ASSERT_TRUE(QFile::remove(QFile::decodeName(raw)));
    }
}

// The library's own files are read only when they are regular files of a
// sane size that pass the byte scan: a pipe under the manifest's or the
// favourites' name would stop the start for good, an element crowded with
// attributes would cost the reader minutes at every start. Each is passed over, the library is read from its folders
// and a sound manifest takes the pipe's place. A watchdog ends the test as
// failed rather than let it hang.
TEST_F(SettingsLibraryTest, AManifestOrFavouritesThatCannotBeReadSafelyMakeARebuild)
{
    const QString manifest = f.userRoot + "/manifest.xml";
    const QString favourites = f.userRoot + "/Fav.dat";
    // The old file has to go first, because mkfifo fails on a name that exists. The leading ::
    // picks the system function, as the lambda bears the same name.
    const auto mkfifo = [](const QString& path) {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    // The sound manifest of the fixture, with what the case adds to it.
    const auto crowdRoot = [&manifest](const QByteArray& attributes) {
        QByteArray bytes = fileBytes(manifest);
        const int root = bytes.indexOf("<en-us");
        if (root < 0)
            return false;
        // "<en-us" is six characters long, so the text goes in directly behind the element's name.
        // It begins with a space, which gives <en-us a0="" a1="" and so on.
        bytes.insert(root + 6, attributes);
        writeBytes(manifest, bytes);
        return true;
    };
    // The names are numbered because an element may not carry the same attribute twice; with
    // repeated names the file would not be well-formed XML and would be refused for that instead
    // of for the crowd.
    QByteArray crowd;
    for (int i = 0; i < 1000; ++i)
        crowd += " a" + QByteArray::number(i) + "=\"\"";
    struct Case
    {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a pipe as the manifest", [&] { return mkfifo(manifest); }},
        {"a pipe as the favourites", [&] { return mkfifo(favourites); }},
        {"1000 attributes on the manifest's root", [&] { return crowdRoot(crowd); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A sound manifest of the fixture first, so that the favourites
            // case starts from one.
            RecordingScene scene;
            start(scene);
        }
        ASSERT_TRUE(c.make());
        std::atomic<bool> done{false};
        // A second thread is needed because a start blocked on a pipe never returns to this one.
        // It polls for 1200 times 50 ms, about a minute, and then leaves through _Exit, which runs
        // no destructors and so does not wait for the blocked thread.
        std::thread watchdog([&done, &c] {
            for (int i = 0; i < 1200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done) {
                std::fprintf(stderr, "the start blocked or stalled on %s\n", c.what);
                std::_Exit(1);
            }
        });
        const int reads = SettingsManager::documentReads();
        RecordingScene scene;
        auto manager = start(scene);
        // Set before the join; the other way round the join would last until the watchdog gave up
        // and ended the whole test program.
        done = true;
        watchdog.join();
        EXPECT_EQ(keySet(manager->keys()), fixtureKeys);
        // With a pipe as the favourites the manifest is still sound, so no document is read. The
        // pipe is removed because the next case begins with a start that no watchdog guards.
        if (QByteArray(c.what).contains("favourites")) {
            EXPECT_EQ(SettingsManager::documentReads() - reads, 0);
            QFile::remove(favourites);
        } else {
            EXPECT_EQ(SettingsManager::documentReads() - reads, 4) << "read from the folders";
            EXPECT_TRUE(QFileInfo(manifest).isFile());
            EXPECT_EQ(xmllint({"--xpath", "count(/en-us/s)", manifest}), "4");
        }
    }
}

namespace {

// Qt calls a message handler on whichever thread logs the message, and a start also does work in
// the background, so the list is shared between threads and needs the lock.
QMutex warningsLock;
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtWarningMsg)
        return;
    QMutexLocker locker(&warningsLock);
    warnings << message;
}

} // namespace

// A manifest in UTF-16, which Qt's reader decodes from its first bytes while
// the byte scan sees bytes with NULs between them: its namespace
// declarations (15,000 of them here, where the scan allows 8) pass unseen,
// and such a manifest once held every start for seconds. It is refused by
// its encoding, with the file and the reason in the log; the library is
// read from its folders and a sound UTF-8 manifest takes its place.
TEST_F(SettingsLibraryTest, AManifestInUtf16IsRefusedByItsEncodingAndRebuilt)
{
    const QString manifest = f.userRoot + "/manifest.xml";
    {
        RecordingScene scene;
        start(scene);
    }
    QByteArray crowded = fileBytes(manifest);
    // Finds the end of the root's opening tag, so that the crowd becomes children of the root and
    // the document stays well-formed.
    const int root = crowded.indexOf('>', crowded.indexOf("<en-us"));
    ASSERT_GT(root, 0);
    QByteArray crowd;
    // Each element declares a prefix and an address of its own, p0 with urn:p0 and so on, so no
    // declaration repeats another.
    for (int i = 0; i < 15000; ++i)
        crowd += "<x xmlns:p" + QByteArray::number(i) + "=\"urn:p" + QByteArray::number(i) + "\"/>";
    crowded.insert(root + 1, crowd);
    // As another program writes it, declaring its encoding.
    crowded.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    struct Case
    {
        const char* codec;
        QByteArray mark;
    };
    // Also behind a UTF-8 byte-order mark, which tells nothing of the rest.
    for (const Case& c : {Case{"UTF-16LE", QByteArray()}, Case{"UTF-16BE", QByteArray("\xFE\xFF")},
                          Case{"UTF-16LE", QByteArray("\xEF\xBB\xBF")}}) {
        SCOPED_TRACE(c.codec);
        writeBytes(manifest, c.mark + QTextCodec::codecForName(c.codec)->fromUnicode(QString::fromUtf8(crowded)));
        warnings.clear();
        // The handler replaces the former one just for this start. It is put back before the
        // checks, so their messages and later warnings go their usual way.
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        const int reads = SettingsManager::documentReads();
        RecordingScene scene;
        auto manager = start(scene);
        qInstallMessageHandler(previous);
        EXPECT_EQ(keySet(manager->keys()), fixtureKeys);
        EXPECT_EQ(SettingsManager::documentReads() - reads, 4) << "read from the folders";
        EXPECT_TRUE(fileBytes(manifest).startsWith("<?xml")) << "not rewritten in UTF-8";
        EXPECT_EQ(xmllint({"--xpath", "count(/en-us/s)", manifest}), "4");
        // The log has to name the real encoding in all three cases, even where the file begins
        // with the mark of UTF-8; the bytes behind the mark decide.
        const QString reason =
            "Cannot read " + manifest + ": it is written in " + c.codec + ", and the library's files are UTF-8";
        QMutexLocker locker(&warningsLock);
        EXPECT_TRUE(warnings.contains(reason)) << warnings.join('\n').toStdString();
    }
}

TEST_F(SettingsLibraryTest, FactoryAndUserFilesOfOnePathAreTwoEntries)
{
    writeLook(f.userRoot + "/Film__Kodak.f1s", "Kodak", "Film");
    // Lies in the factory root but is listed with the "<" mark, because the folder name makes it a
    // recently used preset.
    writeLook(f.factoryRoot + "/Recently Used/2020_01_01_00_00_00.f1s", "Old", "Recently Used");
    SettingsManager manager;
    EXPECT_TRUE(manager.entry(">/Film__Kodak.f1s"));
    ASSERT_TRUE(manager.entry("</Film__Kodak.f1s"));
    EXPECT_EQ(manager.FindSettingKey("Film", "Kodak", true), "</Film__Kodak.f1s");
    EXPECT_EQ(manager.FindSettingKey("Film", "Kodak", false), ">/Film__Kodak.f1s");
    // A recently used preset has a false user flag, so a search among user presets does not find
    // it by name and returns an empty key.
    EXPECT_EQ(manager.FindSettingKey("Recently Used", "2024.05.01 14:03:07", true), QString());
    // A factory "Recently Used" folder makes recently used copies that point into the user root.
    EXPECT_EQ(manager.SettingAbsolutePath("</Recently Used/2020_01_01_00_00_00.f1s"),
              f.userRoot + "/Recently Used/2020_01_01_00_00_00.f1s");
}

TEST_F(SettingsLibraryTest, FavouritesReadAnyLineEndAndAreWrittenInKeyOrder)
{
    writeBytes(f.userRoot + "/Fav.dat", ">/Film__Kodak.f1s\r\n</Gone.f1s\r\n</Mine__Warm.f1s\r\n");
    RecordingScene scene;
    auto manager = start(scene);
    EXPECT_TRUE(manager->entry(">/Film__Kodak.f1s")->favourite);
    EXPECT_TRUE(manager->entry("</Mine__Warm.f1s")->favourite);
    EXPECT_FALSE(manager->entry(">/BW/BW__Grit.f1s")->favourite);
    EXPECT_EQ(scene.data["</Mine__Warm.f1s"][kFavs], QVariant(true));
    // The start alone has cleaned the file: the line for Gone.f1s, which names no listed preset,
    // is dropped, the line ends are single line feeds, and the order is that of the keys, where
    // "<" sorts before ">".
    EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"), QByteArray("</Mine__Warm.f1s\n>/Film__Kodak.f1s\n"));

    manager->ToggleFavorite(">/BW/BW__Grit.f1s");
    manager->ToggleFavorite("</Recently Used/2024_05_01_14_03_07.f1s");
    // Two toggles cancel out, so this preset is still marked in the file below.
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    manager->ToggleFavorite(">/Film__Kodak.f1s");
    EXPECT_EQ(scene.data[">/BW/BW__Grit.f1s"][kFavs], QVariant(true));
    EXPECT_EQ(fileBytes(f.userRoot + "/Fav.dat"),
              QByteArray("</Mine__Warm.f1s\n</Recently Used/2024_05_01_14_03_07.f1s\n>/BW/BW__Grit.f1s\n"
                         ">/Film__Kodak.f1s\n"));
}

TEST_F(SettingsLibraryTest, AnEmptyFavouritesFileIsNotRewritten)
{
    writeBytes(f.userRoot + "/Fav.dat", "");
    const QDateTime before = QFileInfo(f.userRoot + "/Fav.dat").lastModified();
    // Puts some time between the two file times, so that a rewrite by the constructor would show
    // as a later one.
    QThread::msleep(20);
    SettingsManager manager;
    EXPECT_EQ(QFileInfo(f.userRoot + "/Fav.dat").lastModified(), before);
}

TEST_F(SettingsLibraryTest, UserFolderChangeSwapsUserSettingsAndFavourites)
{
    writeBytes(f.userRoot + "/Fav.dat", ">/Film__Kodak.f1s\n</Mine__Warm.f1s\n");
    RecordingScene scene;
    auto manager = start(scene);
    PresetFolders other; // a second user folder; same factory folder layout
    writeLook(other.userRoot + "/Theirs__Cold.f1s", "Cold", "Theirs");
    writeBytes(other.userRoot + "/Fav.dat", "</Theirs__Cold.f1s\n");
    // Points the factory side back at the first fixture's folders, so that the reload still finds
    // Film__Kodak.f1s and just the user side differs.
    qputenv("LUMETRA_FACTORY_DIR", f.factoryData.toUtf8());
    manager->OnUserFolderChanged();
    EXPECT_FALSE(manager->entry("</Mine__Warm.f1s"));
    EXPECT_FALSE(scene.shown.contains("</Mine__Warm.f1s"));
    ASSERT_TRUE(manager->entry("</Theirs__Cold.f1s"));
    EXPECT_TRUE(manager->entry("</Theirs__Cold.f1s")->favourite);
    EXPECT_FALSE(manager->entry(">/Film__Kodak.f1s")->favourite);
    // The marks of factory presets are kept in the user folder's favourites too, so they change
    // with that folder. The preset itself stays on show, and the scene must be told false
    // explicitly or it would go on showing the old mark.
    EXPECT_EQ(scene.data[">/Film__Kodak.f1s"][kFavs], QVariant(false));
    EXPECT_TRUE(QFile::exists(other.userRoot + "/manifest.xml"));
}

TEST_F(SettingsLibraryTest, AppliedAndRenderedRecentCopiesDifferInTheirUserFlag)
{
    RecordingScene scene;
    auto manager = start(scene);
    MediaParamsPtr applied;
    QObject::connect(manager.get(), &SettingsManager::newParametersFromSettingsManager,
                     [&](MediaParamsPtr p) { applied = p; });
    const QString recent = "</Recently Used/2024_05_01_14_03_07.f1s";
    // The second argument decides whether the scene selects the preset as well: with false the
    // parameters are sent but the selection stays empty, with true both happen.
    manager->ApplySetting(recent, false);
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->value(kKeyUserSetting).toBool());
    EXPECT_TRUE(scene.selected.isEmpty());
    MediaParams rendered;
    manager->GetSettingParams(recent, rendered);
    EXPECT_TRUE(rendered.value(kKeyUserSetting).toBool());
    EXPECT_EQ(rendered.getString(kKeySettingName), "2024.05.01 14:03:07");

    // Cleared so that a signal would be noticed: the preset is still listed but its document is
    // gone, and then neither parameters nor a selection may come.
    applied.reset();
    QFile::remove(f.factoryRoot + "/Film__Kodak.f1s");
    manager->ApplySetting(">/Film__Kodak.f1s", true);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(scene.selected.isEmpty());
    manager->ApplySetting("</Mine__Warm.f1s", true);
    ASSERT_TRUE(applied);
    EXPECT_EQ(scene.selected, "</Mine__Warm.f1s");
}

TEST_F(SettingsLibraryTest, NewParametersSelectTheirUnmodifiedSetting)
{
    RecordingScene scene;
    auto manager = start(scene);
    struct Case
    {
        bool hasName, hasCategory, user, modified;
        QString expected;
    };
    // Only the first row names a preset fully: user preset, name Warm, category Mine, not
    // modified. Each later row changes one of these conditions, and the selection must then stay
    // empty.
    const Case cases[] = {
        {true, true, true, false, "</Mine__Warm.f1s"},
        {true, true, true, true, ""},
        {false, true, true, false, ""},
        {true, false, true, false, ""},
        {true, true, false, false, ""}, // no factory setting of that name
    };
    for (const Case& c : cases) {
        // Without this the key selected by the first row would remain and the rows that expect an
        // empty selection would fail.
        scene.selected.clear();
        auto params = std::make_shared<MediaParams>();
        if (c.hasName)
            params->setValue(kKeySettingName, "Warm");
        if (c.hasCategory)
            params->setValue(kKeySettingCategory, "Mine");
        params->setValue(kKeyUserSetting, c.user);
        params->setValue(kKeyModified, c.modified);
        manager->onNewParameters(params);
        EXPECT_EQ(scene.selected, c.expected);
    }
}

TEST_F(SettingsLibraryTest, CacheWorkersReadSettingsWhileTheLibraryChanges)
{
    SettingsManager manager;
    manager.installCacheServices();
    std::atomic<bool> stop{false};
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                MediaParams params;
                MediaCacheServices::instance().settingParams(">/Film__Kodak.f1s", params);
                // The name is there only if the whole preset was found and read. A read that comes
                // back without it is not counted and is no failure, since the library may be
                // changing at that moment.
                if (params.getString(kKeySettingName) == "Kodak")
                    ++good;
                MediaParams missing;
                MediaCacheServices::instance().settingParams("</Churn.f1s", missing);
            }
        });
    }
    // Until the workers have read a good number of times while the library changed.
    for (int i = 0; (i < 300 || good.load() < 100) && i < 200000; ++i) {
        manager.RegisterSetting("C", "Churn", "/Churn.f1s", "", true, false, 0);
        manager.DeleteSetting("</Churn.f1s", true);
        if (i % 50 == 0)
            manager.OnUserFolderChanged();
    }
    // The order matters: stop the workers, join them, then clear the service. The workers call
    // that function without a check, and the shared service object lives on after this manager is
    // destroyed.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    MediaCacheServices::instance().settingParams = nullptr;
    EXPECT_GT(good.load(), 0);
}

} // namespace

TEST_F(SettingsLibraryTest, ALookWrittenInLatin1AppearsWithItsParameters)
{
    // A preset edited by hand in an editor that saved Latin-1: the browser
    // lists it, its name holding the replacement character.
    writeLook(f.userRoot + "/Mine__Cafe.f1s", "Cafe", "Mine", QString(), QStringLiteral("Lumetra"),
              QStringLiteral("<param keyid=\"%1\">0.5</param>").arg(fourCharCodeFrom("CGsa")));
    QByteArray bytes = fileBytes(f.userRoot + "/Mine__Cafe.f1s");
    // A replacement that matches nothing changes nothing, so this makes sure that the Latin-1 byte
    // really gets into the document.
    ASSERT_TRUE(bytes.contains("name=\"Cafe\""));
    bytes.replace("name=\"Cafe\"", "name=\"Caf\xe9\"");
    writeBytes(f.userRoot + "/Mine__Cafe.f1s", bytes);
    RecordingScene scene;
    auto manager = start(scene);
    settle();
    // The byte 0xE9 followed by a quote is not valid UTF-8 and is read as U+FFFD, written here as
    // its UTF-8 bytes EF BF BD. The damage stays within the name: the parameter below is still
    // read as 0.5.
    EXPECT_TRUE(scene.calls.contains(QString::fromUtf8("add </Mine__Cafe.f1s Mine|Caf\xef\xbf\xbd")))
        << scene.calls.join('\n').toStdString();
    MediaParams params;
    ASSERT_TRUE(MediaParams::load(f.userRoot + "/Mine__Cafe.f1s", params));
    EXPECT_EQ(params.value(fourCharCodeFrom("CGsa")), QVariant(0.5));
}

// A preset whose file name was written in Latin-1 by another program: the
// library lists it under that name, at the first start and the next.
TEST_F(SettingsLibraryTest, APresetNamedInLatin1IsListed)
{
    FileNameCodec::install();
    writeLook(f.userRoot + "/Mine__Cafe.f1s", "Cafe", "Mine");
    const QByteArray raw = QFile::encodeName(f.userRoot) + "/Mine__Caf\xe9.f1s";
    ASSERT_EQ(::rename(QFile::encodeName(f.userRoot + "/Mine__Cafe.f1s").constData(), raw.constData()), 0);
    const QString key = QStringLiteral("</Mine__Caf") + QChar(0xDCE9) + QStringLiteral(".f1s");
    // The first run finds the preset by scanning the folders, the second starts with the manifest
    // that the first one left.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RecordingScene scene;
        auto manager = start(scene);
        settle();
        EXPECT_TRUE(manager->entry(key)) << scene.calls.join('\n').toStdString();
        // The key carries the odd file name, while the scene shows "Cafe": that name comes from
        // inside the document, which the rename did not touch.
        EXPECT_TRUE(scene.calls.contains("add " + key + " Mine|Cafe")) << scene.calls.join('\n').toStdString();
    }
}
