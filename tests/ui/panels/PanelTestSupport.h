#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "library/presets/ISettingsWindow.h"
#include "params/IFilterHost.h"
#include "ui/controls/ParameterControl.h"

// Factory and user data folders of the test's own, the host and the filter
// module pointed at them. factoryPanel and userPanel are the colour filter's
// preset folders.
class PanelFolders
{
public:
    explicit PanelFolders(bool withFactory = true);
    ~PanelFolders();

    QString factoryData;
    QString userData;
    QString factoryPanel;
    QString userPanel;

private:
    QTemporaryDir m_dir;
};

// A partial preset document of a panel folder; params are "<param ...>" lines.
void writePanelPreset(const QString& path, const QString& folder, const QString& name, const QString& category,
                      const QString& params, const QString& description = QStringLiteral("A preset"));

// A parameter control for chosen keys: shows values silently, edit() acts like a user.
class FakeControl : public ParameterControl
{
    Q_OBJECT
public:
    explicit FakeControl(QVector<int> keys, QWidget* parent = nullptr);
    QVector<int> GetKeys() const override { return keys; }
    void edit(int key, const QVariant& value);

    QMap<int, QVariant> shown;

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    QVector<int> keys;
};

// The window: holds the current parameters, records every value and undo
// step it receives from a connected control, and answers dialogs from queues.
class RecordingWindow : public QObject, public ISettingsWindow
{
    Q_OBJECT
public:
    RecordingWindow();
    void bind(QObject* control);

    MediaParamsPtr currentParameters() const override { return params; }
    void currentParametersForSave(MediaParams& out) const override { out = *params; }
    void setModifiedFlag(bool modified) override { params->setValue(fourCharCodeSEmo(), modified); }
    bool undoInProgress() const override { return undoing; }
    void updateWindowTitle() override { ++titleUpdates; }
    bool runEditDialog(SettingEditRequest& request) override;
    bool askQuestion(const QString& text) override;
    // Asks (as "replace <name>") only when a file is at path, as the window does.
    bool confirmReplace(const QString& path, const QString& displayName) override;
    void showCritical(const QString& text) override { messages << text; }
    void showWarning(const QString& text) override { messages << text; }
    void showInformation(const QString& text) override { messages << text; }
    QString chooseFolder(const QString&) override { return QString(); }
    QString askText(const QString&, const QString&, const QString&) override { return QString(); }

    static int fourCharCodeSEmo();

    MediaParamsPtr params;
    QStringList events; // "V <key> <value>" and "U"
    QList<SettingEditRequest> editAnswers;
    QList<SettingEditRequest> editRequests;
    QList<bool> answers;
    QStringList questions;
    QStringList messages;
    bool undoing = false;
    int titleUpdates = 0;

public slots:
    void OnUIParameterChanged(int key, QVariant value);
    void AddStepToUndoStack();
};

QString keyText(int key);
