/*
 * Feeds damaged documents to the setting readers and checks that they return and keep their
 * promises on failure. Inputs come from a folder of kept cases, from seeded random edits of a real
 * document, and from a few hand-built shapes that are very deep, very large or expand hugely. Most
 * go through readBoth, which holds the conditions common to every input; a test adds its own check
 * where the outcome is known in advance.
 */
#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFile>

#include "ParamsTestSupport.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"

namespace {

class SettingDocumentFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // readBoth dereferences GeneralFilter::current, so the module has to exist before a test
        // body runs.
        ensureFilterModule();
        resetTestHost();
    }

    // Both readers on one input: they must return, and a failure must leave
    // the set's values as they were.
    void readBoth(const QByteArray& input)
    {
        MediaParams before;
        // One known value in the set makes a loss or a partial overwrite visible when the sets are
        // compared after a failed read.
        before.setValue(fourCharCode("Lxvf"), 12);
        MediaParams read = before;
        const bool documentRead = MediaParams::fromXml(input, read);
        MediaParams parsed = before;
        const bool parseOk = MediaParams::parse(input, parsed);
        if (!documentRead) {
            // A document that does not read changes nothing but the mark.
            EXPECT_EQ(read.values(), before.values());
            EXPECT_FALSE(read.isValid());
            // What fromXml refuses, parse must refuse too. The reverse does not hold: a document
            // without a language entry passes fromXml and fails parse.
            EXPECT_FALSE(parseOk);
            EXPECT_EQ(parsed.values(), before.values());
        }
        if (!parseOk) {
            EXPECT_FALSE(parsed.isValid());
        }

        // The filter's own reader takes text, not bytes: fromUtf8 has already replaced invalid
        // sequences, so it sees a different input from the two calls above.
        std::shared_ptr<Filter> filter = GeneralFilter::current->filter();
        MediaParams target;
        filter->copyDefaults(target);
        QString errors;
        const bool ok = filter->readSettingXml(QString::fromUtf8(input), QString(), target, errors);
        if (!ok) {
            // An empty string does not end with a line feed, so this also fails when a refusal
            // gives no message.
            EXPECT_TRUE(errors.endsWith(QLatin1Char('\n')));
        }
    }
};

// Applies one to four random edits to its own copy of the input. The result depends on nothing but
// the input and the generator's state, so a seed replays a whole run.
QByteArray mutate(QByteArray input, std::mt19937& random)
{
    static const QByteArray tokens[] = {"<",
                                        ">",
                                        "</param>",
                                        "<param keyid=\"",
                                        "\"",
                                        "&",
                                        "&#0;",
                                        "&amp;",
                                        "<!--",
                                        "-->",
                                        "]]>",
                                        "<![CDATA[",
                                        "\xff",
                                        "\xc3",
                                        "99999999999999999999",
                                        "-",
                                        "<setting>",
                                        "<lang locale=\"x\" name=\"y\"/>",
                                        "<!DOCTYPE a [<!ENTITY e \"x\">]>",
                                        "&e;",
                                        "\n",
                                        "\0"};
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // The emptiness test avoids a modulo by zero: an earlier edit may have removed everything.
        // Otherwise pos lies between 0 and size - 1.
        const int pos = input.isEmpty() ? 0 : static_cast<int>(random() % input.size());
        switch (random() % 5) {
        case 0:
            if (!input.isEmpty())
                input[pos] = static_cast<char>(random() & 0xFF);
            break;
        // Up to 16 bytes go; a length that reaches past the end removes just what is there.
        case 1: input.remove(pos, 1 + static_cast<int>(random() % 16)); break;
        case 2: input.insert(pos, tokens[random() % (sizeof(tokens) / sizeof(tokens[0]))]); break;
        case 3: input.truncate(pos); break;
        default: {
            const int from = input.isEmpty() ? 0 : static_cast<int>(random() % input.size());
            // Copies a piece of up to 40 bytes from elsewhere in the input, which doubles tags and
            // attributes or puts them where they do not belong.
            input.insert(pos, input.mid(from, 1 + static_cast<int>(random() % 40)));
            break;
        }
        }
    }
    return input;
}

} // namespace

