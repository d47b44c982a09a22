#include "app/shell/SettingsImport.h"
#include "app/shell/UsageCounters.h"
#include "base/qt/AtomicFileReplacer.h"

#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/IGeneralFilter.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"
#include "tests/support/OutsideTools.h"
#include "base/qt/FileNameCodec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFactoryLook = QStringLiteral("Black and White__Classic Pan 400 Cool.f1s");

class ImportHost : public IFilterHost
{
public:
    QString applicationName() const override { return QStringLiteral("Lumetra 6"); }
    QString organizationName() const override { return QStringLiteral("Quarrow"); }
    QString productName(int) const override { return QStringLiteral("Lumetra"); }
    QString uiLanguage() const override { return language; }
    QString commonAppDataPath() const override { return QString(); }
    QString userFolder() const override { return user; }
    QString roamingAppDataPath() const override { return roaming; }

    QString language;
    QString user;
    QString roaming;
};

class SettingsImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMETRA_REQUIRE_TOOLS("python3", "xmllint");
        ASSERT_TRUE(home.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
        QSettings().clear();
        qputenv("LUMETRA_FACTORY_DIR", LUMETRA_TEST_BINARY_DIR "/../../share/Quarrow/Lumetra 6");
        ASSERT_TRUE(QFileInfo::exists(qEnvironmentVariable("LUMETRA_FACTORY_DIR") + "/Lumetra/" + kFactoryLook));
        // A German interface: the old looks have no German names, so the
        // reader's order (then English, then any) must pick them.
        host.language = QStringLiteral("de-de");
        host.user = home.path() + "/user";
        host.roaming = home.path() + "/roaming";
        QDir().mkpath(host.user);
        QDir().mkpath(host.roaming);
        setFilterHost(&host);
        module = createGeneralFilter(0);
        ASSERT_NE(module, nullptr);
        QProcess script;
        script.start("python3",
                     {LUMETRA_SOURCE_DIR "/tests/app/tools/make_previous_version_tree.py", host.user, kFactoryLook});
        ASSERT_TRUE(script.waitForFinished(30000) && script.exitCode() == 0)
            << script.readAllStandardError().toStdString();
        uiUsageCounts().clear();
    }
    void TearDown() override
    {
        if (module)
            destroyGeneralFilter(module);
        setFilterHost(nullptr);
        qunsetenv("LUMETRA_FACTORY_DIR");
    }

    QString userRoot() const { return host.user + "/Quarrow/Lumetra 6"; }
    QStringList looks() const { return QDir(userRoot() + "/Lumetra").entryList({"*.f1s"}, QDir::Files, QDir::Name); }

    static bool xmllintAccepts(const QString& path)
    {
        QProcess lint;
        lint.start("xmllint", {"--noout", path});
        return lint.waitForFinished(30000) && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
    }

    QTemporaryDir home;
    ImportHost host;
    IGeneralFilter* module = nullptr;
};

