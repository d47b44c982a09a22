#pragma once

#include "setup/engine/HeadlessSetup.h"
#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallStateController.h"
#include "setup/engine/Payload.h"
#include "setup/wizard/WizardPages.h"

#include <QMap>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// The caption numbers the frame shows for a wizard state: title, Next, Back.
struct WizardCaptions
{
    int title;
    int next;
    int back;
};
WizardCaptions CaptionsOf(int state);

// The installer's one window: title, page area and the Back, Next and
// Custom Install buttons, following the wizard's page sequence.
class InstallerWindow : public QWidget, public IStateChangeNotify, public IInstallModelChangedNotify
{
    Q_OBJECT
public:
    explicit InstallerWindow(const HeadlessOptions& options, QWidget* parent = nullptr);
    // canWriteMachineFolders false starts on the page that asks for root.
    InstallerWindow(const HeadlessOptions& options, bool canWriteMachineFolders, QWidget* parent = nullptr);
    ~InstallerWindow() override;

    void OnStateChanged(int from, int to) override;
    void OnSelectedHostsChanged() override;
    void OnLicenseAcceptedChanged() override { updateNextButton(); }
    void OnCustomInstallChanged() override { updateNextButton(); }
    void OnCustomFoldersChanged() override { updateNextButton(); }
    void OnModelEvent(int) override { updateNextButton(); }

    InstallModel& model() { return *m_model; }
    InstallStateController& stateController() { return m_states; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* customButton() const { return m_custom; }
    QWidget* page(int state) const { return m_pages.value(state); }
    ProgressView* progressView() const { return m_progress; }
    bool ended() const { return m_ended; }
    // The online-help address the Finish button opens.
    static QString onlineHelpAddress();

    QLabel* titleText() const { return m_title; }
    // Opens the online help at the end; as the desktop user by default.
    std::function<void(const QString&)> openUrl;

    void enableCustomInstall(); // Alt+C
    void confirmAndUninstall(); // Alt+U
    // The removal behind Alt+U, reading the logs where the install wrote
    // them; "" when done, else why not. result (when given): the removal's
    // (UninstallSequence::UninstallProduct).
    QString uninstallNow(int* result = nullptr);
    void showBillOfMaterials(); // Alt+B

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateNextButton();
    void updateCustomInstallButton();
    void placeButtons();
    void centreOnScreen();

    SetupEnvironment m_env;
    std::unique_ptr<RegistryStore> m_registry;
    std::unique_ptr<PayloadSource> m_payload;
    std::unique_ptr<InstallModel> m_model;
    InstallStateController m_states;
    std::unique_ptr<InstallModelController> m_modelController;
    std::unique_ptr<InstallJob> m_job;

    QLabel* m_title;
    QWidget* m_current = nullptr;
    QPixmap m_logo;
    QPushButton* m_next;
    QPushButton* m_back;
    QPushButton* m_custom;
    QMap<int, QWidget*> m_pages;
    ProgressView* m_progress = nullptr;
    bool m_ended = false;
    bool m_centred = false;
};
