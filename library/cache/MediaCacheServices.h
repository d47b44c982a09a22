#pragma once

#include <QString>

#include <functional>

class MediaParams;

// What the media cache needs from the subsystems above it: the preset
// library's settings, the filter window's out-of-memory message and the
// texture folders. The application installs them at start-up, before any
// job runs; the defaults serve tests and headless runs.
struct MediaCacheServices
{
    // Reads the library setting named by key into params.
    std::function<void(const QString& key, MediaParams& params)> settingParams;
    // Tells the user once that an image could not be opened for lack of memory.
    std::function<void()> outOfMemory;
    // The installed textures' parent folder (no trailing separator), empty when missing.
    std::function<QString()> factoryDataFolder;
    // The user's textures folder, ending in "/Textures/", created when missing.
    std::function<QString()> userTexturesFolder;

    static MediaCacheServices& instance();
};
