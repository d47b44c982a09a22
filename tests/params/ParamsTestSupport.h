#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "params/IFilterHost.h"
#include "params/MediaParams.h"

// A host whose answers the tests set.
class TestFilterHost : public IFilterHost
{
public:
    QString applicationName() const override { return QStringLiteral("Lumetra 6"); }
    QString organizationName() const override { return QStringLiteral("Quarrow"); }
    QString productName(int) const override { return QStringLiteral("Lumetra"); }
    QString uiLanguage() const override { return language; }
    QString commonAppDataPath() const override { return commonRoot; }
    QString userFolder() const override { return user; }
    QString roamingAppDataPath() const override { return roaming; }
    MediaParamsPtr mainWindowParams() const override { return window; }
    int hostKind() const override { return kind; }
    QList<MediaParams> imageItemParams() const override { return items; }

    QString language = QStringLiteral("en-us");
    QString commonRoot;
    QString user;
    QString roaming;
    MediaParamsPtr window;
    int kind = 1;
    QList<MediaParams> items;
};

// The process's test host, installed on first use and reset to its defaults.
TestFilterHost& testHost();
void resetTestHost();

// Creates the filter module once per process (with the test host in place),
// so that the registry holds the product's parameters.
void ensureFilterModule();

// Runs xmllint --noout on the document; false with its message in *error when
// it rejects it, or when xmllint is not installed (it judges, so its absence
// is a failure, not a pass).
bool xmllintAccepts(const QByteArray& document, QString* error);

// Runs xmllint --xpath on a file; the output, or a null string when it failed.
QString xmllintXpath(const QString& path, const QString& xpath);

QByteArray readFileBytes(const QString& path);
