#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "params/ParameterValues.h"

// What the preset library needs of the preset browser's scene. The browser
// sits above this folder and implements it; the library keeps the attached
// scene (never owned) for the rest of the run.
class ISettingsScene
{
public:
    virtual ~ISettingsScene() = default;

    virtual void clearSettings() = 0;
    virtual void addSetting(const QString& key, const QString& category, const QString& name,
                            const QString& tooltip) = 0;
    // dataKey is one of the setting item data keys (kSettingDataKey, …) or a
    // key of the setting document (kKeyUserSetting, kKeyFilterMode).
    virtual void setSettingData(const QString& key, int dataKey, const QVariant& value) = 0;
    virtual void removeSetting(const QString& key) = 0;
    virtual void selectSetting(const QString& key) = 0;
    // Shows the key as selected without applying it again (undo, redo, a
    // new photograph's parameters). A scene that cannot tell the two apart
    // selects it.
    virtual void showSelection(const QString& key) { selectSetting(key); }
    virtual void clearSelection() = 0;
    // The key of the selected item, empty when nothing is selected.
    virtual QString currentKey() const = 0;
    // The keys of all shown settings in display order.
    virtual QStringList settingKeysInOrder() const = 0;
    virtual void showAll() = 0;
    virtual void showUser() = 0;
    virtual void refreshThumbnail(const QString& key) = 0;
};
