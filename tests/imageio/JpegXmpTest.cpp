#include "imageio/JpegXmp.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

const char kTool[] = "Quarrow Lumetra 6";

QByteArray packet(const QString& description, const QString& begin = QStringLiteral("\xef\xbb\xbf"))
{
    return QStringLiteral("<?xpacket begin=\"%1\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">%2</rdf:RDF></x:xmpmeta>"
                          "<?xpacket end=\"w\"?>")
        .arg(begin, description)
        .toUtf8();
}

QString stamped(const QByteArray& in)
{
    JpegXmp xmp(in);
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
    return QString::fromUtf8(xmp.packetBytes());
}

} // namespace

TEST(JpegXmp, DefaultPacketCarriesTheCreatorTool)
{
    const QString text = stamped(QByteArray());
    EXPECT_TRUE(text.startsWith(QLatin1String("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1String("<?xpacket end=\"w\"?>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("xmp:CreatorTool=\"%1\"").arg(kTool))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("rdf:Description")), 1 + text.count(QLatin1String("</rdf:Description>")));
    QDomDocument parsed;
    EXPECT_TRUE(parsed.setContent(text, true)) << "not namespace-well-formed";
    EXPECT_EQ(JpegXmp::beginText().size(), 38);
}

TEST(JpegXmp, PropertyUpdates)
{
    struct Case
    {
        const char* name;
        QString description;
        QString mustContain;
        QString mustNotContain;
    };
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
    const Case cases[] = {
        {"child element", "<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool></rdf:Description>",
         QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>").arg(kTool), "Old"},
        {"attribute", "<rdf:Description" + ns + " xmp:CreatorTool=\"Old\" xmp:Rating=\"3\"/>",
         QStringLiteral("xmp:CreatorTool=\"%1\"").arg(kTool), "Old"},
        {"absent", "<rdf:Description" + ns + " xmp:Rating=\"5\"/>", "xmp:Rating=\"5\"", kTool},
        {"other prefix",
         "<r:Description xmlns:r=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"" + ns + " xmp:CreatorTool=\"Old\"/>",
         "xmp:CreatorTool=\"Old\"", kTool},
    };
    for (const Case& c : cases) {
        const QString out = stamped(packet(c.description));
        EXPECT_TRUE(out.contains(c.mustContain)) << c.name << ": " << out.toStdString();
        EXPECT_FALSE(out.contains(c.mustNotContain)) << c.name << ": " << out.toStdString();
        EXPECT_TRUE(out.startsWith(QLatin1String("<?xpacket begin=\"\" id="))) << c.name;
    }
}

TEST(JpegXmp, NonAsciiTextSurvives)
{
    const QString title = QStringLiteral("Ærøskøbing café Ünter Straße");
    const QString out = stamped(packet("<rdf:Description><dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
                                       title + "</dc:title></rdf:Description>"));
    EXPECT_TRUE(out.contains(title)) << out.toStdString();
}

TEST(JpegXmp, MalformedPacketIsKeptByteForByte)
{
    const QByteArray bad("<x:xmpmeta><rdf:RDF><rdf:Description xmp:CreatorTool=\"Old\"></rdf:RDF>");
    JpegXmp xmp(bad);
    EXPECT_FALSE(xmp.isWellFormed());
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
    EXPECT_EQ(xmp.packetBytes(), bad);
    EXPECT_EQ(xmp.serialize(), QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + bad);
}

TEST(JpegXmp, OversizedPacketIsTrimmedToOneMarker)
{
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\"");
    const QString huge(80000, QChar('A'));
    JpegXmp xmp(packet("<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool><e:Thumb>" + huge +
                       "</e:Thumb><e:Keep>small</e:Keep></rdf:Description>"));
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
    const QByteArray out = xmp.serialize();
    EXPECT_LE(out.size(), 65533);
    EXPECT_TRUE(out.contains("<e:Keep>small</e:Keep>"));
    EXPECT_TRUE(out.contains(kTool));
    EXPECT_FALSE(out.contains("AAAA"));
}

