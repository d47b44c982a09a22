#pragma once

#include <memory>

#include <QList>
#include <QString>

class MediaParams;
using MediaParamsPtr = std::shared_ptr<MediaParams>;

// What the parameter and filter code needs of the application around it: its
// names, folders and interface language, the main window's current set, the
// host kind and the media library's image sets. The application shell sits
// above this folder, so it implements this interface and installs it with
// setFilterHost(); until then DefaultFilterHost answers.
//
// uiLanguage() and normalizeLanguageCode() are called from worker threads
// (documents are read there) and must not touch widgets.
class IFilterHost
{
public:
    virtual ~IFilterHost();

    virtual QString applicationName() const = 0;            // "Lumetra 6"
    virtual QString organizationName() const = 0;           // "Quarrow"
    virtual QString productName(int filterIndex) const = 0; // "Lumetra"
    virtual QString uiLanguage() const = 0;                 // such as "en-us"
    virtual QString normalizeLanguageCode(const QString& code) const;
    virtual QString factoryDefaultName() const;    // translated "Factory Default"
    virtual QString defaultName() const;           // translated "Default"
    virtual QString commonAppDataPath() const = 0; // root of the factory data folder
    virtual QString userFolder() const = 0;        // the "User Folder" preference
    virtual QString roamingAppDataPath() const = 0;
    virtual bool makePath(const QString& folder) const;

    // The main window's current set; null while there is no main window.
    virtual MediaParamsPtr mainWindowParams() const;
    // 1 standalone, 2 started as an external editor, 3 serving the filter plug-in.
    virtual int hostKind() const;
    // Copies of the sets of the media library's image items, in id order.
    virtual QList<MediaParams> imageItemParams() const;
};

// The host in use: the installed one, else the process's DefaultFilterHost.
IFilterHost& filterHost();
// Installs a host (not owned; it must outlive its use); null restores the default.
void setFilterHost(IFilterHost* host);
