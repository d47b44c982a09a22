#include "app/shell/SettingsImport.h"

#include "app/headless/HeadlessExport.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "base/qt/AtomicFileReplacer.h"

#include "base/qt/FileNameCodec.h"
#include "base/qt/FolderListing.h"
#include "base/qt/SourceFile.h"
#include "library/presets/SettingsManager.h"
#include "params/Filter.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace {

// Far more than any list of favourites, one key a line.
constexpr qint64 kMaxFavouritesBytes = 16 * 1024 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("PreferencesDialog", text);
}

// A listed entry: a blank, the name, a line break; the name is escaped
// because the report is rich text.
QString entry(const QString& name)
{
    return QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
}

QList<QFileInfo> previousDocuments(const Filter& filter, const QString& name)
{
    QList<QFileInfo> files;
    for (const QString& folder : filter.previousVersionSettingsFolders(name))
        files += FolderListing::entries(folder, FolderListing::Files, QStringLiteral(".f1s"));
    return files;
}

// Only a regular file, checked on the open file: a pipe left under an old
// document's name would block the import for ever. Its bytes pass the scan
// every setting document passes before a reader meets it (an encoding other
// than UTF-8, a document type declaration, crowds of attributes or
// namespaces, deep nesting); `reason` then says why it was refused.
bool readDocument(const QFileInfo& file, QString& text, QString& reason)
{
    QByteArray bytes;
    if (SourceFile::readAll(file.absoluteFilePath(), MediaParams::kMaxDocumentBytes, bytes) != SourceFile::Ok)
        return false;
    MediaParams::ReadFailure failure;
    if (!MediaParams::checkMarkup(bytes, &failure)) {
        reason = HeadlessExport::documentProblemText(failure);
        return false;
    }
    // As a text stream read it: a byte-order mark dropped, line ends made one.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "\n");
    text = QString::fromUtf8(bytes);
    return true;
}

// A file that could not be imported, with the reason when there is one.
QString failedEntry(const QFileInfo& file, const QString& reason)
{
    return entry(reason.isEmpty() ? file.baseName() : file.baseName() + QStringLiteral(": ") + reason);
}

// Names an imported setting as the reader shows it (the file's base name
// when it has no name) and marks it upgraded; the interface language's
// entries are set so that the mark lands on that category. Returns the name.
QString markForImport(const Filter& filter, MediaParams& set, const QFileInfo& file, const QString& language,
                      const QString& folder)
{
    QString name = SettingsImport::pickLanguageEntry(set.value(kKeyLanguageNames).toMap(), language);
    if (name.isEmpty())
        name = file.completeBaseName();
    set.setLanguageEntry(kKeyLanguageNames, language, name);
    const QString category = SettingsImport::pickLanguageEntry(set.value(kKeyLanguageCategories).toMap(), language);
    if (!category.isEmpty())
        set.setLanguageEntry(kKeyLanguageCategories, language, category);
    filter.markUpgraded(set, folder);
    return name;
}

} // namespace

SettingsImport::SettingsImport(IGeneralFilter& module)
    : module(module)
    , filter(*static_cast<GeneralFilter&>(module).filter())
{
}

bool SettingsImport::alreadyImported() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    return settings.value(QLatin1String(Preferences::kUserSettingsImported), false).toBool();
}