// A description's own attributes are simple properties too: a packet that
// outgrows its marker through them loses the largest of them, not the whole
// packet with its title and rating. Namespace declarations and rdf:about
// stay, so the packet still reads.
TEST(JpegXmp, TrimmingTakesTheDescriptionsOwnAttributesToo)
{
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\""
                                      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\"");
    const QString title = QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dawn</rdf:li>"
                                         "</rdf:Alt></dc:title>");
    // Each larger than the title, so they go before it.
    QString many;
    for (int i = 0; i < 600; ++i)
        many += QStringLiteral(" e:h%1=\"%2\"").arg(i).arg(QString(150, QChar('a' + i % 26)));
    struct Case
    {
        const char* what;
        QString attributes;
        int kept; // of those attributes, at least one and fewer than all, or none
    };
    const Case cases[] = {
        {"one attribute of 80 kB", " e:Thumb=\"" + QString(80000, 'A') + "\"", 0},
        {"600 attributes of 150 characters", many, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegXmp xmp(packet("<rdf:Description" + ns + " xmp:Rating=\"5\" xmp:CreatorTool=\"Old\"" + c.attributes + ">" +
                           title + "</rdf:Description>"));
        xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
        XmpWork work;
        const QByteArray out = xmp.serialize(65533, &work);
        EXPECT_LE(out.size(), 65533);
        EXPECT_LE(work.layouts, 2);
        const QString text = QString::fromUtf8(out.mid(JpegXmp::kHeaderLength + 1));
        EXPECT_TRUE(text.contains("Harbour at dawn")) << "the title was lost";
        EXPECT_TRUE(text.contains("xmp:Rating=\"5\"")) << "the rating was lost";
        EXPECT_TRUE(text.contains(QStringLiteral("xmp:CreatorTool=\"%1\"").arg(kTool)));
        const int left = text.count(c.kept ? " e:h" : " e:Thumb");
        if (c.kept) {
            EXPECT_GT(left, 0) << "more attributes dropped than needed";
            EXPECT_LT(left, c.kept);
        } else {
            EXPECT_EQ(left, 0);
        }
        QDomDocument parsed;
        EXPECT_TRUE(parsed.setContent(text, true)) << "not namespace-well-formed";
    }
}

// However many properties must go for the packet to fit one marker, the
// result is that of leaving out the largest property (the first of equal
// ones) and laying the packet out again, one property at a time; it is
// reached with each property measured once and at most two layouts.
TEST(JpegXmp, TrimmingLeavesOutTheLargestPropertiesUntilThePacketFits)
{
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\"");
    // Sizes that repeat, in two descriptions, one with a nested one.
    QString first, second;
    for (int i = 0; i < 120; ++i)
        first += QStringLiteral("<e:p%1>%2</e:p%1>").arg(i).arg(QString(20 + (i * 37) % 300, QChar('a' + i % 26)));
    for (int i = 0; i < 40; ++i)
        second += QStringLiteral("<e:q v='\"%1\"'/>").arg(QString(i % 7, QChar('q')));
    second += "<e:s><rdf:Description><e:inner>" + QString(500, 'n') + "</e:inner></rdf:Description></e:s>";
    const QByteArray source = packet("<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool>" + first +
                                     "</rdf:Description><rdf:Description" + ns + ">" + second + "</rdf:Description>");
    const QByteArray header(JpegXmp::kHeader, JpegXmp::kHeaderLength + 1);
    JpegXmp xmp(source);
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
    const int whole = header.size() + xmp.packetBytes().size();
    for (int max : {whole, whole - 1, whole - 600, whole / 2, whole / 5, 1200, 400}) {
        SCOPED_TRACE(max);
        // The reference: one property left out per layout.
        JpegXmp reference(source);
        reference.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
        QByteArray expected = header + reference.packetBytes();
        while (expected.size() > max) {
            QDomNode largest;
            int largestBytes = -1;
            const QDomNodeList descriptions = reference.document.elementsByTagName("rdf:Description");
            for (int i = 0; i < descriptions.size(); ++i) {
                if (descriptions.at(i).parentNode().nodeName() == "e:s")
                    continue; // measured with the property that holds it
                for (QDomNode c = descriptions.at(i).firstChild(); !c.isNull(); c = c.nextSibling()) {
                    if (c.nodeName() == "xmp:CreatorTool")
                        continue;
                    QString text;
                    QTextStream stream(&text);
                    c.save(stream, -1);
                    stream.flush();
                    if (text.toUtf8().size() > largestBytes) {
                        largestBytes = text.toUtf8().size();
                        largest = c;
                    }
                }
            }
            if (largest.isNull()) {
                expected.clear(); // nothing left to drop: the default packet
                break;
            }
            largest.parentNode().removeChild(largest);
            expected = header + reference.packetBytes();
        }
        XmpWork work;
        const QByteArray trimmed = xmp.serialize(max, &work);
        EXPECT_LE(work.layouts, 2);
        EXPECT_LE(work.childrenMeasured, 120 + 41);
        if (expected.isEmpty()) {
            EXPECT_TRUE(trimmed.contains(QStringLiteral("xmp:CreatorTool=\"%1\"").arg(kTool).toUtf8()));
            EXPECT_FALSE(trimmed.contains("e:p"));
        } else {
            EXPECT_EQ(trimmed, expected);
            EXPECT_LE(trimmed.size(), max);
        }
    }
}

