/*
 * Settles whether usage reports may be collected and, where they may, has the machine described. A
 * stored answer of either kind suppresses the question; with none stored, the dialog runs modally
 * and its result goes to storeAnswer(). The settings entry is what carries the answer from one run
 * to the next, so the group and key must be the same where it is read and where it is written.
 */
#include "ui/product/UsageConsent.h"

#include "app/shell/Analytics.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/MachineSpecs.h"
#include "app/shell/Preferences.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace UsageConsent {

namespace {

// Only the two buttons answer: Escape, the Close key and the window
// manager's close all end in reject(), which does nothing here.
class ConsentDialog : public QDialog
{
public:
    using QDialog::QDialog;
    void reject() override { }
};

} // namespace

QDialog* makeConsentDialog(QWidget* parent)
{
    // These hints give a title bar without the usual close button, so the window offers no way out
    // that reject() would then swallow.
    auto* dialog = new ConsentDialog(parent, Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setObjectName(QStringLiteral("ConsentDialog"));
    dialog->setMinimumSize(400, 300);
    dialog->setMaximumSize(400, 300);
    auto* column = new QVBoxLayout(dialog);
    auto* page = new QLabel(dialog);
    page->setObjectName(QStringLiteral("ConsentPage"));
    page->setWordWrap(true);
    page->setTextFormat(Qt::RichText);
    page->setOpenExternalLinks(true);
    column->addWidget(page);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* accept = new QPushButton(QObject::tr("Accept"), dialog);
    accept->setObjectName(QStringLiteral("ConsentAccept"));
    auto* decline = new QPushButton(QObject::tr("Decline"), dialog);
    decline->setObjectName(QStringLiteral("ConsentDecline"));
    row->addWidget(accept);
    row->addWidget(decline);
    column->addLayout(row);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // done() is called directly because reject() is overridden to do nothing; connected to
    // reject(), this button would never close the dialog.
    QObject::connect(decline, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    page->setText(consentPageText(QLocale::system().uiLanguages()));
    return dialog;
}

QString consentPageText(const QStringList& uiLanguages)
{
    for (const QString& language : uiLanguages) {
        QString code = BaseGraphicsApplication::normalizeLanguageCode(language);
        if (code == QLatin1String("c") || code == QLatin1String("posix"))
            code = QStringLiteral("en-us");
        QFile file(QStringLiteral(":/analyticsDisclaimer_") + code + QStringLiteral(".htm"));
        // A language without a page is no error: the next one in the user's order is tried.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        in.setCodec("UTF-8");
        QString text;
        // Only the end of the file gives a null string; a blank line is empty but not null and
        // does not stop the loop. Line ends are dropped and nothing is put in their place.
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
            text += line;
        return text;
    }
    return QString();
}

void storeAnswer(bool accepted)
{
    // The purge comes before the write, so the refusal is on record only once the purge has
    // returned.
    if (!accepted)
        Analytics::instance().disableAndPurge();
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(QLatin1String(Preferences::kAnalyticsEnabled), accepted);
}

void RequestPermisionForAnalytics(QWidget* window)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    const QString key = QLatin1String(Preferences::kAnalyticsEnabled);
    // The presence of the key decides, not its value: a stored false also means the user has
    // answered.
    if (settings.contains(key)) {
        // The window is the timer's context object, so the call is dropped if the window is
        // destroyed within the 300 ms.
        if (settings.value(key, false).toBool())
            QTimer::singleShot(300, window, &SendMachineSpecs);
        return;
    }
    QDialog* dialog = makeConsentDialog(window);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    storeAnswer(accepted);
}

void SendMachineSpecs()
{
    MachineSpecs::Environment environment;
    for (const QScreen* screen : QGuiApplication::screens())
        environment.screens.append(screen->geometry().size());
    environment.cores = QThread::idealThreadCount();
    environment.locale = BaseGraphicsApplication::uiLanguage();
    MachineSpecs::recordIfDue(Analytics::instance(), MachineSpecs::Sources(), environment);
}

} // namespace UsageConsent