QString SettingsImport::pickLanguageEntry(const QVariantMap& texts, const QString& language)
{
    for (const QString& code : {language, QStringLiteral("en-us")}) {
        const QString text = texts.value(code).toString();
        if (!text.isEmpty())
            return text;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (!it.value().toString().isEmpty())
            return it.value().toString();
    return QString();
}

SettingsImport::Outcome SettingsImport::run()
{
    Outcome outcome;
    for (const QString& name : filter.compatibleFilterNames())
        outcome.added = importFilterSettings(name, outcome.report) || outcome.added;
    for (const QString& folder : filter.presetFolders())
        outcome.added = importPanelPresets(folder, outcome.report) || outcome.added;
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(QLatin1String(Preferences::kUserSettingsImported), true);
    return outcome;
}

bool SettingsImport::importFilterSettings(const QString& filterName, QString& report)
{
    const bool imported = alreadyImported();
    MediaParams defaults;
    filter.copyDefaults(defaults);
    // The defaults name the factory default in the interface language; an
    // old document's own names are all that may name its import.
    for (const int key : {kKeyLanguageNames, kKeyLanguageCategories, kKeyLanguageDescriptions})
        defaults.setValue(key, QVariantMap());
    const QString language = filterHost().uiLanguage();
    const QString userRoot = module.userSettingsFolder() + QLatin1Char('/') + filter.filterName();
    QString upgraded, failed;
    QMap<QString, QString> renamed; // old file name -> new file name

    for (const QFileInfo& file : previousDocuments(filter, filterName)) {
        BaseGraphicsApplication::makePath(userRoot);
        QString text, reason;
        QString errors;
        MediaParams set = defaults;
        if (!readDocument(file, text, reason) || !filter.readSettingXml(text, filterName, set, errors)) {
            failed += failedEntry(file, reason);
            countUiUsage(QStringLiteral("ImportedSettings"));
            continue;
        }
        const QString name = markForImport(filter, set, file, language, filterName);
        const QString markedCategory = set.value(kKeyLanguageCategories).toMap().value(language).toString();
        const QString target = SettingsManager::SettingFilePath(markedCategory, name, module.userSettingsFolder(),
                                                                filter.filterName(), filterName, false);
        BaseGraphicsApplication::makeDirPath(QDir(), QFileInfo(target).absolutePath());
        // Left alone, listed nowhere and not counted: it came over before,
        // or the user made one of that name here.
        if (QFileInfo::exists(target))
            continue;
        if (MediaParams::save(set, MediaParams::FormatXml, target, filter.filterName(), false)) {
            upgraded += entry(file.baseName());
            renamed.insert(file.fileName(), QFileInfo(target).fileName());
        } else {
            failed += entry(file.baseName());
        }
        countUiUsage(QStringLiteral("ImportedSettings"));
    }

    // Favourites come over only into an empty list, and only entries whose
    // setting exists here.
    const QString favourites = userRoot + QStringLiteral("/Fav.dat");
    for (const QString& folder : filter.previousVersionSettingsFolders(filterName)) {
        if (QFileInfo(favourites).size() != 0)
            break;
        // Only a regular file of a list's size: a pipe there would stop the
        // start for good.
        QByteArray oldBytes;
        if (SourceFile::readAll(folder + QStringLiteral("/Fav.dat"), kMaxFavouritesBytes, oldBytes) != SourceFile::Ok)
            continue;
        QStringList lines;
        // UTF-8 that keeps every other byte: a line naming a file by its
        // Latin-1 name still finds that file.
        for (QString line : FileNameCodec::instance()->toUnicode(oldBytes).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            QString rest = line.mid(2);
            if (line.startsWith(QLatin1Char('<')) && renamed.contains(rest)) {
                lines.append(QStringLiteral("</") + renamed.value(rest));
            } else if (line.startsWith(QLatin1Char('>'))) {
                filter.renameLegacyCategory(rest);
                if (QFileInfo::exists(module.factorySettingsFolder() + QLatin1Char('/') + filter.filterName() +
                                      QLatin1Char('/') + rest))
                    lines.append(QStringLiteral(">/") + rest);
            }
        }
        if (lines.isEmpty())
            continue;
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += FileNameCodec::instance()->fromUnicode(line) + '\n';
        // Every byte checked and synced before the rename: a full disk
        // leaves the list as it was and the report says why.
        QString reason;
        if (!AtomicFileReplacer::writeWholeFile(favourites, bytes, &reason)) {
            failed += entry(QFileInfo(favourites).fileName() + QStringLiteral(": ") + reason);
            continue;
        }
        for (const QString& line : lines)
            upgraded += tr("Added favorite %1").arg(FileNameCodec::shownName(line.mid(2)).toHtmlEscaped()) +
                        QStringLiteral("<br>");
    }

    appendImportReport(report, filterName, upgraded, failed, imported);
    return !upgraded.isEmpty();
}

bool SettingsImport::importPanelPresets(const QString& presetFolder, QString& report)
{
    const bool imported = alreadyImported();
    const QString panelRoot = module.userSettingsFolder() + QLatin1Char('/') + presetFolder;
    const QString language = filterHost().uiLanguage();
    QString upgraded, failed;
    for (const QFileInfo& file : previousDocuments(filter, presetFolder)) {
        const QString target = panelRoot + QLatin1Char('/') + file.fileName();
        BaseGraphicsApplication::makePath(panelRoot);
        QString text, reason;
        QString errors;
        MediaParams set;
        const bool read = readDocument(file, text, reason);
        // A preset holds only its panel's keys: the document itself says
        // which, the filter's reader then validates and converts them.
        if (read)
            MediaParams::parse(text.toUtf8(), MediaParams::FormatXml, set, false);
        if (!read || !filter.readSettingXml(text, presetFolder, set, errors)) {
            failed += failedEntry(file, reason);
            continue;
        }
        // A language entry without a name is not written: name it too.
        markForImport(filter, set, file, language, presetFolder);
        if (QFileInfo::exists(target))
            continue; // left alone and listed nowhere
        if (MediaParams::save(set, MediaParams::FormatXml, target, presetFolder, false))
            upgraded += entry(file.baseName());
        else
            failed += entry(file.baseName());
    }
    appendImportReport(report, presetFolder, upgraded, failed, imported);
    return !upgraded.isEmpty();
}

void SettingsImport::appendImportReport(QString& report, const QString& folder, const QString& upgraded,
                                        const QString& failed, bool alreadyImported)
{
    const QString heading =
        tr("<p style=\"font-size : large;\">Results for folder \"%1\":</p>").arg(folder.toHtmlEscaped());
    if (!failed.isEmpty())
        report +=
            heading +
            (alreadyImported
                 ? tr("<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br>%1<br>")
                 : tr("<p style=\"font-size : large;\">The automated settings upgrader failed on the following "
                      "settings:</p><br>%1<br>"))
                .arg(failed);
    if (!upgraded.isEmpty())
        report +=
            heading + (alreadyImported ? tr("<p style=\"font-size : large;\">The following settings were upgraded "
                                            "successfully:</p><br>%1<br>")
                                       : tr("<p style=\"font-size : large;\">The following settings were automatically "
                                            "upgraded:</p><br>%1<br>"))
                          .arg(upgraded);
    else if (alreadyImported)
        report += heading + tr("<p style=\"font-size : large;\">No new settings were found.</p>");
}
