#include "imageio/JpegXmp.h"

#include <gtest/gtest.h>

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
