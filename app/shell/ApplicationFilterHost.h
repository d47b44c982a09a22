#pragma once

#include "params/DefaultFilterHost.h"

#include <QString>

#include <atomic>
#include <functional>

// What the parameter and filter code learns of the running program: the
// application's names and interface language, the "User Folder"
// preference, the host kind of the current adapter and the sets of the
// media library's images. Installed with setFilterHost() for the life of
// the application object.
class ApplicationFilterHost : public DefaultFilterHost
{
public:
    ApplicationFilterHost();

    QString applicationName() const override;
    QString organizationName() const override;
    QString productName(int filterIndex) const override;
    QString uiLanguage() const override;
    QString userFolder() const override;
    MediaParamsPtr mainWindowParams() const override;
    int hostKind() const override { return m_hostKind.load(); }
    QList<MediaParams> imageItemParams() const override;

    // The application sets these once the adapter and the window exist.
    void setHostKind(int kind) { m_hostKind.store(kind); }
    using ParamsSource = std::function<MediaParamsPtr()>;
    void setMainWindowParams(ParamsSource source) { m_mainWindowParams = std::move(source); }

private:
    QString m_uiLanguage; // read once: worker threads ask for it
    std::atomic<int> m_hostKind{1};
    ParamsSource m_mainWindowParams;
};
