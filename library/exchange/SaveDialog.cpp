/*
 * Asks which pictures to save, into which folder and with which suffix, starting from the values
 * stored for the current filter. A click on Save stores the choices, copies them into m_options
 * and looks for targets that exist already. If there are none the dialog accepts at once;
 * otherwise it lists them, and a second click, on Continue, accepts. A change to the selection,
 * folder or suffix in between goes through leaveConfirming, so an agreed list always belongs to
 * the choices it was made from.
 */
#include "library/exchange/SaveDialog.h"

#include "base/core/PreferenceKeys.h"
#include "base/qt/FileNameCodec.h"
#include "library/exchange/InterfaceFont.h"
#include "library/media/DBManager.h"
#include "params/GeneralFilter.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

// Both radios report their changes, so one switch emits SelectionToggled twice, once for the radio
// going off and once for the one going on. A listener must bear the repeat.
SelectingFiles::SelectingFiles(int selectedCount, int allCount, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selected = new QRadioButton(tr("%1 selected out of %2 pictures").arg(selectedCount).arg(allCount), this);
    m_all = new QRadioButton(tr("All %1 pictures").arg(allCount), this);
    layout->addWidget(m_selected);
    layout->addWidget(m_all);
    connect(m_selected, &QRadioButton::toggled, this, &SelectingFiles::toggled);
    connect(m_all, &QRadioButton::toggled, this, &SelectingFiles::toggled);
}

void SelectingFiles::toggled(bool)
{
    emit SelectionToggled();
}

