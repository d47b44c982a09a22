#pragma once

#include "library/exchange/Importer.h"

#include <QString>
#include <QStringList>

// What the program's arguments ask for. Paths of images are taken into the
// media library while the arguments are read.
struct CommandLine
{
    QStringList imageList;
    QStringList settingList;
    bool showUI = true;
    QString serverName;
    int clientPid = 0;
    bool serverMode = false;
    RejectedFiles rejected;
    // Empty when the arguments are acceptable; otherwise what is wrong.
    QString error;

    bool ok() const { return error.isEmpty(); }

    // arguments without the program path.
    static CommandLine parse(const QStringList& arguments, Importer& importer);
};

// True when the raw arguments ask for a start without interface; looked at
// before the application object exists, to pick the offscreen platform.
bool argumentsRequestNoUI(int argc, char** argv);

// The index of the first "--" among the raw arguments, or argc. Qt is handed
// only the arguments before it: Qt reads options of its own (-platform,
// -style=...) anywhere on the line, and a file named like one after "--"
// would otherwise be taken from the user, or end the program.
int optionsEnd(int argc, char** argv);
