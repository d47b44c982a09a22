#include "imageio/JpegXmp.h"

#include "base/core/MarkupTags.h"
#include "imageio/ImageIO2.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <vector>

const char JpegXmp::kHeader[] = "http://ns.adobe.com/xap/1.0/";
const char JpegXmp::kPacketId[] = "W5M0MpCehiHzreSzNTczkc9d";

namespace {

const char kMetaNamespace[] = "adobe:ns:meta/";
const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The writer stamps the real creator tool over this before any save.
const char kPlaceholderTool[] = "unknown";

void replaceBeginInstruction(QDomDocument& document)
{
    for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isProcessingInstruction())
            continue;
        QDomProcessingInstruction pi = n.toProcessingInstruction();
        if (pi.target() == QLatin1String("xpacket") && pi.data().contains(QLatin1String(JpegXmp::kPacketId))) {
            pi.setData(JpegXmp::beginText());
            return;
        }
    }
}

} // namespace

bool JpegXmp::nestsTooDeep(const QByteArray& packet)
{
    // A document type declaration's entities would nest what the bytes do
    // not show, and XMP needs no declaration of any kind.
    MarkupTags::Limits limits;
    limits.depth = kMaxNesting;
    return MarkupTags::check(packet.constData(), packet.constData() + packet.size(), limits).excess !=
           MarkupTags::Excess::None;
}

QString JpegXmp::beginText()
{
    return QStringLiteral("begin=\"\" id=\"%1\"").arg(QLatin1String(kPacketId));
}

QDomDocument JpegXmp::defaultPacket()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xpacket"), beginText()));
    QDomElement meta = doc.createElementNS(QLatin1String(kMetaNamespace), QStringLiteral("x:xmpmeta"));
    QDomElement rdf = doc.createElementNS(QLatin1String(kRdfNamespace), QStringLiteral("rdf:RDF"));
    QDomElement description = doc.createElement(QStringLiteral("rdf:Description"));
    description.setAttributeNS(QLatin1String(kHeader), QStringLiteral("xmp:CreatorTool"),
                               QLatin1String(kPlaceholderTool));
    rdf.appendChild(description);
    meta.appendChild(rdf);
    doc.appendChild(meta);
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\"")));
    return doc;
}

JpegXmp::JpegXmp(const jpeg_marker_struct* markers)
{
    const jpeg_marker_struct* chosen = nullptr;
    for (const jpeg_marker_struct* m = markers; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data && m->data_length > unsigned(kHeaderLength) &&
            std::memcmp(m->data, kHeader, kHeaderLength) == 0)
            chosen = m;
    }
    QByteArray packet;
    if (chosen && chosen->data_length > unsigned(kHeaderLength + 1))
        packet = QByteArray(reinterpret_cast<const char*>(chosen->data) + kHeaderLength + 1,
                            int(chosen->data_length) - kHeaderLength - 1);
    build(packet);
}

JpegXmp::JpegXmp(const QByteArray& packet)
{
    build(packet);
}

void JpegXmp::build(const QByteArray& packet)
{
    if (packet.isEmpty() || packet.trimmed().isEmpty() || nestsTooDeep(packet)) {
        document = defaultPacket();
        return;
    }
    QString error;
    int line = 0, column = 0;
    if (!document.setContent(QString::fromUtf8(packet), false, &error, &line, &column)) {
        m_wellFormed = false;
        m_raw = packet;
        document = QDomDocument();
        return;
    }
    replaceBeginInstruction(document);
}

void JpegXmp::setProperty(const QString& name, const QString& value, XmpWork* work)
{
    if (m_wellFormed)
        setXmpProperty(document, name, value, work);
}

namespace {

// QDomDocument puts a line break after every top-level processing
// instruction; the packet is written without any.
QByteArray compactBytes(const QDomDocument& document, XmpWork* work)
{
    if (work)
        ++work->layouts;
    QString text;
    QTextStream stream(&text);
    for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction()) {
            const QDomProcessingInstruction pi = n.toProcessingInstruction();
            stream << "<?" << pi.target() << ' ' << pi.data() << "?>";
        } else {
            n.save(stream, -1);
        }
    }
    stream.flush();
    return text.toUtf8();
}

} // namespace

QByteArray JpegXmp::packetBytes(XmpWork* work) const
{
    return m_wellFormed ? compactBytes(document, work) : m_raw;
}