// A null list becomes an empty one, so the counts and the loop over the items need no null check.
SaveDialog::SaveDialog(QWidget* parent, MediaListPtr allItems, MediaListPtr selectedItems)
    : QDialog(parent, Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_allItems(allItems ? allItems : std::make_shared<MediaList>())
    , m_selectedItems(selectedItems ? selectedItems : std::make_shared<MediaList>())
{
    setWindowTitle(QStringLiteral("Lumetra") + tr(": Save To Folder"));
    m_grid = new QGridLayout;
    m_grid->setVerticalSpacing(20);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignTop;

    m_selection = new SelectingFiles(m_selectedItems->size(), m_allItems->size(), this);
    if (m_selectedItems->size() != m_allItems->size())
        m_grid->addWidget(new QLabel(tr("Processing:"), this), 0, 0, labelAlignment);
    m_grid->addWidget(m_selection, 0, 1);
    connect(m_selection, &SelectingFiles::SelectionToggled, this, &SaveDialog::OnSelectionToggled);
    // A hidden selector still counts: its checked radio, set from the stored settings below, is
    // what OnSaveClicked reads.
    if (m_selectedItems->size() == DBManager::instance()->GetItems(1, 0)->size())
        m_selection->hide();

    auto* folderBlock = new QVBoxLayout;
    folderBlock->setSpacing(10);
    m_sameFolder = new QRadioButton(tr("Same folder as original image"), this);
    folderBlock->addWidget(m_sameFolder);
    auto* otherRow = new QHBoxLayout;
    m_otherFolder = new QRadioButton(this);
    m_browse = new QPushButton(tr("Other Folder"), this);
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setReadOnly(true);
    m_folderEdit->setMinimumWidth(300);
    otherRow->addWidget(m_otherFolder);
    otherRow->addWidget(m_browse);
    otherRow->addWidget(m_folderEdit);
    folderBlock->addLayout(otherRow);
    // The two radios have different layouts around them, but one group ties them together:
    // checking either one unchecks the other.
    auto* group = new QButtonGroup(this);
    group->addButton(m_sameFolder);
    group->addButton(m_otherFolder);
    group->setExclusive(true);
    connect(m_sameFolder, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    connect(m_otherFolder, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    connect(m_browse, &QPushButton::clicked, this, &SaveDialog::OnBrowseClicked);
    m_grid->addWidget(new QLabel(tr("Folder:"), this), 2, 0, labelAlignment);
    m_grid->addLayout(folderBlock, 2, 1);

    auto* suffixBlock = new QVBoxLayout;
    m_suffixEdit = new QLineEdit(this);
    m_example = new QLabel(this);
    suffixBlock->addWidget(m_suffixEdit);
    suffixBlock->addWidget(m_example);
    connect(m_suffixEdit, &QLineEdit::textChanged, this, &SaveDialog::OnSuffixChanged);
    m_grid->addWidget(new QLabel(tr("Suffix:"), this), 3, 0, labelAlignment);
    m_grid->addLayout(suffixBlock, 3, 1);

    m_overwriteArea = new QWidget(this);
    auto* overwriteLayout = new QVBoxLayout(m_overwriteArea);
    auto* warningRow = new QHBoxLayout;
    auto* icon = new QLabel(m_overwriteArea);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/warningIcon")));
    m_overwriteLabel =
        new QLabel(tr("The following files will be overwritten. Click Continue to proceed."), m_overwriteArea);
    m_overwriteLabel->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 4, QString()));
    warningRow->addWidget(icon);
    warningRow->addWidget(m_overwriteLabel, 1, Qt::AlignCenter);
    overwriteLayout->addLayout(warningRow);
    m_overwriteList = new QListWidget(m_overwriteArea);
    m_overwriteList->setObjectName(QStringLiteral("saveOverwriteList"));
    m_overwriteList->setFixedHeight(100);
    overwriteLayout->addWidget(m_overwriteList);
    m_overwriteArea->hide();
    m_grid->addWidget(m_overwriteArea, 6, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(tr("Save"), this);
    m_save->setDefault(true);
    m_save->setObjectName(QStringLiteral("SaveDialogBtn"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("SaveDialogBtn"));
    const QString buttonStyle = InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString());
    m_save->setStyleSheet(buttonStyle);
    m_cancel->setStyleSheet(buttonStyle);
    buttons->addWidget(m_save);
    buttons->addSpacing(6);
    buttons->addWidget(m_cancel);
    connect(m_save, &QPushButton::clicked, this, &SaveDialog::OnSaveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &SaveDialog::OnCancelClicked);
    m_grid->addLayout(buttons, 7, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* heading = new QLabel(tr("Save to Folder"), this);
    heading->setStyleSheet(
        InterfaceFont::fontSizeStyleSheet(QStringLiteral("QLabel"), 0, QStringLiteral("font-weight:bold;")));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addLayout(m_grid);

    // Loaded only after all widgets exist, because checking a radio or setting the suffix runs the
    // connected slots, which use m_folderEdit and m_example.
    QSettings settings;
    settings.beginGroup(settingsGroup());
    const bool processSelection = settings.value(QStringLiteral("Process Selection"), false).toBool();
    (processSelection ? m_selection->selectedRadio() : m_selection->allRadio())->setChecked(true);
    // Without a stored value this is false, so a first run starts on the other folder, which is
    // then the Desktop folder under the home directory.
    const bool original = settings.value(QLatin1String(Preferences::kSaveToOriginalFolder), false).toBool();
    m_sameFolder->setChecked(original);
    m_otherFolder->setChecked(!original);
    m_folder = settings.value(QLatin1String(Preferences::kSaveFolder), QDir::homePath() + tr("/Desktop/")).toString();
    m_folderEdit->setText(QDir::toNativeSeparators(folderDisplayPath(m_folder)));
    m_suffixEdit->setText(settings.value(QLatin1String(Preferences::kSaveFileSuffix), tr("-") + "Lumetra").toString());
    m_folderEdit->setEnabled(!m_sameFolder->isChecked());
    // Ties the dialog to its size hint: it grows when the overwrite area is shown and shrinks
    // again when that is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each filter keeps its own choices under its name. The constructor and OnSaveClicked must both
// use this group, or stored values would not be found again.
QString SaveDialog::settingsGroup() const
{
    const QString filter = GeneralFilter::current ? GeneralFilter::current->filterName() : QString();
    return QStringLiteral("FilterDialog/") + filter;
}

// For display only; m_folder keeps the full path. With the home directory /home/u,
// "/home/u/Desktop/" is cleaned to "/home/u/Desktop" and shown as "Desktop". The home directory
// itself stays whole, since cleaning takes off the slash that the removal looks for.
QString SaveDialog::folderDisplayPath(const QString& folder)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    path.remove(QDir::homePath() + "/", Qt::CaseSensitive);
    return path;
}

// An empty folder means the folder of the source. The suffix goes before the last dot:
// "/p/a.b.jpg" with folder "/out" and suffix "-x" gives "/out/a.b-x.jpg". A name without a dot is
// left as it is, without the suffix.
QString SaveDialog::saveTargetPath(const QString& source, const QString& folder, const QString& suffix)
{
    QString dir = folder.isEmpty() ? QFileInfo(source).dir().absolutePath() : folder;
    if (!dir.endsWith('/') && !dir.endsWith('\\'))
        dir += '/';
    QString name = QFileInfo(source).fileName();
    const int dot = name.lastIndexOf('.');
    if (!suffix.isEmpty() && dot >= 0)
        name.insert(dot, suffix);
    return dir + name;
}

QStringList SaveDialog::overwriteList() const
{
    QStringList list;
    for (int i = 0; i < m_overwriteList->count(); ++i)
        list << m_overwriteList->item(i)->text();
    return list;
}

// Fills the list and m_options.listedFiles from the choices already in m_options, so OnSaveClicked
// must set those first. Returns whether there is anything to show.
bool SaveDialog::CollectExistingTargets()
{
    const MediaListPtr& items = m_options.allPictures ? m_allItems : m_selectedItems;
    m_overwriteList->clear();
    // What the user agrees to is the files listed now: a file put at a
    // listed name later is not replaced.
    m_options.overwritesListed = true;
    // Entries from an earlier Save click under other choices must not count as agreed to.
    m_options.listedFiles.clear();
    const QString folder = m_options.saveToOriginalFolder ? QString() : m_options.saveFolder;
    for (const MediaItemPtr& item : *items) {
        if (!item || item->GetPath().isEmpty())
            continue;
        const QString target = saveTargetPath(item->GetPath(), folder, m_options.suffix);
        const QFileInfo targetInfo(target);
        // The save skips it: nothing is written through a link, wherever it
        // leads.
        if (targetInfo.isSymLink()) {
            m_overwriteList->addItem(
                FileNameCodec::shownName(tr("%1 is a link to %2 and is skipped: nothing is written through a link")
                                             .arg(target, QDir::toNativeSeparators(targetInfo.symLinkTarget()))));
        } else if (targetInfo.exists()) {
            m_overwriteList->addItem(FileNameCodec::shownName(target));
            // Records which file the name leads to at this moment, not just the name. Links get no
            // entry here, only a row in the list.
            m_options.listedFiles.insert(SaveOptions::listedKey(target), AtomicFileReplacer::identify(target));
        }
    }
    // Rows for skipped links count too, so a save that meets nothing but links still stops once to
    // tell the user.
    return m_overwriteList->count() > 0;
}

// The choices are stored before the overwrite question, so they are remembered even if the user
// then cancels.
void SaveDialog::OnSaveClicked(bool)
{
    QSettings settings;
    settings.beginGroup(settingsGroup());
    // Stored the other way round from allPictures: true means only the selected pictures.
    settings.setValue(QStringLiteral("Process Selection"), !m_selection->allRadio()->isChecked());
    settings.setValue(QLatin1String(Preferences::kSaveToOriginalFolder), m_sameFolder->isChecked());
    settings.setValue(QLatin1String(Preferences::kSaveFolder), m_folder);
    settings.setValue(QLatin1String(Preferences::kSaveFileSuffix), m_suffixEdit->text());

    m_options.allPictures = m_selection->allRadio()->isChecked();
    m_options.saveToOriginalFolder = m_sameFolder->isChecked();
    m_options.saveFolder = m_folder;
    m_options.suffix = m_suffixEdit->text();
    // Continue agrees to the list as it was shown: it is not made again,
    // so the files it names stay the ones the user saw.
    if (m_confirming || !CollectExistingTargets()) {
        accept();
        return;
    }
    m_overwriteArea->show();
    // From here the next click accepts without a new search, unless leaveConfirming runs first.
    m_confirming = true;
    m_save->setText(tr("Continue"));
}

// Takes the dialog back to its first step, so the next Save click searches again. The early return
// makes repeated calls harmless, as when one radio switch reports twice.
void SaveDialog::leaveConfirming()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    m_save->setText(tr("Save"));
    m_overwriteArea->hide();
}

void SaveDialog::OnRadioButtonToggled(bool)
{
    m_folderEdit->setEnabled(!m_sameFolder->isChecked());
    leaveConfirming();
}

// The other folder is chosen before the browser opens, so it stays chosen even when the user
// cancels there; only m_folder keeps its old value.
void SaveDialog::OnBrowseClicked(bool)
{
    m_otherFolder->setChecked(true);
    const QString answer =
        QFileDialog::getExistingDirectory(this, tr("Browse For Folder"), m_folder, QFileDialog::ShowDirsOnly);
    if (answer.isEmpty())
        return;
    m_folder = QDir::fromNativeSeparators(answer) + "/";
    m_folderEdit->setText(QDir::toNativeSeparators(folderDisplayPath(m_folder)));
    // Needed besides the radio's own signal: if the other folder was already checked, setChecked
    // reports no change, and the old list would stand for the new folder.
    leaveConfirming();
}

void SaveDialog::OnCancelClicked(bool)
{
    reject();
}

void SaveDialog::OnSuffixChanged(QString p_NewText)
{
    m_example->setText(tr("Example: Photo%1.jpg").arg(p_NewText));
    leaveConfirming();
}

void SaveDialog::OnSelectionToggled()
{
    leaveConfirming();
}
