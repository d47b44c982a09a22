#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QTextStream>
#include <QString>

struct jpeg_marker_struct;

// What one property update or serialisation did, counted for the tests that
// bound the work a large packet costs: it must grow with the packet, not
// with its square.
struct XmpWork
{
    long childrenVisited = 0;    // child nodes of descriptions looked at by name
    long childrenMeasured = 0;   // child properties measured for trimming
    long attributesMeasured = 0; // attribute properties measured for trimming
    int layouts = 0;             // times the whole packet was laid out as text
};

// The XMP packet of a JPEG file as an XML document, so that a save keeps it
// and stamps the creating software into it. A file without a packet gets a
// small default one. A packet that is not well-formed XML is kept byte for
// byte: rewriting a parser's partial result would lose the user's metadata.
class JpegXmp
{
public:
    // From libjpeg's saved-marker list; the last XMP APP1 marker is used.
    explicit JpegXmp(const jpeg_marker_struct* markers);
    // From the packet text (the APP1 data after the header and its NUL).
    explicit JpegXmp(const QByteArray& packet);

    // The XMP basic namespace name, which begins an XMP APP1 marker.
    static const char kHeader[];
    static constexpr int kHeaderLength = 28;
    static const char kPacketId[];
    static QString beginText();
    static QDomDocument defaultPacket();

    // False when the packet did not parse; serialize then gives its bytes
    // unchanged.
    bool isWellFormed() const { return m_wellFormed; }

    // Qt's XML parser and every walk of a parsed document (laying it out,
    // copying, freeing) go one call deeper for each level of nesting, on the
    // thread that saves, and a few thousand levels exhaust its stack. Real
    // packets nest some ten levels deep; one nested deeper than this is never
    // parsed: a JPEG gets the default packet, a TIFF keeps its own unchanged.
    static constexpr int kMaxNesting = 256;
    // Whether the elements of `packet` nest deeper than kMaxNesting, counted
    // on its bytes in one pass (comments, CDATA sections and processing
    // instructions are stepped over; an element left open counts to the end
    // of the text). A packet that holds a declaration counts as nested too
    // deep: the entities of a document type declaration nest as deep as
    // they like behind one reference, and XMP has no use for one.
    static bool nestsTooDeep(const QByteArray& packet);

    // Sets "xmp:CreatorTool" (or another simple property) where the packet
    // already has it; nothing for a packet that did not parse.
    void setProperty(const QString& name, const QString& value, XmpWork* work = nullptr);

    // The packet as UTF-8 without added indentation.
    QByteArray packetBytes(XmpWork* work = nullptr) const;
    // The complete APP1 payload: header, NUL, packet. A packet too large for
    // one marker is trimmed by dropping its largest properties, and replaced
    // by the default packet when that is not enough. Each property is
    // measured once and the packet laid out at most twice, however many
    // properties must go.
    QByteArray serialize(int maxBytes = 65533, XmpWork* work = nullptr) const;

    QDomDocument document;

private:
    void build(const QByteArray& packet);

    QByteArray m_raw;
    bool m_wellFormed = true;
};

// Sets a simple property on the packet's rdf:Description where it exists as
// a child element or attribute; the packet is unchanged otherwise. The work
// grows with the packet's size.
void setXmpProperty(QDomDocument document, QString name, QString value, XmpWork* work = nullptr);
