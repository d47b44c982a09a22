#include "library/cache/MediaCacheServices.h"

#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"

#include <QDir>
#include <QProcessEnvironment>

namespace {

QString defaultFactoryDataFolder()
{
    if (GeneralFilter::current)
        return GeneralFilter::current->factorySettingsFolder();
    const QString overridden = qEnvironmentVariable("LUMETRA_FACTORY_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    const QString root = filterHost().commonAppDataPath();
    if (root.isEmpty())
        return QString();
    return QDir::cleanPath(root + "/" + filterHost().organizationName() + "/" + filterHost().applicationName());
}

QString defaultUserTexturesFolder()
{
    const QString folder = filterHost().userFolder() + "/" + filterHost().organizationName() + "/" +
                           filterHost().applicationName() + "/Textures/";
    QDir().mkpath(folder);
    return folder;
}

} // namespace

MediaCacheServices& MediaCacheServices::instance()
{
    static MediaCacheServices services{
        nullptr,
        nullptr,
        defaultFactoryDataFolder,
        defaultUserTexturesFolder,
    };
    return services;
}
