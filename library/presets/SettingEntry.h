#pragma once

#include <memory>

#include <QString>

// One setting of the preset library. Created by SettingsManager::RegisterSetting
// only; shared by the library's map and any caller that keeps a pointer.
struct SettingEntry
{
    QString relativePath; // relative to its settings root, beginning with "/"
    QString description;
    bool favourite = false;
    bool user = false; // under the user root and not a recently used copy
    int filterMode = 0;
    bool recent = false;
    QString category;
    QString name;
};

using SettingEntryPtr = std::shared_ptr<SettingEntry>;
