#pragma once

#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTextBrowser;
class QTimer;

// The licence agreement and its agree box.
class LicenseView : public QWidget
{
    Q_OBJECT
public:
    LicenseView(InstallModel& model, QWidget* parent = nullptr);
    static QString licenceText();
    QCheckBox* agreeBox() const { return m_agree; }

private:
    QCheckBox* m_agree;
};

// The host programs found, each with a check box.
class ChooseHostView : public QWidget, public IInstallModelChangedNotify
{
    Q_OBJECT
public:
    ChooseHostView(InstallModel& model, QWidget* parent = nullptr);
    void OnModelEvent(int code) override;
    QListWidget* list() const { return m_list; }
    void reset();

private:
    InstallModel& m_model;
    QListWidget* m_list;
};

// Two plug-in folders typed or chosen by the user.
class CustomInstallView : public QWidget
{
    Q_OBJECT
public:
    CustomInstallView(InstallModel& model, const RegistryStore& registry, QWidget* parent = nullptr);
    QLineEdit* folder64() const { return m_edit64; }
    QLineEdit* folder32() const { return m_edit32; }
    void refresh();

private:
    void folderChanged();

    InstallModel& m_model;
    const RegistryStore& m_registry;
    CustomHost m_host32{false};
    CustomHost m_host64{true};
    QLineEdit* m_edit32;
    QLineEdit* m_edit64;
};

class ChooseShortcutsView : public QWidget
{
    Q_OBJECT
public:
    ChooseShortcutsView(InstallModel& model, QWidget* parent = nullptr);
    void refresh();
    QCheckBox* desktopBox() const { return m_desktop; }
    QCheckBox* startMenuBox() const { return m_startMenu; }

private:
    InstallModel& m_model;
    QCheckBox* m_desktop;
    QCheckBox* m_startMenu;
};

// Tells which selected host or the program is still running.
class HostIsRunningView : public QWidget
{
    Q_OBJECT
public:
    HostIsRunningView(InstallModel& model, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    InstallModel& m_model;
    QLabel* m_text;
    QTimer* m_poll;
};

// Runs the installation and shows its progress.
class ProgressView : public QWidget, public IInstallProgressEventSink
{
    Q_OBJECT
public:
    ProgressView(InstallModel& model, InstallJob& job, QWidget* parent = nullptr);
    void start();
    void OnInstallEvent(int code) override;
    // Asked after a failure: whether to go on. A message box by default.
    std::function<bool(const QString&)> askContinue;
    QString lastFailure() const { return m_lastFailure; }

private:
    InstallModel& m_model;
    InstallJob& m_job;
    QLabel* m_label;
    QProgressBar* m_bar;
    QString m_lastFailure;
};

class CompleteView : public QWidget
{
    Q_OBJECT
public:
    CompleteView(RegistryStore& registry, QWidget* parent = nullptr);
    QCheckBox* onlineHelpBox() const { return m_help; }

private:
    QCheckBox* m_help;
};

class ErrorView : public QWidget
{
    Q_OBJECT
public:
    ErrorView(ProgressView& progress, QWidget* parent = nullptr);
    void refresh();

private:
    ProgressView& m_progress;
    QLabel* m_text;
};

class NotAdminView : public QWidget
{
    Q_OBJECT
public:
    explicit NotAdminView(const QString& folder, QWidget* parent = nullptr);
};
