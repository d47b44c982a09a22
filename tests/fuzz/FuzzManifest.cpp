// The preset library's manifest.xml, read by a library whose factory and
// user folders are empty folders of this process.
#include "FuzzSupport.h"
#include "library/presets/SettingsManager.h"
#include "params/GeneralFilter.h"
#include "params/IFilterHost.h"
#include "params/IGeneralFilter.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// Feeds each input to one long-lived preset library as its manifest. Initialization makes the
// folders, sets the environment and the host, and builds the library last; each run then
// overwrites the manifest and has the same library read it again.
class FuzzHost : public IFilterHost
{
public:
    QString applicationName() const override { return QStringLiteral("Lumetra 6"); }
    QString organizationName() const override { return QStringLiteral("Quarrow"); }
    QString productName(int) const override { return QStringLiteral("Lumetra"); }
    QString uiLanguage() const override { return QStringLiteral("en-us"); }
    QString commonAppDataPath() const override { return QString(); }
    QString userFolder() const override { return user; }
    QString roamingAppDataPath() const override { return user; }

    QString user;
};

// Never deleted, so its destructor does not remove the folders; in a replay removeFuzzScratch
// does, by their name prefix.
QTemporaryDir* g_folders = nullptr;
SettingsManager* g_library = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static because setFilterHost is given its address, which must outlive this call.
    static FuzzHost host;
    g_folders = new QTemporaryDir(fuzzScratchPath("library-XXXXXX"));
    host.user = g_folders->path() + QStringLiteral("/user");
    const QString factory = g_folders->path() + QStringLiteral("/factory");
    QDir().mkpath(factory + QStringLiteral("/Lumetra"));
    // Spelled from the organization, application and product names FuzzHost returns; change them
    // together.
    QDir().mkpath(host.user + QStringLiteral("/Quarrow/Lumetra 6/Lumetra"));
    qputenv("LUMETRA_FACTORY_DIR", factory.toUtf8());
    setFilterHost(&host);
    if (!GeneralFilter::current)
        createGeneralFilter(0);
    g_library = new SettingsManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The write truncates, so a short input keeps no tail of a longer one before it.
    if (!writeFuzzFile(g_library->ManifestPath(), fuzzInput(data, size)))
        return 0;
    g_library->ReadManifest();
    return 0;
}
