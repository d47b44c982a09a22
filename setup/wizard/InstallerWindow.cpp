#include "setup/wizard/InstallerWindow.h"

#include "setup/engine/BillOfMaterials.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/engine/UninstallSequence.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

struct Captions
{
    QString title;
    QString back;
    QString next;
};

Captions captionsOf(int state)
{
    switch (state) {
    case StateLicense: return {QStringLiteral("Licence Agreement"), QStringLiteral("Quit"), QStringLiteral("Next")};
    case StateChooseHost:
        return {QStringLiteral("Choose Host Programs"), QStringLiteral("Back"), QStringLiteral("Next")};
    case StateCustomInstall: return {QStringLiteral("Custom Install"), QStringLiteral("Back"), QStringLiteral("Next")};
    case StateShortcuts: return {QStringLiteral("Shortcuts"), QStringLiteral("Back"), QStringLiteral("Install")};
    case StateHostRunning: return {QStringLiteral("Programs Running"), QStringLiteral("Back"), QStringLiteral("Next")};
    case StateInstall: return {QStringLiteral("Installing"), QStringLiteral("Back"), QStringLiteral("Next")};
    case StateComplete:
        return {QStringLiteral("Installation Complete"), QStringLiteral("Back"), QStringLiteral("Finish")};
    case StateError: return {QStringLiteral("Installation Failed"), QStringLiteral("Back"), QStringLiteral("Quit")};
    case StateNotAdmin: return {QStringLiteral("Rights Needed"), QStringLiteral("Back"), QStringLiteral("Quit")};
    default: return {};
    }
}

bool canWrite(const SetupEnvironment& env)
{
    QString folder = env.root();
    return ::geteuid() == 0 || ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace

InstallerWindow::InstallerWindow(const HeadlessOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_env(SetupEnvironment::fromSystem(options.root))
    , m_states(canWrite(m_env))
{
    m_env.setPayloadFolder(options.payload);
    m_registry = std::make_unique<RegistryStore>(m_env);
    m_payload = std::make_unique<PayloadSource>(options.payload);
    m_model = std::make_unique<InstallModel>(*m_registry);
    m_modelController = std::make_unique<InstallModelController>(*m_model, m_states, *m_registry);
    m_model->AddObserver(m_modelController.get());
    m_states.AddListener(m_modelController.get());
    m_job = std::make_unique<InstallJob>(m_env, *m_registry, *m_payload);

    setWindowTitle(QStringLiteral("Quarrow Lumetra 6 Installation"));
    setFixedSize(600, 450);
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    m_title->setFont(titleFont);
    m_stack = new QStackedWidget(this);
    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setDefault(true);
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_custom = new QPushButton(QStringLiteral("Custom Install..."), this);
    m_custom->setObjectName(QStringLiteral("cstm"));
    m_custom->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_custom);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);

    auto add = [this](int state, QWidget* page) {
        m_pages.insert(state, page);
        m_stack->addWidget(page);
    };
    add(StateLicense, new LicenseView(*m_model, this));
    auto* hosts = new ChooseHostView(*m_model, this);
    add(StateChooseHost, hosts);
    m_progress = new ProgressView(*m_model, *m_job, this);
    add(StateInstall, m_progress);
    add(StateComplete, new CompleteView(*m_registry, this));
    add(StateCustomInstall, new CustomInstallView(*m_model, *m_registry, this));
    add(StateError, new ErrorView(*m_progress, this));
    add(StateNotAdmin, new NotAdminView(m_env.root(), this));
    add(StateHostRunning, new HostIsRunningView(*m_model, this));
    add(StateShortcuts, new ChooseShortcutsView(*m_model, this));

    m_model->AddObserver(this);
    m_states.AddListener(this);

    connect(m_next, &QPushButton::clicked, this, [this] { m_states.Next(*m_model); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_states.Previous(*m_model); });
    connect(m_custom, &QPushButton::clicked, this, [this] {
        m_model->SetCustomInstallRequested(true);
        m_states.Next(*m_model);
    });
    connect(new QShortcut(QKeySequence(QStringLiteral("Alt+U")), this), &QShortcut::activated, this,
            &InstallerWindow::confirmAndUninstall);
    connect(new QShortcut(QKeySequence(QStringLiteral("Alt+C")), this), &QShortcut::activated, this,
            &InstallerWindow::enableCustomInstall);
    connect(new QShortcut(QKeySequence(QStringLiteral("Alt+B")), this), &QShortcut::activated, this,
            &InstallerWindow::showBillOfMaterials);

    // Enter goes on where Next could, Shift+Enter goes back where Back could.
    for (const char* key : {"Return", "Enter"}) {
        connect(new QShortcut(QKeySequence(QString::fromLatin1(key)), this), &QShortcut::activated, this, [this] {
            if (CanGoNext(*m_model, m_states))
                m_states.Next(*m_model);
        });
    }
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Return")), this), &QShortcut::activated, this, [this] {
        if (m_states.GetState() != StateInstall && m_states.GetState() != StateNotAdmin)
            m_states.Previous(*m_model);
    });

    m_states.Next(*m_model);
}

