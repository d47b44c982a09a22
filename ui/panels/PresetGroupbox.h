/*
 * Declares the widget that offers the partial presets of one effect panel and holds that panel's
 * child controls. The current choice is kept as a PresetSelection, next to the combo box and the
 * two menus that present it. The slots take in menu choices and changed control values, while a
 * second selection and parameter set are held beside the live ones as a snapshot.
 */
#pragma once

#include <vector>

#include <QMap>
#include <QPointer>
#include <QString>

#include "params/MediaParams.h"
#include "ui/controls/ParameterControl.h"
#include "ui/panels/PresetSelection.h"

class DisclosureLayout;
class ISettingsWindow;
class PresetComboBox;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The preset chooser of one effect panel: a parameter control whose only key
// is the panel's preset parameter, holding the panel's controls. Choosing a
// partial preset hands its values to the controls and the window; changing
// a control by hand turns the selection into a changed one ("Yellow*").
class PresetGroupbox : public ParameterControl
{
    Q_OBJECT

public:
    PresetGroupbox(int presetKey, int disclosureId, ISettingsWindow* window, const QString& title,
                   const QString& comboToolTip, const QString& folder, bool addContent);
    ~PresetGroupbox() override;

    void AddControl(ParameterControl* control, bool alwaysVisible, bool addToLayout);
    void SetSeparator(QWidget* separator);
    QVector<int> GetKeys() const override;
    void ResetToDefaults() override;
    void RebuildPresetMenu();
    std::vector<int> AllControlKeys() const;
    QStringList UserCategories() const;

    void LoadPreset(PresetKind kind, const QString& text, bool preview);
    void ApplyPresetValues(const MediaParams& document);
    void UpdateDisplay();

    // The reference is const, but displayName(), displayCategory() and isCustom() may load the
    // document and are not const, so a caller that needs them must work on a copy.
    const PresetSelection& Selection() const { return selection; }
    PresetComboBox* Combo() const { return presetCombo; }
    QMenu* PresetMenu() const { return presetMenu; }
    QMenu* ManageMenu() const { return manageMenu; }
    QString Folder() const { return folder; }
    DisclosureLayout* Disclosure() const { return disclosureLayout; }

signals:
    void AddUndoStep();

public slots:
    void menu_hover(QAction* action);
    void SetValueWithKey(int in_key, QVariant val) override;
    virtual void ParameterControlChanged(int in_key, QVariant val);
    void FactoryPresetSelected();
    void UserPresetSelected();
    void PresetSelected(QAction* item);
    void SavePresetSelected();
    void DeletePresetSelected();
    void RenamePresetSelected();
    void SaveParameters();
    void RestoreParameters();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The map is a non-const reference, so menus entered during one call are still there for the
    // next call that is given the same map.
    bool AddPresetsFromFolder(PresetKind kind, const QString& path, QMenu* menu, QMap<QString, QMenu*>& categoryMenus);
    QString userPresetPath(const QString& category, const QString& name) const;

    QWidget* separator = nullptr;
    int presetKey;
    DisclosureLayout* disclosureLayout = nullptr;
    PresetSelection selection;
    QToolButton* manageButton = nullptr;
    PresetComboBox* presetCombo = nullptr;
    QLabel* presetLabel = nullptr;
    QString factoryRoot;
    QString userRoot;
    QString folder;
    QMenu* presetMenu = nullptr;
    QMenu* manageMenu = nullptr;
    ISettingsWindow* window = nullptr;
    // Factory and user categories have separate maps, so a category name that occurs in both can
    // have a menu in each.
    QMap<QString, QMenu*> factoryCategoryMenus;
    QMap<QString, QMenu*> userCategoryMenus;
    bool applyingPreset = false;
    QList<ParameterControl*> childControls;
    QGroupBox* titleBox = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QString comboToolTip;
    QVBoxLayout* outerLayout = nullptr;
    // QPointer turns null when the action is destroyed, for example with a cleared menu, so test
    // it before use.
    QPointer<QAction> lastHoveredAction;
    MediaParams snapshotParams;
    PresetSelection snapshotSelection;
};
