#include "app/shell/BaseGraphicsApplication.h"

#include "app/shell/Analytics.h"
#include "app/shell/ApplicationFilterHost.h"
#include "app/shell/ApplicationStyle.h"
#include "app/shell/Preferences.h"
#include "base/qt/DescriptorBudget.h"
#include "imageio/ImageIO2.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/Exporter.h"
#include "library/exchange/Importer.h"
#include "params/DefaultFilterHost.h"
#include "params/GeneralFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace {

// Reaches the usage-report collector only when the exporter records, so
// the collector's session starts with the window, not with the object.
class CollectorSink : public UsageReportSink
{
public:
    void recordEvent(const QString& category, const QString& key, const QString& value) override
    {
        Analytics::instance().recordEvent(category, key, value);
    }
    void writeReport() override { Analytics::instance().writeReport(); }
};

CollectorSink usageSink;

// The image writers' usage values ("FinalRender", "Input Color Space") go
// to the same collector. It has no lock: a writer running off the GUI
// thread hands its value over instead of touching it.
void recordImageUsage(const QString& category, const QString& key, const QString& value)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        Analytics::instance().recordEvent(category, key, value);
        return;
    }
    QMetaObject::invokeMethod(
        app, [category, key, value] { Analytics::instance().recordEvent(category, key, value); }, Qt::QueuedConnection);
}

} // namespace

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_exporter(std::make_shared<Exporter>())
    , m_importer(std::make_shared<Importer>())
{
    // Before any worker starts: under a low descriptor limit the threads
    // would take what the files need, or end the program.
    DescriptorBudget::fitThreadPool();
    m_sessionClock.start();
    QCoreApplication::setOrganizationName(organizationName());
    QCoreApplication::setOrganizationDomain(organizationDomain());
    QCoreApplication::setApplicationName(applicationName());

    const QString product = QLatin1Char('/') + organizationName() + QLatin1Char('/') + applicationName();
    QDir::setSearchPaths(QStringLiteral("AppData"), {factoryDataPath()});
    // A name under "UserData" is looked for in the user folder first, then
    // in the roaming data folder.
    QStringList userData{userFolder() + product};
    const QString roaming = roamingAppDataPath();
    if (!roaming.isEmpty())
        userData.append(roaming + product);
    QDir::setSearchPaths(QStringLiteral("UserData"), userData);

    loadTranslators();

    // High-DPI mode starts off in every run.
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(QLatin1String(Preferences::kEnableHighDpi), false);
    settings.endGroup();

    // The exporter's usage values go to the collector, made on first use.
    m_exporter->setUsageReportSink(&usageSink);
    ImageIO2::setUsageRecorder(&recordImageUsage);

    m_filterHost = std::make_unique<ApplicationFilterHost>();
    setFilterHost(m_filterHost.get());
}

BaseGraphicsApplication::~BaseGraphicsApplication()
{
    ImageIO2::setUsageRecorder(nullptr);
    setFilterHost(nullptr);
}

void BaseGraphicsApplication::loadTranslators()
{
    // A missing file is not an error: the translator is simply not installed.
    const QString folder = translationsFolder();
    if (translator.load(QLocale(), applicationName(), QStringLiteral("_"), folder))
        installTranslator(&translator);
    if (qtTranslator.load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder))
        installTranslator(&qtTranslator);
}

QString BaseGraphicsApplication::translationsFolder()
{
    const QString folder = factoryDataPath();
    if (QFileInfo(folder + QStringLiteral("/translations")).isDir())
        return folder + QStringLiteral("/translations");
    return folder;
}

Qt::WindowFlags BaseGraphicsApplication::mainWindowFlags() const
{
    IHostAdapter* adapter = hostAdapter();
    Qt::WindowFlags flags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Only a start by the user may minimise: a host waits for the window.
    if (!adapter || adapter->hostKind() == IHostAdapter::Standalone)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

QString BaseGraphicsApplication::helpUrl()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "https://quarrow.example/lumetra6/help");
}

QString BaseGraphicsApplication::legalNotice()
{
    return QCoreApplication::translate("QObject", "%1 is a product of Quarrow Software. All rights reserved.")
        .arg(productName());
}

QString BaseGraphicsApplication::factoryDefaultName()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Factory Default");
}

QString BaseGraphicsApplication::defaultName()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Default");
}

QIcon BaseGraphicsApplication::applicationIcon()
{
    QIcon icon(QStringLiteral(":/icons/app_128.png"));
    for (const char* name : {":/icons/app_48.png", ":/icons/app_24.png", ":/icons/app_16.png"})
        icon.addPixmap(QPixmap(QLatin1String(name)), QIcon::Normal, QIcon::Off);
    return icon;
}

QString BaseGraphicsApplication::uiLanguage()
{
    return DefaultFilterHost::systemUiLanguage();
}

QString BaseGraphicsApplication::normalizeLanguageCode(const QString& code)
{
    return QString(code).replace('_', '-').toLower();
}

QString BaseGraphicsApplication::commonAppDataPath()
{
    // The parameter library knows the installation's data root.
    return DefaultFilterHost().commonAppDataPath();
}

QString BaseGraphicsApplication::factoryDataPath()
{
    const QString overridden = GeneralFilter::factoryDataOverride();
    if (!overridden.isEmpty())
        return overridden;
    const QString root = commonAppDataPath();
    if (root.isEmpty())
        return QString();
    return root + QLatin1Char('/') + organizationName() + QLatin1Char('/') + applicationName();
}

QString BaseGraphicsApplication::roamingAppDataPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return path;
}

QString BaseGraphicsApplication::userFolder()
{
    // An empty stored folder would put the user's content at the file
    // system's root: it counts as not set.
    const QString folder = QSettings().value(QLatin1String(Preferences::kUserFolder)).toString();
    return folder.isEmpty() ? roamingAppDataPath() : folder;
}

bool BaseGraphicsApplication::makePath(const QString& path)
{
    return QDir().mkpath(path);
}

bool BaseGraphicsApplication::makeDirPath(const QDir& dir, const QString& path)
{
    return dir.mkpath(path);
}

int BaseGraphicsApplication::scaleForDpi(int size)
{
    if (screenDpi == -1) {
        screenDpi = 96;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return size;
        screenDpi = int(std::lround(screen->logicalDotsPerInchX()));
    }
    return scaleForDpi(size, screenDpi);
}

int BaseGraphicsApplication::scaleForDpi(int size, int dpi)
{
    if (dpi <= 96)
        return size;
    if (dpi <= 120)
        return int(size * 1.25);
    return int(size * ((dpi - 140) / 100.0 + 1.5));
}

void BaseGraphicsApplication::setHighDpiEnabled(bool enabled)
{
    highDpiEnabled = enabled;
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(QLatin1String(Preferences::kEnableHighDpi), enabled);
    settings.endGroup();
}

void BaseGraphicsApplication::initApplicationStyle()
{
    ApplicationStyle::loadPalette();
    setStyleSheet(ApplicationStyle::buildStyleSheet());
}

void BaseGraphicsApplication::exportMedia(MediaListPtr items)
{
    m_exporter->Run(std::move(items));
}
