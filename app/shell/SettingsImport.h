#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

class Filter;
class IGeneralFilter;

// Brings the user's own settings of the previous major version ("Lumetra
// 5" folders) into this version's user folder: whole looks, the effect
// panels' presets and the favourites list. Each document is read with the
// filter's validating reader, its category marked " - Upgraded" and saved
// as a new setting document; nothing at the old place changes and nothing
// existing is replaced. The report (HTML) lists per folder what was
// upgraded and what failed; a setting that exists here already is left
// alone and listed nowhere.
class SettingsImport
{
public:
    explicit SettingsImport(IGeneralFilter& module);

    struct Outcome
    {
        QString report; // empty: nothing to show
        bool added = false;
    };
    // Every compatible filter and panel folder; afterwards "User Settings
    // Imported" is true.
    Outcome run();

    bool importFilterSettings(const QString& filterName, QString& report);
    bool importPanelPresets(const QString& presetFolder, QString& report);
    static void appendImportReport(QString& report, const QString& folder, const QString& upgraded,
                                   const QString& failed, bool alreadyImported);

    // The text for a language from a language map in the reader's order:
    // the interface language, then "en-us", then the first entry.
    static QString pickLanguageEntry(const QVariantMap& texts, const QString& language);

private:
    bool alreadyImported() const;

    IGeneralFilter& module;
    Filter& filter;
};
