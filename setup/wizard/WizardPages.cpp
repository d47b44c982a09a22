/*
 * Lays out and runs the wizard's pages. AnchoredPage remembers each control with its margins and
 * places it again at every resize; the pages built on it write the user's choices straight into
 * the InstallModel, whose notifications let the frame test its buttons. Pages that can be entered
 * again reload their controls from the model or the registry. The progress page runs the install
 * job on the window's own thread and is called back for each event, so it has to process pending
 * events itself to keep the window alive. Dialogs and link opening go through replaceable function
 * members.
 */
#include "setup/wizard/WizardPages.h"

#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace {

// Whether a failure's text gives a full or unwritable disk as its reason:
// the setup's own reasons carry the number, a tool's output the system's
// English words.
bool NamesDiskFailure(const QString& text)
{
    const struct
    {
        int code;
        const char* words;
    } reasons[] = {{ENOSPC, "No space left on device"},
                   {EDQUOT, "Disk quota exceeded"},
                   {EFBIG, "File too large"},
                   {EROFS, "Read-only file system"}};
    // The number is matched up to the " = " after it, so that 28 does not also match 280. The
    // words are compared without regard to case.
    for (const auto& r : reasons) {
        if (text.contains(QStringLiteral("(Error # %1 = ").arg(r.code)) ||
            text.contains(QLatin1String(r.words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void openAsDesktopUser(const QString& url)
{
    SystemUtilities::OpenUrlAsDesktopUser(url);
}

} // namespace

AnchoredLayout AnchoredLayout::TopLeftRight(int top, int left, int right)
{
    AnchoredLayout l;
    l.topMargin = top;
    l.leftMargin = left;
    l.rightMargin = right;
    l.anchorTop = l.anchorLeft = l.anchorRight = true;
    return l;
}

// Works out the four edges on each axis: an anchored edge comes from its margin, a missing one
// from the control's size, and two anchored edges stretch the control. Centring counts only on an
// axis with no anchor. An axis with neither gets size 0. For example, TopLeftRight(55, 7, 20) for
// a control 22 high on a page 462 wide gives x 7, y 55, width 435, height 22.
QRect ApplyAnchoredLayout(const AnchoredLayout& a, QSize control, int width, int height)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (a.anchorRight)
        right = width - a.rightMargin;
    if (a.anchorLeft)
        left = a.leftMargin;
    if (a.anchorTop)
        top = a.topMargin;
    if (a.anchorBottom)
        bottom = height - a.bottomMargin;
    // The missing edge is derived only after the anchored ones are known, as it is measured from
    // them.
    if (a.anchorLeft && !a.anchorRight)
        right = left + control.width();
    if (a.anchorRight && !a.anchorLeft)
        left = right - control.width();
    if (a.anchorTop && !a.anchorBottom)
        bottom = top + control.height();
    if (a.anchorBottom && !a.anchorTop)
        top = bottom - control.height();
    if (a.centreHorizontal && !a.anchorLeft && !a.anchorRight) {
        left = (width - control.width()) / 2;
        right = left + control.width();
    }
    if (a.centreVertical && !a.anchorTop && !a.anchorBottom) {
        top = (height - control.height()) / 2;
        bottom = top + control.height();
    }
    // The size is taken before a negative edge is clamped.
    const int w = right - left;
    const int h = bottom - top;
    // A control 80 wide, anchored 20 from the right of a page 50 wide, has its left edge at -50:
    // it moves to 0 and keeps its 80. Where two margins overlap, as on a page not yet sized, the
    // negative width becomes 0.
    return QRect(std::max(left, 0), std::max(top, 0), std::max(w, 0), std::max(h, 0));
}

// The size a control needs to show text uncut, never below atLeast. It is measured with the
// control's own font, so set the font first.
QSize SizeForText(const QWidget* control, const QString& text, QSize atLeast)
{
    // The huge rectangle keeps the text from being wrapped or limited; the flag keeps the & of a
    // mnemonic from being counted as a character.
    const QSize extent =
        QFontMetrics(control->font()).boundingRect(QRect(0, 0, 100000, 100000), Qt::TextShowMnemonic, text).size();
    QSize frame(0, 0);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // What the style keeps of the control for the text: the bevel of a
        // push button, the indicator of a check box.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(QPoint(0, 0), atLeast);
        option.text = text;
        const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
        const QRect contents = button->style()->subElementRect(
            box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        // What the style takes away at the least size is assumed to be needed at any size. If it
        // takes 10 pixels and the text is 90 wide, a push button gets 90 + 10 + 12 = 112 instead
        // of 80.
        frame = atLeast - contents.size();
        // A caption that only just fits looks cut: room either side, as
        // the short captions have in their 80 pixels.
        if (!box)
            frame.rwidth() += 12;
    } else {
        const QMargins margins = control->contentsMargins();
        frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        if (const auto* label = qobject_cast<const QLabel*>(control))
            frame += QSize(2 * label->margin(), 2 * label->margin());
    }
    return atLeast.expandedTo(extent + frame);
}

namespace {

// A word-wrapped label is as high as it was made, or as its lines need at
// the width it gets, whichever is more. Measured from the height it was made
// with, never from the one it has: a height its lines needed at an earlier,
// narrower width would otherwise stay and cover the controls below.
QRect placed(const AnchoredPage::Anchored& entry, const QWidget* page)
{
    auto* label = qobject_cast<QLabel*>(entry.control);
    // A label anchored at the bottom is left out, since its height follows from its anchors or its
    // own size.
    const bool wraps = label && label->wordWrap() && !entry.layout.anchorBottom;
    // Other controls are placed by their present size, so a later resize() by the page is
    // respected at the next layout.
    QRect r = ApplyAnchoredLayout(entry.layout, wraps ? entry.madeSize : entry.control->size(), page->width(),
                                  page->height());
    // Until the page has its size, the label's width is not the one it
    // will have: its lines are measured at the page's first resize.
    if (wraps && r.width() > 0 && page->testAttribute(Qt::WA_Resized))
        r.setHeight(std::max(r.height(), label->heightForWidth(r.width())));
    return r;
}

} // namespace

AnchoredPage::AnchoredPage(QWidget* parent)
    : QWidget(parent)
{
}

// Give the control its size before this call: it is recorded here as the size it was made with.
// Where left and right are both anchored only the height counts, which is why labels are made with
// resize(0, height). The entry holds a bare pointer, so the control must last as long as the page;
// a child of the page does.
void AnchoredPage::AddAnchoredControl(QWidget* control, const AnchoredLayout& layout)
{
    m_anchored.append({control, layout, control->size()});
    control->setGeometry(placed(m_anchored.last(), this));
}

void AnchoredPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Anchored& entry : m_anchored)
        entry.control->setGeometry(placed(entry, this));
}

PngControl::PngControl(const QString& resourceName, const QString& resourceType, QWidget* parent)
    : QWidget(parent)
    , m_path(ResourcePath(resourceName, resourceType))
{
    setObjectName(resourceName);
    // The pictures must be registered before the first paint looks for the path.
    SetupStrings::RegisterResources();
}

QString PngControl::ResourcePath(const QString& resourceName, const QString& resourceType)
{
    // For example ":/setup/TYPE_PNG_IMAGE/INSTALL_ERROR".
    return QStringLiteral(":/setup/") + resourceType + QLatin1Char('/') + resourceName;
}

void PngControl::showResource(const QString& resourceName, const QString& resourceType)
{
    m_path = ResourcePath(resourceName, resourceType);
    // Emptying the picture is what makes the next paint load the new path; with the old one in
    // place only the name would change.
    m_picture = QPixmap();
    update();
}

void PngControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    // Loaded at the first paint, and tried again at each later one while it fails; until then only
    // the background shows. The picture is drawn in its own size from the top left corner.
    if (m_picture.isNull())
        m_picture.load(m_path, "PNG");
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
}

