#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "library/presets/ISettingsScene.h"
#include "library/presets/ISettingsWindow.h"
#include "params/IFilterHost.h"
#include "tests/support/UserFolderHost.h"

using PresetsTestHost = UserFolderHost;

// Temporary factory and user folders, the host pointed at them and the
// filter module made; the two settings roots are factoryRoot and userRoot.
class PresetFolders
{
public:
    PresetFolders();
    ~PresetFolders();

    QString factoryRoot; // .../Quarrow/Lumetra 6/Lumetra under the factory folder
    QString userRoot;    // the same under the user folder
    QString factoryData; // the factory data folder (LUMETRA_FACTORY_DIR)
    QString userData;    // the user data folder

private:
    QTemporaryDir m_dir;
};

PresetsTestHost& presetsHost();

// Writes a setting document of this application.
void writeLook(const QString& path, const QString& name, const QString& category,
               const QString& description = QString(), const QString& filter = QStringLiteral("Lumetra"),
               const QString& extraParams = QString());
QByteArray fileBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A browser scene that records what the library asks of it and shows the
// settings in the order they were added.
class RecordingScene : public ISettingsScene
{
public:
    void clearSettings() override;
    void addSetting(const QString& key, const QString& category, const QString& name, const QString& tooltip) override;
    void setSettingData(const QString& key, int dataKey, const QVariant& value) override;
    void removeSetting(const QString& key) override;
    void selectSetting(const QString& key) override;
    void clearSelection() override { selected.clear(); }
    QString currentKey() const override { return selected; }
    QStringList settingKeysInOrder() const override { return shown; }
    void showAll() override { calls << QStringLiteral("showAll"); }
    void showUser() override { calls << QStringLiteral("showUser"); }
    void refreshThumbnail(const QString& key) override { calls << QStringLiteral("refresh ") + key; }

    QStringList shown;
    QMap<QString, QMap<int, QVariant>> data;
    QString selected;
    QStringList calls;
};

// A window whose dialogs answer from queues the test fills.
class FakeWindow : public ISettingsWindow
{
public:
    MediaParamsPtr currentParameters() const override { return params; }
    void currentParametersForSave(MediaParams& out) const override;
    void setModifiedFlag(bool modified) override { modifiedFlags << modified; }
    bool undoInProgress() const override { return false; }
    void updateWindowTitle() override { ++titleUpdates; }
    bool runEditDialog(SettingEditRequest& request) override;
    bool askQuestion(const QString& text) override;
    // Asks (as "replace <name>") only when a file is at path, as the window does.
    bool confirmReplace(const QString& path, const QString& displayName) override;
    void showCritical(const QString& text) override { messages << QStringLiteral("critical: ") + text; }
    void showWarning(const QString& text) override { messages << QStringLiteral("warning: ") + text; }
    void showInformation(const QString& text) override { messages << QStringLiteral("information: ") + text; }
    QString chooseFolder(const QString& start) override;
    QString askText(const QString& title, const QString& label, const QString& proposed) override;

    MediaParamsPtr params;
    // Each edit dialog takes the next answer; none left: cancelled.
    QList<SettingEditRequest> editAnswers;
    QList<SettingEditRequest> editRequests;
    QList<bool> answers; // questions; none left: No
    QStringList questions;
    QStringList messages;
    QStringList folders; // chooseFolder answers
    QStringList startFolders;
    QStringList texts; // askText answers
    QList<bool> modifiedFlags;
    int titleUpdates = 0;
};