TEST_F(SettingDocumentFuzzTest, KeptCasesStillReadSafely)
{
    const QDir corpus(QStringLiteral(LUMETRA_TEST_DATA_DIR "/corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    // A missing or empty folder would otherwise pass with no case read.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray input = readFileBytes(corpus.filePath(name));
        readBoth(input);
        MediaParams set;
        // Every kept case is one the program must refuse.
        if (!name.startsWith(QLatin1String("ok-"))) {
            EXPECT_FALSE(MediaParams::parse(input, set));
        }
    }
}

TEST_F(SettingDocumentFuzzTest, RandomMutationsNeverCrash)
{
    // LUMETRA_FUZZ_ITERATIONS and LUMETRA_FUZZ_SEED lengthen a run by hand;
    // the default run stays short and repeatable.
    const int iterations = qEnvironmentVariableIsSet("LUMETRA_FUZZ_ITERATIONS")
                               ? qEnvironmentVariableIntValue("LUMETRA_FUZZ_ITERATIONS")
                               : 3000;
    const unsigned seedValue = qEnvironmentVariableIsSet("LUMETRA_FUZZ_SEED")
                                   ? static_cast<unsigned>(qEnvironmentVariableIntValue("LUMETRA_FUZZ_SEED"))
                                   : 611u;
    std::mt19937 random(seedValue);
    const QByteArray seed = readFileBytes(QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s"));
    ASSERT_FALSE(seed.isEmpty());
    QByteArray current = seed;
    for (int i = 0; i < iterations; ++i) {
        // Rounds 0, 7, 14 and so on start from the intact document; those between pile edits on
        // the last result. By round 6 up to 28 edits have come together.
        current = (i % 7 == 0) ? mutate(seed, random) : mutate(current, random);
        // Insertions can outgrow removals; past 8192 bytes the intact document is read instead,
        // which keeps each round cheap.
        if (current.size() > 8192)
            current = seed;
        readBoth(current);
    }
}

TEST_F(SettingDocumentFuzzTest, HostileShapes)
{
    QByteArray deep = "<setting>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    readBoth(deep);
    MediaParams set;
    EXPECT_FALSE(MediaParams::parse(deep, set));

    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity names the one before it ten times: a is 10 characters, b 100, and so on up to k
    // with 10^11. Expanding it would exhaust memory.
    for (char c = 'b'; c <= 'k'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " \"&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" +
                  char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) +
                  ";&" + char(c - 1) + ";&" + char(c - 1) + ";\">";
    laughs += "]><setting><lang locale=\"en\" name=\"&k;\"/></setting>";
    readBoth(laughs);
    EXPECT_FALSE(MediaParams::parse(laughs, set));

    // A document past the size limit is refused unread.
    QByteArray huge = readFileBytes(QStringLiteral(LUMETRA_TEST_DATA_DIR "/neutral-grain.f1s"));
    // Blanks between elements leave the document well-formed, so its size is the one reason to
    // refuse it.
    huge.insert(huge.indexOf("<parameters>"), QByteArray(100 * 1024 * 1024, ' '));
    MediaParams big;
    big.setValue(1, 1);
    EXPECT_FALSE(MediaParams::parse(huge, big));
    EXPECT_FALSE(big.isValid());
    // The refusal sets the invalid mark but keeps the value stored before.
    EXPECT_EQ(big.count(), 1);
    QString errors;
    EXPECT_FALSE(GeneralFilter::current->filter()->readSettingXml(QString::fromLatin1(huge), QString(), big, errors));
    EXPECT_EQ(errors, QStringLiteral("Error found while trying to read setting\n"));
}