LicenseView::LicenseView(InstallModel& model, QWidget* parent)
    : AnchoredPage(parent)
{
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("licenceText"));
    text->setHtml(LoadResString(IdsLicenseText));
    // The toolkit's own bar draws a near-white thumb in a grey groove, which
    // reads as a grey thumb at the bottom, as if the text were already
    // read to its end: the thumb is drawn darker than its groove.
    text->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #f0f0f0; width: 14px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #a6a6a6; min-height: 24px; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: #808080; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_agree = new QCheckBox(LoadResString(IdsAgree), this);
    m_agree->setObjectName(QStringLiteral("agree"));
    // The layout below only positions the box, so its size has to be settled here.
    m_agree->adjustSize();
    AnchoredLayout all;
    all.leftMargin = all.rightMargin = all.topMargin = 7;
    // Leaves a strip for the check box: on a page 378 high the text ends at 323 and the box at
    // 361.
    all.bottomMargin = 55;
    all.anchorLeft = all.anchorRight = all.anchorTop = all.anchorBottom = true;
    AddAnchoredControl(text, all);
    AnchoredLayout agree;
    agree.bottomMargin = 17;
    agree.anchorBottom = true;
    agree.centreHorizontal = true;
    AddAnchoredControl(m_agree, agree);
    // Works both ways: taking the tick away withdraws the acceptance, and Next is tested again.
    connect(m_agree, &QCheckBox::toggled, this, [&model](bool on) { model.SetLicenseAccepted(on); });
}

