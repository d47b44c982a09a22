#include "params/MediaParams.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QXmlStreamReader>

#include "base/core/MarkupTags.h"
#include "base/qt/AtomicFileReplacer.h"
#include "base/qt/SourceFile.h"
#include "base/qt/SystemError.h"
#include "params/IFilterHost.h"
#include "params/KeyidText.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

namespace {

QVariant storedOrDefault(const MediaParams::ValueMap& values, int keyid)
{
    const auto it = values.constFind(keyid);
    if (it != values.constEnd())
        return it.value();
    return ParameterRegistry::instance().defaultValue(keyid);
}

// XML 1.0 allows tab, line feed, carriage return and the characters from
// U+0020 on, apart from unpaired surrogates and U+FFFE/U+FFFF. Anything else
// would make the document unreadable, so it is left out.
bool isXmlChar(const QString& text, int i, int* width)
{
    const ushort c = text.at(i).unicode();
    *width = 1;
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            *width = 2;
            return true;
        }
        return false;
    }
    if (QChar::isLowSurrogate(c))
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

enum class EscapeContext { Attribute, Content };

void appendEscaped(QString& out, const QString& text, EscapeContext context)
{
    for (int i = 0; i < text.size();) {
        int width = 1;
        if (!isXmlChar(text, i, &width)) {
            i += width;
            continue;
        }
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // A reader turns a literal carriage return into a line feed, so it
        // is always written as a reference.
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n':
            if (context == EscapeContext::Attribute)
                out += QLatin1String("&#10;");
            else
                out += c;
            break;
        case '\t':
            if (context == EscapeContext::Attribute)
                out += QLatin1String("&#9;");
            else
                out += c;
            break;
        default: out += text.midRef(i, width); break;
        }
        i += width;
    }
}

// Display names go into comments unescaped; a comment may hold neither "--"
// nor end in "-", nor characters XML forbids.
QString commentText(const QString& name)
{
    QString text;
    for (int i = 0; i < name.size();) {
        int width = 1;
        if (isXmlChar(name, i, &width)) {
            const QChar c = name.at(i);
            if (c == QLatin1Char('-') && text.endsWith(QLatin1Char('-')))
                text += QLatin1Char(' ');
            text += name.midRef(i, width);
        }
        i += width;
    }
    if (text.endsWith(QLatin1Char('-')))
        text += QLatin1Char(' ');
    return text;
}

QString valueText(const QVariant& value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QString: return value.toString();
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArray: return QString();
    default: return value.toString();
    }
}

