/*
 * Gives the parameter tests one shared host, a filter module built on it, and helpers that run
 * xmllint or read a file. testHost() hands the same object to the program and to the tests, so a
 * field set by a test changes the answers the program gets until resetTestHost() puts the defaults
 * back.
 */
#include "ParamsTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "params/GeneralFilter.h"
#include "params/IGeneralFilter.h"

TestFilterHost& testHost()
{
    static TestFilterHost host;
    // The initializer of a function-local static runs once, so setFilterHost is called on the
    // first call only.
    static const bool installed = (setFilterHost(&host), true);
    (void)installed;
    return host;
}

void resetTestHost()
{
    TestFilterHost& host = testHost();
    host.language = QStringLiteral("en-us");
    host.commonRoot.clear();
    host.user.clear();
    host.roaming.clear();
    host.window.reset();
    host.kind = 1;
    host.items.clear();
}

void ensureFilterModule()
{
    // Called for its side effect: the host is in place before createGeneralFilter runs.
    testHost();
    if (!GeneralFilter::current)
        createGeneralFilter(0);
}

bool xmllintAccepts(const QByteArray& document, QString* error)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        *error = QStringLiteral("xmllint is missing (scripts/install-deps.sh installs it)");
        return false;
    }
    QTemporaryFile file;
    if (!file.open()) {
        *error = QStringLiteral("cannot write a temporary file");
        return false;
    }
    file.write(document);
    // xmllint opens the file by name, so bytes still in Qt's buffer would be missing from what it
    // judges.
    file.flush();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    lint.waitForFinished(30000);
    *error = QString::fromUtf8(lint.readAllStandardError());
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

QString xmllintXpath(const QString& path, const QString& xpath)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), xpath, path});
    lint.waitForFinished(30000);
    if (lint.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(lint.readAllStandardOutput());
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
