// The effect window's parameter flow: the current set and the controls that
// show it, the undo list of whole sets, the neutral and the last used
// settings, and saving the current set as a preset.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/controls/ParameterControl.h"
#include "ui/presets/SettingsWidget.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "ipc/host/IHostAdapter.h"
#include "library/media/DBManager.h"
#include "library/presets/SettingsManager.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

#include <QApplication>
#include <QSignalBlocker>

using namespace FilterWindowPrivate;

namespace {

// Set by every push of an undo step: the next stored change records the
// usage event of its key.
bool recordNextParamChange = true;

// The unsaved mark is the images' state, not part of a look: a save, or a
// look previewed in the preset browser and taken back, changes it in the
// window's set without an edit, and must not make the next end of an edit
// without a change a step of its own.
bool sameValues(const MediaParams& a, const MediaParams& b)
{
    MediaParams::ValueMap left = a.values();
    MediaParams::ValueMap right = b.values();
    left.remove(kKeyUnsavedChanges);
    right.remove(kKeyUnsavedChanges);
    return left == right;
}

} // namespace

void FilterWindow::OnUIParameterChanged(int key, QVariant value)
{
    // An edit belongs to the look applied to the images, not to the one the
    // preset browser previews under the pointer.
    if (!m_updatingControls && m_settingsWidget && m_settingsWidget->hoverPreviewShown()) {
        endHoverPreview();
        // The restored look put its own value into the edited key's controls.
        for (ParameterControl* control : m_controlListsByKey.value(key)) {
            const QSignalBlocker blocker(control);
            control->SetValueWithKey(key, value);
        }
    }
    if (MainScene* scene = mainScene())
        if (MediaListPtr selected = scene->selectedItems())
            for (const MediaItemPtr& item : *selected)
                item->SetParam(kKeyUnsavedChanges, true);
    if (!m_currentParams->boolValue(kKeyModified)) {
        if (!m_updatingControls) {
            countUiUsage(QStringLiteral("ParamModified"));
            m_modified = true;
            m_currentParams->setValue(kKeyModified, true);
            if (m_settingsWidget)
                m_settingsWidget->clearSelection();
        }
        updateWindowTitle();
    }
    if (!m_updatingControls) {
        if (recordNextParamChange) {
            countUiUsage(QStringLiteral("ParamModified:") + ParameterRegistry::instance().name(key));
            recordNextParamChange = false;
        }
        m_currentParams->setValue(key, value);
    }
    setControlValue(key, value);
}

void FilterWindow::pushUndoStep()
{
    if (m_undoIndex < 0) {
        m_undoIndex = 0;
        m_undoList.append(*m_currentParams);
        recordNextParamChange = true;
        return;
    }
    const int position = m_undoList.size() - 1 - m_undoIndex;
    if (position >= 0 && position < m_undoList.size() && sameValues(m_undoList.at(position), *m_currentParams))
        return;
    while (m_undoIndex > 0 && m_undoList.size() > 1) {
        m_undoList.removeLast();
        --m_undoIndex;
    }
    m_undoIndex = 0;
    m_undoList.append(*m_currentParams);
    recordNextParamChange = true;
}

void FilterWindow::AddStepToUndoStack()
{
    if (m_applyingUndo || m_updatingControls)
        return;
    pushUndoStep();
}

void FilterWindow::applyUndoEntry()
{
    // The step replaces the applied look, as an edit does: a look hovered in
    // the preset browser goes first, or leaving the browser would put back
    // the look from before the step.
    endHoverPreview();
    m_applyingUndo = true;
    // The step changes the selected images; it never carries the saved mark
    // that a save left in the sets pushed after it.
    auto step = std::make_shared<MediaParams>(m_undoList.at(m_undoList.size() - 1 - m_undoIndex));
    step->setValue(kKeyUnsavedChanges, true);
    emit newParameters(step);
    m_applyingUndo = false;
    if (m_settingsWidget)
        m_settingsWidget->selectSetting(m_currentParams->getString(kKeySettingCategory),
                                        m_currentParams->getString(kKeySettingName),
                                        m_currentParams->boolValue(kKeyUserSetting));
}

void FilterWindow::Undo()
{
    if (m_undoIndex + 1 >= m_undoList.size()) {
        QApplication::beep();
        return;
    }
    countUiUsage(QStringLiteral("UnDo"));
    ++m_undoIndex;
    applyUndoEntry();
    emit UndoOccured();
}

void FilterWindow::Redo()
{
    if (m_undoIndex < 1) {
        QApplication::beep();
        return;
    }
    countUiUsage(QStringLiteral("ReDo"));
    --m_undoIndex;
    applyUndoEntry();
    emit RedoOccured();
}

