/*
 * Gives the base behaviour of a filter: display names for a setting, the reading of setting
 * documents, and the registration of the parameters that filters share. The registry's defaults
 * tie these together: registerBaseParameters() enters them, copyDefaults() puts them into a set,
 * and readSettingXml() then overwrites only keys the set already holds, converting each text to
 * the type of the value found there. A set that was not filled beforehand therefore takes no
 * parameter values from a document. Names shown to the user come from the language maps first and
 * from the plain text keys second.
 */
#include "params/Filter.h"

#include <cmath>

#include <QObject>
#include <QXmlStreamReader>

#include "params/FourCharCode.h"
#include "params/IFilterHost.h"
#include "params/KeyidText.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

namespace {

QString localizedText(const MediaParams& set, int mapKey, int textKey)
{
    // A map in the set wins over the registered default even when it lacks the interface language;
    // the plain text under textKey is the answer then.
    const QVariant mapValue =
        set.contains(mapKey) ? set.value(mapKey) : ParameterRegistry::instance().defaultValue(mapKey);
    const QString text = mapValue.toMap().value(filterHost().uiLanguage()).toString();
    return text.isEmpty() ? set.getString(textKey) : text;
}

// Everything but an empty text, "0" and "false" in any case counts as true, so "no" and "00" do
// too.
bool textToBool(const QString& text)
{
    return !(text.isEmpty() || text == QLatin1String("0") ||
             text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

} // namespace

Filter::Filter() = default;

Filter::~Filter() = default;

// The mode is ignored: all modes share the one set.
MediaParams& Filter::params(int)
{
    return m_params;
}

// This setter and the three after it do nothing here and leave m_params as it is.
void Filter::setSettingCategory(const QString&, int)
{
}

void Filter::setSettingName(const QString&, int)
{
}

void Filter::setModified(bool, int)
{
}

void Filter::setUserSetting(bool, int)
{
}

QString Filter::localizedCategory(const MediaParams& set, int) const
{
    return localizedText(set, kKeyLanguageCategories, kKeySettingCategory);
}

QString Filter::localizedName(const MediaParams& set, int) const
{
    return localizedText(set, kKeyLanguageNames, kKeySettingName);
}

// A set without the flag counts as unmodified; isUserSetting() treats its own flag the same way.
bool Filter::isModified(const MediaParams& set, int) const
{
    return set.contains(kKeyModified) && set.value(kKeyModified).toBool();
}

bool Filter::isUserSetting(const MediaParams& set, int) const
{
    return set.contains(kKeyUserSetting) && set.value(kKeyUserSetting).toBool();
}

// Joins application, category and name: with the separator "-", category "Film" and name "Warm", a
// modified setting reads "App - Film - Warm (modified)". An empty category drops out together with
// its separator. A set without a filter mode shows only its plain setting name, with no category
// and no translation. When no text results, the answer is empty rather than the application name
// alone.
QString Filter::displayName(const QString& separator, const MediaParams& set) const
{
    QString text;
    bool modified = false;
    if (set.contains(kKeyFilterMode)) {
        const int mode = set.value(kKeyFilterMode).toInt();
        text = localizedCategory(set, mode);
        if (!text.isEmpty())
            text += QLatin1Char(' ') + separator + QLatin1Char(' ');
        text += localizedName(set, mode);
        modified = isModified(set, mode);
    } else {
        text = set.getString(kKeySettingName);
        modified = set.boolValue(kKeyModified);
    }
    if (text.isEmpty())
        return QString();
    // Joined directly rather than through arg(), so that a separator or name
    // holding "%1" stays as it is.
    QString result = filterHost().applicationName() + QLatin1Char(' ') + separator + QLatin1Char(' ') + text;
    if (modified)
        result += QObject::tr(" (modified)");
    return result;
}

QString Filter::currentSettingDisplayName(const QString& separator) const
{
    const MediaParamsPtr current = filterHost().mainWindowParams();
    // Without current parameters there is nothing to name, and the pointer must not be followed.
    if (!current)
        return QString();
    const MediaParams copy = *current;
    return displayName(separator, copy);
}

// Zero means no new layer: registerBaseParameters() then registers neither the new layer parameter
// nor the intensity.
int Filter::newLayerKind(int, const MediaParams&) const
{
    return 0;
}

// Overwrites what the set holds under registered keys and leaves its other keys alone. A set
// filled this way has the keys and value types that readSettingXml() depends on.
void Filter::copyDefaults(MediaParams& set) const
{
    for (const auto& entry : ParameterRegistry::instance().parameters())
        set.setValue(entry.first, entry.second.defaultValue);
}

QString Filter::settingDisplayName(const MediaParams& set) const
{
    return displayName(QStringLiteral("-"), set);
}

QString Filter::modeFolderName(int) const
{
    return filterName();
}

// Values go into the set as they are read and are not rolled back, so after false the set may be
// partly changed. Messages are appended to errors, and true does not mean there are none: an
// unknown keyid is reported but does not fail the document.
bool Filter::readSettingXml(const QString& document, const QString&, MediaParams& set, QString& errors)
{
    const IFilterHost& host = filterHost();
    const QString readError = QStringLiteral("Error found while trying to read setting\n");
    // The scan every setting document passes before a reader meets it: a
    // document type declaration alone, parsed by the reader before it is
    // reported, cost a time that grew with the square of its lines.
    if (document.size() > MediaParams::kMaxDocumentBytes || !MediaParams::checkMarkup(document.toUtf8())) {
        // The size is tested first, so an overlong document is refused without being converted to
        // UTF-8.
        errors += readError;
        return false;
    }
    QXmlStreamReader reader(document);
    // Set when the param branch has already read the token that follows a text. The loop then
    // handles that token instead of reading past it, even when the reader is at its end.
    bool pending = false;
    while (pending || !reader.atEnd()) {
        if (!pending)
            reader.readNext();
        pending = false;
        if (reader.hasError())
            break;
        // Setting documents carry no DTD; one is treated as a broken document.
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            errors += readError;
            return false;
        }
        if (reader.tokenType() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("setting")) {
            bool ok = false;
            double version = attributes.value(QLatin1String("vxxml_version")).toDouble(&ok);
            // A missing or unreadable version counts as 0 and so as the first format.
            if (!ok)
                version = 0.0;
            if (version == 0.0) {
                // Documents of the first format named the setting on the root.
                const QString locale = host.uiLanguage();
                // The old format does not say which language its name is in, so it is filed under
                // the current interface language, where localizedText() looks first.
                set.setLanguageEntry(kKeyLanguageNames, locale, attributes.value(QLatin1String("name")).toString());
                set.setLanguageEntry(kKeyLanguageCategories, locale,
                                     attributes.value(QLatin1String("category")).toString());
            }
        } else if (name == QLatin1String("lang")) {
            set.storeLanguageElement(attributes);
        } else if (name == QLatin1String("param")) {
            const QStringRef keyText = attributes.value(QLatin1String("keyid"));
            int32_t keyid = 0;
            // An unreadable keyid ends the reading, while a readable one that the set lacks is
            // only skipped; the loop passes over its text.
            if (!parseKeyidText(keyText, &keyid)) {
                errors += QStringLiteral("keyid \"%1\" was not a number\n").arg(keyText.toString());
                return false;
            }
            if (!set.contains(keyid)) {
                errors += QStringLiteral("keyid %1 does not exist in the new settings\n").arg(keyid);
                continue;
            }
            reader.readNext();
            // An empty element keeps the value already in the set, for texts as well as numbers.
            if (reader.tokenType() == QXmlStreamReader::EndElement)
                continue;
            // Something other than text directly after the start tag, such as a child element or a
            // comment, fails the document.
            if (reader.tokenType() != QXmlStreamReader::Characters) {
                errors += QStringLiteral("There were no characters for keyid \"%1\" \n").arg(keyText.toString());
                return false;
            }
            QString content = reader.text().toString();
            // The reader may deliver one text in several pieces, for example where a CDATA section
            // adjoins plain characters, so the pieces are joined before conversion.
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.tokenType() != QXmlStreamReader::Characters)
                    break;
                content += reader.text();
            }
            pending = true;
            // The value already in the set decides the conversion: "1" becomes the number 1 over
            // an int, true over a bool, and stays "1" over a string.
            const QVariant stored = set.value(keyid);
            switch (static_cast<int>(stored.type())) {
            case QMetaType::Int: {
                bool ok = false;
                int value = content.toInt(&ok, 10);
                if (!ok) {
                    // Whole numbers written as decimals are accepted and fractions cut towards
                    // zero: "12.7" gives 12, "-3.9" gives -3 and "1e3" gives 1000. "3e9" exceeds
                    // 2147483647 and is reported. The range must be tested before the cast, which
                    // is undefined for a double that does not fit an int.
                    const double number = std::trunc(content.toDouble(&ok));
                    // Beyond the int range counts as not convertible.
                    ok = ok && std::isfinite(number) && number >= -2147483648.0 && number <= 2147483647.0;
                    if (ok)
                        value = static_cast<int>(number);
                }
                if (!ok) {
                    errors += QStringLiteral("could not convert \"%1\" to int for key %2\n")
                                  .arg(content, QString::number(keyid));
                    return false;
                }
                set.setValue(keyid, value);
                break;
            }
            case QMetaType::Double: {
                bool ok = false;
                const double value = content.toDouble(&ok);
                if (!ok) {
                    errors += QStringLiteral("could not convert \"%1\" to double for key %2\n")
                                  .arg(content, QString::number(keyid));
                    return false;
                }
                set.setValue(keyid, value);
                break;
            }
            case QMetaType::QString: set.setValue(keyid, content); break;
            case QMetaType::Bool: set.setValue(keyid, textToBool(content)); break;
            // Other types, such as the language maps, keep their value, and the text is dropped
            // without a message.
            default: break;
            }
        }
    }
    // Malformed XML leaves the loop by its break and is reported here.
    if (reader.hasError()) {
        errors += readError;
        return false;
    }
    return true;
}