ChooseHostView::ChooseHostView(InstallModel& model, bool has32BitBuild, QWidget* parent)
    : AnchoredPage(parent)
    , m_model(model)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("hosts"));
    AnchoredLayout all;
    all.leftMargin = all.rightMargin = all.topMargin = 7;
    all.bottomMargin = 55;
    all.anchorLeft = all.anchorRight = all.anchorTop = all.anchorBottom = true;
    AddAnchoredControl(m_list, all);
    // Filling the list also fills the model: each host is selected or deselected through
    // setChecked, so ticks and selection agree from the start.
    for (IQuarrowHost* host : model.GetPresentHosts()) {
        auto* item = new QListWidgetItem(host->GetName(), m_list);
        // The page toggles the box itself, so a click on the name does what
        // a click on the box does, once.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Stored as a void pointer made from an IQuarrowHost pointer; setChecked casts back to
        // exactly that type, so the two must stay the same.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(host)));
        // A 32-bit host without a 32-bit build stays in the list with its reason, but loses the
        // enabled flag. servable() reads that flag, so neither a click, the space bar nor a reset
        // can tick it.
        if (!host->Is64Bit() && !has32BitBuild) {
            item->setFlags(Qt::ItemIsSelectable);
            item->setToolTip(LoadResString(IdsNo32BitBuildReason));
        }
        setChecked(item, !model.customInstallEnabled);
    }
    connect(m_list, &QListWidget::itemClicked, this, &ChooseHostView::toggle);
    m_list->installEventFilter(this);
    m_list->setFocus();
    model.AddObserver(this);
}

bool ChooseHostView::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes are not checkable for the list itself, so Space is handled here and kept from the
    // list. Without a current item the key goes on as usual.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_list->currentItem()) {
        toggle(m_list->currentItem());
        return true;
    }
    return AnchoredPage::eventFilter(watched, event);
}

bool ChooseHostView::servable(const QListWidgetItem* item)
{
    return item->flags() & Qt::ItemIsEnabled;
}

void ChooseHostView::toggle(QListWidgetItem* item)
{
    if (item && servable(item))
        setChecked(item, item->checkState() != Qt::Checked);
}

// Changes the tick and the model's selection together; changing an item's check state directly
// would leave the model behind.
void ChooseHostView::setChecked(QListWidgetItem* item, bool checked)
{
    // A request to tick a host that cannot be served becomes an untick, so a reset may pass the
    // same value for every row.
    checked = checked && servable(item);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    auto* host = static_cast<IQuarrowHost*>(item->data(Qt::UserRole).value<void*>());
    if (checked)
        m_model.SelectHost(host);
    else
        m_model.DeselectHost(host);
}

