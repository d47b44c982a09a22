/*
 * Manages the presets of one panel: it lists them from the factory and user folders, applies them
 * to the child controls, and saves, renames and deletes the user's own. The member selection says
 * which preset is in force, and its text form is both the value of presetKey and the data of each
 * menu action. Opening the menu takes a snapshot, hovering applies a preset as a preview, and
 * closing puts the snapshot back; a real choice goes through LoadPreset() with preview off, which
 * records it. A child's own change turns the selection into a custom one, unless a preset is being
 * applied. Changes to the preset files end in RebuildPresetMenu(), which reads both folders again.
 */
#include "ui/panels/PresetGroupbox.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/qt/FolderListing.h"
#include "library/presets/ISettingsWindow.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/SettingKeys.h"
#include "ui/panels/DisclosureLayout.h"
#include "ui/panels/PresetComboBox.h"

namespace {

QString factoryDataFolder()
{
    return GeneralFilter::current ? GeneralFilter::current->factorySettingsFolder()
                                  : GeneralFilter::factoryDataFolder();
}

QString userDataFolder()
{
    // Empty when no filter is current; the callers then leave out the user folder and its menu
    // section.
    return GeneralFilter::current ? GeneralFilter::current->userSettingsFolder() : QString();
}

QString doubledAmpersands(QString text)
{
    // Menus read a single "&" as a mnemonic mark, so "Black & White" must be given as "Black &&
    // White" to show as written.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QVariantMap oneLanguage(const QString& text)
{
    QVariantMap map;
    // Names, categories and descriptions are stored as maps from language to text; this one has a
    // single entry, for the language of the interface.
    map.insert(filterHost().uiLanguage(), text);
    return map;
}

QString withoutExtension(const QString& fileName)
{
    // The suffix has four characters, so "Soft.f1s" becomes "Soft"; a name without it is returned
    // as it is.
    return fileName.endsWith(QLatin1String(".f1s")) ? fileName.left(fileName.size() - 4) : fileName;
}

QString userPresetFileName(const QString& category, const QString& name)
{
    return withoutExtension(SettingsManager::SettingFileName(category, name));
}

// A name that makes no file name is refused, and an existing preset is
// replaced only when the user agrees; either way the user is told.
bool mayWritePreset(ISettingsWindow* window, const QString& category, const QString& name, const QString& path)
{
    const QString problem = SettingsManager::FileNameProblem(category, name);
    if (!problem.isEmpty()) {
        window->showCritical(problem);
        return false;
    }
    return window->confirmReplace(path, name);
}

// The installed presets that switch a panel off or leave it neutral are
// named with a leading "*" so that they come first in the menu ("*Off",
// "*Neutral"). A user preset made from one is the user's own look: it is
// proposed without that mark, as it would otherwise read as a changed
// preset and stand among the installed ones.
QString proposedUserName(QString name, PresetKind kind)
{
    if (kind == PresetKind::Factory || kind == PresetKind::Custom_Factory) {
        // Removes a whole run of marks: "**Off" becomes "Off". A name made of marks alone comes
        // out empty, which SavePresetSelected() replaces with a default.
        while (name.startsWith(QLatin1Char('*')))
            name.remove(0, 1);
    }
    return name;
}

QString cannotDeleteMessage(const QString& path)
{
    // A free function has no tr() of its own; the class's version keeps the text in the same
    // translation context.
    return PresetGroupbox::tr("The file '%1' could not be deleted.\n Please make sure it is writable and that "
                              "is not opened by another process.")
        .arg(path);
}

} // namespace

PresetGroupbox::PresetGroupbox(int presetKey, int disclosureId, ISettingsWindow* window, const QString& title,
                               const QString& comboToolTip, const QString& folder, bool addContent)
    : presetKey(presetKey)
    , folder(folder)
    , window(window)
    , comboToolTip(comboToolTip)
{
    setObjectName(QStringLiteral("presetGroupBox"));
    factoryRoot = factoryDataFolder();
    userRoot = userDataFolder();
    if (!userRoot.isEmpty())
        QDir().mkpath(userRoot + QLatin1Char('/') + folder);

    presetMenu = new QMenu(this);
    manageMenu = new QMenu(this);

    outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(2, 0, 0, 0);
    outerLayout->setSpacing(2);
    contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(8, 6, 5, 6);
    if (!title.isEmpty()) {
        titleBox = new QGroupBox(title, this);
        titleBox->setLayout(contentLayout);
        outerLayout->addWidget(titleBox);
    } else {
        outerLayout->addLayout(contentLayout);
    }
    disclosureLayout = new DisclosureLayout(disclosureId);
    disclosureLayout->setSpacing(2);

    presetLabel = new QLabel(tr("Preset: "), this);
    presetLabel->setToolTip(tr("Preset for the controls below"));

    manageButton = new QToolButton(this);
    manageButton->setPopupMode(QToolButton::InstantPopup);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/manage_preset.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    manageButton->setIcon(icon);
    if (!QFile::exists(QStringLiteral(":/icons/manage_preset.png")))
        manageButton->setText(QStringLiteral("\u2261")); // until the icons are installed
    manageButton->setMenu(manageMenu);
    manageButton->setObjectName(QStringLiteral("managePresetButton"));
    manageButton->setToolTip(tr("Manage Presets"));
    manageButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    manageButton->setAutoRaise(true);

    presetCombo = new PresetComboBox(this);
    presetCombo->setFocusPolicy(Qt::StrongFocus);
    presetCombo->setToolTip(comboToolTip);
    presetCombo->setFrame(true);
    // These two connections make the hover preview reversible: values and selection are saved as
    // the menu opens and put back as it closes.
    connect(presetCombo, &PresetComboBox::menuExpanded, this, &PresetGroupbox::SaveParameters);
    connect(presetCombo, &PresetComboBox::menuCollapsed, this, &PresetGroupbox::RestoreParameters);
    connect(presetCombo, &PresetComboBox::movetoItem, this, &PresetGroupbox::PresetSelected);
    presetCombo->clear();
    // The combo has just this item, and UpdateDisplay() rewrites its text at index 0, so it must
    // exist before RebuildPresetMenu() runs.
    presetCombo->addItem(QIcon(), selection.displayName());

    RebuildPresetMenu();

    auto* header = new QHBoxLayout;
    header->addWidget(presetLabel);
    header->addWidget(presetCombo, 2);
    header->addWidget(manageButton);
    header->addStretch(0);
    disclosureLayout->setHeaderLayout(header);
    if (addContent)
        contentLayout->addLayout(disclosureLayout);
    setFocusProxy(presetCombo);
}

PresetGroupbox::~PresetGroupbox()
{
    // Without addContent the layout was never put into another one and has no parent to delete it,
    // unless the caller has placed it since. With a parent, deletion is left to that parent.
    if (!disclosureLayout->parent())
        delete disclosureLayout;
}

void PresetGroupbox::AddControl(ParameterControl* control, bool alwaysVisible, bool addToLayout)
{
    if (addToLayout)
        disclosureLayout->AddWidget(control, alwaysVisible);
    // The link runs both ways. A change in the child may turn the preset into a custom one, and
    // this group's ValueChanged goes to all children, each of which has to pick out its own keys.
    // A control that is not added to the layout is still driven like this.
    connect(control, &ParameterControl::ValueChanged, this, &PresetGroupbox::ParameterControlChanged);
    connect(this, &ParameterControl::ValueChanged, control, &ParameterControl::SetValueWithKey);
    childControls.append(control);
}

void PresetGroupbox::SetSeparator(QWidget* rule)
{
    separator = rule;
    // Hidden until showEvent(), so that the rule does not stand alone while the group is not
    // visible.
    if (separator)
        separator->hide();
}

void PresetGroupbox::showEvent(QShowEvent* event)
{
    ParameterControl::showEvent(event);
    if (separator)
        separator->show();
}

void PresetGroupbox::hideEvent(QHideEvent* event)
{
    ParameterControl::hideEvent(event);
    if (separator)
        separator->hide();
}

QVector<int> PresetGroupbox::GetKeys() const
{
    return {presetKey};
}

void PresetGroupbox::ResetToDefaults()
{
    for (ParameterControl* control : qAsConst(childControls))
        control->ResetToDefaults();
    // The own key last: the children's resets may have turned the selection into a changed one.
    ParameterControl::ResetToDefaults();
}

// The children's keys in the order they were added, without presetKey. This list decides what a
// preset applies, what a saved file holds and what the snapshot keeps.
std::vector<int> PresetGroupbox::AllControlKeys() const
{
    std::vector<int> keys;
    for (ParameterControl* control : childControls) {
        for (int key : control->GetKeys())
            keys.push_back(key);
    }
    return keys;
}

// ---- Menu -----------------------------------------------------------------

void PresetGroupbox::RebuildPresetMenu()
{
    presetMenu->clear();
    // Clearing the menu does not delete the submenus made by addMenu(), which are child objects of
    // it. Their actions are parented to them and go with them.
    qDeleteAll(factoryCategoryMenus);
    qDeleteAll(userCategoryMenus);
    factoryCategoryMenus.clear();
    userCategoryMenus.clear();
    // The action it pointed to may have just been deleted.
    presetCombo->setCurrentAction(nullptr);

    // Without a factory data folder there is no factory section, and nothing
    // is created outside the data folders.
    if (!factoryRoot.isEmpty()) {
        const QString path = factoryRoot + QLatin1Char('/') + folder;
        QDir().mkpath(path);
        // The heading is added after at least one usable factory preset, so it does not stand
        // above the user's presets without need.
        if (AddPresetsFromFolder(PresetKind::Factory, path, presetMenu, factoryCategoryMenus))
            presetMenu->addSection(tr("User Settings"));
    }
    if (!userRoot.isEmpty()) {
        const QString path = userRoot + QLatin1Char('/') + folder;
        QDir().mkpath(path);
        AddPresetsFromFolder(PresetKind::User, path, presetMenu, userCategoryMenus);
    }
    // This method runs again after each save, rename or delete. Without the unique connection,
    // every rebuild would add one more call of menu_hover() per hover.
    connect(presetMenu, &QMenu::hovered, this, &PresetGroupbox::menu_hover, Qt::UniqueConnection);
    UpdateDisplay();
}

bool PresetGroupbox::AddPresetsFromFolder(PresetKind kind, const QString& path, QMenu* menu,
                                          QMap<QString, QMenu*>& categoryMenus)
{
    // Listed by suffix on the names' code units: a name filter of QDir
    // leaves out a preset whose file name is Latin-1.
    QStringList files;
    for (const QFileInfo& info : FolderListing::entries(path, FolderListing::Files, QStringLiteral(".f1s")))
        files.append(info.fileName());
    // Compared without the suffix, so that "Soft" comes before "Soft 2". With it, the "." after
    // "Soft" would sort behind the space and reverse the two.
    std::stable_sort(files.begin(), files.end(),
                     [](const QString& a, const QString& b) { return a.left(a.size() - 4) < b.left(b.size() - 4); });
    bool accepted = false;
    for (const QString& file : qAsConst(files)) {
        MediaParams document;
        QString name;
        QString category;
        QString description;
        // A file that cannot be read, or that gives no setting information for this folder, is
        // passed over and does not count as accepted.
        if (!MediaParams::load(path + QLatin1Char('/') + file, MediaParams::FormatXml, document, false) ||
            !document.settingInfo(folder, name, category, description))
            continue;
        accepted = true;
        auto* action = new QAction(doubledAmpersands(name), menu);
        if (category.isEmpty()) {
            menu->addAction(action);
        } else {
            const QString title = doubledAmpersands(category);
            // Keyed by the title with doubled "&", which UserCategories() turns back. The first
            // preset of a category creates the submenu and later ones join it.
            QMenu* sub = categoryMenus.value(title);
            if (!sub) {
                sub = menu->addMenu(title);
                categoryMenus.insert(title, sub);
            }
            // Created as a child of the main menu; the new parent makes it go away together with
            // its submenu.
            action->setParent(sub);
            sub->addAction(action);
        }
        connect(action, &QAction::triggered, this,
                kind == PresetKind::Factory ? &PresetGroupbox::FactoryPresetSelected
                                            : &PresetGroupbox::UserPresetSelected);
        if (!description.isEmpty())
            action->setToolTip(description);
        action->setCheckable(true);
        // The text form of a selection, from which hovering, clicking and key steps all rebuild
        // the preset to load.
        action->setData(PresetSelection(kind, folder, withoutExtension(file)).toString());
        // The kind counts too, so a user preset that shares its name with a factory one does not
        // get that one's mark.
        if (selection.displayName() == name && selection.kind == kind) {
            action->setChecked(true);
            presetCombo->setCurrentAction(action);
        }
    }
    return accepted;
}

void PresetGroupbox::menu_hover(QAction* action)
{
    // Moving within the same entry would otherwise load and apply the file again.
    if (action != lastHoveredAction) {
        const QString text = action->data().toString();
        PresetSelection parsed;
        parsed.fromString(text, folder);
        LoadPreset(parsed.kind, text, true);
    }
    lastHoveredAction = action;
}

// ---- State ----------------------------------------------------------------

void PresetGroupbox::UpdateDisplay()
{
    const bool custom = selection.isCustom();
    const QString display = selection.displayName();
    // The actions carry their names with "&" doubled (no mnemonics).
    const QString actionText = doubledAmpersands(display);
    QAction* checked = nullptr;
    auto mark = [&](QAction* action) {
        // A custom selection ticks nothing. The combo's current action is then null, and Up and
        // Down have no starting point until a preset is chosen.
        const bool on = !custom && action->text() == actionText;
        action->setChecked(on);
        if (on)
            checked = action;
    };
    for (QAction* action : presetMenu->actions()) {
        if (action->menu()) {
            for (QAction* inner : action->menu()->actions())
                mark(inner);
        }
        // Reached by submenu entries too, besides the presets placed directly in the menu.
        if (!action->isSeparator())
            mark(action);
    }
    presetCombo->setCurrentAction(checked);
    // Set again on each update so that submenus created by a rebuild get the combo's event filter
    // as well.
    presetCombo->setPresetMenu(presetMenu);

    QString text = display;
    // A changed preset "Soft" is shown as "Soft*". The plain custom word already says that no
    // preset is in force and gets no star.
    if ((selection.kind == PresetKind::Custom || selection.kind == PresetKind::Custom_Factory) &&
        display != PresetSelection::customWord())
        text += QLatin1Char('*');
    presetCombo->setItemText(0, text);

    manageMenu->clear();
    const bool user = selection.kind == PresetKind::User;
    QAction* save = manageMenu->addAction(tr("Save As Preset"), this, &PresetGroupbox::SavePresetSelected);
    QAction* remove = manageMenu->addAction(tr("Delete"), this, &PresetGroupbox::DeletePresetSelected);
    QAction* rename = manageMenu->addAction(tr("Rename"), this, &PresetGroupbox::RenamePresetSelected);
    for (QAction* action : {save, remove, rename})
        action->setData(display);
    // Factory presets and changed ones can be saved under a name, but not deleted or renamed.
    remove->setEnabled(user);
    rename->setEnabled(user);
}

void PresetGroupbox::SetValueWithKey(int in_key, QVariant val)
{
    // Takes the stored selection over for display; the preset's values are not loaded here, as
    // they arrive under their own keys.
    if (in_key != presetKey)
        return;
    selection.fromString(val.toString(), folder);
    UpdateDisplay();
}

void PresetGroupbox::ParameterControlChanged(int, QVariant)
{
    // While a preset is applied, the children may report their new values back. Without this flag
    // the preset would mark itself as changed.
    if (applyingPreset)
        return;
    // Already marked as changed: the first edit did the switch, and later ones have nothing to
    // add.
    if (selection.kind == PresetKind::Custom || selection.kind == PresetKind::Custom_Factory)
        return;
    if (selection.displayName() == PresetSelection::customWord())
        return;
    // During an undo or redo the kind is left alone, so that stepping back through values does not
    // mark the preset as changed.
    if (!window || !window->undoInProgress()) {
        const PresetKind newKind =
            selection.kind == PresetKind::Factory ? PresetKind::Custom_Factory : PresetKind::Custom;
        // For a user preset the name it started from is noted before the kind changes.
        if (newKind == PresetKind::Custom) {
            selection.baseKind = PresetKind::User;
            selection.previousName = selection.displayName();
        }
        selection.displayCategory();
        selection.kind = newKind;
        selection.fileName = SettingsManager::EscapeFileName(selection.fileName);
        UpdateDisplay();
    }
    emit ValueChanged(presetKey, selection.toString());
}

// The kind argument is not used; the kind comes from the text. With preview set, values and
// selection change but no preset key, undo step or snapshot is recorded, so RestoreParameters()
// can take it all back.
void PresetGroupbox::LoadPreset(PresetKind, const QString& text, bool preview)
{
    const PresetSelection previous = selection;
    selection.fromString(text, folder);
    // A custom state has no preset file to load, so the earlier selection is put back and nothing
    // is applied.
    if (selection.kind == PresetKind::Custom || selection.kind == PresetKind::Custom_Factory ||
        selection.displayName() == PresetSelection::customWord()) {
        selection = previous;
        return;
    }
    MediaParams document;
    if (!MediaParams::load(selection.filePath(), MediaParams::FormatXml, document, false)) {
        // Gone since its name was read: nothing was applied, so nothing is recorded.
        selection = previous;
        return;
    }
    ApplyPresetValues(document);
    if (preview)
        return;
    // Read again from the text, so the recorded value is the chosen preset even if a slot run by
    // ApplyPresetValues() altered the selection.
    selection.fromString(text, folder);
    emit ValueChanged(presetKey, selection.toString());
    emit AddUndoStep();
    // The snapshot must now hold the new preset: if the menu reports a collapse after this point,
    // RestoreParameters() would otherwise bring the old values back.
    SaveParameters();
}

void PresetGroupbox::ApplyPresetValues(const MediaParams& document)
{
    applyingPreset = true;
    const std::vector<int> keys = AllControlKeys();
    const MediaParams::ValueMap& values = document.values();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Sends just the keys some child control owns, so other entries of the document, such as
        // its names and descriptions, are passed over.
        for (int key : keys) {
            if (key == it.key())
                emit ValueChanged(key, it.value());
        }
    }
    applyingPreset = false;
}

