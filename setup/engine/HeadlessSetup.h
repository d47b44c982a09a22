#pragma once

#include <QStringList>

struct HeadlessOptions
{
    QString root = QStringLiteral("/");
    QString payload;
    QStringList pluginFolders; // 64-bit custom plug-in folders
    QStringList pluginFolders32;
    bool desktopShortcut = true;
    bool startMenuShortcut = true;
    bool detectedHosts = true; // install for the hosts found as well
    QString command;           // "install", "uninstall" or empty for the wizard
    QString product;
};

// Parses the setup program's command line; false and a message on bad input.
bool ParseSetupArguments(const QStringList& arguments, HeadlessOptions* options, QString* error);
QString SetupUsage();

// Runs "install" or "uninstall" without a window; the exit code.
int RunHeadless(const HeadlessOptions& options);

// A word as a POSIX shell reads it back.
QString ShellQuoted(const QString& word);