void ChooseHostView::OnModelEvent(int code)
{
    if (code != ResetHostChecks)
        return;
    // Once custom install is enabled all ticks go, and the user picks the hosts afresh; otherwise
    // each servable host is ticked.
    for (int i = 0; i < m_list->count(); ++i)
        setChecked(m_list->item(i), !m_model.customInstallEnabled);
}

CustomInstallView::CustomInstallView(InstallModel& model, const RegistryStore& registry, bool has32BitBuild,
                                     bool is64BitSystem, QWidget* parent)
    : AnchoredPage(parent)
    , m_model(model)
    , m_registry(registry)
{
    // An empty result means that the dialog was cancelled.
    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(window(), title, start, QFileDialog::ShowDirsOnly);
    };
    // Each row is filled in before makeRow, which reads whether it is available. The 32-bit row
    // depends on the payload, the 64-bit row on the system.
    m_row32.host = &m_host32;
    m_row32.valueName = QStringLiteral("Plugins32");
    m_row32.available = has32BitBuild;
    m_row64.host = &m_host64;
    m_row64.valueName = QStringLiteral("Plugins64");
    m_row64.available = is64BitSystem;
    makeRow(m_row32, IdsInstall32, 17, QStringLiteral("32"));
    makeRow(m_row64, IdsInstall64, 180, QStringLiteral("64"));
    if (!has32BitBuild) {
        // No folder can be offered for hosts that cannot load the plug-ins.
        m_reason32 = new QLabel(LoadResString(IdsNo32BitBuildReason), this);
        m_reason32->setObjectName(QStringLiteral("reason32"));
        m_reason32->setWordWrap(true);
        m_reason32->setEnabled(false);
        // Sits between the rows: the 32-bit folder line ends at 71, this starts at 80, and the
        // 64-bit row begins at 180.
        m_reason32->resize(0, 44);
        AddAnchoredControl(m_reason32, AnchoredLayout::TopLeftRight(80, 27, 20));
        m_row32.box->setToolTip(m_reason32->text());
    }
}

// The connections keep a reference to row, so it must be a member of the page and not a temporary.
void CustomInstallView::makeRow(Row& row, int stringId, int top, const QString& name)
{
    row.box = new QCheckBox(LoadResString(stringId), this);
    row.box->setObjectName(QStringLiteral("install") + name);
    row.box->resize(SizeForText(row.box, row.box->text(), QSize(80, 24)));
    row.folder = new QLineEdit(this);
    row.folder->setObjectName(QStringLiteral("folder") + name);
    row.folder->resize(250, 24);
    row.browse = new QPushButton(LoadResString(IdsBrowse), this);
    row.browse->setObjectName(QStringLiteral("browse") + name);
    row.browse->resize(SizeForText(row.browse, row.browse->text(), QSize(80, 24)));
    AddAnchoredControl(row.box, AnchoredLayout::TopLeftRight(top, 7, 7));
    // The right margin of 132 leaves room for Browse: on a page 462 wide the folder ends at 330
    // and an 80 pixel button runs from 362 to 442. A longer caption makes the button grow to the
    // left, into that gap.
    AddAnchoredControl(row.folder, AnchoredLayout::TopLeftRight(top + 30, 7, 132));
    AnchoredLayout browse;
    browse.topMargin = top + 30;
    browse.rightMargin = 20;
    browse.anchorTop = browse.anchorRight = true;
    AddAnchoredControl(row.browse, browse);
    row.folder->setEnabled(false);
    row.browse->setEnabled(false);
    row.box->setEnabled(row.available);
    connect(row.box, &QCheckBox::toggled, this, [this, &row](bool on) { boxToggled(row, on); });
    // textEdited is sent for typing but not for setText, so the Browse handler has to call
    // folderEdited itself.
    connect(row.folder, &QLineEdit::textEdited, this, [this, &row] { folderEdited(row); });
    connect(row.browse, &QPushButton::clicked, this, [this, &row] {
        const QString folder = chooseFolder(LoadResString(IdsChoosePluginPath), row.folder->text());
        // A cancelled dialog leaves the folder as it was.
        if (folder.isEmpty())
            return;
        row.folder->setText(folder);
        folderEdited(row);
    });
}

