// The effect window's notices and dialogs: notices above the preview, help
// and about, preferences and the user-settings import, feedback, the usage
// consent, and the preset library's questions and boxes.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/presets/EditSettingsDlg.h"
#include "ui/presets/SettingsWidget.h"
#include "ui/product/PreferencesDialog.h"
#include "ui/product/UsageConsent.h"
#include "ui/window/BetaFeedbackDialog.h"

#include "app/shell/AboutBox.h"
#include "app/shell/Analytics.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "library/presets/SettingsManager.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

using namespace FilterWindowPrivate;

namespace {

// What the desktop's opener means by its exit status.
QString openerStatusText(int status)
{
    switch (status) {
    case 1: return FilterWindow::tr("the address was not understood");
    case 3: return FilterWindow::tr("no web browser was found");
    case 4: return FilterWindow::tr("the web browser could not be started");
    default: return FilterWindow::tr("status %1").arg(status);
    }
}

void showAddressNotOpened(QWidget* window, const QUrl& address, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(),
                    FilterWindow::tr("Unable to open '%1'.").arg(address.toString()), QMessageBox::Ok, window);
    box.setInformativeText(
        FilterWindow::tr("The web browser did not open (%1). Please open the address above in a web browser.")
            .arg(reason));
    // So that the address can be copied into a browser.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool openInBrowser(const QUrl& address, QWidget* window)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt hands the address to xdg-open and calls that a success once the
    // opener runs; on a desktop without a browser the opener then fails on
    // its own with only a line on stderr. Run it here and wait for its
    // outcome instead, without holding the window.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // The opener may wait for the browser it starts: it belongs to the
        // application, not to the window, and goes when it ends.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        QPointer<QWidget> owner(window);
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                         [process, owner, address](int status, QProcess::ExitStatus how) {
                             process->deleteLater();
                             if (how == QProcess::NormalExit && status == 0)
                                 return;
                             if (owner)
                                 showAddressNotOpened(owner, address,
                                                      how == QProcess::NormalExit
                                                          ? openerStatusText(status)
                                                          : FilterWindow::tr("the opener stopped"));
                         });
        process->start(opener, {address.toString(QUrl::FullyEncoded)});
        if (process->waitForStarted(5000))
            return true;
        delete process;
        return false;
    }
#endif
    return QDesktopServices::openUrl(address);
}

} // namespace

// ---------------------------------------------------------------- notices

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType, QString infoUrl)
{
    m_notificationPanel->SetNotification(type, message, infoType, infoUrl);
    m_notificationPanel->ShowNotification();
}

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message, NotifyInfoType infoType)
{
    ShowNotifyPanel(type, message, infoType, QString());
}

void FilterWindow::ShowNotifyPanel(NotifyType type, QString message)
{
    ShowNotifyPanel(type, message, 0, QString());
}

void FilterWindow::HideNotifyPanel()
{
    m_notificationPanel->HideNotification();
}

void FilterWindow::updateAvailable(VxUpdateDetails details)
{
    const QString text = QStringLiteral("New Update Available!\r\nCurrentVersion: %1\r\nNew Version: %2")
                             .arg(details.currentVersion, details.newVersion);
    m_notificationPanel->SetNotification(3, text, 0, QString());
    m_notificationPanel->ShowNotification();
}

void FilterWindow::showOutOfMemoryMessage()
{
    if (m_outOfMemoryShown)
        return;
    m_outOfMemoryShown = true;
    BaseGraphicsApplication* app = application();
    QMessageBox::critical(app ? app->mainWindow() : nullptr, tr("Out of memory"),
                          tr("The program ran out of memory while opening a file. Some images will not be displayed "
                             "properly."),
                          QMessageBox::Ok);
}

// ---------------------------------------------------------------- help and preferences

void FilterWindow::OnHelpMenuAbout()
{
    countUiUsage(QStringLiteral("AboutBoxShown"));
    AboutBox box(this);
    box.exec();
}

void FilterWindow::Help()
{
    countUiUsage(QStringLiteral("HelpInvoked"));
    const QUrl address(BaseGraphicsApplication::helpUrl());
    // While the browser starts, OK, Enter, cancel and closing wait.
    if (m_okButton)
        m_okButton->setEnabled(false);
    if (m_exitButton)
        m_exitButton->setEnabled(false);
    m_openingHelp = true;
    if (!openInBrowser(address, this))
        showAddressNotOpened(this, address, tr("no web browser could be started"));
    if (m_okButton)
        m_okButton->setEnabled(true);
    if (m_exitButton)
        m_exitButton->setEnabled(true);
    m_openingHelp = false;
    // Save only while there is something to save: without photographs,
    // or without a selection, it stays disabled.
    updateOkCancelButtons();
}

