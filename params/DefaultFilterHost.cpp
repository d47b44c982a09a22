#include "params/DefaultFilterHost.h"

#include "base/core/PreferenceKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#ifndef LUMETRA_INSTALL_DATA_ROOT
#define LUMETRA_INSTALL_DATA_ROOT "/usr/local/share"
#endif

DefaultFilterHost::DefaultFilterHost()
    : m_uiLanguage(systemUiLanguage())
{
}

QString DefaultFilterHost::applicationName() const
{
    return QStringLiteral("Lumetra 6");
}

QString DefaultFilterHost::organizationName() const
{
    return QStringLiteral("Quarrow");
}

QString DefaultFilterHost::productName(int) const
{
    return QStringLiteral("Lumetra");
}

QString DefaultFilterHost::uiLanguage() const
{
    return m_uiLanguage;
}

QString DefaultFilterHost::systemUiLanguage()
{
    return uiLanguageOf(QLocale::system().uiLanguages());
}

QString DefaultFilterHost::uiLanguageOf(const QStringList& uiLanguages)
{
    if (uiLanguages.isEmpty() || uiLanguages.first().isEmpty())
        return QStringLiteral("en-us");
    QString code = uiLanguages.first();
    // A language named alone ("ja", as LANGUAGE=ja gives it) takes the region
    // the system pairs it with: documents name their languages with a region
    // ("ja-jp"), and a bare code would find none of their names.
    if (!code.contains(QLatin1Char('-')) && !code.contains(QLatin1Char('_'))) {
        const QString regional = QLocale(code).name();
        if (regional.startsWith(code + QLatin1Char('_')))
            code = regional;
    }
    code = code.toLower();
    code.replace(QLatin1Char('_'), QLatin1Char('-'));
    return code;
}

QString DefaultFilterHost::commonAppDataPath() const
{
#if defined(LUMETRA_BUILD_ROOT) && defined(LUMETRA_BUILD_DATA_ROOT)
    // A program started from its build tree finds the factory data made there,
    // so a build runs without installing; an installed program never looks.
    if (QCoreApplication::instance()) {
        const QString buildRoot = QDir::cleanPath(QStringLiteral(LUMETRA_BUILD_ROOT)) + QLatin1Char('/');
        const QString buildData = QStringLiteral(LUMETRA_BUILD_DATA_ROOT);
        if (QDir::cleanPath(QCoreApplication::applicationDirPath()).startsWith(buildRoot) &&
            QDir(buildData + QStringLiteral("/Quarrow/Lumetra 6")).exists())
            return buildData;
    }
#endif
    return QDir::fromNativeSeparators(QStringLiteral(LUMETRA_INSTALL_DATA_ROOT));
}

QString DefaultFilterHost::userFolder() const
{
    const QSettings settings(organizationName(), applicationName());
    const QString folder = settings.value(QLatin1String(Preferences::kUserFolder)).toString();
    return folder.isEmpty() ? roamingAppDataPath() : folder;
}

QString DefaultFilterHost::roamingAppDataPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}