// True when the bytes are valid UTF-8. Checked a piece at a time, so the
// text of a large document is never held beside its bytes.
bool isUtf8(const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state;
    const int piece = 64 * 1024;
    for (int at = 0; at < bytes.size() && state.invalidChars == 0; at += piece)
        codec->toUnicode(bytes.constData() + at, std::min(piece, bytes.size() - at), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

using Failure = MediaParams::ReadFailure;
using Problem = MediaParams::DocumentProblem;

// One pass over the bytes, before Qt's reader sees them, for what would cost
// that reader minutes on a few megabytes, or its stack:
// - an encoding other than UTF-8: Qt's readers decode UTF-16 and UTF-32 from
//   the first bytes, and nothing the pass counts on bytes with NULs between
//   them holds for the text the reader sees;
// - a start tag with more than kMaxAttributes attributes: the reader checks an
//   element's attributes for duplicates pair by pair before it hands it over;
// - a document type declaration: the reader parses the whole internal subset,
//   comparing each attribute definition with every earlier one, before the
//   document can be refused;
// - more than kMaxNamespaceDeclarations namespace declarations: the reader
//   resolves every name against every declaration in scope;
// - elements nested deeper than kMaxElementDepth.
Failure scanMarkup(const QByteArray& bytes)
{
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    if (const char* encoding = MarkupTags::wideEncoding(begin, end))
        return Failure{Problem::WideEncoding, 1, QString::fromLatin1(encoding)};
    MarkupTags::Limits limits;
    limits.depth = MediaParams::kMaxElementDepth;
    limits.attributes = MediaParams::kMaxAttributes;
    limits.namespaces = MediaParams::kMaxNamespaceDeclarations;
    const MarkupTags::Finding found = MarkupTags::check(begin, end, limits);
    const qint64 line = found.at ? 1 + qint64(std::count(begin, found.at, '\n')) : 0;
    switch (found.excess) {
    case MarkupTags::Excess::None: break;
    case MarkupTags::Excess::Declaration:
        // Any other declaration is no XML outside a document type
        // declaration: the reader refuses it at once.
        if (MarkupTags::isDoctype(found, end))
            return Failure{Problem::HasDtd, line, QString()};
        break;
    case MarkupTags::Excess::Depth: return Failure{Problem::TooDeep, line, QString()};
    case MarkupTags::Excess::Attributes: return Failure{Problem::TooManyAttributes, line, QString()};
    case MarkupTags::Excess::Namespaces: return Failure{Problem::TooManyNamespaces, line, QString()};
    }
    return Failure();
}

bool fail(Failure* failure, Problem problem, qint64 line = 0, const QString& detail = QString())
{
    if (failure)
        *failure = Failure{problem, line, detail};
    return false;
}

// Parses the document into the set; false on malformed XML, a DTD, a bad
// keyid or elements nested deeper than any document of ours.
bool readDocument(const QByteArray& bytes, MediaParams& set, Failure* failure)
{
    if (bytes.size() > MediaParams::kMaxDocumentBytes)
        return fail(failure, Problem::TooLarge);
    if (!MediaParams::checkMarkup(bytes, failure))
        return false;

    const ParameterRegistry& registry = ParameterRegistry::instance();
    // Text handed over first fixes the reader's encoding to UTF-8 whatever
    // the declaration names; the bytes are then shared, not copied.
    QXmlStreamReader reader;
    if (isUtf8(bytes)) {
        reader.addData(QString());
        reader.addData(bytes);
    } else {
        // A byte of another encoding (a name typed in Latin-1 by hand) reads
        // as U+FFFD; the rest of the document, its parameters, as written.
        reader.addData(QString::fromUtf8(bytes));
    }
    // The stream reader keeps every open element on a stack of its own, some
    // 130 bytes each: five million unclosed elements (15 MB) would take 700
    // MB before the end of the text shows the document broken. Real
    // documents are three levels deep.
    int depth = 0;
    const auto tooDeep = [&reader, &depth] {
        if (reader.tokenType() == QXmlStreamReader::StartElement)
            return ++depth > MediaParams::kMaxElementDepth;
        if (reader.tokenType() == QXmlStreamReader::EndElement)
            --depth;
        return false;
    };
    bool pending = false; // the current token was read ahead and is not handled yet
    while (pending || !reader.atEnd()) {
        if (!pending)
            reader.readNext();
        const bool counted = pending; // a token read ahead was counted when it was read
        pending = false;
        if (reader.hasError())
            return fail(failure, Problem::NotXml, reader.lineNumber(), reader.errorString());
        if (!counted && tooDeep())
            return fail(failure, Problem::TooDeep);
        // Setting documents never carry a DTD; refusing one keeps entity
        // expansion out of the reader.
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return fail(failure, Problem::HasDtd);
        if (reader.tokenType() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("setting")) {
            set.setSetName(attributes.value(QLatin1String("set")).toString());
            set.setFilterId(attributes.value(QLatin1String("filter")).toString());
            bool ok = false;
            const double version = attributes.value(QLatin1String("vxxml_version")).toDouble(&ok);
            set.setVersion(ok ? version : 0.0);
        } else if (name == QLatin1String("lang")) {
            set.storeLanguageElement(attributes);
        } else if (name == QLatin1String("param")) {
            int32_t keyid = 0;
            if (!parseKeyidText(attributes.value(QLatin1String("keyid")), &keyid))
                return fail(failure, Problem::BadKeyid, reader.lineNumber());
            reader.readNext();
            if (reader.tokenType() != QXmlStreamReader::Characters) {
                // Not character data: nothing is stored and the token is not
                // looked at further (the loop reads on).
                if (tooDeep())
                    return fail(failure, Problem::TooDeep);
                continue;
            }
            // The reader may hand one text over in several tokens.
            QString content = reader.text().toString();
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.tokenType() != QXmlStreamReader::Characters)
                    break;
                content += reader.text();
            }
            if (tooDeep())
                return fail(failure, Problem::TooDeep);
            pending = true;
            switch (registry.type(keyid)) {
            case kTypeText: set.setValue(keyid, content); break;
            case kTypeInt: {
                bool ok = false;
                const double number = content.toDouble(&ok);
                const double truncated = std::trunc(number);
                // A number beyond the int range is skipped like one that
                // does not convert.
                if (ok && std::isfinite(truncated) && truncated >= -2147483648.0 && truncated <= 2147483647.0)
                    set.setValue(keyid, static_cast<int>(truncated));
                break;
            }
            case kTypeDouble: {
                bool ok = false;
                const double number = content.toDouble(&ok);
                // NaN and infinity mean nothing to any pass: skipped like a
                // number that does not convert, so the default holds.
                if (ok && std::isfinite(number))
                    set.setValue(keyid, number);
                break;
            }
            case kTypeBool: set.setValue(keyid, content == QLatin1String("true")); break;
            default: break;
            }
        }
    }
    if (reader.hasError())
        return fail(failure, Problem::NotXml, reader.lineNumber(), reader.errorString());
    return true;
}

} // namespace

