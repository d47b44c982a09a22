#include "setup/wizard/WizardPages.h"

#include "setup/engine/SetupContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

LicenseView::LicenseView(InstallModel& model, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("licenceText"));
    text->setHtml(licenceText());
    m_agree = new QCheckBox(QStringLiteral("I accept the terms of the licence agreement"), this);
    m_agree->setObjectName(QStringLiteral("agree"));
    layout->addWidget(text);
    layout->addWidget(m_agree);
    connect(m_agree, &QCheckBox::toggled, this, [&model](bool on) { model.SetLicenseAccepted(on); });
}

QString LicenseView::licenceText()
{
    return QStringLiteral(
        "<h3>Quarrow Lumetra 6 licence agreement</h3>"
        "<p>Please read this agreement before you install the software. By installing it you accept these terms.</p>"
        "<p><b>1. Licence.</b> Quarrow grants you a non-exclusive licence to install and use Lumetra 6 on computers "
        "you own or control, for your own photographs and those of your clients.</p>"
        "<p><b>2. Restrictions.</b> You may not rent, lease or sell copies of the software, nor remove its notices.</p>"
        "<p><b>3. Your images.</b> Images you make with the software are yours. The factory looks and textures may "
        "be used in your images without further permission.</p>"
        "<p><b>4. No warranty.</b> The software is provided as it is, without warranty of any kind, to the extent "
        "the law allows.</p>"
        "<p><b>5. Limitation of liability.</b> Quarrow is not liable for lost data or profits arising from the use "
        "of the software, to the extent the law allows.</p>");
}

ChooseHostView::ChooseHostView(InstallModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Lumetra 6 will be installed as a plug-in of the programs ticked below."), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("hosts"));
    layout->addWidget(m_list);
    for (IQuarrowHost* host : model.GetPresentHosts()) {
        auto* item = new QListWidgetItem(host->GetName(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(host)));
        model.SelectHost(host);
    }
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        auto* host = static_cast<IQuarrowHost*>(item->data(Qt::UserRole).value<void*>());
        if (item->checkState() == Qt::Checked)
            m_model.SelectHost(host);
        else
            m_model.DeselectHost(host);
    });
    model.AddObserver(this);
}

void ChooseHostView::reset()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Unchecked);
}

void ChooseHostView::OnModelEvent(int code)
{
    if (code == ResetHostChecks)
        reset();
}

CustomInstallView::CustomInstallView(InstallModel& model, const RegistryStore& registry, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_registry(registry)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the plug-in folders to install into."), this));
    auto row = [&](const QString& label, QLineEdit** edit, const QString& name) {
        layout->addWidget(new QLabel(label, this));
        auto* line = new QHBoxLayout;
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(name);
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        line->addWidget(*edit);
        line->addWidget(browse);
        layout->addLayout(line);
        QLineEdit* target = *edit;
        connect(browse, &QPushButton::clicked, this, [this, target] {
            const QString folder =
                QFileDialog::getExistingDirectory(this, QStringLiteral("Plug-in folder"), target->text());
            if (!folder.isEmpty())
                target->setText(folder);
        });
        connect(*edit, &QLineEdit::textChanged, this, &CustomInstallView::folderChanged);
    };
    row(QStringLiteral("64-bit plug-in folder:"), &m_edit64, QStringLiteral("folder64"));
    row(QStringLiteral("32-bit plug-in folder:"), &m_edit32, QStringLiteral("folder32"));
    layout->addStretch();
}

void CustomInstallView::refresh()
{
    // The folders chosen last time, also in an earlier run.
    m_edit64->setText(m_registry.read(RegistryRoot::User, SetupContext::installerKey(), QStringLiteral("Plugins64")));
    m_edit32->setText(m_registry.read(RegistryRoot::User, SetupContext::installerKey(), QStringLiteral("Plugins32")));
    folderChanged();
}

void CustomInstallView::folderChanged()
{
    m_host64.SetPath(PluginFolder, m_edit64->text().trimmed());
    m_host32.SetPath(PluginFolder, m_edit32->text().trimmed());
    for (CustomHost* host : {&m_host64, &m_host32}) {
        if (host->GetPath(PluginFolder).isEmpty())
            m_model.DeselectHost(host);
        else
            m_model.SelectHost(host);
    }
    m_model.NotifyCustomFoldersChanged();
}

