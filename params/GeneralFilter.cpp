/*
 * Presents the product filter held in m_filter to the application: most questions are passed
 * straight on, with a neutral answer while there is no filter. Answers that depend on a set take
 * it from the host, from the first image item for host kind 3 and from the main window otherwise.
 * The folder methods put the organization and application names under a root that the host or an
 * environment variable gives. createGeneralFilter() must come first, since it publishes the
 * module, creates the filter and registers the parameters; destroyGeneralFilter() takes this down
 * again.
 */
#include "params/GeneralFilter.h"

#include <QDir>
#include <QFileInfo>

#include "base/core/ColorConversion.h"
#include "params/IFilterHost.h"
#include "params/LumetraFilter.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"

GeneralFilter* GeneralFilter::current = nullptr;

GeneralFilter::GeneralFilter() = default;

GeneralFilter::~GeneralFilter()
{
    // The test keeps a module that is not the published one from clearing another's entry.
    if (current == this)
        current = nullptr;
}

QString GeneralFilter::filterName() const
{
    return filterHost().productName(m_filter ? m_filter->filterIndex() : 0);
}

QString GeneralFilter::uniqueName() const
{
    const char* name = m_filter ? m_filter->uniqueName() : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

QString GeneralFilter::currentSettingName() const
{
    if (!m_filter)
        return QString();
    const IFilterHost& host = filterHost();
    if (host.hostKind() == 3) {
        const QList<MediaParams> items = host.imageItemParams();
        return items.isEmpty() ? QString() : m_filter->settingDisplayName(items.first());
    }
    const MediaParamsPtr current = host.mainWindowParams();
    if (!current)
        return QString();
    const MediaParams copy = *current;
    return m_filter->settingDisplayName(copy);
}

QString GeneralFilter::factorySettingsFolder() const
{
    return factoryDataFolder();
}

QString GeneralFilter::factoryDataOverride()
{
    const QString overridden = qEnvironmentVariable("LUMETRA_FACTORY_DIR");
    // A variable set to empty text counts as not set. A relative path is resolved against the
    // process's working directory.
    if (overridden.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(overridden)).absoluteFilePath());
}

QString GeneralFilter::factoryDataFolder()
{
    const QString overridden = factoryDataOverride();
    // An override that is not a directory gives an empty result; the installed folder is not tried
    // instead.
    if (!overridden.isEmpty())
        return QFileInfo(overridden).isDir() ? overridden : QString();
    const QString root = filterHost().commonAppDataPath();
    if (root.isEmpty())
        return QString();
    const QDir dir(root);
    if (!dir.exists(folderName()))
        return QString();
    return QDir::cleanPath(dir.absoluteFilePath(folderName()));
}

QString GeneralFilter::userSettingsFolder() const
{
    return filterFolder(filterHost().userFolder());
}

QString GeneralFilter::filterFolder(const QString& root) const
{
    QDir dir(root);
    if (!dir.exists(folderName()))
        filterHost().makePath(root + QLatin1Char('/') + folderName());
    // The result of makePath() is not looked at: a folder that could not be made shows here, and
    // the caller then gets the root itself.
    if (!dir.cd(folderName()))
        return QDir::cleanPath(QDir(root).absolutePath());
    return QDir::cleanPath(dir.absolutePath());
}

QString GeneralFilter::folderName()
{
    // Two levels in one relative path, such as "Quarrow/Lumetra 6".
    const IFilterHost& host = filterHost();
    return host.organizationName() + QLatin1Char('/') + host.applicationName();
}

int GeneralFilter::reservedA() const
{
    return m_filter ? m_filter->reservedA() : 0;
}
int GeneralFilter::reservedE() const
{
    return m_filter ? m_filter->reservedE() : 0;
}
// Without a filter the answer is false, whereas the base Filter says true.
bool GeneralFilter::allowCmykEntry() const
{
    return m_filter ? m_filter->allowCmykEntry() : false;
}
int GeneralFilter::reservedF() const
{
    return m_filter ? m_filter->reservedF() : 0;
}
std::pair<int32_t, int32_t> GeneralFilter::reservedPair() const
{
    return m_filter ? m_filter->reservedPair() : std::pair<int32_t, int32_t>{0, 0};
}
int GeneralFilter::reservedC() const
{
    return m_filter ? m_filter->reservedC() : 0;
}
int GeneralFilter::reservedB() const
{
    return m_filter ? m_filter->reservedB() : 0;
}

int GeneralFilter::newLayerKind() const
{
    if (!m_filter)
        return 0;
    const IFilterHost& host = filterHost();
    // Host kind 3 passes mode 0 with the first item's set; otherwise the mode is read from the set
    // itself. An empty set stands in when there is none.
    if (host.hostKind() == 3) {
        const QList<MediaParams> items = host.imageItemParams();
        return m_filter->newLayerKind(0, items.isEmpty() ? MediaParams() : items.first());
    }
    const MediaParamsPtr current = host.mainWindowParams();
    const MediaParams set = current ? *current : MediaParams();
    return m_filter->newLayerKind(set.intValue(kKeyFilterMode), set);
}

bool GeneralFilter::hasUnsavedChanges() const
{
    for (const MediaParams& set : filterHost().imageItemParams()) {
        if (holdsUnsavedChanges(set))
            return true;
    }
    return false;
}

bool GeneralFilter::holdsUnsavedChanges(const MediaParams& set)
{
    return !set.isEmpty() && set.boolValue(kKeyUnsavedChanges);
}

IGeneralFilter* createGeneralFilter(int filterIndex)
{
    GeneralFilter* module = nullptr;
    try {
        module = new GeneralFilter();
        GeneralFilter::current = module;
        colorConversionHook = identityColorConversion;
        module->m_filter = createLumetraFilter(filterIndex);
        module->m_filter->registerParameters();
        return module;
    } catch (...) {
        // A failure in any step above ends as a null return, so callers must check for it. If the
        // allocation itself threw, module is still null and the delete does nothing.
        GeneralFilter::current = nullptr;
        delete module;
        return nullptr;
    }
}

void destroyGeneralFilter(IGeneralFilter* module)
{
    GeneralFilter* general = module ? dynamic_cast<GeneralFilter*>(module) : nullptr;
    if (!general)
        return;
    // Unpublished before the filter is released, so current does not lead to a module without its
    // filter. The filter itself lives on while someone holds a pointer from filter().
    if (GeneralFilter::current == general)
        GeneralFilter::current = nullptr;
    general->m_filter.reset();
    delete general;
}