MediaParams::MediaParams()
{
    initSettingInfoKeys();
}

void MediaParams::initSettingInfoKeys()
{
    m_valid = true;
    m_metadataKeys = {kKeyLanguageNames,   kKeyLanguageCategories, kKeyLanguageDescriptions,
                      kKeySettingCategory, kKeySettingName,        kKeySettingDescription};
}

QString MediaParams::getString(int keyid) const
{
    const QVariant v = storedOrDefault(m_values, keyid);
    if (v.type() == QVariant::String)
        return v.toString();
    return v.canConvert<QString>() ? v.toString() : QString();
}

int MediaParams::intValue(int keyid) const
{
    const QVariant v = storedOrDefault(m_values, keyid);
    if (v.type() == QVariant::Int)
        return v.toInt();
    // A host script may hand any key a real number, a 64-bit one or a text.
    // Qt turns one beyond the int range into another int (3e9 or
    // "3000000000" reads as -1294967296, a vignette lightening instead of
    // darkening) and NaN through an undefined cast: whatever its type, a
    // number beyond the range does not convert, like a text that is no
    // number.
    if (v.type() == QVariant::Double || v.userType() == QMetaType::Float) {
        const double rounded = std::floor(v.toDouble() + 0.5);
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            return 0;
    } else if (v.type() == QVariant::ULongLong || v.type() == QVariant::UInt) {
        if (v.toULongLong() > 2147483647u)
            return 0;
    } else {
        bool wide = false;
        const qlonglong number = v.toLongLong(&wide);
        if (wide && (number < -2147483648LL || number > 2147483647LL))
            return 0;
    }
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? value : 0;
}

bool MediaParams::boolValue(int keyid) const
{
    const QVariant v = storedOrDefault(m_values, keyid);
    if (v.type() == QVariant::Bool)
        return v.toBool();
    return v.canConvert<bool>() ? v.toBool() : false;
}

double MediaParams::doubleValue(int keyid) const
{
    const QVariant v = storedOrDefault(m_values, keyid);
    if (v.type() == QVariant::Double)
        return v.toDouble();
    bool ok = false;
    const double value = v.toDouble(&ok);
    return ok ? value : 0.0;
}

void MediaParams::setLanguageEntry(int mapKey, const QString& locale, const QString& text)
{
    QVariantMap map = value(mapKey).toMap();
    map.insert(locale, text);
    setValue(mapKey, map);
}

void MediaParams::storeLanguageElement(const QXmlStreamAttributes& attributes)
{
    const QString locale = filterHost().normalizeLanguageCode(attributes.value(QLatin1String("locale")).toString());
    const QString langName = attributes.value(QLatin1String("name")).toString();
    if (locale.isEmpty() || langName.isEmpty())
        return;
    setLanguageEntry(kKeyLanguageNames, locale, langName);
    setLanguageEntry(kKeyLanguageCategories, locale, attributes.value(QLatin1String("category")).toString());
    setLanguageEntry(kKeyLanguageDescriptions, locale, attributes.value(QLatin1String("desc")).toString());
}

void MediaParams::setValue(int keyid, const QVariant& value)
{
    m_values.insert(keyid, value);
}

MediaParams::ValueMap::iterator MediaParams::insert(int keyid, const QVariant& value)
{
    return m_values.insert(keyid, value);
}

void MediaParams::clear()
{
    m_values.clear();
}