bool Filter::importSettingXml(const QString& document, const QString& filterName, MediaParams& set, QString& errors)
{
    // The qualified call runs this class's reader even where a derived class has its own.
    return Filter::readSettingXml(document, filterName, set, errors);
}

void Filter::markUpgraded(MediaParams&, const QString&) const
{
}

// A filter is compatible with its own settings alone unless a derived class says more.
QStringList Filter::compatibleFilterNames() const
{
    return QStringList{filterName()};
}

QStringList Filter::presetFolders() const
{
    return QStringList();
}

QString Filter::filterModeName(int) const
{
    return QString();
}

// Reduces the set to what the registry saves in the set's own mode, plus five keys that describe
// the setting. The language maps and the mode key itself get no such exception: they stay only if
// the registry saves them in that mode. A set without a mode is left whole.
void Filter::mergeParams(MediaParams& set) const
{
    if (!set.contains(kKeyFilterMode))
        return;
    const int mode = set.value(kKeyFilterMode).toInt();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    MediaParams merged;
    const MediaParams::ValueMap& values = set.values();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int keyid = it.key();
        if (registry.isSavedInMode(keyid, mode) || keyid == kKeySettingName || keyid == kKeySettingCategory ||
            keyid == kKeyModified || keyid == kKeyUserSetting || keyid == kKeySettingDescription)
            merged.setValue(keyid, it.value());
    }
    // Replaced only after the loop, because values and its iterators refer to the set's own
    // contents.
    set = merged;
}