void CustomInstallView::refresh()
{
    for (Row* row : {&m_row32, &m_row64}) {
        if (!row->available) {
            row->folder->clear();
            continue;
        }
        // The folder chosen last time, also in an earlier run.
        const QString folder = m_registry.read(RegistryRoot::User, SetupContext::installerKey(), row->valueName);
        if (!folder.isEmpty()) {
            // Filled in before the tick, because ticking the box sends toggled, and boxToggled
            // takes the path from this field.
            row->folder->setText(folder);
            row->box->setChecked(true);
        }
        // Going back cleared the selection behind a box that stayed ticked.
        if (row->box->isChecked())
            boxToggled(*row, true);
    }
    // Tells observers even when no row changed, so that Next is tested against the folders now
    // shown.
    m_model.NotifyCustomFoldersChanged();
}

void CustomInstallView::boxToggled(Row& row, bool checked)
{
    if (checked) {
        // The path is set before the host is selected, so whoever hears of the selection finds the
        // folder in place. Unticking leaves the text in the field, and ticking again uses it once
        // more.
        row.host->SetPath(PluginFolder, row.folder->text().trimmed());
        m_model.SelectHost(row.host);
    } else {
        m_model.DeselectHost(row.host);
    }
    row.folder->setEnabled(checked);
    row.browse->setEnabled(checked);
}

void CustomInstallView::folderEdited(Row& row)
{
    // Editing does not change the selection, so without the notification nobody would learn of the
    // new path. Blanks at either end are dropped.
    row.host->SetPath(PluginFolder, row.folder->text().trimmed());
    m_model.NotifyCustomFoldersChanged();
}

ChooseShortcutsView::ChooseShortcutsView(InstallModel& model, QWidget* parent)
    : AnchoredPage(parent)
    , m_model(model)
{
    // No quick-launch bar on these desktops: two boxes, as on Windows 7.
    m_desktop = new QCheckBox(LoadResString(IdsDesktopShortcut), this);
    m_desktop->setObjectName(QStringLiteral("desktop"));
    m_startMenu = new QCheckBox(LoadResString(IdsStartMenuShortcut), this);
    m_startMenu->setObjectName(QStringLiteral("startMenu"));
    m_desktop->resize(SizeForText(m_desktop, m_desktop->text(), QSize(80, 24)));
    m_startMenu->resize(SizeForText(m_startMenu, m_startMenu->text(), QSize(80, 24)));
    AddAnchoredControl(m_desktop, AnchoredLayout::TopLeftRight(40, 20, 20));
    AddAnchoredControl(m_startMenu, AnchoredLayout::TopLeftRight(80, 20, 20));
    connect(m_desktop, &QCheckBox::toggled, this,
            [this](bool on) { m_model.SetInfo(DesktopShortcut, on ? QStringLiteral("1") : QStringLiteral("0")); });
    connect(m_startMenu, &QCheckBox::toggled, this,
            [this](bool on) { m_model.SetInfo(StartMenuShortcut, on ? QStringLiteral("1") : QStringLiteral("0")); });
    // Called after the connections, so a box that gets ticked here also writes "1" to the model. A
    // setting that was never made leaves its box clear, sends no signal and stays unset.
    refresh();
}

void ChooseShortcutsView::refresh()
{
    auto isSet = [](const QString& v) {
        // Only the empty string and these exact spellings mean off; anything else, "yes" for
        // example, ticks the box.
        return !(v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("FALSE"));
    };
    m_desktop->setChecked(isSet(m_model.GetInfo(DesktopShortcut)));
    m_startMenu->setChecked(isSet(m_model.GetInfo(StartMenuShortcut)));
}

