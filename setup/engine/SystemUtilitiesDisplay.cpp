#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

// Whether Qt's platform plug-in would reach a display somebody sees. Qt aborts
// the process (SIGABRT) when none of its platforms can be made, and the
// offscreen platform shows a window nobody can answer, so the setup programs
// ask here, before any QApplication exists, and speak on the terminal instead.
namespace SystemUtilities {

namespace {

// The value after a toolkit option of the command line (Qt takes "-platform
// NAME" over QT_QPA_PLATFORM, and the X platform takes "-display NAME" over
// DISPLAY), or a null text.
QString optionValue(const QStringList& arguments, const QString& option)
{
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == option || arguments.at(i) == QLatin1Char('-') + option)
            return arguments.at(i + 1);
    }
    return QString();
}

// The platforms in the order Qt 5 tries them: the one named outright (a list
// separated by ';' is tried in turn), else the session's, then X.
QStringList platformCandidates(const QStringList& arguments)
{
    QString named = optionValue(arguments, QStringLiteral("-platform"));
    if (named.isEmpty())
        named = qEnvironmentVariable("QT_QPA_PLATFORM");
    QStringList candidates;
    if (!named.isEmpty()) {
        // "name:option=value:..." carries options for the plug-in.
        for (const QString& entry : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!entry.section(QLatin1Char(':'), 0, 0).trimmed().isEmpty())
                candidates.append(entry.trimmed());
        }
        return candidates;
    }
    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    const QString desktops =
        (qEnvironmentVariable("XDG_CURRENT_DESKTOP") + qEnvironmentVariable("XDG_SESSION_DESKTOP")).toLower();
    // Qt 5 stays on X under GNOME's Wayland session (through Xwayland).
    if (session == QLatin1String("wayland") && !desktops.contains(QLatin1String("gnome")))
        candidates.append(QStringLiteral("wayland"));
    candidates.append(QStringLiteral("xcb"));
    return candidates;
}

bool canOpenX(const QString& displayName)
{
    // xcb_connect reads DISPLAY when given no name, and the X authority as
    // the toolkit will: a server that refuses us refuses it too.
    const QByteArray name = displayName.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(displayName.isEmpty() ? nullptr : name.constData(), nullptr);
    const bool usable = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return usable;
}

// Where a Wayland client connects: WAYLAND_DISPLAY (default "wayland-0")
// under XDG_RUNTIME_DIR, or the path itself when it is absolute.
QString waylandSocketPath()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    return runtime + QLatin1Char('/') + name;
}

bool canConnectToWayland()
{
    // A socket handed down by the compositor is used as it is.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    const QByteArray path = QFile::encodeName(waylandSocketPath());
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int r = 0;
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (r != 0 && errno == EINTR);
    ::close(fd);
    // A socket file left behind by a compositor that has gone refuses.
    return r == 0;
}

// Whether a platform plug-in is installed (the Wayland one is a separate
// package, qtwayland5, on Debian): Qt aborts when the named one is missing.
bool hasPlatformPlugin(const QStringList& arguments, const QString& pattern)
{
    QStringList folders;
    const QString own = optionValue(arguments, QStringLiteral("-platformpluginpath"));
    if (!own.isEmpty())
        folders.append(own);
    const QString platformFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformFolder.isEmpty())
        folders.append(platformFolder);
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(folder + QStringLiteral("/platforms"));
    folders.append(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({pattern}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// The value of a platform option ("linuxfb:fb=/dev/fb1"), or fallback.
QString platformOption(const QString& entry, const QString& option, const QString& fallback)
{
    const QStringList parts = entry.split(QLatin1Char(':'));
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i).startsWith(option + QLatin1Char('=')))
            return parts.at(i).mid(option.size() + 1);
    }
    return fallback;
}

bool canOpenDevice(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The frame buffer's or the graphics card's device: without one, the
// linuxfb and eglfs plug-ins abort the process (linuxfb with the
// terminal's cursor left hidden).
bool hasScreenDevice(const QString& entry, const QString& name)
{
    QString fb = platformOption(entry, QStringLiteral("fb"), QString());
    if (fb.isEmpty())
        fb = name == QLatin1String("eglfs") && !qEnvironmentVariableIsEmpty("QT_QPA_EGLFS_FB")
                 ? qEnvironmentVariable("QT_QPA_EGLFS_FB")
                 : QStringLiteral("/dev/fb0");
    if (canOpenDevice(fb))
        return true;
    if (name != QLatin1String("eglfs"))
        return false;
    for (const QString& card : QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*")}, QDir::System)) {
        if (canOpenDevice(QStringLiteral("/dev/dri/") + card))
            return true;
    }
    return false;
}

} // namespace

QStringList WithoutToolkitOptions(const QStringList& arguments)
{
    // Qt's own options and those of its X platform and widget styles; Qt
    // reads "--name" as "-name".
    static const QStringList withValue{QStringLiteral("-platform"),      QStringLiteral("-platformpluginpath"),
                                       QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
                                       QStringLiteral("-display"),       QStringLiteral("-qwindowgeometry"),
                                       QStringLiteral("-qwindowtitle"),  QStringLiteral("-qwindowicon"),
                                       QStringLiteral("-geometry"),      QStringLiteral("-title"),
                                       QStringLiteral("-icon"),          QStringLiteral("-name"),
                                       QStringLiteral("-session"),       QStringLiteral("-style"),
                                       QStringLiteral("-stylesheet"),    QStringLiteral("-qmljsdebugger")};
    static const QStringList alone{QStringLiteral("-reverse"),     QStringLiteral("-sync"),
                                   QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
                                   QStringLiteral("-dograb"),      QStringLiteral("-testability")};
    QStringList own;
    for (int i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        if (i > 0 && option.startsWith(QLatin1String("--")))
            option.remove(0, 1);
        if (i > 0 && withValue.contains(option.section(QLatin1Char('='), 0, 0))) {
            if (!option.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        if (i > 0 && alone.contains(option))
            continue;
        own.append(arguments.at(i));
    }
    return own;
}

bool HasDisplay(const QStringList& arguments)
{
    for (const QString& entry : platformCandidates(arguments)) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (platform == QLatin1String("xcb")) {
            if (canOpenX(optionValue(arguments, QStringLiteral("-display"))))
                return true;
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (canConnectToWayland() && hasPlatformPlugin(arguments, QStringLiteral("libqwayland*.so")))
                return true;
        } else if (platform == QLatin1String("linuxfb") || platform == QLatin1String("eglfs")) {
            if (hasScreenDevice(entry, platform) &&
                hasPlatformPlugin(arguments, QStringLiteral("libq%1.so").arg(platform)))
                return true;
        } else if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal"))) {
            // Qt would take it, and nobody would see the window.
            return false;
        } else {
            // A screen of its own (vnc): Qt opens it.
            return true;
        }
        // Qt goes on to the next platform when one cannot reach its display.
    }
    return false;
}

} // namespace SystemUtilities