void FilterWindow::onNewParameters(MediaParamsPtr params)
{
    if (!params)
        return;
    MainScene* scene = mainScene();
    if (scene)
        scene->ForceAbortRenderingForSelectedImages();
    if (params != m_currentParams)
        *m_currentParams = *params;
    CopyCurrentParametersToControls();
    m_modified = params->boolValue(kKeyModified);
    m_currentParams->setValue(kKeyModified, m_modified);
    updateWindowTitle();
    const QString key = SettingsManager::instance()->FindSettingKey(m_currentParams->getString(kKeySettingCategory),
                                                                    m_currentParams->getString(kKeySettingName),
                                                                    m_currentParams->boolValue(kKeyUserSetting));
    if ((m_modified || key.isEmpty()) && m_settingsWidget)
        m_settingsWidget->clearSelection();
    if (scene) {
        scene->update(QRectF());
        updateWindowTitle();
        scene->refreshLayout();
    }
}

void FilterWindow::CopyCurrentParametersToControls()
{
    m_updatingControls = true;
    const MediaParams snapshot = *m_currentParams;
    for (int key : snapshot.keys()) {
        const QVariant value = snapshot.value(key);
        for (ParameterControl* control : m_controlListsByKey[key]) {
            const bool blocked = control->blockSignals(true);
            control->SetValueWithKey(key, value);
            control->blockSignals(blocked);
        }
        setControlValue(key, value);
    }
    m_updatingControls = false;
}

void FilterWindow::setControlValue(int key, QVariant value)
{
    const QList<ParameterControl*> controls = m_controlsByKey.values(key);
    if (controls.size() < 2)
        return;
    for (ParameterControl* control : controls)
        control->SetValueWithKey(key, value);
}

void FilterWindow::setModifiedFlag(bool val)
{
    m_modified = val;
    m_currentParams->setValue(kKeyModified, val);
    updateWindowTitle();
}

void FilterWindow::copyParameters(const MediaParams& from, MediaParams& to)
{
    to = from;
    // A pasted look changes the image it lands on, even when it was copied
    // from one that was saved since.
    to.setValue(kKeyUnsavedChanges, true);
}

void FilterWindow::endHoverPreview()
{
    if (m_settingsWidget)
        m_settingsWidget->endHoverPreview();
}

void FilterWindow::currentParametersForSave(MediaParams& out) const
{
    out = *m_currentParams;
}

// ---------------------------------------------------------------- neutral and last used

void FilterWindow::LoadNeutralSettings(bool addUndo)
{
    m_currentParams->clear();
    emit newParameters(m_currentParams);
    m_currentParams->completedWithDefaults();
    CopyCurrentParametersToControls();
    if (addUndo && !m_applyingUndo && !m_updatingControls)
        pushUndoStep();
    if (MainScene* scene = mainScene())
        scene->update(QRectF());
}

void FilterWindow::LoadLastSettings()
{
    const QString text = WindowSettings(WindowSettings::Filter).value(QLatin1String(Preferences::kLastUsed)).toString();
    if (!text.isEmpty()) {
        // The reader merges a document's names into the language maps the set
        // already holds: the window's set holds the factory default's names
        // under the language of the start, and merged they would name the
        // look "Factory Default" in that language (and be stored so again at
        // the next close). The stored look's names are its own.
        MediaParams::ValueMap kept = m_currentParams->values();
        for (const int key : {kKeyLanguageNames, kKeyLanguageCategories, kKeyLanguageDescriptions})
            kept.remove(key);
        m_currentParams->clear();
        m_currentParams->assignFrom(kept);
        MediaParams::parse(text.toUtf8(), MediaParams::FormatXml, *m_currentParams, false);
        m_currentParams->completedWithDefaults();
        CopyCurrentParametersToControls();
        if (hostKind() == IHostAdapter::PluginSession) {
            const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
            if (items && !items->isEmpty()) {
                items->first()->SetParams(m_currentParams);
                items->first()->SetParam(kKeyUnsavedChanges, true);
            }
        }
    }
    if (MainScene* scene = mainScene())
        scene->update(QRectF());
}

void FilterWindow::ResetWasPressed()
{
    if (MainScene* scene = mainScene()) {
        scene->ForceAbortRenderingForSelectedImages();
        scene->update(QRectF());
    }
}

void FilterWindow::RevertButtonPressed()
{
    countUiUsage(QStringLiteral("RevertPressed"));
}

// ---------------------------------------------------------------- presets

bool FilterWindow::saveCurrentPreset()
{
    return SettingsManager::instance()->SaveCurrent(false);
}

void FilterWindow::Save()
{
    // The dialog proposes, and the file holds, the applied look.
    endHoverPreview();
    // A cancelled save keeps the modified mark: the set still differs from
    // every saved preset.
    if (saveCurrentPreset())
        m_currentParams->setValue(kKeyModified, false);
    updateWindowTitle();
}

void FilterWindow::onSaveCurrentSettings()
{
    endHoverPreview();
    emit SaveCurrentSettings();
    updateWindowTitle();
}

void FilterWindow::stepSetting(int direction)
{
    if (!m_settingsWidget)
        return;
    if (direction > 0)
        m_settingsWidget->selectNextSetting();
    else
        m_settingsWidget->selectPreviousSetting();
}