HostIsRunningView::HostIsRunningView(InstallModel& model, QWidget* parent)
    : AnchoredPage(parent)
    , m_model(model)
{
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("rher"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->resize(0, 225);
    AddAnchoredControl(m_text, AnchoredLayout::TopLeftRight(55, 7, 7));
    m_poll = new QTimer(this);
    // Fires once and is started again at the end of Refresh, so the pause is counted from the end
    // of one scan and slow scans do not pile up.
    m_poll->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, &HostIsRunningView::Refresh);
}

void HostIsRunningView::showRunning(const RunningHosts& running)
{
    // Names the first running host only, or nobody when the list is empty. The name is escaped
    // because the label shows rich text.
    const QString name = running.isEmpty() ? QString() : running.hosts.first()->GetInfo(HostKind);
    m_text->setText(ReplaceAll(LoadResString(IdsHostRunningText), QStringLiteral("%HOSTNAME%"), name.toHtmlEscaped()));
    m_showingRunningText = true;
}

void HostIsRunningView::showEvent(QShowEvent* event)
{
    AnchoredPage::showEvent(event);
    // Shows the running text even if the hosts have closed in the meantime. The first Refresh then
    // sees the change and broadcasts it, which is what gets Next tested again.
    showRunning(m_model.GetRunningHosts());
    m_poll->start(PollMilliseconds);
}

void HostIsRunningView::hideEvent(QHideEvent* event)
{
    m_poll->stop();
    AnchoredPage::hideEvent(event);
}

// Acts only when the answer no longer fits the text on show: the last host has closed, or one has
// been started again. In between it just waits for the next poll.
void HostIsRunningView::Refresh()
{
    const RunningHosts running = m_model.GetRunningHosts();
    if (running.isEmpty() && m_showingRunningText) {
        m_text->setText(
            ReplaceAll(LoadResString(IdsReadyToProceedText), QStringLiteral("%PRODUCTNAME%"), SetupContext().product));
        m_showingRunningText = false;
        // Told once, on the change: the frame tests its Next button again.
        m_model.BroadcastModelEvent(HostsStoppedRunning);
    } else if (!running.isEmpty() && !m_showingRunningText) {
        showRunning(running);
    }
    // Not started again when the page is hidden, which may have happened during the broadcast
    // above; showEvent begins anew.
    if (isVisible())
        m_poll->start(PollMilliseconds);
    update();
}

ProgressView::ProgressView(InstallModel& model, InstallJob& job, QWidget* parent)
    : AnchoredPage(parent)
    , m_model(model)
    , m_job(job)
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("status"));
    // Tall enough for Latin and Japanese lines: the texts name files and
    // packages in any script, whatever the language of the page.
    m_label->resize(
        SizeForText(m_label, QStringLiteral("Agjy") + QString(QChar(0x6F22)) + QChar(0x5B57), QSize(0, 20)));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setTextVisible(false);
    m_bar->resize(0, 22);
    // The status line ends where its bar does.
    AddAnchoredControl(m_label, AnchoredLayout::TopLeftRight(55, 7, 20));
    AddAnchoredControl(m_bar, AnchoredLayout::TopLeftRight(80, 7, 20));
    askContinue = [this](const QString& text) {
        CentredMessageBox box(QMessageBox::Critical, LoadResString(IdsInstallation), text,
                              QMessageBox::Yes | QMessageBox::No, window());
        // Closing the box without an answer counts as No.
        return box.exec() == QMessageBox::Yes;
    };
    tellFailure = [this](const QString& text) {
        CentredMessageBox box(QMessageBox::Critical, LoadResString(IdsInstallation), text, QMessageBox::Ok, window());
        box.exec();
    };
    raiseWindow = [this] {
        QWidget* w = window();
        // A window the user has minimised is left down.
        if (!w->isMinimized()) {
            w->raise();
            w->activateWindow();
        }
    };
}