// The property is found among many attributes, in a later description, or
// after many children, and only it changes.
TEST(JpegXmp, SettingAPropertyFindsItAmongManyAttributesAndChildren)
{
    QString attributes, children;
    for (int i = 0; i < 5000; ++i)
        attributes += QStringLiteral(" e:a%1=\"v\"").arg(i);
    for (int i = 0; i < 300; ++i)
        children += QStringLiteral("<e:c%1>x</e:c%1>").arg(i);
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\"");
    struct Case
    {
        const char* what;
        QString descriptions;
        long visited; // children looked at by name
    };
    const Case cases[] = {
        {"attribute last of 5000", "<rdf:Description" + ns + attributes + " xmp:CreatorTool=\"Old\"/>", 0},
        {"attribute in the second description",
         "<rdf:Description" + ns + attributes + "/><rdf:Description" + ns + " xmp:CreatorTool=\"Old\"/>", 0},
        {"child after 300 others",
         "<rdf:Description" + ns + attributes + ">" + children +
             "<xmp:CreatorTool>Old</xmp:CreatorTool></rdf:Description>",
         301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegXmp xmp(packet(c.descriptions));
        XmpWork work;
        xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool), &work);
        EXPECT_EQ(work.childrenVisited, c.visited);
        const QString out = QString::fromUtf8(xmp.packetBytes());
        EXPECT_TRUE(out.contains(kTool));
        EXPECT_FALSE(out.contains("Old"));
        EXPECT_EQ(out.count(QStringLiteral("=\"v\"")), 5000);
    }
}

namespace {

// The processor time the kernel counts for this thread over `run`, the least
// of three runs, so that a run the machine's load slowed says nothing.
double threadSeconds(const std::function<void()>& run)
{
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        timespec before{}, after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        run();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        least = std::min(least, double(after.tv_sec - before.tv_sec) + 1e-9 * double(after.tv_nsec - before.tv_nsec));
    }
    return least;
}

} // namespace

