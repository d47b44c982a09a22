#pragma once

#include <QString>
#include <QStringList>

#include "params/MediaParams.h"

// The fields of the preset edit dialog ("Save Preset"): filled by the caller
// with what is proposed, and by the dialog with what the user accepted.
struct SettingEditRequest
{
    QString title; // empty: the dialog's own title
    QString name;
    QString category;
    QString description;
    QStringList categories; // the existing user categories
};

// What the preset library and the panel presets need of the effect window:
// its current parameters, its modified flag and title, its undo state, and
// the dialogs and message boxes that have the window as parent and the
// product word as caption. The window sits above this folder and implements
// it; the library does without one (every question then answers No).
class ISettingsWindow
{
public:
    virtual ~ISettingsWindow() = default;

    // The window's current parameter set; it exists as long as the window.
    virtual MediaParamsPtr currentParameters() const = 0;
    virtual void currentParametersForSave(MediaParams& out) const = 0;
    virtual void setModifiedFlag(bool modified) = 0;
    virtual bool undoInProgress() const = 0;
    virtual void updateWindowTitle() = 0;

    // The modal edit dialog; false when cancelled. It refuses an empty name
    // and a protected category itself, so the user keeps what was typed.
    virtual bool runEditDialog(SettingEditRequest& request) = 0;
    // Before a preset file at path is replaced: true when there is no file
    // or the user agrees; the question names displayName.
    virtual bool confirmReplace(const QString& path, const QString& displayName) = 0;
    // A question with Yes and No, Yes the default; true for Yes.
    virtual bool askQuestion(const QString& text) = 0;
    // Message boxes with OK. A window that is not on screen yet (the library
    // speaks while the window is built) shows them once it is, so they may
    // return before the user has read them.
    virtual void showCritical(const QString& text) = 0;
    virtual void showWarning(const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    // A folder chosen by the user, empty when cancelled.
    virtual QString chooseFolder(const QString& startFolder) = 0;
    // A new name for a panel preset, empty when cancelled.
    virtual QString askText(const QString& title, const QString& label, const QString& proposed) = 0;
};