void PresetGroupbox::FactoryPresetSelected()
{
    // The sender is set only while a signal is being delivered; a direct call finds null and does
    // nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    LoadPreset(PresetKind::Factory, action->data().toString(), false);
    UpdateDisplay();
}

void PresetGroupbox::UserPresetSelected()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    LoadPreset(PresetKind::User, action->data().toString(), false);
    UpdateDisplay();
}

void PresetGroupbox::PresetSelected(QAction* item)
{
    if (!item)
        return;
    // Reached from the combo's Up and Down keys, with the action passed as an argument and not
    // taken from sender(). The load is a full one, with its own undo step.
    const QString text = item->data().toString();
    PresetSelection parsed;
    parsed.fromString(text, folder);
    LoadPreset(parsed.kind, text, false);
    UpdateDisplay();
}

void PresetGroupbox::SaveParameters()
{
    snapshotParams.clear();
    // Without a window or parameters the snapshot stays empty, and a later restore brings back the
    // selection but no control values.
    const MediaParamsPtr current = window ? window->currentParameters() : nullptr;
    if (current) {
        for (int key : AllControlKeys()) {
            // A key with no current value is left out, so that restoring does not send an empty
            // value to its control.
            if (current->contains(key))
                snapshotParams.setValue(key, current->value(key));
        }
        snapshotParams.setValue(kKeyModified, current->value(kKeyModified));
    }
    snapshotSelection = selection;
}

