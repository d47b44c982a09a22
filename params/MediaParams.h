#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One set of filter parameters: keyid (four-character code) to value, plus the
// description of the setting it came from. A plain value: copies share the
// value map until one of them writes, so undo steps and render requests copy
// it freely. No lock: one thread uses a set at a time.
class QXmlStreamAttributes;

class MediaParams
{
public:
    using ValueMap = QMap<int, QVariant>;

    // Serialised forms asked for by callers; only the setting-document XML exists.
    enum Format { FormatJson = 0, FormatXml = 1 };

    MediaParams();

    void initSettingInfoKeys();

    // Typed reads: the stored value, else the registered default, converted;
    // empty text, 0, false or 0.0 when neither exists or nothing converts.
    QString getString(int keyid) const;
    int intValue(int keyid) const;
    bool boolValue(int keyid) const;
    double doubleValue(int keyid) const;

    void setValue(int keyid, const QVariant& value);
    // Sets one locale's text in the language map stored under mapKey,
    // keeping the other locales.
    void setLanguageEntry(int mapKey, const QString& locale, const QString& text);
    // Stores the name, category and description of one `lang` element of a
    // setting document under its normalised locale; an element with an
    // empty locale or name is ignored.
    void storeLanguageElement(const QXmlStreamAttributes& attributes);
    ValueMap::iterator insert(int keyid, const QVariant& value);
    void clear();
    void setSetName(const QString& name) { m_setName = name; }
    void setFilterId(const QString& id) { m_filterId = id; }
    void setVersion(double version) { m_version = version; }

    bool contains(int keyid) const { return m_values.contains(keyid); }
    QVariant value(int keyid) const { return m_values.value(keyid); }
    const ValueMap& values() const { return m_values; }
    QList<int> keys() const { return m_values.keys(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    int count() const { return m_values.size(); }
    const QString& setName() const { return m_setName; }
    const QString& filterId() const { return m_filterId; }
    double version() const { return m_version; }
    bool isValid() const { return m_valid; }
    const QList<int>& metadataKeys() const { return m_metadataKeys; }

    void assignFrom(ValueMap values);
    MediaParams completedWithDefaults();
    MediaParams copyForSaving(bool dropUserFlags) const;
    bool settingInfo(const QString& filter, QString& name, QString& category, QString& description) const;

    // Setting documents.
    QByteArray toXml(const QString& filter) const;
    QString toText(bool dropUserFlags, const QString& filter) const;
    // Empty text for any form but uncompressed XML.
    QString toText(int format, bool dropUserFlags, const QString& filter, bool compress) const;
    // Replaces the file only by a complete new one; false when any byte, the
    // sync or the final rename failed, the old file then stays as it was and
    // `reason` (when given) holds the system's reason, such as "No space
    // left on device".
    bool save(const QString& path, const QString& filter, QString* reason = nullptr) const;
    bool save(const QString& path, int format, const QString& filter, bool compress, QString* reason = nullptr) const;
    static bool save(const MediaParams& set, int format, const QString& path, const QString& filter, bool compress,
                     QString* reason = nullptr);
    // Why a setting document was refused; the caller words it for the user.
    enum class DocumentProblem {
        None,
        Unreadable,        // cannot be opened or read (the detail holds the system's reason)
        NotAFile,          // a folder, a device or a pipe
        TooLarge,          // over kMaxDocumentBytes
        NotXml,            // not well-formed XML (empty and cut-short files too)
        WideEncoding,      // UTF-16 or UTF-32 (the detail names it), where documents of ours are UTF-8
        HasDtd,            // a document type declaration, whose entities are never read
        TooDeep,           // elements nested deeper than kMaxElementDepth
        TooManyAttributes, // one element with more than kMaxAttributes attributes
        TooManyNamespaces, // more than kMaxNamespaceDeclarations namespace declarations
        BadKeyid,          // a parameter whose keyid is not a 32-bit number
        NoName,            // no language entry that names the setting
    };
    struct ReadFailure
    {
        DocumentProblem problem = DocumentProblem::None;
        qint64 line = 0;     // where the reader or the byte scan stopped (0: not known)
        QString detail;      // the XML reader's or the system's own words
        int systemError = 0; // the errno of an Unreadable document
    };

    // Reads into a copy of the set and keeps it only when the whole document
    // read; a failed read leaves the values as they were and marks the set invalid.
    // Bytes that are not UTF-8 read as replacement characters: a name written
    // in another encoding must not cost the look its parameters.
    static bool fromXml(const QByteArray& bytes, MediaParams& set, ReadFailure* failure = nullptr);
    static bool load(const QString& path, MediaParams& set, ReadFailure* failure);
    static bool load(const QString& path, MediaParams& set);
    static bool load(const QString& path, int format, MediaParams& set, bool compressed);
    static bool parse(const QByteArray& bytes, MediaParams& set, ReadFailure* failure = nullptr);
    // The byte scan every XML file of ours passes before Qt's reader sees
    // it (setting documents, the library's manifest): false, with the line,
    // for text in UTF-16 or UTF-32, a document type declaration, an element
    // with more than kMaxAttributes attributes, more than
    // kMaxNamespaceDeclarations namespace declarations or elements nested
    // deeper than kMaxElementDepth, each of which would cost the reader
    // minutes or its stack.
    static bool checkMarkup(const QByteArray& bytes, ReadFailure* failure = nullptr);
    static bool parse(const QByteArray& bytes, int format, MediaParams& set, bool compressed);
    bool selectLanguage();

    // Documents larger than this are refused unread: real ones are a few kB.
    static constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
    // Real documents are three levels deep.
    static constexpr int kMaxElementDepth = 256;
    // The most any element of ours carries is four (a language entry). Qt's
    // reader compares every attribute of an element with every other one:
    // 2 MB of attributes on one element would take minutes.
    static constexpr int kMaxAttributes = 64;
    // Our documents declare no namespace; the reader looks every name up
    // among the declarations in scope, so many of them over many elements
    // cost it a minute on a megabyte.
    static constexpr int kMaxNamespaceDeclarations = 8;

private:
    ValueMap m_values;
    QString m_setName;
    QString m_filterId;
    double m_version = 0.0;
    bool m_valid = true;
    QList<int> m_metadataKeys;
};

using MediaParamsPtr = std::shared_ptr<MediaParams>;

Q_DECLARE_METATYPE(MediaParamsPtr)