// Stamping a packet and trimming it to one marker reach a description's
// attributes by name: Qt's attribute map reaches a position by walking from
// its start, so going through them by position costs the square of their
// number (seconds per export for 20,000). Judged by the processor time of
// the same work at two sizes, 16 times apart: work that grows with the
// attributes takes at most some 16 times as long at the larger, a walk by
// position some 256 times; the bound of 64 leaves a margin of four either
// way. Stamping looks for a creator tool the description lacks, so that a
// walk would pass every attribute (the map's order is its hash's).
TEST(JpegXmp, WorkOnADescriptionsAttributesGrowsWithTheirNumber)
{
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\"");
    const auto described = [&ns](int count, const QString& last) {
        QString attributes;
        for (int i = 0; i < count; ++i)
            attributes += QStringLiteral(" e:a%1=\"%2\"").arg(i).arg(QString(60, QChar('a' + i % 26)));
        return packet("<rdf:Description" + ns + attributes + last + "/>");
    };
    struct Step
    {
        const char* what;
        int small;
        QString last; // after the counted attributes
        std::function<void(JpegXmp&)> run;
    };
    const Step steps[] = {
        {"stamping a packet without the property, 50 times over", 200, QString(),
         [](JpegXmp& xmp) {
             for (int i = 0; i < 50; ++i)
                 xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QLatin1String(kTool));
         }},
        // Both packets are larger than one marker holds.
        {"trimming to one marker", 1500, QStringLiteral(" xmp:CreatorTool=\"Old\""),
         [](JpegXmp& xmp) { EXPECT_LE(xmp.serialize().size(), 65533); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int large = 16 * step.small;
        JpegXmp smallPacket(described(step.small, step.last)), largePacket(described(large, step.last));
        ASSERT_TRUE(smallPacket.isWellFormed() && largePacket.isWellFormed());
        const double smallSeconds = threadSeconds([&] { step.run(smallPacket); });
        const double largeSeconds = threadSeconds([&] { step.run(largePacket); });
        EXPECT_LT(largeSeconds, 64 * smallSeconds) << smallSeconds * 1e3 << " ms for " << step.small << " attributes, "
                                                   << largeSeconds * 1e3 << " ms for " << large;
        EXPECT_EQ(largePacket.packetBytes().count("=\"" + QByteArray(60, 'a') + "\""), (large + 25) / 26);
    }
}

// Nesting is measured on the packet's bytes before any parse: up to the
// bound the packet is parsed and stamped; one level more, or elements left
// open deeper than it, give the default packet. Markup that opens no element
// (comments, CDATA, instructions, empty elements, a '>' in a quoted value)
// does not count. A declaration counts as too deep: an entity's text nests
// what the bytes do not show, and the parser would expand it.
TEST(JpegXmp, PacketsNestedBeyondTheBoundAreNeverParsed)
{
    const QString ns = QStringLiteral(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:e=\"urn:e\"");
    const auto nested = [&](int levels, bool closed) {
        // The packet itself is three levels deep around the nested property.
        return packet("<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool>" +
                      QString("<e:n>").repeated(levels - 3) + (closed ? QString("</e:n>").repeated(levels - 3) : "") +
                      "</rdf:Description>");
    };
    const QString flatMarkup = QString("<!-- <e:n> --><![CDATA[<e:n>]]><?pi <e:n>?><e:m v='>'/><e:m/>").repeated(400);
    struct Case
    {
        const char* what;
        QByteArray in;
        bool parsed;
    };
    const Case cases[] = {
        {"at the bound", nested(JpegXmp::kMaxNesting, true), true},
        {"one level beyond", nested(JpegXmp::kMaxNesting + 1, true), false},
        {"8,500 levels", nested(8500, true), false},
        {"200,000 elements left open", QByteArray("<a>").repeated(200000), false},
        {"6,000 levels behind an entity",
         packet("<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool>&e;</rdf:Description>")
             .replace("<x:xmpmeta", "<!DOCTYPE x:xmpmeta [<!ENTITY e \"" + QByteArray("<e:n>").repeated(6000) +
                                        QByteArray("</e:n>").repeated(6000) + "\">]><x:xmpmeta"),
         false},
        {"a declaration of no entity", QByteArray("<!DOCTYPE x:xmpmeta>") + packet("<rdf:Description" + ns + "/>"),
         false},
        {"markup that opens nothing",
         packet("<rdf:Description" + ns + "><xmp:CreatorTool>Old</xmp:CreatorTool>" + flatMarkup +
                "</rdf:Description>"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegXmp::nestsTooDeep(c.in), !c.parsed);
        const QString out = stamped(c.in);
        EXPECT_TRUE(out.contains(kTool)) << out.left(300).toStdString();
        if (c.parsed) {
            EXPECT_TRUE(out.contains(QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>").arg(kTool)));
        } else {
            EXPECT_EQ(out, stamped(QByteArray())) << "not the default packet";
        }
    }
}
