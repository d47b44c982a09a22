#pragma once

#include <QString>

enum class PresetKind { Factory = 0, User = 1, Custom_Factory = 2, Custom = 3 };

// The value of a panel preset parameter: which partial preset of a panel is
// shown and whether the panel was changed since ("Factory: -8-Off",
// "Custom_Factory: -8-Off", "User: Mine__Soft", "Custom: Mine__Soft").
// Only the kind and the file name (escaped, without ".f1s") enter the text.
class PresetSelection
{
public:
    PresetSelection();
    PresetSelection(PresetKind kind, const QString& folder, const QString& name);

    QString toString() const;
    void fromString(const QString& text, const QString& folder);
    // The preset's document under the factory or the user data folder.
    QString filePath() const;
    // The document's name; the word "Custom" when it cannot be read.
    QString displayName();
    QString displayCategory();
    void reloadInfo();
    bool isCustom();
    void assign(PresetKind kind, const QString& folder, const QString& name, const QString& category,
                const QString& fileName);

    // The translated word a selection without a readable document shows.
    static QString customWord();

    PresetKind kind = PresetKind::Custom;
    PresetKind baseKind = PresetKind::Custom;
    QString name;
    QString category;
    QString previousName;
    QString fileName;
    QString folder;
};
