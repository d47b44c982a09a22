#pragma once

#include <QList>
#include <QUrl>

// What the preset browser needs of the effect window it sits in. The window
// implements it; without one the browser refuses drops and never grows.
class IPresetBrowserHost
{
public:
    virtual ~IPresetBrowserHost() = default;

    // An IHostAdapter::HostKind: standalone, standalone as an external
    // editor, or serving the plug-in.
    virtual int hostKind() const = 0;
    // Imports dropped files and folders as a drop on the window does.
    virtual void urlsDropped(const QList<QUrl>& urls) = 0;
    // The widest the browser panel may become.
    virtual int spareWidth() const = 0;
};
