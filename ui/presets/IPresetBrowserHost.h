#pragma once

#include <QList>
#include <QPair>
#include <QUrl>

#include "library/media/MediaItem.h"

// What the preset browser needs of the effect window it sits in. The window
// implements it; without one the browser refuses drops, never grows and
// shows a look on the current photograph alone.
class IPresetBrowserHost
{
public:
    // Photographs, each with a set of its own.
    using ImageSets = QList<QPair<MediaItemPtr, MediaParams>>;

    virtual ~IPresetBrowserHost() = default;

    // An IHostAdapter::HostKind: standalone, standalone as an external
    // editor, or serving the plug-in.
    virtual int hostKind() const = 0;
    // Imports dropped files and folders as a drop on the window does.
    virtual void urlsDropped(const QList<QUrl>& urls) = 0;
    // The widest the browser panel may become.
    virtual int spareWidth() const = 0;
    // The photographs a look chosen in the browser lands on: the image
    // browser's selection, the current photograph among them.
    virtual MediaListPtr selectedImages() const = 0;
    // Shows each photograph its set without an edit, and without changing
    // the window's own set: each takes its set's values and its thumbnail is
    // drawn again.
    virtual void showParameters(const ImageSets& sets) = 0;
};