PreferencesDialog* FilterWindow::createPreferencesDialog()
{
    return new PreferencesDialog(this);
}

void FilterWindow::ShowPreferences()
{
    countUiUsage(QStringLiteral("PreferencesInvoked"));
    std::unique_ptr<PreferencesDialog> dialog(createPreferencesDialog());
    connectImportRescans(dialog.get());
    connect(dialog.get(), &PreferencesDialog::UserFolderPathChanged, this, &FilterWindow::UserFolderPathChanged);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    m_tooltipsEnabled = WindowSettings().value(QLatin1String(Preferences::kTooltipsEnabled), true).toBool();
    if (accepted)
        applyPreferences();
    dialog.reset();
    if (m_settingsWidget)
        m_settingsWidget->readHoverPreviewPreference();
}

void FilterWindow::runUserSettingsImport()
{
    // The dialog's import, without showing the dialog; what it adds is
    // listed at once, the looks first and the panel presets after them.
    PreferencesDialog importer(nullptr);
    connectImportRescans(&importer);
    importer.doUpdate();
}

void FilterWindow::connectImportRescans(PreferencesDialog* dialog)
{
    connect(dialog, &PreferencesDialog::newUserSettingsAdded, SettingsManager::instance(),
            &SettingsManager::scanForImportedSettings);
    connect(dialog, &PreferencesDialog::newUserSettingsAdded, this, &FilterWindow::scanForImportedPartialPresets);
}

void FilterWindow::UserFolderPathChanged()
{
    SettingsManager::instance()->OnUserFolderChanged();
}

// ---------------------------------------------------------------- feedback and usage consent

void FilterWindow::mailFeedback()
{
    BetaFeedbackDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Analytics::instance().recordEvent(QStringLiteral("Feedback"), QStringLiteral("Feedback"), dialog.usageValue());
}

QUrl FilterWindow::getBetaEmailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QStringLiteral("feedback@") + BaseGraphicsApplication::organizationDomain());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       BaseGraphicsApplication::applicationName() + QStringLiteral(" Beta Feedback"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("OS is Linux"));
    url.setQuery(query);
    return url;
}

void FilterWindow::RequestPermisionForAnalytics()
{
    UsageConsent::RequestPermisionForAnalytics(this);
}

void FilterWindow::SendMachineSpecs()
{
    UsageConsent::SendMachineSpecs();
}

// ---------------------------------------------------------------- the preset library's dialogs

bool FilterWindow::runEditDialog(SettingEditRequest& request)
{
    EditSettingsDlg dialog(this, request.name, request.category, request.categories, request.description);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    // Names that make no file are refused while the dialog is still open.
    dialog.setInputCheck(&SettingsManager::FileNameProblem);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.name = dialog.name();
    request.category = dialog.category();
    request.description = dialog.description();
    return true;
}

bool FilterWindow::confirmReplace(const QString& path, const QString& displayName)
{
    return EditSettingsDlg::confirmReplace(this, path, displayName);
}

bool FilterWindow::askQuestion(const QString& text)
{
    // The questions ask before deleting or replacing: Return keeps the file.
    return QMessageBox::question(this, BaseGraphicsApplication::productName(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void FilterWindow::showCritical(const QString& text)
{
    showLibraryMessage(QMessageBox::Critical, text);
}

void FilterWindow::showWarning(const QString& text)
{
    showLibraryMessage(QMessageBox::Warning, text);
}

void FilterWindow::showInformation(const QString& text)
{
    showLibraryMessage(QMessageBox::Information, text);
}

void FilterWindow::showLibraryMessage(QMessageBox::Icon icon, const QString& text)
{
    // The library also speaks while the window is being built (the preset
    // browser's scene attached, a manifest rewritten): a modal box then
    // would sit in the screen's corner and run the event loop in the middle
    // of the building, handing the current photograph to a window without
    // its preset browser. It waits until the window is on screen.
    if (!isVisible()) {
        m_heldMessages.append({icon, text});
        return;
    }
    QMessageBox box(icon, BaseGraphicsApplication::productName(), text, QMessageBox::Ok, this);
    box.exec();
}

void FilterWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Once the show has returned to the event loop, so that whoever showed
    // the window has finished its own start first.
    if (!m_heldMessages.isEmpty())
        QTimer::singleShot(0, this, &FilterWindow::showHeldMessages);
}

void FilterWindow::showHeldMessages()
{
    const QList<QPair<QMessageBox::Icon, QString>> held = std::exchange(m_heldMessages, {});
    for (const auto& [icon, text] : held)
        showLibraryMessage(icon, text);
}

QString FilterWindow::chooseFolder(const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(this, tr("Choose Folder"), startFolder);
}

QString FilterWindow::askText(const QString& title, const QString& label, const QString& proposed)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
}