void PresetGroupbox::RestoreParameters()
{
    // Values go first, then the selection that a preview had replaced, and its key after that.
    ApplyPresetValues(snapshotParams);
    selection = snapshotSelection;
    emit ValueChanged(presetKey, selection.toString());
    // Put back after the signals above, since whoever receives them may set the modified state.
    // Opening and closing the menu thus leaves the state as it was at the snapshot.
    const bool modified = snapshotParams.value(kKeyModified).toBool();
    if (window && window->currentParameters())
        window->currentParameters()->setValue(kKeyModified, modified);
    if (GeneralFilter::current && GeneralFilter::current->filter())
        GeneralFilter::current->filter()->setModified(modified, -1);
    if (window)
        window->updateWindowTitle();
}

// ---- Management -----------------------------------------------------------

QStringList PresetGroupbox::UserCategories() const
{
    QStringList categories;
    for (auto it = userCategoryMenus.constBegin(); it != userCategoryMenus.constEnd(); ++it) {
        // Undoes the doubling made for the menu, so "Black && White" is offered in the dialog as
        // "Black & White".
        if (it.value())
            categories.append(QString(it.key()).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    return categories;
}

QString PresetGroupbox::userPresetPath(const QString& category, const QString& name) const
{
    return SettingsManager::SettingFilePath(category, name, userDataFolder(), folder, QString(), false);
}

void PresetGroupbox::SavePresetSelected()
{
    if (!window || !window->currentParameters())
        return;
    const MediaParams values(*window->currentParameters());
    SettingEditRequest request;
    request.name = selection.displayName();
    request.category = selection.displayCategory();
    request.categories = UserCategories();
    // The word for an unnamed state is no useful preset name, so a neutral one is proposed.
    if (request.name == tr("Custom"))
        request.name = tr("New Setting");
    request.name = proposedUserName(request.name, selection.kind);
    // Catches a name that consisted of nothing but "*" marks.
    if (request.name.isEmpty())
        request.name = tr("New Setting");
    // The request works in both directions: it carries the proposals in and the user's entries
    // out. A false result leaves everything as it was.
    if (!window->runEditDialog(request))
        return;
    const QString name = request.name;
    const QString category = request.category;
    const QString description = request.description.trimmed();
    const QString path = userPresetPath(category, name);
    if (!mayWritePreset(window, category, name, path))
        return;
    MediaParams document;
    document.insert(kKeyLanguageNames, oneLanguage(name));
    document.insert(kKeyLanguageCategories, oneLanguage(category));
    document.insert(kKeyLanguageDescriptions, oneLanguage(description));
    // One entry for each child key, taken from the current parameters. The group's own presetKey
    // is not among them.
    for (int key : AllControlKeys())
        document.insert(key, values.value(key));
    QString reason;
    // A failed write returns before the selection is touched, so the display does not name a
    // preset that was not saved.
    if (!MediaParams::save(document, MediaParams::FormatXml, path, folder, false, &reason)) {
        window->showCritical(tr("The file %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    // Assigned before the rebuild, which compares each file with the selection to tick the new
    // preset. The preset key is sent last.
    selection.assign(PresetKind::User, folder, name, category, userPresetFileName(category, name));
    RebuildPresetMenu();
    emit ValueChanged(presetKey, selection.toString());
}

void PresetGroupbox::DeletePresetSelected()
{
    const QString name = selection.displayName();
    if (!window ||
        !window->askQuestion(tr("Are you sure you want to delete '") + name + tr("'? This operation cannot be undone")))
        return;
    const QString path = selection.filePath();
    // A file that is already gone counts as deleted; just a failed removal stops here, with the
    // selection unchanged.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        window->showCritical(cannotDeleteMessage(path));
        return;
    }
    // Kind and name are noted before the lines below overwrite them. The controls keep their
    // values: the preset is gone, but not the look it gave.
    if (selection.kind != PresetKind::Custom) {
        selection.baseKind = selection.kind;
        selection.previousName = selection.name;
    }
    selection.kind = PresetKind::Custom;
    selection.name = tr("Custom");
    selection.category.clear();
    selection.fileName = QStringLiteral("Custom");
    RebuildPresetMenu();
}

void PresetGroupbox::RenamePresetSelected()
{
    if (!window)
        return;
    SettingEditRequest request;
    request.name = selection.displayName();
    request.category = selection.displayCategory();
    request.categories = UserCategories();
    // Taken before the selection is reassigned, since it names the file to read now and to remove
    // at the end.
    const QString oldPath = selection.filePath();
    MediaParams document;
    if (!MediaParams::load(oldPath, MediaParams::FormatXml, document, false)) {
        // Writing now would turn the preset into one without values.
        window->showCritical(tr("The preset file '%1' could not be read.").arg(oldPath));
        return;
    }
    // Offers the existing description for editing, in the language of the interface.
    if (document.contains(kKeyLanguageDescriptions))
        request.description =
            document.value(kKeyLanguageDescriptions).toMap().value(filterHost().uiLanguage()).toString();
    if (!window->runEditDialog(request))
        return;
    const QString name = request.name;
    const QString category = request.category;
    const QString description = request.description.trimmed();
    const QString newPath = userPresetPath(category, name);
    if (!mayWritePreset(window, category, name, newPath))
        return;
    // The loaded document is kept and just its texts are replaced, so the preset's stored values
    // carry over unchanged, whatever the controls show now.
    document.setValue(kKeyLanguageNames, oneLanguage(name));
    document.setValue(kKeyLanguageDescriptions, oneLanguage(description));
    document.setValue(kKeyLanguageCategories, oneLanguage(category));
    QString reason;
    // The new file is written before the old one is removed, so a failed write still leaves the
    // preset under its old name.
    if (!MediaParams::save(document, MediaParams::FormatXml, newPath, folder, false, &reason)) {
        window->showCritical(
            tr("The file %1 could not be written: %2.").arg(QDir::toNativeSeparators(newPath), reason));
        return;
    }
    // If the path has not changed, for instance when just the description was edited, the file
    // just written is the old one and must stay. A failed removal is reported, but the rename
    // still goes through and the old file remains beside the new one.
    if (newPath != oldPath && QFileInfo::exists(oldPath) && !QFile::remove(oldPath))
        window->showCritical(cannotDeleteMessage(oldPath));
    selection.assign(PresetKind::User, folder, name, category, userPresetFileName(category, name));
    RebuildPresetMenu();
}
