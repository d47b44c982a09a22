#include "ui/product/PreferencesDialog.h"

#include "app/shell/Analytics.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/SettingsImport.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/InterfaceFont.h"
#include "params/Filter.h"
#include "params/GeneralFilter.h"
#include "ui/color/ColorControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/panels/SectionRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kNotificationKinds[] = {"NotificationCritical", "NotificationWarning", "NotificationTip",
                                          "NotificationUpdate"};

QString filterGroupName()
{
    if (GeneralFilter::current && GeneralFilter::current->filter())
        return GeneralFilter::current->filter()->filterName();
    return QStringLiteral("Lumetra");
}

QString buttonStyle()
{
    return InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString());
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , consentWithdrawn([] { Analytics::instance().disableAndPurge(); })
{
    setWindowTitle(tr("Preferences"));
    offScreen = new QWidget(this);
    offScreen->hide();

    // Editors kept off screen: their stored values pass through, normalised.
    progressivePreviewBox = new QCheckBox(tr("Use progressive preview"), offScreen);
    progressivePreviewBox->setToolTip(tr("Draw the preview in two passes for more interactive controls"));
    checkMessagesBox = new QCheckBox(tr("Check for new messages"), offScreen);
    checkMessagesBox->setToolTip(
        tr("This program can use an internet connection to check\n for product updates and special offers"));
    jpegSlider = new QSlider(Qt::Horizontal, offScreen);
    jpegSlider->setRange(0, 100);
    jpegSlider->setTickInterval(10);
    jpegSlider->setTickPosition(QSlider::TicksBelow);
    const QString jpegTip = tr("JPEG Compression Level: left for high compression, right for high quality ");
    jpegSlider->setToolTip(jpegTip);
    for (const QString& text : {tr("JPEG Quality: Low"), tr("High")})
        (new QLabel(text, offScreen))->setToolTip(jpegTip);
    checkerSizeBox = new SliderEditBox(offScreen);
    checkerSizeBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    checkerSizeBox->SetIntRange(2, 30);
    checkerColor1Control = new ColorControl(1, tr("Color 1"), tr("Color 1"), false);
    checkerColor2Control = new ColorControl(2, tr("Color 2"), tr("Color 2"), false);
    matteColorControl = new ColorControl(3, tr("Color"), tr("Custom Matte Color"), false);
    for (ColorControl* control : {checkerColor1Control, checkerColor2Control, matteColorControl}) {
        control->setParent(offScreen);
        connect(this, &PreferencesDialog::setBackgroundColor, control, &ColorControl::SetValueWithKey);
        connect(control, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }
    matteCombo = new QComboBox(offScreen);
    matteCombo->addItems({tr("Grid"), tr("Black"), tr("Gray"), tr("White")});
    matteCombo->setToolTip(tr("Change the way the background is drawn on images with transparency"));
    connect(matteCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::UpdateUI);
    new QLabel(tr("Text Size (requires restart):"), offScreen);
    textSmallButton = new QRadioButton(tr("Small"), offScreen);
    textMediumButton = new QRadioButton(tr("Medium"), offScreen);
    textLargeButton = new QRadioButton(tr("Large"), offScreen);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    sectionsLayout = new QVBoxLayout;
    sectionsLayout->setSpacing(8);
    layout->addLayout(sectionsLayout);

    auto* performance = new QGroupBox(tr("Performance"), this);
    auto* performanceRow = new QHBoxLayout(performance);
    speedSlider = new QSlider(Qt::Horizontal, performance);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    speedSlider->setRange(0, 100);
    speedSlider->setTickInterval(25);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setToolTip(
        tr("Move the slider to the right to allow the program to use more memory to process large images faster"));
    performanceRow->addWidget(new QLabel(tr("Memory"), performance));
    performanceRow->addWidget(speedSlider);
    performanceRow->addWidget(new QLabel(tr("Speed"), performance));
    sectionsLayout->addWidget(performance);
    sectionsLayout->addWidget(makeRuleLine(this));

    auto* folderBox = new QGroupBox(tr("User Folder"), this);
    auto* folderColumn = new QVBoxLayout(folderBox);
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(new QLabel(tr("Location"), folderBox));
    locationEdit = new QLineEdit(folderBox);
    locationEdit->setObjectName(QStringLiteral("locationEdit"));
    locationEdit->setReadOnly(true);
    locationRow->addWidget(locationEdit, 10);
    folderColumn->addLayout(locationRow);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addStretch(1);
    const struct
    {
        const char* text;
        const char* tip;
        void (PreferencesDialog::*slot)();
    } buttons[] = {
        {QT_TR_NOOP("Learn More"), QT_TR_NOOP("Learn more about syncing your user content across multiple computers"),
         &PreferencesDialog::OnLearnMore},
        {QT_TR_NOOP("Default"), QT_TR_NOOP("Use the local user folder to store user content"),
         &PreferencesDialog::OnResetUserFolder},
        {QT_TR_NOOP("Change..."),
         QT_TR_NOOP("Change the user folder to a shared location to sync user content across multiple computers"),
         &PreferencesDialog::OnChangeUserFolder},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(tr(b.text), folderBox);
        button->setToolTip(tr(b.tip));
        connect(button, &QPushButton::clicked, this, b.slot);
        folderButtons->addWidget(button);
    }
    folderColumn->addLayout(folderButtons);
    sectionsLayout->addWidget(folderBox);
    sectionsLayout->addWidget(makeRuleLine(this));

    auto* misc = new QGroupBox(tr("Miscellaneous"), this);
    auto* miscColumn = new QVBoxLayout(misc);
    auto check = [&](const QString& text, const QString& tip) {
        auto* box = new QCheckBox(text, misc);
        box->setToolTip(tip);
        miscColumn->addWidget(box);
        return box;
    };
    outputNewLayerBox = check(tr("Output in New Layer"), tr("Render the effect in a new layer when using Photoshop"));
    IHostAdapter* adapter = nullptr;
    if (auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        adapter = app->hostAdapter();
    outputNewLayerBox->setEnabled(adapter && adapter->canOutputToNewLayer());
    participateBox = check(tr("Participate in the Product Improvement Program"),
                           tr("Send anonymous usage statistics to help us improve this product"));
    hoverHelpBox = check(tr("Show hover help"), tr("Display help when the mouse hovers over a control"));
    hoverPreviewBox = check(tr("Show setting on preview"),
                            tr("Display setting on main preview when mouse cursor is hovering over setting"));
    unsavedWarningBox = check(tr("Warn if exiting with unsaved changes"),
                              tr("This option prevents you from losing your unsaved changes if you accidentally "
                                 "close the program"));
    disableGrainBox = check(tr("Disable Grain"), tr("Turn on or off grain emulation"));
    auto* importRow = new QHBoxLayout;
    auto* importButton = new QPushButton(tr("Import"), misc);
    importButton->setObjectName(QStringLiteral("ImportButton"));
    importButton->setToolTip(tr("Import user presets from the previous version"));
    connect(importButton, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);
    importLabel = new QLabel(misc);
    importRow->addWidget(importButton);
    importRow->addWidget(importLabel);
    miscColumn->addLayout(importRow);
    auto* resetRow = new QHBoxLayout;
    resetNotificationsButton = new QPushButton(tr("Reset Notifications"), misc);
    connect(resetNotificationsButton, &QPushButton::clicked, this, &PreferencesDialog::ResetWarnings);
    resetNotificationsLabel = new QLabel(misc);
    resetRow->addWidget(resetNotificationsButton);
    resetRow->addWidget(resetNotificationsLabel);
    miscColumn->addLayout(resetRow);
    sectionsLayout->addWidget(misc);

    auto* buttonColumn = new QVBoxLayout;
    auto* buttonBox = new QDialogButtonBox(this);
    QPushButton* ok = buttonBox->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setToolTip(tr("Close the dialog and apply changes"));
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::OnOk);
    QPushButton* cancel = buttonBox->addButton(QDialogButtonBox::Cancel);
    cancel->setToolTip(tr("Close the dialog and discard changes"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttonColumn->addWidget(buttonBox);
    layout->addLayout(buttonColumn);

    // Load, in the store's order.
    QSettings settings;
    speedSlider->setValue(settings.value(QLatin1String(Preferences::kFavorSpeedFactor), 50).toInt());
    jpegSlider->setValue(settings.value(QLatin1String(Preferences::kJpegCompressionLevel), 80).toInt());
    const int textSize = settings.value(QLatin1String(Preferences::kFontSizeGroup), 0).toInt();
    textSmallButton->setChecked(textSize == 0);
    textMediumButton->setChecked(textSize == 1);
    textLargeButton->setChecked(textSize == 2);
    settings.beginGroup(QLatin1String(Preferences::kGroupRSSFeed));
    checkMessagesBox->setChecked(settings.value(QLatin1String(Preferences::kAllowNetworkConnection), true).toBool());
    settings.endGroup();
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    participateBox->setChecked(settings.value(QLatin1String(Preferences::kAnalyticsEnabled), false).toBool());
    unsavedWarningBox->setChecked(settings.value(QLatin1String(Preferences::kUnsavedWarningEnabled), true).toBool());
    hoverHelpBox->setChecked(settings.value(QLatin1String(Preferences::kTooltipsEnabled), true).toBool());
    hoverPreviewBox->setChecked(settings.value(QLatin1String(Preferences::kHoverWholePreviewEnabled), true).toBool());
    settings.beginGroup(filterGroupName());
    progressivePreviewBox->setChecked(
        settings.value(QLatin1String(Preferences::kUseProgressivePreview), true).toBool());
    importLabel->setText(tr("Import user presets from the previous version."));
    disableGrainBox->setChecked(settings.value(QLatin1String(Preferences::kDisableGrain), false).toBool());
    settings.endGroup();
    emit setBackgroundColor(
        3, settings.value(QLatin1String(Preferences::kCustomMatteColor), Preferences::defaultCustomMatteColor()));
    emit setBackgroundColor(1, settings.value(QLatin1String(Preferences::kPreviewCheckerboardColor1),
                                              Preferences::defaultCheckerboardColor1()));
    emit setBackgroundColor(2, settings.value(QLatin1String(Preferences::kPreviewCheckerboardColor2),
                                              Preferences::defaultCheckerboardColor2()));
    matteCombo->setCurrentIndex(settings.value(QLatin1String(Preferences::kPreviewMatte), 0).toInt());
    checkerSizeBox->SetIntValue(settings.value(QLatin1String(Preferences::kPreviewCheckerboardSize), 8).toInt());
    outputNewLayerBox->setChecked(settings.value(QLatin1String(Preferences::kOutputOnNewLayer), 1).toInt() > 0);
    loadExtraSettings(settings);
    settings.endGroup();

    locationEdit->setText(BaseGraphicsApplication::userFolder());
    ReadWarnings();
}

PreferencesDialog::~PreferencesDialog() = default;

QString PreferencesDialog::locationText() const
{
    return locationEdit->text();
}

void PreferencesDialog::saveExtraSettings(QSettings&)
{
}

void PreferencesDialog::loadExtraSettings(QSettings&)
{
}

void PreferencesDialog::doUpdate()
{
    if (!GeneralFilter::current)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const SettingsImport::Outcome outcome = SettingsImport(*GeneralFilter::current).run();
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.report.isEmpty())
        showImportReport(outcome.report);
    if (outcome.added)
        emit newUserSettingsAdded();
}

void PreferencesDialog::showImportReport(const QString& report)
{
    QDialog box(this, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    box.setWindowTitle(BaseGraphicsApplication::productName());
    auto* column = new QVBoxLayout(&box);
    auto* ok = new QPushButton(tr("OK"), &box);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    auto* text = new QTextEdit(&box);
    text->setText(report);
    text->setReadOnly(true);
    text->setMinimumWidth(450);
    column->addWidget(text);
    box.exec();
}

void PreferencesDialog::OnOk()
{
    FolderOutcome folder = FolderOutcome::Unchanged;
    const QString stored = BaseGraphicsApplication::userFolder();
    if (locationEdit->text() != stored) {
        // The same folder spelled otherwise is no new place: nothing to copy.
        if (UserFolderMove::samePlace(locationEdit->text(), stored))
            locationEdit->setText(stored);
        else
            folder = userFolderStep();
        if (folder == FolderOutcome::Stay)
            return;
    }
    checkerSizeBox->CommitText();
    writePreferences();
    if (folder == FolderOutcome::Changed)
        emit UserFolderPathChanged();
    accept();
}

PreferencesDialog::FolderChoice PreferencesDialog::askFolderCopy()
{
    QMessageBox box(QMessageBox::Question, BaseGraphicsApplication::productName(),
                    tr("The user folder location has changed. Copy contents to the new location?"));
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* dontCopy = box.addButton(tr("Don't Copy"), QMessageBox::DestructiveRole);
    QPushButton* copy = box.addButton(tr("Copy"), QMessageBox::AcceptRole);
    for (QPushButton* button : {cancel, dontCopy, copy})
        button->setStyleSheet(buttonStyle());
    box.exec();
    if (box.clickedButton() == copy)
        return FolderChoice::Copy;
    if (box.clickedButton() == dontCopy)
        return FolderChoice::DontCopy;
    return FolderChoice::Cancel;
}

UserFolderMove::Answer PreferencesDialog::askReplace(const QString& destination, bool favourites)
{
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(),
                    favourites ? QObject::tr("The new user folder already contains a Favorites data file. Do you "
                                             "want to replace it?")
                               : QObject::tr("A file named \"%1\" already exists. Do you want to replace it?")
                                     .arg(QFileInfo(destination).fileName()),
                    QMessageBox::NoButton, this);
    box.setWindowModality(Qt::WindowModal);
    QPushButton* stop = box.addButton(QObject::tr("Stop"), QMessageBox::RejectRole);
    QPushButton* skip = box.addButton(QObject::tr("Skip"), QMessageBox::DestructiveRole);
    QPushButton* replace = box.addButton(QObject::tr("Replace"), QMessageBox::YesRole);
    QPushButton* replaceAll = box.addButton(QObject::tr("Replace All"), QMessageBox::AcceptRole);
    for (QPushButton* button : {stop, skip, replace, replaceAll})
        button->setStyleSheet(buttonStyle());
    box.exec();
    if (box.clickedButton() == skip)
        return UserFolderMove::Answer::Skip;
    if (box.clickedButton() == replace)
        return UserFolderMove::Answer::Replace;
    if (box.clickedButton() == replaceAll)
        return UserFolderMove::Answer::ReplaceAll;
    return UserFolderMove::Answer::Stop;
}

void PreferencesDialog::reportCopyFailure(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(), text);
    QPushButton* close = box.addButton(QObject::tr("Close"), QMessageBox::AcceptRole);
    close->setStyleSheet(buttonStyle());
    box.exec();
}

PreferencesDialog::FolderOutcome PreferencesDialog::userFolderStep()
{
    switch (askFolderCopy()) {
    case FolderChoice::Cancel: return FolderOutcome::Stay;
    case FolderChoice::DontCopy: return FolderOutcome::Changed;
    case FolderChoice::Copy: break;
    }
    const QString stored = BaseGraphicsApplication::userFolder();
    const QString product = QLatin1Char('/') + BaseGraphicsApplication::organizationName() + QLatin1Char('/') +
                            BaseGraphicsApplication::applicationName();
    const QString from = QDir(stored + product).absolutePath();
    const QString to = QDir(QDir::fromNativeSeparators(locationEdit->text()) + product).absolutePath();
    QDir().mkpath(from);
    QStringList folders;
    QList<QFileInfo> files;
    UserFolderMove::collectUserFolderContents(from, to, folders, files);
    const UserFolderMove::Result result = UserFolderMove::copyUserFolderContents(
        from, to, folders, files,
        [this](const QString& destination, bool favourites) { return askReplace(destination, favourites); });
    if (!result.foldersCreated) {
        reportCopyFailure(QObject::tr("Unable to create subfolders. No files copied. Reverting to original user "
                                      "folder location. Make sure you have permission to write to '%1'.")
                              .arg(to));
    } else if (!result.failures.isEmpty()) {
        // Some content did not arrive: the old folder stays the user folder.
        reportCopyFailure(QObject::tr("These files could not be copied. Reverting to original user folder "
                                      "location.\n\n%1")
                              .arg(result.failures.join(QLatin1Char('\n'))));
    } else {
        return FolderOutcome::Changed;
    }
    locationEdit->setText(stored);
    return FolderOutcome::Unchanged;
}

void PreferencesDialog::writePreferences()
{
    QSettings settings;
    settings.setValue(QLatin1String(Preferences::kFavorSpeedFactor), speedSlider->value());
    settings.setValue(QLatin1String(Preferences::kJpegCompressionLevel), qBound(0, jpegSlider->value(), 100));
    settings.setValue(QLatin1String(Preferences::kFontSizeGroup), textMediumButton->isChecked()  ? 1
                                                                  : textLargeButton->isChecked() ? 2
                                                                                                 : 0);
    settings.beginGroup(QLatin1String(Preferences::kGroupRSSFeed));
    settings.setValue(QLatin1String(Preferences::kAllowNetworkConnection), checkMessagesBox->isChecked());
    settings.endGroup();
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.beginGroup(filterGroupName());
    settings.setValue(QLatin1String(Preferences::kUseProgressivePreview), progressivePreviewBox->isChecked());
    settings.setValue(QLatin1String(Preferences::kDisableGrain), disableGrainBox->isChecked());
    settings.endGroup();
    settings.setValue(QLatin1String(Preferences::kCustomMatteColor), matteColorControl->GetColor().toString());
    settings.setValue(QLatin1String(Preferences::kPreviewCheckerboardColor1),
                      checkerColor1Control->GetColor().toString());
    settings.setValue(QLatin1String(Preferences::kPreviewCheckerboardColor2),
                      checkerColor2Control->GetColor().toString());
    settings.setValue(QLatin1String(Preferences::kPreviewMatte), matteCombo->currentIndex());
    settings.setValue(QLatin1String(Preferences::kPreviewCheckerboardSize), qBound(2, checkerSizeBox->IntValue(), 30));
    settings.setValue(QLatin1String(Preferences::kOutputOnNewLayer), outputNewLayerBox->isChecked() ? 1 : 0);
    const QString consentKey = QLatin1String(Preferences::kAnalyticsEnabled);
    if (settings.contains(consentKey) || participateBox->isChecked()) {
        settings.setValue(consentKey, participateBox->isChecked());
        if (!participateBox->isChecked() && consentWithdrawn)
            consentWithdrawn();
    }
    settings.setValue(QLatin1String(Preferences::kTooltipsEnabled), hoverHelpBox->isChecked());
    settings.setValue(QLatin1String(Preferences::kHoverWholePreviewEnabled), hoverPreviewBox->isChecked());
    settings.setValue(QLatin1String(Preferences::kUnsavedWarningEnabled), unsavedWarningBox->isChecked());
    saveExtraSettings(settings);
    settings.endGroup();

    QSettings second;
    second.setValue(QLatin1String(Preferences::kUserFolder), locationEdit->text());
}

void PreferencesDialog::ReadWarnings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupNotificationDismiss));
    bool anyDismissed = false;
    for (const char* kind : kNotificationKinds)
        anyDismissed = settings.value(QLatin1String(kind), false).toBool() || anyDismissed;
    resetNotificationsButton->setEnabled(anyDismissed);
    resetNotificationsLabel->setText(anyDismissed ? tr("Reset dismissal of all notifications.")
                                                  : tr("All notifications are currently set to show."));
}

