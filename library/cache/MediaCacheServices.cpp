/*
 * Supplies the single shared services object, built on the first instance() call with two null
 * members and two folder functions.
 */
#include "library/cache/MediaCacheServices.h"

#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"

#include <QDir>

namespace {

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
    // Folders are stored as functions, so filterHost() is not asked for the textures path until
    // that function is called.
    static MediaCacheServices services{
        nullptr,
        nullptr,
        &GeneralFilter::factoryDataFolder,
        defaultUserTexturesFolder,
    };
    return services;
}
