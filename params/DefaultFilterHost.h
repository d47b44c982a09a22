#pragma once

#include "params/IFilterHost.h"

#include <QStringList>

// The answers of a program without its application shell (tools, tests and
// the time before the shell installs its own host) on Linux.
class DefaultFilterHost : public IFilterHost
{
public:
    DefaultFilterHost();

    QString applicationName() const override;
    QString organizationName() const override;
    QString productName(int filterIndex) const override;
    QString uiLanguage() const override;
    QString commonAppDataPath() const override;
    QString userFolder() const override;
    QString roamingAppDataPath() const override;

    // The system's first interface language, normalised; "en-us" when none.
    static QString systemUiLanguage();
    // The same of a list such as QLocale::uiLanguages() gives.
    static QString uiLanguageOf(const QStringList& uiLanguages);

private:
    QString m_uiLanguage; // read once: worker threads ask for it
};