// Runs the whole install and returns when it is over. Progress and questions arrive in
// OnInstallEvent during Run; what is left afterwards is to record how it ended and to ask for the
// next page.
void ProgressView::start()
{
    // The advance has already been requested, so the job ran before; it must not run twice.
    if (m_model.advanceRequested())
        return;
    m_job.Init(&m_model);
    m_diskFailureSeen = false;
    m_job.hosts = m_model.GetSelectedHosts();
    m_job.ComputeTotalSteps();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty job counts one step.
    m_bar->setRange(0, std::max(1, m_job.totalSteps));
    m_bar->setValue(0);
    // Lets the page be painted before Run takes over this thread.
    QApplication::processEvents();
    SystemUtilities::StopOnSignals();
    m_job.Run(this);
    SystemUtilities::ResumeSignals();
    // Two sources: the error number the job kept, and the reasons recognised in failure texts on
    // the way.
    m_model.diskFailed = m_job.diskError != 0 || m_diskFailureSeen;
    // Also covers a run that stopped without a Finished event. The failure is noted before the
    // advance is requested, so that whoever reacts to the request can see it.
    if (!m_job.finished || m_job.failures != 0) {
        m_model.installFailed = true;
        m_model.SetAdvanceRequested(true);
    }
}

void ProgressView::OnInstallEvent(int code)
{
    QString text = m_job.currentItem;
    switch (code) {
    case Finished:
        // A run that finished with failures did not install: the last page says so.
        if (m_job.failures != 0)
            m_model.installFailed = true;
        showStatus(QStringLiteral("done"));
        // Goes to the end even if the job counted fewer steps than planned.
        m_bar->setValue(m_bar->maximum());
        m_model.SetAdvanceRequested(true);
        return;
    case OperationFailed: {
        QString message = LoadResString(IdsFileOperationError);
        message.replace(QStringLiteral("%s"), m_job.currentItem);
        message += QLatin1Char('\n') + m_job.errorText;
        // Stays set if the user chooses to continue: one failed entry makes the whole run a failed
        // one.
        m_model.installFailed = true;
        if (NamesDiskFailure(m_job.errorText))
            m_diskFailureSeen = true;
        // The status line names the entry the question is about, not the one before.
        showStatus(m_job.currentItem);
        if (m_job.payloadUnreadable || m_job.abort) {
            // Nothing was written and nothing will be, or the run is stopped
            // already: no question to answer.
            m_lastFailure = message;
            tellFailure(message);
            break;
        }
        message += QLatin1Char('\n') + LoadResString(IdsContinueInstallation);
        m_lastFailure = message;
        // No does not stop the job from here; it sets the flag for the job to act on after this
        // call returns.
        if (!askContinue(message))
            m_job.abort = true;
        break;
    }
    case StatusChanged: text = m_job.statusText; break;
    default: break;
    }
    showStatus(text);
    // QProgressBar ignores a value beyond its maximum, so a position past the planned total is
    // held at the end.
    m_bar->setValue(std::min(m_job.position, m_bar->maximum()));
    if (code == StatusChanged)
        raiseWindow();
    // The job occupies the window's thread, so painting and input get their turn only here,
    // between two events of the job. Handlers may therefore run in the middle of an install.
    QApplication::processEvents();
}

void ProgressView::showStatus(const QString& text)
{
    // Cut in the middle, so that both the start and the end of a path stay readable; the tool tip
    // has the full text only when something was cut.
    const QString shown = m_label->fontMetrics().elidedText(text, Qt::ElideMiddle, m_label->contentsRect().width());
    m_label->setText(shown);
    m_label->setToolTip(shown == text ? QString() : text);
}

// Fills *open with the default opener and keeps the pointer, so open must point to something that
// lasts as long as parent, such as a member of the page.
QLabel* MakeSupportLink(int stringId, QWidget* parent, std::function<void(const QString&)>* open)
{
    auto* link = new QLabel(LoadResString(stringId), parent);
    link->setObjectName(QStringLiteral("supportLink"));
    link->setTextFormat(Qt::RichText);
    link->setWordWrap(true);
    link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Not QDesktopServices: the installer may run as root, the browser must not.
    link->setOpenExternalLinks(false);
    *open = openAsDesktopUser;
    // The function is looked up at each click, so replacing *open later takes effect for links
    // already made.
    QObject::connect(link, &QLabel::linkActivated, parent, [open](const QString& url) { (*open)(url); });
    // Three lines of the desktop's font (the Windows dialog font fits in 50).
    link->resize(0, 100);
    return link;
}

