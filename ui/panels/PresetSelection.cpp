/*
 * Converts a panel's preset selection to and from its one-line text and finds the document behind
 * it. fromString() splits the text into kind and file name, then reloadInfo() opens the file that
 * filePath() names and takes the display name and category from it. The display getters load on
 * demand when their field is empty. filePath() asks GeneralFilter::current for the root folder, so
 * the same selection can lead to another file once the current filter changes.
 */
#include "ui/panels/PresetSelection.h"

#include <QCoreApplication>
#include <QStringList>

#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/MediaParams.h"

namespace {

// The words of the text between runs of white space. Not through a regular
// expression: that refuses text which is not valid UTF-16, and so a file
// name with a Latin-1 byte (held as a lone stand-in code unit).
QStringList wordsOf(const QString& text)
{
    QStringList words;
    int start = -1;
    // The loop runs one step past the end and treats that step as white space, which closes the
    // last word. In "User: Mine" the second word starts at 6 and is added at i = 10.
    for (int i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace

PresetSelection::PresetSelection()
    : fileName(QStringLiteral("Custom"))
{
}

// Only the file name is set here; name stays empty, so the first displayName() call reads the
// document.
PresetSelection::PresetSelection(PresetKind kind, const QString& folder, const QString& name)
    : kind(kind)
    , baseKind(kind)
    , fileName(SettingsManager::EscapeFileName(name))
    , folder(folder)
{
}

// The result depends on the interface language, so it is for display and comparison only. The
// stored text and fileName use the untranslated "Custom".
QString PresetSelection::customWord()
{
    return QCoreApplication::translate("QObject", "Custom");
}

QString PresetSelection::toString() const
{
    // The prefixes must match those in fromString() exactly, colon included, or the text reads
    // back as a plain Custom selection.
    switch (kind) {
    case PresetKind::Factory: return QStringLiteral("Factory: ") + fileName;
    case PresetKind::User: return QStringLiteral("User: ") + fileName;
    case PresetKind::Custom_Factory: return QStringLiteral("Custom_Factory: ") + fileName;
    case PresetKind::Custom: break;
    }
    return QStringLiteral("Custom: ") + fileName;
}

void PresetSelection::fromString(const QString& text, const QString& newFolder)
{
    kind = PresetKind::Factory;
    // Cleared before the early return, so empty text leaves nothing of the previous selection: it
    // becomes a Factory selection without a file name.
    name.clear();
    fileName.clear();
    category.clear();
    folder = newFolder;
    if (text.isEmpty())
        return;
    const QStringList words = wordsOf(text);
    const QString prefix = words.value(0);
    if (prefix == QLatin1String("Factory:"))
        kind = PresetKind::Factory;
    else if (prefix == QLatin1String("User:"))
        kind = PresetKind::User;
    else if (prefix == QLatin1String("Custom:"))
        kind = PresetKind::Custom;
    else if (prefix == QLatin1String("Custom_Factory:"))
        kind = PresetKind::Custom_Factory;
    else {
        // Text without a known prefix becomes a fresh Custom selection with no remembered base,
        // and no file is read.
        baseKind = PresetKind::Factory;
        previousName.clear();
        kind = PresetKind::Custom;
        name = customWord();
        fileName = QStringLiteral("Custom");
        return;
    }
    // The split loses white space at the end of the text, so one space is put back below:
    // "Factory: Soft " gives "Soft ", which still matches a file name ending in a space.
    fileName = words.mid(1).join(QLatin1Char(' '));
    if (!text.isEmpty() && text.at(text.size() - 1).isSpace())
        fileName += QLatin1Char(' ');
    reloadInfo();
}

QString PresetSelection::filePath() const
{
    // Custom_Factory still points at the factory document it came from, while Custom is looked up
    // in the user folder. Without a current filter the user root stays empty and so does the path.
    const bool factory = kind == PresetKind::Factory || kind == PresetKind::Custom_Factory;
    QString root;
    if (factory)
        root = GeneralFilter::current ? GeneralFilter::current->factorySettingsFolder()
                                      : GeneralFilter::factoryDataFolder();
    else if (GeneralFilter::current)
        root = GeneralFilter::current->userSettingsFolder();
    // Without a factory data folder there is no factory preset: never a path at the root.
    if (root.isEmpty())
        return QString();
    return root + QLatin1Char('/') + folder + QLatin1Char('/') + fileName + QStringLiteral(".f1s");
}

void PresetSelection::reloadInfo()
{
    // The fallback is set first, so each early return below leaves the custom word and an empty
    // category.
    name = customWord();
    category.clear();
    const QString path = filePath();
    if (path.isEmpty())
        return;
    MediaParams document;
    if (!MediaParams::load(path, MediaParams::FormatXml, document, false))
        return;
    // Read into locals, so the fields change only if settingInfo() succeeds.
    QString readName;
    QString readCategory;
    QString description;
    if (document.settingInfo(folder, readName, readCategory, description)) {
        name = readName;
        category = readCategory;
    }
}

QString PresetSelection::displayName()
{
    if (name.isEmpty())
        reloadInfo();
    return name;
}

QString PresetSelection::displayCategory()
{
    // An empty category can also be the true result, so such a preset is read again on each call.
    // The reload replaces name as well.
    if (category.isEmpty())
        reloadInfo();
    return category;
}

bool PresetSelection::isCustom()
{
    if (kind == PresetKind::Custom || kind == PresetKind::Custom_Factory)
        return true;
    // Catches a Factory or User selection whose document cannot be read, since its name is then
    // the custom word.
    return displayName() == customWord();
}

void PresetSelection::assign(PresetKind newKind, const QString&, const QString& newName, const QString& newCategory,
                             const QString& newFileName)
{
    // Must run before kind and name are overwritten. Going from User "Soft" to Custom keeps User
    // and "Soft" as the base; another Custom assignment skips this and leaves them alone.
    if (newKind == PresetKind::Custom && kind != PresetKind::Custom) {
        baseKind = kind;
        previousName = name;
    }
    kind = newKind;
    name = newName;
    category = newCategory;
    // A plain name is expected here and gets escaped, whereas fromString() takes its file name as
    // already escaped.
    fileName = SettingsManager::EscapeFileName(newFileName);
}
