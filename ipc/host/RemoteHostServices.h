#pragma once

#include "base/core/PixelFormat.h"
#include "ipc/host/ParameterBlob.h"

#include <QString>

#include <functional>

class RemoteHostAdapter;

// What the filter module tells a replay about itself.
struct NewLayerInfo
{
    QString filterName;
    QString uniqueName;
    QString settingName;
    int newLayerMode = 4;
};

// The parts of the program that the remote host adapter drives: the media
// library, the exporter, the filter module and the user's screen. They live
// above this folder, so the application fills these in when it starts in
// server mode; tests fill in stand-ins. An empty member does nothing.
struct RemoteHostServices
{
    // Makes the host document the library's one host item (the importer's
    // ImportHostImage), replacing one that an earlier session start made.
    std::function<void(RemoteHostAdapter&)> importHostImage;
    // A replay's session update: the host's document is read again, so
    // pixels kept from the earlier run (the media cache's) must go.
    std::function<void()> hostDocumentReplaced;
    // Merges a parameter set from the plug-in into the host item, with the
    // localised descriptions completed; dropped without a host item.
    std::function<void(const ParameterValues&)> setHostItemParameters;
    // The host item's parameters (empty without one) as the filter saves
    // them, plus the new-layer choice.
    std::function<ParameterValues()> parametersForPlugin;
    // Resumes the media cache and exports the library's image items; false
    // when no render started (nothing to render), so nobody would ever
    // report its end.
    std::function<bool()> runFinalRender;
    std::function<NewLayerInfo()> newLayerInfo;
    // Activates the filter window if there is one.
    std::function<void()> bringToFront;
    // Tells the user why the session ends and returns once they have
    // answered (at once where nobody can); the quit follows.
    std::function<void(const QString&)> tellUser;
    // Leaves the event loop (the application's quit path).
    std::function<void(int exitCode)> quit;
    // Ends the process at once, without the quit path.
    std::function<void(int exitCode)> exitProcess;
    // Gamma of a document with an embedded profile.
    std::function<float(const IccProfilePtr&)> gammaForProfile;
};