// The host's names and language are read once and fixed into the defaults, so the host that is to
// supply them must be in place before this call.
void Filter::registerBaseParameters()
{
    ParameterRegistry& registry = ParameterRegistry::instance();
    const IFilterHost& host = filterHost();
    const QString factoryDefault = host.factoryDefaultName();
    const QString defaultText = host.defaultName();
    const QString language = host.uiLanguage();

    bool newLayerRegistered = false;
    if (newLayerKind(0, MediaParams()) != 0) {
        registry.registerParameter(kKeyCreateNewLayer, kTypeInt, 1, QStringLiteral("Create New Layer"), kModeBase,
                                   false);
        newLayerRegistered = true;
    }
    // Intensity needs both conditions: a filter that creates no new layer never gets it, whatever
    // registersIntensity() answers.
    if (newLayerRegistered && registersIntensity())
        registry.registerParameter(kKeyOverallIntensity, kTypeInt, 100, QStringLiteral("Output Intensity"),
                                   kModeAllFilters, true);
    registry.registerParameter(kKeySuppressFinalRendering, kTypeBool, false, QStringLiteral("Suppress final rendering"),
                               kModeBase, false);
    registry.registerParameter(kKeySettingName, kTypeText, factoryDefault, QStringLiteral("Setting Name"), kModeBase,
                               false);
    registry.registerParameter(kKeySettingCategory, kTypeText, defaultText, QStringLiteral("Setting Category"),
                               kModeBase, false);
    registry.registerParameter(kKeySettingDescription, kTypeText, QString(), QStringLiteral("Setting Description"),
                               kModeBase, false);
    registry.registerParameter(kKeyUserSetting, kTypeBool, false, QStringLiteral("Is a User Setting"), kModeBase, true);
    registry.registerParameter(kKeyModified, kTypeBool, false, QStringLiteral("Setting has been modified"), kModeBase,
                               true);
    // The default maps for name and category hold one entry, in the interface language. With
    // "en-us" that is "en-us" paired with the factory default name, which localizedText() finds
    // for a set that has no map.
    registry.registerParameter(kKeyLanguageNames, kTypeLanguageMap, QVariantMap{{language, factoryDefault}},
                               QStringLiteral("Multi-language Setting Name"), kModeBase, false);
    registry.registerParameter(kKeyLanguageCategories, kTypeLanguageMap, QVariantMap{{language, defaultText}},
                               QStringLiteral("Multi-language Category Name"), kModeBase, false);
    registry.registerParameter(kKeyLanguageDescriptions, kTypeLanguageMap, QVariantMap(),
                               QStringLiteral("Multi-language Description"), kModeBase, false);
    registry.registerParameter(kKeyRandomSeed, kTypeInt, 1, QStringLiteral("Random Seed"), kModeBase, true);
    registry.registerParameter(kKeyInputOrientation, kTypeInt, 0, QStringLiteral("Input Orientation"), kModeBase,
                               false);
}