TEST_F(SettingsImportTest, PreviousLooksAndPresetsBecomeUpgradedDocuments)
{
    SettingsImport import(*module);
    const SettingsImport::Outcome first = import.run();
    EXPECT_TRUE(first.added);

    // One document per look, named and filed by the reader's language order.
    struct Expected
    {
        const char* name;
        const char* category;
    };
    const Expected expected[] = {
        {"Cool Portrait", "Portrait - Upgraded"},
        {"nameless", "Upgraded"},
        {"Warm Portrait", "Portrait - Upgraded"},
        {"\u5915\u713c\u3051", "\u98a8\u666f - Upgraded"},
    };
    const QStringList files = looks();
    ASSERT_EQ(files.size(), 4) << files.join(", ").toStdString();
    QStringList seen;
    for (const QString& file : files) {
        const QString path = userRoot() + "/Lumetra/" + file;
        EXPECT_TRUE(xmllintAccepts(path)) << path.toStdString();
        MediaParams set;
        ASSERT_TRUE(MediaParams::load(path, set)) << path.toStdString();
        const QString name = set.value(kKeyLanguageNames).toMap().value("de-de").toString();
        const QString category = set.value(kKeyLanguageCategories).toMap().value("de-de").toString();
        seen.append(name + " | " + category);
        EXPECT_EQ(set.value(kKeyLanguageNames).toMap().value("en-us").toString().isEmpty(),
                  name == "nameless" || name.startsWith(QChar(0x5915)));
    }
    QStringList want;
    for (const Expected& e : expected)
        want.append(QString::fromUtf8(e.name) + " | " + QString::fromUtf8(e.category));
    seen.sort();
    want.sort();
    EXPECT_EQ(seen, want);

    // The grain preset, marked as well.
    const QString preset = userRoot() + "/Grain/fine.f1s";
    EXPECT_TRUE(xmllintAccepts(preset));
    MediaParams grain;
    ASSERT_TRUE(MediaParams::load(preset, grain));
    EXPECT_EQ(grain.value(kKeyLanguageCategories).toMap().value("de-de").toString(), "Mine - Upgraded");

    // The report: the broken document fails, the others are listed.
    EXPECT_TRUE(
        first.report.contains("The automated settings upgrader failed on the following settings:</p><br> broken<br>"))
        << first.report.toStdString();
    EXPECT_TRUE(first.report.contains("The following settings were automatically upgraded:"));
    EXPECT_TRUE(first.report.contains(" fine<br>"));
    EXPECT_FALSE(first.report.contains("No new settings were found."));
    EXPECT_EQ(uiUsageCounts().value("ImportedSettings"), 5);

    // Favourites: the user look under its new name, the factory look that
    // exists here; the rest is dropped.
    QFile favourites(userRoot() + "/Lumetra/Fav.dat");
    ASSERT_TRUE(favourites.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(favourites.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(" ; ").toStdString();
    EXPECT_TRUE(lines[0].startsWith("</") && QFileInfo::exists(userRoot() + "/Lumetra/" + lines[0].mid(2)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Warm Portrait"));
    EXPECT_EQ(lines[1], ">/" + kFactoryLook);
    EXPECT_TRUE(QSettings().value("FilterDialog/User Settings Imported").toBool());
}

namespace {

// A disk that refuses the favourites' bytes and takes every other file's.
ssize_t favouritesDiskFull(int fd, const void* data, size_t size, off_t offset)
{
    char name[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof(name) - 1);
    if (n > 0 && std::string(name, size_t(n)).find("Fav.dat") != std::string::npos) {
        errno = ENOSPC;
        return -1;
    }
    return ::pwrite(fd, data, size, offset);
}

} // namespace

// The favourites that came over are written whole or not at all: a refused
// write leaves no list, and the report says why.
TEST_F(SettingsImportTest, FavouritesThatCannotBeWrittenAreReportedWithTheReason)
{
    AtomicFileReplacer::setWriteFunctionForTesting(favouritesDiskFull);
    const SettingsImport::Outcome outcome = SettingsImport(*module).run();
    AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
    EXPECT_EQ(looks().size(), 4) << "the documents were written";
    EXPECT_FALSE(QFileInfo::exists(userRoot() + "/Lumetra/Fav.dat"));
    EXPECT_TRUE(outcome.report.contains(" Fav.dat: No space left on device<br>")) << outcome.report.toStdString();
    EXPECT_FALSE(outcome.report.contains("Added favorite")) << outcome.report.toStdString();
    EXPECT_EQ(QDir(userRoot() + "/Lumetra").entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SettingsImportTest, ASecondRunFindsNothingNewAndListsNothingItLeftAlone)
{
    SettingsImport(*module).run();
    const QStringList before = looks();
    QFile old(userRoot() + "/Lumetra/" + before.first());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray content = old.readAll();
    old.close();
    uiUsageCounts().clear();

    const SettingsImport::Outcome second = SettingsImport(*module).run();
    EXPECT_FALSE(second.added);
    EXPECT_EQ(looks(), before);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), content) << "an existing document is never replaced";
    // The whole report: every folder says only that nothing is new; the
    // looks that came over before are named nowhere, and only the broken
    // document, which fails again, is listed.
    const auto heading = [](const char* folder) {
        return QStringLiteral("<p style=\"font-size : large;\">Results for folder \"%1\":</p>").arg(folder);
    };
    const QString nothingNew = QStringLiteral("<p style=\"font-size : large;\">No new settings were found.</p>");
    QString expected = heading("Lumetra") +
                       "<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br> "
                       "broken<br><br>" +
                       heading("Lumetra") + nothingNew;
    for (const char* folder : {"ColorConversion", "ColorFilter", "ColorSaturation", "Focus", "Grain", "IR",
                               "SplitToning", "Textures", "Tone", "Vignette"})
        expected += heading(folder) + nothingNew;
    EXPECT_EQ(second.report.toStdString(), expected.toStdString());
    EXPECT_EQ(uiUsageCounts().value("ImportedSettings"), 1) << "only the failed document counts again";
}

// What an old folder may hold besides documents: a look whose file name was
// written in Latin-1 comes over, and a pipe under a document's name is
// passed over without blocking the import (a watchdog fails the test rather
// than let it hang).
TEST_F(SettingsImportTest, ALatinOneNameComesOverAndAPipeFailsWithoutBlocking)
{
    FileNameCodec::install();
    const QString oldLooks = host.user + "/Quarrow/Lumetra 5/Lumetra";
    QFile warm(oldLooks + "/warm.f1s");
    ASSERT_TRUE(warm.open(QIODevice::ReadOnly));
    QByteArray latin = warm.readAll();
    ASSERT_TRUE(latin.contains("Warm Portrait"));
    latin.replace("Warm Portrait", "Latin Portrait");
    const QByteArray rawPath = QFile::encodeName(oldLooks) + "/caf\xe9.f1s";
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, latin.constData(), size_t(latin.size())), latin.size());
    ::close(fd);
    ASSERT_EQ(::mkfifo(QFile::encodeName(oldLooks + "/pipe.f1s").constData(), 0600), 0);
    // The old favourites name it by its bytes, as that version wrote them.
    QFile oldFavourites(oldLooks + "/Fav.dat");
    ASSERT_TRUE(oldFavourites.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oldFavourites.write("</caf\xe9.f1s\n");
    oldFavourites.close();

    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "the import blocked on a pipe\n");
            std::_Exit(1);
        }
    });
    const SettingsImport::Outcome outcome = SettingsImport(*module).run();
    done = true;
    watchdog.join();
    EXPECT_FALSE(outcome.report.contains(" pipe<br>")) << "a pipe is no document: " << outcome.report.toStdString();
    const QStringList files = looks();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) { return f.contains("Latin Portrait"); }))
        << files.join(", ").toStdString();
    // Its favourite mark comes over to the new name.
    QFile favourites(userRoot() + "/Lumetra/Fav.dat");
    ASSERT_TRUE(favourites.open(QIODevice::ReadOnly));
    const QByteArray marks = favourites.readAll();
    EXPECT_TRUE(marks.startsWith("</") && marks.contains("Latin Portrait") && marks.endsWith(".f1s\n"))
        << marks.toStdString();
}

