/*
 * Registers the product's parameters, holds its fixed names and folders, and adapts settings of
 * the previous major version. registerParameters() fills the shared ParameterRegistry from the
 * product table and the base, then starts the filter's own set from the registered defaults. The
 * metadata setters and getters work on that own set through params(), while the reading and
 * upgrade steps change the set the caller passes in.
 */
#include "params/LumetraFilter.h"

#include <cmath>

#include <QDir>
#include <QObject>
#include <QTime>

#include "params/FourCharCode.h"
#include "params/IFilterHost.h"
#include "params/LumetraParameterTable.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

namespace {

// Turns the table's default text into a value of the row's type. Only the exact text "true" gives
// true, so "True" or "1" is false; number text that does not parse becomes 0.
QVariant defaultOf(const LumetraParameterRow& row)
{
    const QString text = QString::fromUtf8(row.defaultText);
    switch (row.type) {
    case kTypeBool: return text == QLatin1String("true");
    case kTypeInt: return text.toInt();
    case kTypeDouble: return text.toDouble();
    default: return text;
    }
}

// A value in the set wins over the registry's default, even when it is empty. A value that cannot
// become text reads as empty.
QString readText(const MediaParams& set, int keyid)
{
    const QVariant v = set.contains(keyid) ? set.value(keyid) : ParameterRegistry::instance().defaultValue(keyid);
    return v.canConvert<QString>() ? v.toString() : QString();
}

bool readBool(const MediaParams& set, int keyid)
{
    const QVariant v = set.contains(keyid) ? set.value(keyid) : ParameterRegistry::instance().defaultValue(keyid);
    return v.canConvert<bool>() ? v.toBool() : false;
}

} // namespace

LumetraFilter::LumetraFilter()
{
    // The seed is the millisecond part of the time, 0 to 999, taken once when the filter is built.
    m_pipeline.randomSeed = QTime::currentTime().msec();
    m_pipeline.followingValue = 0;
}

LumetraFilter::~LumetraFilter() = default;

void LumetraFilter::setSettingCategory(const QString& text, int filterMode)
{
    params(filterMode).setValue(kKeySettingCategory, text);
}

void LumetraFilter::setSettingName(const QString& text, int filterMode)
{
    params(filterMode).setValue(kKeySettingName, text);
}

void LumetraFilter::setModified(bool modified, int filterMode)
{
    params(filterMode).setValue(kKeyModified, modified);
}

void LumetraFilter::setUserSetting(bool userSetting, int filterMode)
{
    params(filterMode).setValue(kKeyUserSetting, userSetting);
}

int LumetraFilter::newLayerKind(int, const MediaParams&) const
{
    return 4;
}

void LumetraFilter::copyDefaults(MediaParams& set) const
{
    // Clearing first ensures that nothing of the earlier content survives, whichever keys the base
    // then fills in.
    set.clear();
    Filter::copyDefaults(set);
}

const char* LumetraFilter::uniqueName() const
{
    return "Lumetra 6 Quarrow";
}

void LumetraFilter::registerProductTable()
{
    ParameterRegistry& registry = ParameterRegistry::instance();
    for (int i = 0; i < kLumetraParameterCount; ++i) {
        // The key and mode texts must hold at least four characters, because fourCharCodeFrom()
        // reads four bytes without checking the length.
        const LumetraParameterRow& row = kLumetraParameterTable[i];
        registry.registerParameter(fourCharCodeFrom(row.key), row.type, defaultOf(row), QString::fromUtf8(row.name),
                                   fourCharCodeFrom(row.mode), row.saved);
        if (row.ranged)
            registry.setRange(fourCharCodeFrom(row.key), row.minimum, row.maximum, row.held);
    }
}

void LumetraFilter::registerParameters()
{
    // Registration has to come before the defaults are read below, since the own set's name and
    // category are taken from the registry.
    registerProductTable();
    Filter::registerBaseParameters();
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const QString category = registry.defaultValue(kKeySettingCategory).toString();
    const QString name = registry.defaultValue(kKeySettingName).toString();
    setSettingName(name, -1);
    setSettingCategory(category, -1);
    setModified(false, -1);
    setUserSetting(false, -1);
}

QString LumetraFilter::filterName() const
{
    return QStringLiteral("Lumetra");
}

QString LumetraFilter::modeFolderName(int) const
{
    return QString();
}

ProductPipelineSeed* LumetraFilter::renderPipeline()
{
    return &m_pipeline;
}

