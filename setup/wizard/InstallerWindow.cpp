/*
 * Builds the engine objects, the pages and the buttons, then turns each state change into a page
 * change. Buttons and key shortcuts only ask m_states to step, passing the model; the answer comes
 * back through OnStateChanged, which swaps page, title and captions or closes the window. Model
 * notifications change no page here: they only test again which buttons may be used. Uninstalling
 * and the bill of materials run beside the page sequence, in message boxes. Observers are
 * registered and the first step is taken at the end of construction, because the callbacks need
 * the finished pages.
 */
#include "setup/wizard/InstallerWindow.h"

#include "setup/engine/BillOfMaterials.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/engine/UninstallSequence.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <unistd.h>

namespace {

bool canWrite(const SetupEnvironment& env)
{
    // Root passes without a look at the folder. Anyone else needs write access to the root folder
    // itself, so a folder that does not exist counts as not writable.
    QString folder = env.root();
    return ::geteuid() == 0 || ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// Where the frame's controls sit in the client area (width w, height h).
constexpr int PageLeft = 138;
constexpr int PageTop = 32;
constexpr int PageBottom = 40;

} // namespace

// A state without a case of its own, such as StateHostRunning, gets the general installation title
// with Next and Back. The button that goes on reads Quit on the error page, and on the license
// page it is Back that reads Quit.
WizardCaptions CaptionsOf(int state)
{
    switch (state) {
    case StateLicense: return {IdsLicenseAgreement, IdsNext, IdsQuit};
    case StateCustomInstall: return {IdsCustomInstallation, IdsNext, IdsBack};
    case StateInstall: return {IdsCopyingFiles, IdsNext, IdsBack};
    case StateComplete: return {IdsInstallComplete, IdsFinish, IdsBack};
    case StateChooseHost: return {IdsHostSelection, IdsNext, IdsBack};
    case StateError: return {IdsError, IdsQuit, IdsBack};
    case StateNotAdmin: return {IdsNotAnAdministrator, IdsQuit, IdsQuit};
    case StateShortcuts: return {IdsChooseShortcuts, IdsNext, IdsBack};
    default: return {IdsInstallation, IdsNext, IdsBack};
    }
}

InstallerWindow::InstallerWindow(const HeadlessOptions& options, QWidget* parent)
    : InstallerWindow(options, canWrite(SetupEnvironment::fromSystem(options.root)), parent)
{
}

InstallerWindow::InstallerWindow(const HeadlessOptions& options, bool canWriteMachineFolders, QWidget* parent)
    : QWidget(parent)
    , m_env(SetupEnvironment::fromSystem(options.root))
    , m_states(canWriteMachineFolders)
{
    // Set before m_env is handed to the registry and the job, so that both get an environment that
    // knows the payload.
    m_env.setPayloadFolder(options.payload);
    // Built in order of need: the model takes the registry, the controller the model and the
    // states, the job the registry and the payload. Members are destroyed against the order of
    // their declaration in the header, so the job and the controller go before what they refer to;
    // keep that order when adding one.
    m_registry = std::make_unique<RegistryStore>(m_env);
    m_payload = std::make_unique<PayloadSource>(options.payload);
    m_model = std::make_unique<InstallModel>(*m_registry);
    m_modelController = std::make_unique<InstallModelController>(*m_model, m_states, *m_registry);
    m_model->AddObserver(m_modelController.get());
    m_states.AddListener(m_modelController.get());
    m_job = std::make_unique<InstallJob>(m_env, *m_registry, *m_payload);

    const SetupContext context;
    const QString caption = LoadResString(IdsInstallation);
    // Without a caption string the title is left alone, instead of ending in a blank.
    if (!caption.isEmpty())
        setWindowTitle(context.maker + QLatin1Char(' ') + context.product + QLatin1Char(' ') + caption);
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/setup/ICON/201_%1").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFixedSize(600, 450);
    centreOnScreen();
    openUrl = [](const QString& url) { SystemUtilities::OpenUrlAsDesktopUser(url); };

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    m_title->setFont(titleFont);
    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setDefault(true);
    m_back = new QPushButton(LoadResString(IdsBack), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_custom = new QPushButton(LoadResString(IdsCustomInstallButton), this);
    m_custom->setObjectName(QStringLiteral("cstm"));
    m_custom->hide();

    // Only whether the read succeeds matters; the bytes are dropped. The answer decides on two
    // pages whether 32-bit hosts can be chosen.
    QByteArray probe;
    const bool has32BitBuild = m_payload->read(PayloadNames::plugins32(), &probe);
    // Hidden explicitly, since a child widget would otherwise appear together with its parent.
    // OnStateChanged then shows one page at a time, found by its state.
    auto add = [this](int state, QWidget* page) {
        m_pages.insert(state, page);
        page->hide();
    };
    add(StateLicense, new LicenseView(*m_model, this));
    add(StateChooseHost, new ChooseHostView(*m_model, has32BitBuild, this));
    m_progress = new ProgressView(*m_model, *m_job, this);
    add(StateInstall, m_progress);
    add(StateComplete, new CompleteView(*m_registry, this));
    add(StateCustomInstall, new CustomInstallView(*m_model, *m_registry, has32BitBuild, m_env.is64BitSystem(), this));
    add(StateError, new ErrorView(this));
    add(StateNotAdmin, new NotAdminView(this));
    add(StateHostRunning, new HostIsRunningView(*m_model, this));
    add(StateShortcuts, new ChooseShortcutsView(*m_model, this));
    resizeEvent(nullptr);

    // Registered only now: building the host page already selects hosts in the model, and the
    // callbacks use the buttons and m_pages.
    m_model->AddObserver(this);
    m_states.AddListener(this);

    connect(m_next, &QPushButton::clicked, this, [this] { m_states.Next(*m_model); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_states.Previous(*m_model); });
    connect(m_custom, &QPushButton::clicked, this, [this] {
        // Set before the step, because Next is given nothing but the model to decide by.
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
            // A shortcut does not pass through the button, so a disabled Next would not stop it;
            // the same test is made here.
            if (CanGoNext(*m_model, m_states))
                m_states.Next(*m_model);
        });
    }
    connect(new QShortcut(QKeySequence(QStringLiteral("Shift+Return")), this), &QShortcut::activated, this, [this] {
        // The same two states in which OnStateChanged disables Back; change both places together.
        if (m_states.GetState() != StateInstall && m_states.GetState() != StateNotAdmin)
            m_states.Previous(*m_model);
    });

    // The first step comes after everything is connected, so that the first page is shown through
    // OnStateChanged like any later one.
    m_states.Next(*m_model);
}

InstallerWindow::~InstallerWindow() = default;

QString InstallerWindow::onlineHelpAddress()
{
    QString page = SetupContext().product;
    // White space goes and the rest is lower-cased: a product named "Some Tool" puts "sometool" in
    // place of %1.
    page.remove(QRegularExpression(QStringLiteral("\\s")));
    return LoadResString(IdsOnlineHelpAddress).replace(QStringLiteral("%1"), page.toLower());
}

void InstallerWindow::OnStateChanged(int from, int to)
{
    // The end has no page. The help opens only when the last page was the completion page and the
    // stored choice asks for it, so quitting from elsewhere opens nothing.
    if (to == StateEnd) {
        m_ended = true;
        if (from == StateComplete && GetShowOnlineHelp(*m_registry))
            openUrl(onlineHelpAddress());
        close();
        return;
    }
    if (m_current)
        m_current->hide();
    const WizardCaptions captions = CaptionsOf(to);
    m_title->setText(LoadResString(captions.title));
    m_back->setText(LoadResString(captions.back));
    m_next->setText(LoadResString(captions.next));
    resizeEvent(nullptr); // the captions' sizes
    m_back->setEnabled(to != StateInstall && to != StateNotAdmin);
    // Pages are built once and shown again later, so these reload what the model or registry holds
    // on each entry. The casts rely on the constructor having stored exactly these classes under
    // these states.
    if (to == StateCustomInstall)
        static_cast<CustomInstallView*>(m_pages.value(to))->refresh();
    if (to == StateShortcuts)
        static_cast<ChooseShortcutsView*>(m_pages.value(to))->refresh();
    if (to == StateError)
        static_cast<ErrorView*>(m_pages.value(to))->showDiskFailure(m_model->diskFailed);
    // Null for a state without a page; the page area then stays empty, as the old page is already
    // hidden.
    m_current = m_pages.value(to);
    if (m_current) {
        // At 600 by 450 the page gets 462 by 378 pixels, starting at (138, 32).
        m_current->setGeometry(PageLeft, PageTop, width() - PageLeft, height() - PageTop - PageBottom);
        m_current->show();
    }
    updateNextButton();
    updateCustomInstallButton();
    if (to == StateInstall) {
        // Start after this page change has been told to everyone.
        QTimer::singleShot(0, this, [this] {
            // The state may have changed before the timer fires. start() returns only when the
            // whole run is over.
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
    // Offered on the host page only, and only after Alt+C has set the flag.
    m_custom->setVisible(m_states.GetState() == StateChooseHost && m_model->customInstallEnabled);
    m_custom->setEnabled(CustomInstallButtonEnabled(*m_model, m_states));
}

void InstallerWindow::enableCustomInstall()
{
    // Set before the broadcast, since the host page reads the flag in its handler and then clears
    // its ticks. The button is updated separately, because OnModelEvent tests only Next.
    m_model->customInstallEnabled = true;
    m_model->BroadcastModelEvent(ResetHostChecks);
    updateCustomInstallButton();
}

void InstallerWindow::confirmAndUninstall()
{
    const QString product = SetupContext().product;
    QString question = LoadResString(IdsConfirmUninstall);
    question.replace(QStringLiteral("%s"), product);
    CentredMessageBox ask(QMessageBox::Question, LoadResString(IdsUninstallCaption), question,
                          QMessageBox::Yes | QMessageBox::No, this);
    if (ask.exec() != QMessageBox::Yes)
        return;
    int result = 0;
    const QString reason = uninstallNow(&result);
    auto* complete = qobject_cast<CompleteView*>(m_pages.value(StateComplete));
    // The last page tells of this run's install, once there was one; a
    // refused removal touched nothing.
    if (complete && m_model->advanceRequested() && result != EINVAL) {
        // Only a full removal gets 0; after EIO the page says that part of the product stays.
        complete->showUninstalled(result == 0);
        if (m_current == complete)
            m_title->setText(LoadResString(IdsUninstallCaption));
    }
    if (result != 0) {
        CentredMessageBox(QMessageBox::Warning, LoadResString(IdsUninstallCaption), reason, QMessageBox::Ok, this)
            .exec();
        return;
    }
    CentredMessageBox(QMessageBox::Information, LoadResString(IdsUninstallCaption),
                      LoadResString(IdsUninstallCompleted), QMessageBox::Ok, this)
        .exec();
}

QString InstallerWindow::uninstallNow(int* result)
{
    QString reason;
    const int r = UninstallSequence::UninstallProduct(m_env, *m_registry, SetupContext().product, &reason);
    if (result)
        *result = r;
    // Empty on success, even if the removal wrote something into reason.
    return r != 0 ? reason : QString();
}

void InstallerWindow::showBillOfMaterials()
{
    QByteArray bom;
    m_payload->read(PayloadNames::billOfMaterials(), &bom);
    const QString text = FormatBillOfMaterials(bom);
    CentredMessageBox(QMessageBox::Information, LoadResString(IdsBillOfMaterials), text, QMessageBox::Ok, this).exec();
}

void InstallerWindow::resizeEvent(QResizeEvent* event)
{
    // Null when the caller only wants the layout done again, as after a change of captions; the
    // base class gets real events only.
    if (event)
        QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    placeButtons();
    // Starts at 135 and ends 7 pixels before the right edge: 458 wide in a 600 pixel window. The
    // height is at least 30, more if the title's font needs it.
    m_title->setGeometry(135, 7, w - 142, SizeForText(m_title, m_title->text(), QSize(0, 30)).height());
    if (m_current)
        m_current->setGeometry(PageLeft, PageTop, w - PageLeft, h - PageTop - PageBottom);
}

void InstallerWindow::centreOnScreen()
{
    // Not in the corner where a bare X server, or a window manager that
    // leaves placement to the program, would put it.
    const QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    // Moves by the distance between the two centres. On a free area of 1920 by 1080 at the origin,
    // a frameless 600 by 450 window at (0, 0) goes to (660, 315).
    move(frame.topLeft() + screen->availableGeometry().center() - frame.center());
}

void InstallerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Again once the window has its frame, which the first placement could not know.
    if (!m_centred) {
        m_centred = true;
        centreOnScreen();
    }
}

void InstallerWindow::placeButtons()
{
    // From the right: Next, Back, Custom Install, 16 pixels apart and 8
    // above the bottom, each as wide and high as its caption needs.
    const struct
    {
        QPushButton* button;
        QSize least;
    } buttons[] = {{m_next, QSize(80, 24)}, {m_back, QSize(80, 24)}, {m_custom, QSize(100, 24)}};
    // With least sizes in a 600 pixel window, Next starts at 504, Back at 408 and Custom Install
    // at 292. A wider caption pushes the buttons after it to the left, and a hidden Custom Install
    // is placed all the same.
    int right = width() - 16;
    for (const auto& b : buttons) {
        const QSize size = SizeForText(b.button, b.button->text(), b.least);
        b.button->setGeometry(right - size.width(), height() - 8 - size.height(), size.width(), size.height());
        right -= size.width() + 16;
    }
}

void InstallerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), palette().button());
    const int w = width();
    const int h = height();
    // A failed load is tried again at the next paint.
    if (m_logo.isNull())
        m_logo.load(QStringLiteral(":/setup/TYPE_PNG_IMAGE/QUARROW_LOGO"), "PNG");
    // The logo is scaled to 128 pixels and ends at x = 138, where the page begins.
    if (!m_logo.isNull())
        painter.drawPixmap(QRect(10, h - 138, 128, 128), m_logo);
    // The etched line above the buttons: shadow, then highlight below it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Two pixels each, directly below the page area, which ends 40 pixels above the bottom.
    painter.fillRect(QRect(145, h - 40, w - 7 - 145, 2), palette().dark());
    painter.fillRect(QRect(145, h - 38, w - 7 - 145, 2), palette().light());
}
