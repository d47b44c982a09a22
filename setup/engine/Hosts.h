/*
 * Gives the installer one way to ask each target program what it is and where its folders lie.
 * Callers work through IQuarrowHost: they query a folder by HostPathKind or a text by integer key,
 * without knowing which kind of host answers. BuildHostList returns a list that owns its hosts,
 * while other code passes them around as raw pointers, so the list must outlive those pointers.
 * Two of the host classes ignore SetPath and SetInfo; CustomHost implements SetPath, because its
 * folder comes from the user.
 */
#pragma once

#include "setup/engine/RegistryStore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

// Texts stored under integer keys (hosts, the install model, the running program).
class InfoByKey
{
public:
    // Needed because HostList deletes hosts through a pointer to their base class.
    virtual ~InfoByKey() = default;
    virtual QString GetInfo(int key) const = 0;
    virtual void SetInfo(int key, const QString& text) = 0;
};

// The values have a gap: 4 and 5 name no kind, so code must not loop over the range as if it were
// contiguous.
enum HostPathKind {
    PluginFolder = 0,
    PanelsFolder = 1,
    ScriptsFolder = 2,
    PresetsFolder = 3,
    ApplicationFolder = 6,
    ExecutableName = 7
};
// These keys go to GetInfo as a plain int, and their numbers overlap with HostPathKind: 6 is
// HostKind here but ApplicationFolder there. The compiler does not catch a path kind passed to
// GetInfo.
enum HostInfoKey { PresetTemplate = 0, HostKind = 6 };

// A program the product plugs into.
class IQuarrowHost : public InfoByKey
{
public:
    virtual bool IsPresent() const = 0;
    virtual bool SupportsScripts() const = 0;
    virtual bool SupportsPanels() const = 0;
    virtual bool Is64Bit() const = 0;
    virtual QString GetName() const = 0;
    virtual QString GetPath(HostPathKind kind) const = 0;
    virtual void SetPath(HostPathKind kind, const QString& folder) = 0;
};

// The defaults describe an absent 32-bit host of version 0, so a record that is never filled in
// reports itself as not present.
struct HostRecord
{
    QString name;
    QString pluginFolder;
    QString scriptsFolder;
    QString panelsFolder;
    QString applicationFolder;
    bool is64Bit = false;
    bool present = false;
    float version = 0;
};

// One image-editor installation recorded in the machine registry under
// SOFTWARE\Adobe\Photoshop\<version> with "PluginPath" and "ApplicationPath".
class PhotoshopHost : public IQuarrowHost
{
public:
    PhotoshopHost(const RegistryStore& registry, const QString& keyPath, bool is64Bit);

    QString GetInfo(int key) const override;
    void SetInfo(int, const QString&) override { }
    bool IsPresent() const override { return m_record.present; }
    // Scripts need version 9 and panels version 11, so version 10 gets scripts but no panels. The
    // default version 0 gets neither.
    bool SupportsScripts() const override { return m_record.version >= 9; }
    bool SupportsPanels() const override { return m_record.version >= 11; }
    bool Is64Bit() const override { return m_record.is64Bit; }
    QString GetName() const override { return m_record.name; }
    QString GetPath(HostPathKind kind) const override;
    void SetPath(HostPathKind, const QString&) override { }

    static QString executableFileName() { return QStringLiteral("PhotoShop.exe"); }

private:
    HostRecord m_record;
};

// The user's external-editor presets folder of the photo organiser.
class LightroomHost : public IQuarrowHost
{
public:
    explicit LightroomHost(const SetupEnvironment& env);

    QString GetInfo(int key) const override;
    void SetInfo(int, const QString&) override { }
    bool IsPresent() const override { return m_record.present; }
    bool SupportsScripts() const override { return false; }
    bool SupportsPanels() const override { return false; }
    bool Is64Bit() const override { return m_record.is64Bit; }
    QString GetName() const override { return QStringLiteral("Adobe Lightroom"); }
    QString GetPath(HostPathKind kind) const override;
    void SetPath(HostPathKind, const QString&) override { }

    static QString presetTemplate();

private:
    HostRecord m_record;
    // Kept beside the record because HostRecord has no field for a presets folder.
    QString m_presetsFolder;
};

// A plug-in folder chosen on the custom-install page.
class CustomHost : public IQuarrowHost
{
public:
    // The caller states the bitness, since no registry entry is consulted for a folder the user
    // picked.
    explicit CustomHost(bool is64Bit)
    {
        m_record.is64Bit = is64Bit;
        m_record.present = true;
    }

    // Reports the same kind as an editor installation might be asked for, so GetInfo(HostKind)
    // yields a text here while the preset template key yields an empty one.
    QString GetInfo(int key) const override { return key == HostKind ? QStringLiteral("Photoshop") : QString(); }
    void SetInfo(int, const QString&) override { }
    bool IsPresent() const override { return true; }
    // Scripts and panels stay off whatever the kind says, because only a plug-in folder is chosen.
    bool SupportsScripts() const override { return false; }
    bool SupportsPanels() const override { return false; }
    bool Is64Bit() const override { return m_record.is64Bit; }
    QString GetName() const override;
    QString GetPath(HostPathKind kind) const override;
    void SetPath(HostPathKind kind, const QString& folder) override;

private:
    HostRecord m_record;
};

using HostList = std::vector<std::unique_ptr<IQuarrowHost>>;

// The 64-bit installations, then the 32-bit ones, then the photo organiser when present.
HostList BuildHostList(const RegistryStore& registry);
void FindPhotoshopHosts(HostList& list, const RegistryStore& registry, const QString& key, bool is64Bit);
bool IsSupportedPhotoshopVersion(const QString& name);
// The leading decimal number of text; false when it does not begin with one.
bool LeadingNumber(const QString& text, double* value);

QString ReplaceAll(const QString& text, const QString& placeholder, const QString& value);
QString ApplyPlaceholders(const QString& text, const QList<QPair<QString, QString>>& pairs);
