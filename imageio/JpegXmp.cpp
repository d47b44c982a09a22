#include "imageio/JpegXmp.h"

#include "imageio/ImageIO2.h"

#include <cstdio>
#include <jpeglib.h>

#include <cstring>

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
    if (packet.isEmpty() || packet.trimmed().isEmpty()) {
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

void JpegXmp::setProperty(const QString& name, const QString& value)
{
    if (m_wellFormed)
        setXmpProperty(document, name, value);
}

namespace {

// QDomDocument puts a line break after every top-level processing
// instruction; the packet is written without any.
QByteArray compactBytes(const QDomDocument& document)
{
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

QByteArray JpegXmp::packetBytes() const
{
    return m_wellFormed ? compactBytes(document) : m_raw;
}

QByteArray JpegXmp::serialize(int maxBytes) const
{
    const QByteArray header(kHeader, kHeaderLength + 1); // with its NUL
    const int room = maxBytes - header.size();
    QByteArray packet = packetBytes();
    if (packet.size() <= room)
        return header + packet;

    if (m_wellFormed) {
        // Drop the largest properties (thumbnails, histories) one at a time;
        // the creator tool stays.
        QDomDocument trimmed = document.cloneNode(true).toDocument();
        for (;;) {
            const QDomNodeList descriptions = trimmed.elementsByTagName(QStringLiteral("rdf:Description"));
            QDomNode largest;
            int largestSize = -1;
            for (int i = 0; i < descriptions.size(); ++i) {
                for (QDomNode c = descriptions.at(i).firstChild(); !c.isNull(); c = c.nextSibling()) {
                    if (c.nodeName() == QLatin1String("xmp:CreatorTool"))
                        continue;
                    QString text;
                    QTextStream stream(&text);
                    c.save(stream, -1);
                    if (text.size() > largestSize) {
                        largestSize = text.size();
                        largest = c;
                    }
                }
            }
            if (largest.isNull())
                break;
            largest.parentNode().removeChild(largest);
            packet = compactBytes(trimmed);
            if (packet.size() <= room)
                return header + packet;
        }
    }
    QDomDocument fallback = defaultPacket();
    setXmpProperty(fallback, QStringLiteral("xmp:CreatorTool"), ImageIO2::softwareText());
    return header + compactBytes(fallback);
}

void setXmpProperty(QDomDocument document, QString name, QString value)
{
    if (document.isNull())
        return;
    const QDomNodeList descriptions = document.elementsByTagName(QStringLiteral("rdf:Description"));
    for (int i = 0; i < descriptions.size(); ++i) {
        QDomElement description = descriptions.at(i).toElement();
        for (QDomNode child = description.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeName() == name) {
                QDomElement replacement = document.createElement(name);
                replacement.appendChild(document.createTextNode(value));
                description.replaceChild(replacement, child);
                return;
            }
        }
        const QDomNamedNodeMap attributes = description.attributes();
        for (int a = 0; a < attributes.count(); ++a) {
            QDomAttr attribute = attributes.item(a).toAttr();
            if (attribute.nodeName() == name) {
                attribute.setValue(value);
                return;
            }
        }
    }
}
