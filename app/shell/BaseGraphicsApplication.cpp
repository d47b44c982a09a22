#include "app/shell/BaseGraphicsApplication.h"

#include "library/exchange/Exporter.h"
#include "library/exchange/Importer.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_exporter(std::make_shared<Exporter>())
    , m_importer(std::make_shared<Importer>())
    , m_sessionStart(QTime::currentTime())
{
    QCoreApplication::setOrganizationName(organizationName());
    QCoreApplication::setApplicationName(applicationName());
    QDir::setSearchPaths(QStringLiteral("UserData"), {userFolder() + "/" + organizationName() + "/" + applicationName()});
    QSettings().setValue(QStringLiteral("FilterDialog/Enable High DPI"), false);
}

BaseGraphicsApplication::~BaseGraphicsApplication() = default;

QString BaseGraphicsApplication::factoryDefaultName()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Factory Default");
}

QString BaseGraphicsApplication::defaultName()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Default");
}

QString BaseGraphicsApplication::uiLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty())
        return QStringLiteral("en-us");
    return normalizeLanguageCode(languages.first());
}

QString BaseGraphicsApplication::normalizeLanguageCode(const QString& code)
{
    return QString(code).replace('_', '-').toLower();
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
    return QSettings().value(QStringLiteral("User Folder"), roamingAppDataPath()).toString();
}

bool BaseGraphicsApplication::makePath(const QString& path)
{
    return QDir().mkpath(path);
}