ChooseShortcutsView::ChooseShortcutsView(InstallModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Create shortcuts to Lumetra 6:"), this));
    m_desktop = new QCheckBox(QStringLiteral("On the desktop"), this);
    m_desktop->setObjectName(QStringLiteral("desktop"));
    m_startMenu = new QCheckBox(QStringLiteral("In the applications menu"), this);
    m_startMenu->setObjectName(QStringLiteral("startMenu"));
    layout->addWidget(m_desktop);
    layout->addWidget(m_startMenu);
    layout->addStretch();
    connect(m_desktop, &QCheckBox::toggled, this,
            [this](bool on) { m_model.SetInfo(DesktopShortcut, on ? QStringLiteral("1") : QStringLiteral("0")); });
    connect(m_startMenu, &QCheckBox::toggled, this,
            [this](bool on) { m_model.SetInfo(StartMenuShortcut, on ? QStringLiteral("1") : QStringLiteral("0")); });
    refresh();
}

void ChooseShortcutsView::refresh()
{
    m_desktop->setChecked(m_model.GetInfo(DesktopShortcut) == QLatin1String("1"));
    m_startMenu->setChecked(m_model.GetInfo(StartMenuShortcut) == QLatin1String("1"));
}

HostIsRunningView::HostIsRunningView(InstallModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addStretch();
    // Looks again while shown, so Next comes alive once the programs quit.
    m_poll = new QTimer(this);
    m_poll->setInterval(1000);
    connect(m_poll, &QTimer::timeout, this, &HostIsRunningView::refresh);
}

void HostIsRunningView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poll->start();
}

void HostIsRunningView::hideEvent(QHideEvent* event)
{
    m_poll->stop();
    QWidget::hideEvent(event);
}

void HostIsRunningView::refresh()
{
    const RunningHosts running = m_model.GetRunningHosts();
    QStringList names;
    for (InfoByKey* host : running.hosts)
        names.append(host->GetInfo(HostKind));
    m_text->setText(names.isEmpty() ? QStringLiteral("Nothing is running any more. Press Next to install.")
                                    : QStringLiteral("Please quit %1 before the installation goes on, then press Next.")
                                          .arg(names.join(QStringLiteral(", "))));
    if (names.isEmpty())
        m_model.BroadcastModelEvent(HostsStoppedRunning);
}

ProgressView::ProgressView(InstallModel& model, InstallJob& job, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_job(job)
{
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress"));
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addStretch();
    askContinue = [this](const QString& text) {
        return QMessageBox::question(this, QStringLiteral("Installation"),
                                     text + QStringLiteral("\n\nDo you want to continue the installation?")) ==
               QMessageBox::Yes;
    };
}

void ProgressView::start()
{
    if (m_model.advanceRequested())
        return;
    m_job.Init(&m_model);
    m_job.hosts = m_model.GetSelectedHosts();
    m_job.ComputeTotalSteps();
    m_bar->setRange(0, std::max(1, m_job.totalSteps));
    m_job.Run(this);
    if (!m_job.finished) {
        m_model.installFailed = true;
        m_model.SetAdvanceRequested(true);
    }
}

void ProgressView::OnInstallEvent(int code)
{
    switch (code) {
    case StatusChanged: m_label->setText(m_job.statusText); break;
    case OperationFailed:
        m_model.installFailed = true;
        m_lastFailure = m_job.currentItem + QStringLiteral(": ") + m_job.errorText;
        if (!askContinue(m_lastFailure))
            m_job.abort = true;
        break;
    case Finished:
        m_bar->setValue(m_bar->maximum());
        m_model.SetAdvanceRequested(true);
        return;
    default:
        m_label->setText(m_job.statusText + m_job.currentItem);
        m_bar->setValue(std::min(m_job.position, m_bar->maximum()));
        break;
    }
    QApplication::processEvents();
}

CompleteView::CompleteView(RegistryStore& registry, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("<p>Your software is ready to use.</p>"
                                           "<p>Restart your image editor to access it.</p>"),
                            this);
    text->setWordWrap(true);
    m_help = new QCheckBox(QStringLiteral("Show Online Help"), this);
    m_help->setObjectName(QStringLiteral("onlineHelp"));
    m_help->setChecked(GetShowOnlineHelp(registry));
    layout->addWidget(text);
    layout->addWidget(m_help, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_help, &QCheckBox::toggled, this, [&registry](bool on) { SetShowOnlineHelp(registry, on); });
}

ErrorView::ErrorView(ProgressView& progress, QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addStretch();
}

void ErrorView::refresh()
{
    m_text->setText(
        QStringLiteral("The installation did not complete.\n\nLast problem: %1").arg(m_progress.lastFailure()));
}

NotAdminView::NotAdminView(const QString& folder, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("The installer cannot write to %1. Start it again with sudo.").arg(folder), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
}
