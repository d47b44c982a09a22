// The parameter table file is the one source of the product's registrations:
// the checked-in sources are what the generator writes from it, the
// generator refuses a malformed table, and an independent reading of the
// table gives the registry fixture the registry's dump is compared with.

#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The two paths below are built from this one, so it has to stay first: globals of one file are
// initialised in their order.
const QString kSource = QStringLiteral(LUMETRA_SOURCE_DIR);
const QString kTable = kSource + "/params/ParameterTable.tsv";
const QString kGenerator = kSource + "/params/tablegen/generate_parameter_table.py";

// A file that cannot be opened gives the same empty array as an empty file, so a caller has to
// check separately that there is something to compare.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ScriptRun
{
    // -1 stands until a run ends normally, so a script that never started, timed out or crashed
    // cannot pass for exit code 0.
    int exitCode = -1;
    QString errors;
};

ScriptRun python(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("python3"), arguments);
    ScriptRun r;
    // False means that the script did not start or ran past 60 seconds; destroying the QProcess on
    // return kills one still running.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(ParameterTable, CheckedInSourcesAreWhatTheGeneratorWrites)
{
    LUMETRA_REQUIRE_TOOLS("python3");
    // The generator writes into a temporary folder, so the checked-in files are only read here.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const ScriptRun run = python({kGenerator, kTable, out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const char* name : {"LumetraParameterTable.cpp", "ParameterKeys.h"}) {
        const QByteArray written = bytesOf(out.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(written.isEmpty()) << name;
        // Compared byte for byte, so a hand edit of a generated file fails just as a table change
        // without a new run does.
        EXPECT_EQ(written, bytesOf(kSource + "/params/" + name))
            << "params/" << name << " is not what the table gives: run " << kGenerator.toStdString() << " "
            << kTable.toStdString() << " " << (kSource + "/params").toStdString();
    }
}

TEST(ParameterTable, GeneratorRefusesAMalformedTableNamingTheLine)
{
    LUMETRA_REQUIRE_TOOLS("python3");
    const QString header =
        QStringLiteral("# a comment\ncode\tconstant\ttype\tdefault\tname\tmodes\tsaved\tmin\tmax\theld\n");
    // The "key twice" and "constant twice" rows collide with this one. Its seven columns leave the
    // range out.
    const QString good = QStringLiteral("FiMO\tkKeyFilterMode\tint\t'l4cf'\tFilter Mode\tFMAF\tyes\n");
    // Rows of 7 or 10 columns get past the column check, while 6, 8 and 9 are refused. 2147483648
    // is one above the largest int, and a default of 5 lies outside -3 to 3.
    const struct
    {
        const char* what;
        QString row;
        const char* message;
    } cases[] = {
        {"too few columns", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\n", "6 columns"},
        {"unknown type", "CFex\tkKeyExposure\tfloat\t0\tExposure\tFMAF\tyes\n", "unknown type"},
        {"bool default", "CFen\tkKeyColorFilterEnable\tbool\tyes\tEnable\tFMAF\tyes\n", "bool default"},
        {"int default", "CFbc\tkKeyContrast\tint\t1.5\tContrast\tFMAF\tyes\n", "int default"},
        {"int out of range", "CFbc\tkKeyContrast\tint\t2147483648\tContrast\tFMAF\tyes\n", "int default"},
        {"unquoted text", "PRfo\tkKeyFocusPreset\ttext\tOff\tFocus Preset\tFMAF\tyes\n", "quoted"},
        {"short code", "CFx\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\n", "four printable letters"},
        {"unknown mode", "CFex\tkKeyExposure\tdouble\t0\tExposure\tl4xx\tyes\n", "unknown mode"},
        {"saved word", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\ttrue\n", "saved is yes or no"},
        {"constant name", "CFex\texposure\tdouble\t0\tExposure\tFMAF\tyes\n", "kKeyName"},
        {"key twice", "FiMO\tkKeyFilterModeAgain\tint\t0\tFilter Mode\tFMAF\tyes\n", "already on line 3"},
        {"constant twice", "CFex\tkKeyFilterMode\tdouble\t0\tExposure\tFMAF\tyes\n", "already names FiMO"},
        {"min without max", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\t-3\n", "8 columns"},
        {"range of a bool", "CFen\tkKeyColorFilterEnable\tbool\ttrue\tEnable\tFMAF\tyes\t0\t1\tyes\n",
         "only int and double"},
        {"range of a text", "PRfo\tkKeyFocusPreset\ttext\t\"Off\"\tFocus Preset\tFMAF\tyes\t0\t1\tyes\n",
         "only int and double"},
        {"int range end", "CFbc\tkKeyContrast\tint\t0\tContrast\tFMAF\tyes\t-100.5\t100\tyes\n", "whole number"},
        {"range end a word", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\t-3\thigh\tyes\n", "max of a range"},
        {"range upside down", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\t3\t-3\tyes\n", "not below its max"},
        {"range without held", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\t-3\t3\n", "9 columns"},
        {"held word", "CFex\tkKeyExposure\tdouble\t0\tExposure\tFMAF\tyes\t-3\t3\tclamped\n", "held is yes or no"},
        {"default beyond the range", "CFex\tkKeyExposure\tdouble\t5\tExposure\tFMAF\tyes\t-3\t3\tyes\n",
         "default lies outside"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("table.tsv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((header + good + c.row).toUtf8());
        // Closing writes out the buffered text before the generator, a separate process, reads the
        // file.
        f.close();
        const ScriptRun run = python({kGenerator, path, dir.path()});
        // A run that never finished gives -1 and meets this check too; the line and message checks
        // below show that the generator itself refused the row.
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.errors.contains(path + ":4:")) << c.what << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message))) << c.what << ": " << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ParameterKeys.h")))) << c.what << " wrote output";
    }
}

TEST(ParameterTable, IndependentReadingGivesTheRegistryFixture)
{
    LUMETRA_REQUIRE_TOOLS("python3");
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString result = out.filePath(QStringLiteral("registry.tsv"));
    // This reading of the table goes through another script than the generator, so a generator
    // mistake shows up as a difference between this fixture and the registry in
    // DumpEqualsTheTable.
    const ScriptRun run = python({kSource + "/tests/params/extract_registry_table.py", kTable,
                                  QStringLiteral(LUMETRA_TEST_DATA_DIR "/base_registrations.tsv"), result});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(bytesOf(result), bytesOf(QStringLiteral(LUMETRA_TEST_DATA_DIR "/registry.tsv")))
        << "tests/params/data/registry.tsv no longer follows the table: regenerate it with "
           "tests/params/extract_registry_table.py";
}