bool LumetraFilter::readSettingXml(const QString& document, const QString& filterName, MediaParams& set,
                                   QString& errors)
{
    // The feather conversion below runs whatever the base reports, and the base's result is
    // returned unchanged.
    const bool result = Filter::readSettingXml(document, filterName, set, errors);
    // Older versions stored the vignette feather on a 0..250 scale.
    if (set.contains(kKeyVignetteFeather)) {
        bool ok = false;
        const float old = set.value(kKeyVignetteFeather).toFloat(&ok);
        // Scales to 0..100 and rounds to the nearest whole number: 250 gives 100.5 and then 100, 3
        // gives 1.7 and then 1. Text that is no number, NaN and infinity count as 0. Each value
        // must pass here once only, as a converted 100 would become 40.
        const float scaled = (ok && std::isfinite(old) ? old : 0.0f) * 0.4f + 0.5f;
        // Floats just below 2^31 lie 128 apart, so 2147483520 is the largest one that fits an int;
        // casting a greater one would be undefined.
        const float floored = std::floor(scaled);
        // A value past the int range cannot come from a real document; clamp
        // rather than overflow.
        const int converted = floored >= 2147483520.0f    ? 2147483520
                              : floored <= -2147483648.0f ? -2147483647 - 1
                                                          : static_cast<int>(floored);
        set.setValue(kKeyVignetteFeather, converted);
    }
    return result;
}

bool LumetraFilter::importSettingXml(const QString& document, const QString& filterName, MediaParams& set,
                                     QString& errors)
{
    // Goes through the override above, so an import gets the feather conversion as well.
    return readSettingXml(document, filterName, set, errors);
}

// Marks the category of the current interface language only: "Portrait" becomes "Portrait -
// Upgraded", and a missing one becomes just "Upgraded". Each call appends again, so it belongs
// once to each upgraded set.
void LumetraFilter::markUpgraded(MediaParams& set, const QString&) const
{
    const QString locale = filterHost().uiLanguage();
    QVariantMap categories = set.value(kKeyLanguageCategories).toMap();
    QString category = categories.value(locale).toString();
    if (!category.isEmpty())
        category += QStringLiteral(" - ");
    category += QObject::tr("Upgraded");
    categories.insert(locale, category);
    // toMap() returned a copy, so the changed map has to be stored back.
    set.setValue(kKeyLanguageCategories, categories);
}

QStringList LumetraFilter::previousVersionSettingsFolders(const QString& name) const
{
    // Lists candidates, the user folder's first, without checking that they exist. Root "D:/Data"
    // and name "X" give "D:/Data/Quarrow/Lumetra 5/X".
    const IFilterHost& host = filterHost();
    const QString tail = QStringLiteral("\\Quarrow\\Lumetra 5\\") + name;
    const QString userFolder = host.userFolder();
    const QString roaming = host.roamingAppDataPath();
    auto folderUnder = [&tail](const QString& root) {
        QString folder = root + tail;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return folder;
    };
    auto normalized = [](QString root) {
        root.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(root);
    };
    // An empty root would put the search at the top of the file system.
    QStringList folders;
    if (!userFolder.isEmpty())
        folders << folderUnder(userFolder);
    // Both roots are compared in clean form, so "D:\Data\" and "D:/Data" count as one and the
    // folder is not listed twice.
    if (!roaming.isEmpty() && normalized(roaming) != normalized(userFolder))
        folders << folderUnder(roaming);
    return folders;
}

QStringList LumetraFilter::compatibleFilterNames() const
{
    return QStringList{QStringLiteral("Lumetra")};
}

QStringList LumetraFilter::presetFolders() const
{
    return QStringList{
        QStringLiteral("ColorConversion"), QStringLiteral("ColorFilter"), QStringLiteral("ColorSaturation"),
        QStringLiteral("Focus"),           QStringLiteral("Grain"),       QStringLiteral("IR"),
        QStringLiteral("SplitToning"),     QStringLiteral("Textures"),    QStringLiteral("Tone"),
        QStringLiteral("Vignette")};
}

int LumetraFilter::reservedN() const
{
    return 1;
}

QString LumetraFilter::filterModeName(int filterMode) const
{
    // Any other mode, including -1 and 0, has no name and gives empty text.
    if (filterMode == kModeColorFilm)
        return QStringLiteral("ColorFilm");
    if (filterMode == kModeBlackAndWhite)
        return QStringLiteral("BlackAndWhite");
    return QString();
}

void LumetraFilter::renameLegacyCategory(QString& text) const
{
    // The trailing "__" is part of each pattern, so a name that merely begins alike stays as it
    // is. A second run changes nothing, because no replacement contains one of the patterns.
    text.replace(QStringLiteral("B&W Films - Polapan__"), QStringLiteral("B&W Films - Polaroid__"));
    text.replace(QStringLiteral("B&W Films - Polaroid 55__"), QStringLiteral("B&W Films - Polaroid__"));
    text.replace(QStringLiteral("Color__"), QStringLiteral("Color Misc Effects__"));
}

QString LumetraFilter::settingCategory(int filterMode)
{
    return readText(params(filterMode), kKeySettingCategory);
}

QString LumetraFilter::settingName(int filterMode)
{
    return readText(params(filterMode), kKeySettingName);
}

bool LumetraFilter::isModified(int filterMode)
{
    return readBool(params(filterMode), kKeyModified);
}

bool LumetraFilter::isUserSetting(int filterMode)
{
    return readBool(params(filterMode), kKeyUserSetting);
}

// The index is set here, but the parameters are not registered; the caller still has to call
// registerParameters().
std::shared_ptr<Filter> createLumetraFilter(int filterIndex)
{
    std::shared_ptr<Filter> filter(new LumetraFilter());
    filter->setFilterIndex(filterIndex);
    return filter;
}