void PreferencesDialog::ResetWarnings()
{
    {
        QSettings settings;
        settings.beginGroup(QLatin1String(Preferences::kGroupNotificationDismiss));
        for (const char* kind : kNotificationKinds)
            settings.setValue(QLatin1String(kind), false);
    }
    ReadWarnings();
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    emit setBackgroundColor(1, Preferences::defaultCheckerboardColor1());
    emit setBackgroundColor(2, Preferences::defaultCheckerboardColor2());
    checkerSizeBox->SetIntValue(8);
}

void PreferencesDialog::UpdateUI()
{
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    FillBackgroundStyleImages(nullptr);
}

void PreferencesDialog::FillBackgroundStyleImages(QComboBox* control)
{
    QComboBox* combo = control ? control : matteCombo;
    combo->setIconSize(QSize(24, 24));
    auto colourOf = [](ColorControl* c) {
        uint8_t r = 0, g = 0, b = 0;
        c->GetColor().toRgb(r, g, b);
        return QColor(r, g, b);
    };
    QImage base(24, 24, QImage::Format_RGB32);
    base.fill(Qt::black);
    {
        QPainter painter(&base);
        painter.fillRect(QRect(QPoint(1, 1), QPoint(22, 22)), Qt::white);
        painter.fillRect(QRect(QPoint(2, 2), QPoint(21, 21)), Qt::black);
    }
    combo->setItemIcon(1, QIcon(QPixmap::fromImage(base)));
    const QColor fills[] = {Qt::gray, Qt::white, colourOf(matteColorControl)};
    for (int i = 0; i < 3; ++i) {
        QImage image = base.copy();
        QPainter(&image).fillRect(QRect(QPoint(2, 2), QPoint(21, 21)), fills[i]);
        combo->setItemIcon(2 + i, QIcon(QPixmap::fromImage(image)));
    }
    QImage checker = base.copy();
    {
        QPainter painter(&checker);
        painter.fillRect(QRect(QPoint(2, 2), QPoint(21, 21)), colourOf(checkerColor1Control));
        painter.fillRect(QRect(QPoint(2, 2), QPoint(11, 11)), colourOf(checkerColor2Control));
        painter.fillRect(QRect(QPoint(12, 12), QPoint(21, 21)), colourOf(checkerColor2Control));
    }
    combo->setItemIcon(0, QIcon(QPixmap::fromImage(checker)));
}

void PreferencesDialog::OnChangeUserFolder()
{
    QString folder = QFileDialog::getExistingDirectory(this, tr("Browse For User Folder"), locationEdit->text(),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // Inside a "Quarrow" folder: the folder that holds it is the user folder.
    const int at = folder.lastIndexOf(BaseGraphicsApplication::organizationName(), -1, Qt::CaseInsensitive);
    if (at >= 0)
        folder.truncate(at);
    locationEdit->setText(QDir::toNativeSeparators(folder));
}

void PreferencesDialog::OnResetUserFolder()
{
    locationEdit->setText(BaseGraphicsApplication::roamingAppDataPath());
}

void PreferencesDialog::OnLearnMore()
{
    const QUrl url(tr("https://quarrow.example/docs/ChangeUserFolder"), QUrl::TolerantMode);
    if (!QDesktopServices::openUrl(url))
        QMessageBox::warning(this, BaseGraphicsApplication::productName(),
                             tr("Unable to open '%1'.").arg(url.toString()), QMessageBox::Ok);
}
