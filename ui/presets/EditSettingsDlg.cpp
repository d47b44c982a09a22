/*
 * Asks for the name, category and description of a preset. The constructor fills the fields,
 * offers the sorted categories and picks Existing or New as the starting choice. The getters read
 * the widgets at the moment of the call; accept() checks the entries one after another, and a
 * refusal shows a message and leaves the dialog open with its entries intact. showEvent() places
 * the dialog on its first show. confirmReplace() and removeFileOrWarn() use none of the fields and
 * deal with a file on disk.
 */
#include "ui/presets/EditSettingsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/shell/BaseGraphicsApplication.h"
#include "ui/panels/SectionRules.h"
#include "ui/presets/PresetBrowserFonts.h"

// What the dialog shows and refuses, for checks of the running program.
Q_LOGGING_CATEGORY(lcEditDialog, "lumetra.presets.dialog", QtWarningMsg)

namespace {

void critical(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, BaseGraphicsApplication::productName(), text, QMessageBox::Ok);
}

} // namespace

EditSettingsDlg::EditSettingsDlg(QWidget* parent, const QString& name, const QString& category,
                                 const QStringList& categories, const QString& description)
    : QDialog(parent)
    , m_protectedCategory(tr("Recently Used"))
{
    setWindowFlags((windowFlags() | Qt::Dialog) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* nameLabel = new QLabel(tr("Preset Name:"));
    nameLabel->setObjectName(QStringLiteral("presetNameLabel"));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameEdit = new QLineEdit(name);
    nameEdit->setContentsMargins(0, 0, 0, 0);
    nameEdit->setToolTip(tr("You can edit the preset name here."));
    grid->addWidget(nameLabel, 0, 0, 1, 1);
    grid->addWidget(nameEdit, 0, 1, 1, 4);
    grid->addWidget(makeRuleLine(), 1, 0, 1, 5);

    auto* box = new QGroupBox(tr("Category"), this);
    box->setFont(uiFontForPixelSize(1));
    box->setToolTip(tr("You can change the category using these controls. You can use one of the existing "
                       "categories or create a new one."));
    // Adding the two radio buttons to this layout makes the group box their parent, and sharing a
    // parent is what makes them exclude each other.
    auto* boxGrid = new QGridLayout(box);
    existingRadio = new QRadioButton(tr("Existing"));
    categoryCombo = new QComboBox;
    newRadio = new QRadioButton(tr("New"));
    newCategoryEdit = new QLineEdit;
    boxGrid->addWidget(existingRadio, 1, 0);
    boxGrid->addWidget(categoryCombo, 1, 1, 1, 3);
    boxGrid->addWidget(newRadio, 2, 0);
    boxGrid->addWidget(newCategoryEdit, 2, 1, 1, 3);
    grid->addWidget(box, 2, 0, 1, 5);
    grid->addWidget(makeRuleLine(), 3, 0, 1, 5);

    auto* descriptionLabel = new QLabel(tr("Description:"));
    descriptionLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    descriptionEdit = new QTextEdit;
    // The description stays plain text both ways: pasted formatting is dropped, and markup in a
    // stored text shows as typed.
    descriptionEdit->setAcceptRichText(false);
    descriptionEdit->setPlainText(description);
    descriptionEdit->setMaximumHeight(70);
    descriptionEdit->setToolTip(tr("Enter the description of your preset here. It will be displayed as a "
                                   "tooltip\nwhen you hover your mouse over the preset."));
    grid->addWidget(descriptionLabel, 4, 0, 1, 1);
    grid->addWidget(descriptionEdit, 4, 1, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setToolTip(tr("Close the dialog and apply changes"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setToolTip(tr("Close the dialog and discard changes"));
    // Only clicks: the box's own accepted() would run accept() a second time.
    disconnect(buttons, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &EditSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &EditSettingsDlg::reject);
    auto* buttonLayout = new QVBoxLayout;
    buttonLayout->addWidget(buttons);
    layout->addLayout(buttonLayout);

    // Both radio buttons set the same two states, so the order in which their signals arrive makes
    // no difference.
    connect(existingRadio, &QRadioButton::toggled, this, [this](bool checked) {
        categoryCombo->setEnabled(checked);
        newCategoryEdit->setEnabled(!checked);
    });
    connect(newRadio, &QRadioButton::toggled, this, [this](bool checked) {
        categoryCombo->setEnabled(!checked);
        newCategoryEdit->setEnabled(checked);
        newCategoryToggled(checked);
    });

    QStringList sorted = categories;
    // Stable, so names that differ only in case, such as film and Film, keep the order of the
    // incoming list.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    sorted.removeAll(m_protectedCategory);
    // A preset without a category offers no category to choose.
    sorted.removeAll(QString());
    categoryCombo->addItems(sorted);
    if (categories.isEmpty()) {
        categoryCombo->setEnabled(false);
        existingRadio->setEnabled(false);
    }
    // The protected category cannot be saved to, so a new one is proposed instead, as for a preset
    // without a category.
    if (category.isEmpty() || category == m_protectedCategory) {
        categoryCombo->setCurrentIndex(0);
        newRadio->setChecked(true);
        newCategoryEdit->setText(tr("My Presets"));
    } else {
        // The match includes case: with only Film in the list, film is not found and goes into the
        // New field, so the given category is kept as it is rather than swapped for a similar one.
        const int index = categoryCombo->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            existingRadio->setChecked(true);
            categoryCombo->setCurrentIndex(index);
        } else {
            newRadio->setChecked(true);
            newCategoryEdit->setText(category);
        }
    }
    // Checking a radio button that already was checked runs no wiring.
    categoryCombo->setEnabled(existingRadio->isChecked());
    newCategoryEdit->setEnabled(newRadio->isChecked());

    setWindowTitle(tr("Save Preset"));
    // Checking New above may have moved the focus to the category field through
    // newCategoryToggled(); this takes it back to the name, which is selected so that typing
    // replaces it.
    nameEdit->setFocus(Qt::TabFocusReason);
    nameEdit->selectAll();
    // Fires only once an event loop runs, when the window can be on screen and able to take the
    // activation.
    QTimer::singleShot(10, this, &EditSettingsDlg::grabFocus);
}

QString EditSettingsDlg::name() const
{
    return nameEdit->text();
}

// Follows the checked radio button, not whichever field holds text, and is empty if neither is
// checked.
QString EditSettingsDlg::category() const
{
    if (existingRadio->isChecked())
        return categoryCombo->currentText();
    if (newRadio->isChecked())
        return newCategoryEdit->text();
    return QString();
}

QString EditSettingsDlg::description() const
{
    return descriptionEdit->toPlainText().trimmed();
}

void EditSettingsDlg::accept()
{
    if (nameEdit->text().isEmpty()) {
        refuse(tr("The Name cannot be empty"));
        return;
    }
    // "Existing" over an empty list would give the preset no category.
    if (category().isEmpty() && (newRadio->isChecked() || existingRadio->isChecked())) {
        refuse(tr("The Category name cannot be empty"));
        return;
    }
    // Ignores case, so in an untranslated interface "recently used" is refused just like "Recently
    // Used".
    if (newCategoryEdit->text().compare(m_protectedCategory, Qt::CaseInsensitive) == 0) {
        refuse(QStringLiteral("\"%1\" ").arg(m_protectedCategory) + tr("is a protected category and cannot be used."));
        return;
    }
    // This optional check runs last, on a name already known not to be empty. An empty answer
    // means no objection; any other text is shown as the reason for refusing.
    if (m_inputCheck) {
        const QString problem = m_inputCheck(name(), category());
        if (!problem.isEmpty()) {
            refuse(problem);
            return;
        }
    }
    qCDebug(lcEditDialog, "accepted name='%s' category='%s'", qPrintable(name()), qPrintable(category()));
    QDialog::accept();
}

void EditSettingsDlg::refuse(const QString& text)
{
    qCDebug(lcEditDialog, "refused: %s", qPrintable(text));
    critical(this, text);
}

void EditSettingsDlg::grabFocus()
{
    activateWindow();
    nameEdit->setFocus(Qt::MouseFocusReason);
}

void EditSettingsDlg::newCategoryToggled(bool toggled)
{
    if (toggled)
        newCategoryEdit->setFocus(Qt::OtherFocusReason);
}

void EditSettingsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows, such as after minimizing, keep the place the user has given the dialog.
    if (m_positioned)
        return;
    if (QWidget* active = QApplication::activeWindow()) {
        const QRect g = active->geometry();
        // Centres the dialog across the active window and puts its top one dialog height below
        // that window's top. With a window at 100,50 that is 800 wide, right() is 899 and the
        // centre 499; a dialog of 400 by 300 then goes to x 299, y 350.
        const int centre = (g.left() + g.right()) / 2;
        move(centre - width() / 2, g.top() + height());
    }
    if (event->spontaneous()) {
        activateWindow();
        nameEdit->setFocus(Qt::MouseFocusReason);
    }
    m_positioned = true;
    if (lcEditDialog().isDebugEnabled()) {
        // The constructor gives the label this object name. The two must stay alike, because
        // findChild() returns null for an unknown name and the label's text is read below.
        const auto* label = findChild<QLabel*>(QStringLiteral("presetNameLabel"));
        auto centre = [](const QWidget* w) {
            const QPoint p = w->mapToGlobal(w->rect().center());
            return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        };
        qCDebug(lcEditDialog, "shown title='%s' label='%s' name='%s' %s='%s' nameField=%s newCategoryField=%s",
                qPrintable(windowTitle()), qPrintable(label->text()), qPrintable(name()),
                newRadio->isChecked() ? "new" : "existing", qPrintable(category()), qPrintable(centre(nameEdit)),
                qPrintable(centre(newCategoryEdit)));
    }
}

bool EditSettingsDlg::confirmReplace(QWidget* parent, const QString& filePath, const QString& displayName)
{
    // With no file in the way there is nothing to ask; true means the caller may go on.
    if (!QFile::exists(filePath))
        return true;
    QMessageBox box(
        QMessageBox::NoIcon, BaseGraphicsApplication::productName(),
        tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone").arg(displayName),
        QMessageBox::Yes | QMessageBox::No, parent);
    // Enter therefore answers Yes, while Escape and closing the box count as No.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() != QMessageBox::No;
}

bool EditSettingsDlg::removeFileOrWarn(QWidget* parent, const QString& filePath)
{
    // A link to nothing is a file too: it is removed, not passed over.
    const QFileInfo info(filePath);
    // True means that no file is left at the path, so one that was missing from the start counts
    // as success and remove() is not tried. exists() follows links and is false for a dangling
    // one, which is why isSymLink() is asked as well.
    if ((!info.exists() && !info.isSymLink()) || QFile::remove(filePath))
        return true;
    critical(parent, tr("The file '%1' could not be deleted.\n Please make sure it is writable and that is not "
                        "opened by another process.")
                         .arg(filePath));
    return false;
}