CompleteView::CompleteView(RegistryStore& registry, QWidget* parent)
    : AnchoredPage(parent)
{
    m_picture = new PngControl(QStringLiteral("INSTALL_COMPLETE"), QStringLiteral("TYPE_PNG_IMAGE"), this);
    m_picture->resize(200, 200);
    AnchoredLayout top;
    top.anchorTop = true;
    top.centreHorizontal = true;
    AddAnchoredControl(m_picture, top);
    auto* text = new QLabel(LoadResString(IdsCompletionText), this);
    m_text = text;
    text->setObjectName(QStringLiteral("completionText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->resize(0, 75);
    // The page is stacked without gaps: the picture takes 0 to 200, the text at least 75 from
    // there, and the check box starts at 275.
    AddAnchoredControl(text, AnchoredLayout::TopLeftRight(200, 7, 7));
    m_help = new QCheckBox(LoadResString(IdsShowOnlineHelp), this);
    m_help->setObjectName(QStringLiteral("onlineHelp"));
    // Set before toggled is connected, so that showing the stored choice does not write it back.
    m_help->setChecked(GetShowOnlineHelp(registry));
    m_help->resize(SizeForText(m_help, m_help->text(), QSize(std::max(110, m_help->sizeHint().width()), 24)));
    AnchoredLayout help;
    help.topMargin = 275;
    help.anchorTop = true;
    help.centreHorizontal = true;
    AddAnchoredControl(m_help, help);
    connect(m_help, &QCheckBox::toggled, this, [&registry](bool on) { SetShowOnlineHelp(registry, on); });
}

// Turns the page of a finished install into one about its removal, complete or partial. Nothing
// here turns it back.
void CompleteView::showUninstalled(bool completely)
{
    m_text->setText(completely ? QStringLiteral("<p align=\"center\" style=\"margin:0\"><b>%1</b></p>")
                                     .arg(LoadResString(IdsUninstallCompleted).trimmed().toHtmlEscaped())
                               : LoadResString(IdsUninstallPartlyText));
    // Not the tick of a finished job while part of the product stays.
    m_picture->showResource(completely ? QStringLiteral("INSTALL_COMPLETE") : QStringLiteral("INSTALL_ERROR"),
                            QStringLiteral("TYPE_PNG_IMAGE"));
    // Hiding the box would not be enough: unticking it also stores the choice as off, which the
    // frame reads when the wizard ends, so no help opens for a removed product.
    m_help->setChecked(false);
    m_help->hide();
}

ErrorView::ErrorView(QWidget* parent)
    : AnchoredPage(parent)
{
    m_picture = new PngControl(QStringLiteral("INSTALL_ERROR"), QStringLiteral("TYPE_PNG_IMAGE"), this);
    m_picture->resize(200, 200);
    AnchoredLayout top;
    top.anchorTop = true;
    top.centreHorizontal = true;
    AddAnchoredControl(m_picture, top);
    m_link = MakeSupportLink(IdsErrorSupportText, this, &openUrl);
    AddAnchoredControl(m_link, AnchoredLayout::TopLeftRight(210, 7, 7));
}

void ErrorView::showDiskFailure(bool disk)
{
    // Sets the text on every call, so an earlier disk failure does not linger when the page is
    // shown for another reason.
    m_link->setText(LoadResString(disk ? IdsErrorDiskSupportText : IdsErrorSupportText));
}

NotAdminView::NotAdminView(QWidget* parent)
    : AnchoredPage(parent)
{
    m_link = MakeSupportLink(IdsNotAdminSupportText, this, &openUrl);
    AddAnchoredControl(m_link, AnchoredLayout::TopLeftRight(150, 7, 7));
}