void MediaParams::assignFrom(ValueMap values)
{
    if (values.isEmpty()) {
        m_values.clear();
        m_values.insert(kKeySettingName, filterHost().factoryDefaultName());
        return;
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_values.insert(it.key(), it.value());
}

MediaParams MediaParams::completedWithDefaults()
{
    for (const auto& entry : ParameterRegistry::instance().parameters()) {
        if (!m_values.contains(entry.first))
            m_values.insert(entry.first, entry.second.defaultValue);
    }
    return *this;
}

MediaParams MediaParams::copyForSaving(bool dropUserFlags) const
{
    MediaParams copy(*this);
    if (dropUserFlags) {
        copy.m_values.remove(kKeyUserSetting);
        copy.m_values.remove(kKeyModified);
    }
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const bool hasMode = copy.m_values.contains(kKeyFilterMode);
    const int mode = hasMode ? copy.m_values.value(kKeyFilterMode).toInt() : 0;
    for (auto it = copy.m_values.begin(); it != copy.m_values.end();) {
        const int keyid = it.key();
        const bool saved = hasMode ? registry.isSavedInMode(keyid, mode) : registry.isSaved(keyid);
        if (!saved && !copy.m_metadataKeys.contains(keyid))
            it = copy.m_values.erase(it);
        else
            ++it;
    }
    return copy;
}

bool MediaParams::settingInfo(const QString& filter, QString& name, QString& category, QString& description) const
{
    name.clear();
    category.clear();
    if (!m_valid)
        return false;
    if (m_setName != filterHost().applicationName())
        return false;
    if (!filter.isEmpty() && filter != m_filterId)
        return false;
    for (int key : {kKeyLanguageNames, kKeyLanguageCategories, kKeyLanguageDescriptions}) {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd() || it.value().toMap().isEmpty())
            return false;
    }
    name = getString(kKeySettingName);
    category = getString(kKeySettingCategory);
    description = getString(kKeySettingDescription);
    return true;
}

QByteArray MediaParams::toXml(const QString& filter) const
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    QString out;
    out.reserve(256 + m_values.size() * 80);
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting set=\"");
    appendEscaped(out, filterHost().applicationName(), EscapeContext::Attribute);
    out += QLatin1String("\" filter=\"");
    appendEscaped(out, filter, EscapeContext::Attribute);
    out += QLatin1String("\" vxxml_version=\"1\">\n");

    const QVariantMap names = m_values.value(kKeyLanguageNames).toMap();
    if (names.isEmpty()) {
        out += QLatin1String("    <languages/>\n");
    } else {
        const QVariantMap categories = m_values.value(kKeyLanguageCategories).toMap();
        const QVariantMap descriptions = m_values.value(kKeyLanguageDescriptions).toMap();
        out += QLatin1String("    <languages>\n");
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            QString locale = it.key();
            locale.replace(QLatin1Char('-'), QLatin1Char('_'));
            out += QLatin1String("        <lang locale=\"");
            appendEscaped(out, locale, EscapeContext::Attribute);
            out += QLatin1String("\" name=\"");
            appendEscaped(out, it.value().toString(), EscapeContext::Attribute);
            out += QLatin1String("\" category=\"");
            appendEscaped(out, categories.value(it.key()).toString(), EscapeContext::Attribute);
            out += QLatin1String("\" desc=\"");
            appendEscaped(out, descriptions.value(it.key()).toString(), EscapeContext::Attribute);
            out += QLatin1String("\"/>\n");
        }
        out += QLatin1String("    </languages>\n");
    }

    QString params;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (m_metadataKeys.contains(it.key()))
            continue;
        const QString name = registry.name(it.key());
        if (!name.isEmpty()) {
            params += QLatin1String("        <!--");
            params += commentText(name);
            params += QLatin1String("-->\n");
        }
        // The unsigned form: readers of every version accept it.
        params += QLatin1String("        <param keyid=\"");
        params += QString::number(static_cast<uint32_t>(it.key()));
        params += QLatin1String("\">");
        appendEscaped(params, valueText(it.value()), EscapeContext::Content);
        params += QLatin1String("</param>\n");
    }
    if (params.isEmpty()) {
        out += QLatin1String("    <parameters/>\n");
    } else {
        out += QLatin1String("    <parameters>\n");
        out += params;
        out += QLatin1String("    </parameters>\n");
    }
    out += QLatin1String("</setting>\n");
    return out.toUtf8();
}

QString MediaParams::toText(bool dropUserFlags, const QString& filter) const
{
    return QString::fromUtf8(copyForSaving(dropUserFlags).toXml(filter));
}

QString MediaParams::toText(int format, bool dropUserFlags, const QString& filter, bool compress) const
{
    if (format != FormatXml || compress)
        return QString();
    return toText(dropUserFlags, filter);
}