InstallerWindow::~InstallerWindow() = default;

QString InstallerWindow::onlineHelpAddress()
{
    QString page = SetupContext().product;
    page.remove(QRegularExpression(QStringLiteral("\\s")));
    return QStringLiteral("https://help.quarrow.example/%1/").arg(page.toLower());
}

void InstallerWindow::OnStateChanged(int from, int to)
{
    if (to == StateEnd) {
        m_ended = true;
        if (from == StateComplete && GetShowOnlineHelp(*m_registry))
            SystemUtilities::OpenUrlAsDesktopUser(onlineHelpAddress());
        close();
        return;
    }
    const Captions captions = captionsOf(to);
    m_title->setText(captions.title);
    m_back->setText(captions.back);
    m_next->setText(captions.next);
    m_back->setEnabled(to != StateInstall && to != StateNotAdmin);
    if (QWidget* page = m_pages.value(to))
        m_stack->setCurrentWidget(page);
    if (to == StateCustomInstall)
        static_cast<CustomInstallView*>(m_pages.value(to))->refresh();
    if (to == StateShortcuts)
        static_cast<ChooseShortcutsView*>(m_pages.value(to))->refresh();
    if (to == StateHostRunning)
        static_cast<HostIsRunningView*>(m_pages.value(to))->refresh();
    if (to == StateError)
        static_cast<ErrorView*>(m_pages.value(to))->refresh();
    updateNextButton();
    updateCustomInstallButton();
    if (to == StateInstall) {
        // Start after this page change has been told to everyone.
        QTimer::singleShot(0, this, [this] {
            if (m_states.GetState() == StateInstall)
                m_progress->start();
        });
    }
}

void InstallerWindow::OnSelectedHostsChanged()
{
    updateNextButton();
    updateCustomInstallButton();
}

void InstallerWindow::updateNextButton()
{
    m_next->setEnabled(CanGoNext(*m_model, m_states));
}

void InstallerWindow::updateCustomInstallButton()
{
    m_custom->setVisible(m_states.GetState() == StateChooseHost && m_model->customInstallEnabled);
    m_custom->setEnabled(CustomInstallButtonEnabled(*m_model, m_states));
}

void InstallerWindow::enableCustomInstall()
{
    m_model->customInstallEnabled = true;
    m_model->BroadcastModelEvent(ResetHostChecks);
    updateCustomInstallButton();
}

void InstallerWindow::confirmAndUninstall()
{
    const QString product = SetupContext().product;
    if (QMessageBox::question(this, QStringLiteral("Uninstall"),
                              QStringLiteral("Are you sure you want to uninstall %1?").arg(product)) !=
        QMessageBox::Yes)
        return;
    const QString reason = uninstallNow();
    if (!reason.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Uninstall"), reason);
    else
        QMessageBox::information(this, QStringLiteral("Uninstall"), QStringLiteral("Uninstall has completed. "));
}

QString InstallerWindow::uninstallNow()
{
    QString reason;
    if (UninstallSequence::UninstallProduct(m_env, *m_registry, SetupContext().product, &reason) != 0)
        return reason;
    return QString();
}

void InstallerWindow::showBillOfMaterials()
{
    QByteArray bom;
    m_payload->read(PayloadNames::billOfMaterials(), &bom);
    const QString text = FormatBillOfMaterials(bom);
    QMessageBox::information(this, QStringLiteral("Bill of Materials"), text);
}
