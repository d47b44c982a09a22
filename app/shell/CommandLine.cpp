#include "app/shell/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("StandaloneHostApplication", text);
}

// Takes a plain path in; false with the error set when nothing is there.
bool takePath(const QString& argument, Importer& importer, CommandLine& line)
{
    if (!QFileInfo::exists(argument)) {
        line.error = tr("No such file or folder: %1").arg(argument);
        return false;
    }
    importer.ImportPath(argument, line.imageList, &line.rejected);
    return true;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments, Importer& importer)
{
    CommandLine line;
    bool sawServer = false;
    bool sawClientPid = false;
    bool options = true;
    for (const QString& argument : arguments) {
        // "--" ends the options: what follows are paths, even "-no-ui.jpg".
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (!options) {
            if (!takePath(argument, importer, line))
                return line;
        } else if (argument.startsWith(QLatin1String("-f:"))) {
            importer.ImportPath(argument.mid(3), line.imageList, &line.rejected);
        } else if (argument.startsWith(QLatin1String("-s:"))) {
            line.settingList.append(argument.mid(3));
        } else if (argument.startsWith(QLatin1String("-no-ui"))) {
            // The start of the word, as every option: "-no-uix" asks for no
            // interface too. A photograph named "-no-ui.jpg" follows "--".
            line.showUI = false;
        } else if (argument.startsWith(QLatin1String("-server:"))) {
            line.serverName = argument.mid(8);
            line.showUI = false;
            line.serverMode = true;
            sawServer = true;
            if (line.serverName.isEmpty()) {
                line.error = tr("The option -server: needs a session name.");
                return line;
            }
        } else if (argument.startsWith(QLatin1String("-clientpid:"))) {
            bool isNumber = false;
            line.clientPid = argument.mid(11).toInt(&isNumber, 10);
            line.showUI = false;
            line.serverMode = true;
            sawClientPid = true;
            if (!isNumber) {
                line.error = tr("The option -clientpid: needs a process id, not \"%1\".").arg(argument.mid(11));
                return line;
            }
        } else if (!takePath(argument, importer, line)) {
            return line;
        }
    }
    if (line.settingList.size() > 1 && line.settingList.size() != line.imageList.size()) {
        line.error = tr("%1 setting documents were given for %2 images: give one document, or one for each image.")
                         .arg(line.settingList.size())
                         .arg(line.imageList.size());
        return line;
    }
    // A server start is a session with one plug-in process: both halves are needed.
    if (line.serverMode && (!sawServer || !sawClientPid || line.clientPid <= 0)) {
        line.error = tr("Server mode needs both -server:<name> and -clientpid:<process id above 0>.");
        return line;
    }
    return line;
}

bool argumentsRequestNoUI(int argc, char** argv)
{
    // As the parse reads them: an argument that begins with "-no-ui",
    // before "--".
    const int end = optionsEnd(argc, argv);
    for (int i = 1; i < end; ++i) {
        if (std::strncmp(argv[i], "-no-ui", 6) == 0)
            return true;
    }
    return false;
}

int optionsEnd(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}