bool MediaParams::save(const QString& path, const QString& filter, QString* reason) const
{
    const QFileInfo info(path);
    filterHost().makePath(info.absolutePath());
    // Unbuffered, every write checked and synced before the rename: a full
    // disk fails the save instead of renaming an empty file over the old one.
    return AtomicFileReplacer::writeWholeFile(path, copyForSaving(true).toXml(filter), reason);
}

bool MediaParams::save(const QString& path, int format, const QString& filter, bool compress, QString* reason) const
{
    if (format != FormatXml || compress)
        return false;
    return save(path, filter, reason);
}

bool MediaParams::save(const MediaParams& set, int format, const QString& path, const QString& filter, bool compress,
                       QString* reason)
{
    return set.save(path, format, filter, compress, reason);
}

bool MediaParams::checkMarkup(const QByteArray& bytes, ReadFailure* failure)
{
    const ReadFailure found = scanMarkup(bytes);
    if (found.problem == DocumentProblem::None)
        return true;
    if (failure)
        *failure = found;
    return false;
}

bool MediaParams::fromXml(const QByteArray& bytes, MediaParams& set, ReadFailure* failure)
{
    // Read into a copy, so that a document that fails half-way leaves the
    // caller's values untouched; language maps still merge with the set's own.
    MediaParams work(set);
    if (!readDocument(bytes, work, failure)) {
        set.m_valid = false;
        return false;
    }
    set = std::move(work);
    return true;
}

bool MediaParams::parse(const QByteArray& bytes, MediaParams& set, ReadFailure* failure)
{
    if (!fromXml(bytes, set, failure))
        return false;
    if (!set.selectLanguage()) {
        set.m_valid = false;
        return fail(failure, Problem::NoName);
    }
    return true;
}

bool MediaParams::parse(const QByteArray& bytes, int format, MediaParams& set, bool compressed)
{
    if (format != FormatXml || compressed)
        return false;
    return parse(bytes, set);
}

bool MediaParams::load(const QString& path, MediaParams& set, ReadFailure* failure)
{
    // Only a regular file, checked on the open file itself: a device or a
    // pipe named like a document would be read without end or block the
    // reader. A file's bytes are read up to its size, never more than the
    // limit, so a small document costs a small buffer.
    //
    // Which refusals mark the set invalid: a file that holds bytes and is no
    // setting (too large to be one, malformed, nameless), as in fromXml and
    // parse; a file that could not be read at all (missing, refused by the
    // system, not a regular file) says nothing about the set, which stays as
    // it was.
    QByteArray bytes;
    int systemError = 0;
    switch (SourceFile::readAll(path, kMaxDocumentBytes, bytes, &systemError)) {
    case SourceFile::Ok: break;
    case SourceFile::NotRegularFile: return fail(failure, Problem::NotAFile);
    case SourceFile::TooLarge: set.m_valid = false; return fail(failure, Problem::TooLarge);
    default:
        // The system's own reason: a link loop or a failing disk is not
        // told as a missing or damaged document.
        if (systemError == 0)
            systemError = EIO;
        fail(failure, Problem::Unreadable, 0, describeSystemError(systemError));
        if (failure)
            failure->systemError = systemError;
        return false;
    }
    return parse(bytes, set, failure);
}

bool MediaParams::load(const QString& path, MediaParams& set)
{
    return load(path, set, nullptr);
}

bool MediaParams::load(const QString& path, int format, MediaParams& set, bool compressed)
{
    if (format != FormatXml || compressed)
        return false;
    return load(path, set);
}

bool MediaParams::selectLanguage()
{
    m_values.insert(kKeySettingName, QString());
    m_values.insert(kKeySettingCategory, QString());
    const QVariantMap names = m_values.value(kKeyLanguageNames).toMap();
    const QVariantMap categories = m_values.value(kKeyLanguageCategories).toMap();
    const QVariantMap descriptions = m_values.value(kKeyLanguageDescriptions).toMap();
    QString locale = filterHost().uiLanguage();
    if (!names.contains(locale)) {
        if (names.contains(QStringLiteral("en-us")))
            locale = QStringLiteral("en-us");
        else if (!names.isEmpty())
            locale = names.firstKey();
        else
            return false;
    }
    m_values.insert(kKeySettingName, names.value(locale).toString());
    m_values.insert(kKeySettingCategory, categories.value(locale).toString());
    m_values.insert(kKeySettingDescription, descriptions.value(locale).toString());
    return true;
}
