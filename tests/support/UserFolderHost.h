#pragma once

// A filter host whose user folder the test or benchmark chooses (it is the
// roaming folder too); the factory folder comes from LUMETRA_FACTORY_DIR.

#include <QString>

#include "params/IFilterHost.h"

class UserFolderHost : public IFilterHost
{
public:
    QString applicationName() const override { return QStringLiteral("Lumetra 6"); }
    QString organizationName() const override { return QStringLiteral("Quarrow"); }
    QString productName(int) const override { return QStringLiteral("Lumetra"); }
    QString uiLanguage() const override { return language; }
    QString commonAppDataPath() const override { return QString(); }
    QString userFolder() const override { return user; }
    QString roamingAppDataPath() const override { return user; }

    QString language = QStringLiteral("en-us");
    QString user;
};