// Old documents pass the byte scan every setting document passes before a
// reader meets it, and the report says why one was refused, in the words a
// headless run uses: a document type declaration (whose internal subset the
// reader parsed in a time growing with the square of its lines), UTF-16 that
// the reader would decode though the scan saw bytes. The sound documents
// beside them come over.
TEST_F(SettingsImportTest, DocumentsTheByteScanRefusesAreReportedWithItsReason)
{
    const QString oldRoot = host.user + "/Quarrow/Lumetra 5";
    QFile warm(oldRoot + "/Lumetra/warm.f1s");
    ASSERT_TRUE(warm.open(QIODevice::ReadOnly));
    const QByteArray sound = warm.readAll();
    QByteArray definitions;
    for (int i = 0; i < 2000; ++i)
        definitions += "<!ATTLIST setting a" + QByteArray::number(i) + " CDATA #IMPLIED>\n";
    QByteArray dtd = sound;
    dtd.insert(dtd.indexOf('\n') + 1, "<!DOCTYPE setting [\n" + definitions + "]>\n");
    const QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromUtf8(sound));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(oldRoot + "/Lumetra/declared.f1s", dtd);
    write(oldRoot + "/Lumetra/wide.f1s", utf16);
    write(oldRoot + "/Grain/declared-grain.f1s", dtd);

    const SettingsImport::Outcome outcome = SettingsImport(*module).run();
    const std::string report = outcome.report.toStdString();
    EXPECT_TRUE(
        outcome.report.contains(" declared: it holds a document type declaration, which no setting carries<br>"))
        << report;
    EXPECT_TRUE(
        outcome.report.contains(" declared-grain: it holds a document type declaration, which no setting carries<br>"))
        << report;
    EXPECT_TRUE(outcome.report.contains(" wide: it is written in UTF-16LE, and settings are UTF-8<br>")) << report;
    EXPECT_TRUE(outcome.report.contains(" broken<br>")) << report;
    EXPECT_EQ(looks().size(), 4) << looks().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(userRoot() + "/Grain/declared-grain.f1s"));
}

TEST(SettingsImportLanguageTest, ReaderOrder)
{
    const QVariantMap texts{{"en-us", "English"}, {"fr-fr", "Fran\u00e7ais"}, {"ja-jp", ""}};
    EXPECT_EQ(SettingsImport::pickLanguageEntry(texts, "fr-fr"), QString::fromUtf8("Fran\u00e7ais"));
    EXPECT_EQ(SettingsImport::pickLanguageEntry(texts, "ja-jp"), "English") << "an empty entry counts as missing";
    EXPECT_EQ(SettingsImport::pickLanguageEntry({{"ja-jp", "Nihongo"}}, "de-de"), "Nihongo");
    EXPECT_EQ(SettingsImport::pickLanguageEntry({}, "de-de"), "");
}

} // namespace