namespace {

const QString kDescription = QStringLiteral("rdf:Description");
const QString kCreatorTool = QStringLiteral("xmp:CreatorTool");

bool insideDescription(QDomNode node)
{
    for (node = node.parentNode(); !node.isNull(); node = node.parentNode())
        if (node.nodeName() == kDescription)
            return true;
    return false;
}

// The attribute of that name, also one made with its namespace, which Qt
// keeps under its local name. Looked up by name: Qt's attribute map reaches a
// position by walking from its start.
QDomAttr attributeNamed(QDomElement element, const QString& name)
{
    QDomAttr attribute = element.attributeNode(name);
    const int colon = name.indexOf(QLatin1Char(':'));
    if (attribute.isNull() && colon > 0) {
        const QDomAttr local = element.attributeNode(name.mid(colon + 1));
        if (!local.isNull() && local.nodeName() == name)
            attribute = local;
    }
    return attribute;
}

// Namespace declarations and RDF's own attributes hold the packet together;
// trimming never takes them.
bool isStructural(const QString& attributeName)
{
    return attributeName == QLatin1String("xmlns") || attributeName.startsWith(QLatin1String("xmlns:")) ||
           attributeName.startsWith(QLatin1String("rdf:"));
}

struct AttributeText
{
    QString name;
    qint64 bytes; // its share of the laid-out packet, the blank before it included
};

// An element's attributes as they are laid out, in one pass over its start
// tag: Qt's attribute map reaches a position by walking from its start, so
// going through 20,000 attributes by position takes seconds. Qt writes every
// value in double quotes, with the quotes inside it escaped.
std::vector<AttributeText> laidOutAttributes(const QDomElement& element)
{
    QString text;
    QTextStream stream(&text);
    element.cloneNode(false).save(stream, -1);
    stream.flush();
    std::vector<AttributeText> attributes;
    int at = text.indexOf(QLatin1Char(' '));
    while (at >= 0 && at < text.size() && text.at(at) == QLatin1Char(' ')) {
        const int equals = text.indexOf(QLatin1String("=\""), at + 1);
        const int close = equals < 0 ? -1 : text.indexOf(QLatin1Char('"'), equals + 2);
        if (close < 0)
            break;
        attributes.push_back(
            {text.mid(at + 1, equals - at - 1), qint64(text.midRef(at, close + 1 - at).toUtf8().size())});
        at = close + 1;
    }
    return attributes;
}

} // namespace

QByteArray JpegXmp::serialize(int maxBytes, XmpWork* work) const
{
    const QByteArray header(kHeader, kHeaderLength + 1); // with its NUL
    const int room = maxBytes - header.size();
    QByteArray packet = packetBytes(work);
    if (packet.size() <= room)
        return header + packet;

    if (m_wellFormed) {
        // Drop the largest properties (thumbnails, histories) until the
        // packet fits; the creator tool stays. Each property is measured
        // once: leaving one out takes its own text out of the layout (an
        // emptied description is written shorter still), so the sizes alone
        // say which must go, and the packet is laid out once more. Laying it
        // out again for every property dropped cost seconds per export for
        // packets of thousands of properties.
        // A description's simple properties may be its attributes as well as
        // its children; both are measured.
        QDomDocument trimmed = document.cloneNode(true).toDocument();
        struct Property
        {
            QDomNode node;
            QDomElement owner; // set for an attribute
            qint64 bytes;
        };
        std::vector<Property> properties;
        const QDomNodeList descriptions = trimmed.elementsByTagName(kDescription);
        for (int i = 0; i < descriptions.size(); ++i) {
            // A nested description is measured with the property that holds it.
            const QDomElement description = descriptions.at(i).toElement();
            if (insideDescription(description))
                continue;
            for (const AttributeText& a : laidOutAttributes(description)) {
                if (a.name == kCreatorTool || isStructural(a.name))
                    continue;
                const QDomAttr attribute = attributeNamed(description, a.name);
                if (attribute.isNull())
                    continue;
                properties.push_back({attribute, description, a.bytes});
                if (work)
                    ++work->attributesMeasured;
            }
            for (QDomNode c = description.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (c.nodeName() == kCreatorTool)
                    continue;
                QString text;
                QTextStream stream(&text);
                c.save(stream, -1);
                stream.flush();
                properties.push_back({c, QDomElement(), text.toUtf8().size()});
                if (work)
                    ++work->childrenMeasured;
            }
        }
        // Largest first; of equal sizes, the first in document order.
        std::stable_sort(properties.begin(), properties.end(),
                         [](const Property& a, const Property& b) { return a.bytes > b.bytes; });
        qint64 bytes = packet.size();
        size_t dropped = 0;
        while (bytes > room && dropped < properties.size())
            bytes -= properties[dropped++].bytes;
        if (bytes <= room) {
            for (size_t k = 0; k < dropped; ++k) {
                QDomNode node = properties[k].node;
                if (properties[k].owner.isNull())
                    node.parentNode().removeChild(node);
                else
                    properties[k].owner.removeAttributeNode(node.toAttr());
            }
            packet = compactBytes(trimmed, work);
            if (packet.size() <= room)
                return header + packet;
        }
    }
    QDomDocument fallback = defaultPacket();
    setXmpProperty(fallback, kCreatorTool, ImageIO2::softwareText());
    return header + compactBytes(fallback, work);
}

void setXmpProperty(QDomDocument document, QString name, QString value, XmpWork* work)
{
    if (document.isNull())
        return;
    const QDomNodeList descriptions = document.elementsByTagName(kDescription);
    for (int i = 0; i < descriptions.size(); ++i) {
        QDomElement description = descriptions.at(i).toElement();
        for (QDomNode child = description.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (work)
                ++work->childrenVisited;
            if (child.nodeName() == name) {
                QDomElement replacement = document.createElement(name);
                replacement.appendChild(document.createTextNode(value));
                description.replaceChild(replacement, child);
                return;
            }
        }
        // By name: the attribute map walks from its start to reach a
        // position, so going through 20,000 attributes by position took
        // seconds.
        QDomAttr attribute = attributeNamed(description, name);
        if (!attribute.isNull()) {
            attribute.setValue(value);
            return;
        }
    }
}
