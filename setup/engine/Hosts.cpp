/*
 * Finds the applications the plug-in can be installed for and answers questions about their names
 * and folders. BuildHostList reads the registry in its 64-bit and 32-bit views, builds a
 * PhotoshopHost per supported version key and adds a LightroomHost if its presets folder exists. A
 * CustomHost is not detected; its folders are set by the caller. The text helpers at the end fill
 * placeholders in templates such as the one LightroomHost returns.
 */
#include "setup/engine/Hosts.h"

#include "setup/engine/PathComponents.h"
#include "setup/engine/SetupContext.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sstream>

// Reads the number at the start of the text and ignores what follows: "13.0.1" gives 13 and
// "120abc" gives 120. Without a leading number it returns false and leaves *value as it was.
bool LeadingNumber(const QString& text, double* value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return false;
    *value = match.captured(0).toDouble();
    return true;
}

bool IsSupportedPhotoshopVersion(const QString& name)
{
    double v = 0;
    if (!LeadingNumber(name, &v))
        return false;
    if (v < 13)
        return false;
    // Both bounds are exclusive: 55 is refused, while 50, 60 and 120 pass. Anything below 13 was
    // refused above.
    return !(v > 50 && v < 60);
}

// Builds the whole record from one version key: the last part of the key path gives the version,
// and two values under the key give the folders. The derived folders are worked out once here, so
// GetPath mostly just returns them.
PhotoshopHost::PhotoshopHost(const RegistryStore& registry, const QString& keyPath, bool is64Bit)
{
    m_record.is64Bit = is64Bit;
    const PathComponents keyParts(keyPath);
    double version = 0;
    if (LeadingNumber(keyParts.Last(), &version))
        m_record.version = float(version);
    // The same numbering as in FindPhotoshopHosts; the values must be read in the view the key was
    // listed from.
    const RegistryView view = is64Bit ? 2 : 1;
    m_record.pluginFolder = registry.read(RegistryRoot::Machine, keyPath, QStringLiteral("PluginPath"), view);
    m_record.applicationFolder = registry.read(RegistryRoot::Machine, keyPath, QStringLiteral("ApplicationPath"), view);

    m_record.name = PathComponents(m_record.applicationFolder).Last();
    // A folder name under six characters is replaced by one made from the registry key. With
    // version 60 and a parent key part X, a 64-bit host is called "Adobe X CS6 (64 bit)"; the
    // stream prints 6 rather than 6.0.
    if (m_record.name.size() < 6) {
        PathComponents parent = keyParts;
        parent.RemoveLast();
        std::ostringstream cs;
        cs << (double(m_record.version) / 10);
        m_record.name = QStringLiteral("Adobe ") + parent.Last() + QStringLiteral(" CS") +
                        QString::fromStdString(cs.str()) + (is64Bit ? QStringLiteral(" (64 bit)") : QString());
    }
    m_record.present = m_record.pluginFolder.size() >= 4 && QFileInfo(m_record.pluginFolder).isDir();

    // The cut to 1023 characters affects only the panels and scripts folders derived below; the
    // plug-in folder itself stays whole.
    const PathComponents plugins(m_record.pluginFolder.left(1023));
    if (SupportsPanels()) {
        PathComponents panels = plugins;
        panels.Append(QStringLiteral("Panels"));
        m_record.panelsFolder = panels.ToString();
    }
    if (SupportsScripts()) {
        // Scripts live beside the plug-in folder, not in it: /app/Plug-ins leads to
        // /app/Presets/Scripts, whereas panels go to /app/Plug-ins/Panels.
        PathComponents scripts = plugins;
        scripts.RemoveLast();
        scripts.Append(QStringLiteral("Presets/Scripts"));
        m_record.scriptsFolder = scripts.ToString();
    }
}

QString PhotoshopHost::GetInfo(int key) const
{
    return key == HostKind ? QStringLiteral("Photoshop") : QString();
}

QString PhotoshopHost::GetPath(HostPathKind kind) const
{
    switch (kind) {
    case PluginFolder: return m_record.pluginFolder;
    case PanelsFolder: return m_record.panelsFolder;
    case ScriptsFolder: return m_record.scriptsFolder;
    case ApplicationFolder: return m_record.applicationFolder;
    case ExecutableName: {
        PathComponents exe(m_record.applicationFolder);
        exe.Append(executableFileName());
        return exe.ToString();
    }
    default: return QString();
    }
}

// Present only if the presets folder already exists; otherwise its path stays unset and
// BuildHostList leaves the host out.
LightroomHost::LightroomHost(const SetupEnvironment& env)
{
    const QString folder = env.configHome() + QStringLiteral("/Adobe/Lightroom/External Editor Presets");
    if (QFileInfo(folder).isDir()) {
        m_presetsFolder = folder;
        m_record.present = true;
    }
    m_record.is64Bit = env.is64BitSystem();
}

QString LightroomHost::presetTemplate()
{
    return QStringLiteral("s = {\tid = \"$id$\",\n"
                          "        internalName = \"$internalname$\",\n"
                          "        title = \"$title$\",\n"
                          "        type = \"ExternalEditor\",\n"
                          "        value = {\n"
                          "          externalEditingFormat = \"$colorspace$\",\n"
                          "          externalEditingFormat_dpi = 240,\n"
                          "          externalEditorFullPath  = \"$fullpath$\",\n"
                          "        },\n"
                          "        version = 0,\n"
                          "    }");
}

QString LightroomHost::GetInfo(int key) const
{
    // Only $colorspace$ is filled in here; $id$, $internalname$, $title$ and $fullpath$ remain in
    // the returned text.
    if (key == PresetTemplate)
        return ReplaceAll(presetTemplate(), QStringLiteral("$colorspace$"), QStringLiteral("TIFF_None_16_sRGB"));
    if (key == HostKind)
        return QStringLiteral("Lightroom");
    return QString();
}

QString LightroomHost::GetPath(HostPathKind kind) const
{
    if (kind == PresetsFolder)
        return m_presetsFolder;
    if (kind == ExecutableName)
        return QStringLiteral("Lightroom.exe");
    return QString();
}

QString CustomHost::GetName() const
{
    return QStringLiteral("Custom Install") + (m_record.is64Bit ? QStringLiteral(" 64") : QStringLiteral(" 32"));
}

QString CustomHost::GetPath(HostPathKind kind) const
{
    switch (kind) {
    case PluginFolder: return m_record.pluginFolder;
    case PanelsFolder: return m_record.panelsFolder;
    case ScriptsFolder: return m_record.scriptsFolder;
    case ExecutableName: return QStringLiteral("Photoshop.exe");
    default: return QString();
    }
}

// Kinds other than these three are ignored without notice.
void CustomHost::SetPath(HostPathKind kind, const QString& folder)
{
    if (kind == PluginFolder)
        m_record.pluginFolder = folder;
    else if (kind == PanelsFolder)
        m_record.panelsFolder = folder;
    else if (kind == ScriptsFolder)
        m_record.scriptsFolder = folder;
}

// Adds the supported, present hosts under one key. Two hosts count as the same when their plug-in
// folder strings are equal, and the one already in the list wins.
void FindPhotoshopHosts(HostList& list, const RegistryStore& registry, const QString& key, bool is64Bit)
{
    for (const QString& name : registry.subkeys(RegistryRoot::Machine, key, is64Bit ? 2 : 1)) {
        if (!IsSupportedPhotoshopVersion(name))
            continue;
        auto host = std::make_unique<PhotoshopHost>(registry, key + QLatin1Char('\\') + name, is64Bit);
        bool duplicate = false;
        for (const auto& existing : list)
            duplicate = duplicate || existing->GetPath(PluginFolder) == host->GetPath(PluginFolder);
        if (!duplicate && host->IsPresent())
            list.push_back(std::move(host));
    }
}

HostList BuildHostList(const RegistryStore& registry)
{
    HostList list;
    const SetupContext context;
    // The 64-bit view goes first, so a folder registered in both views is listed as a 64-bit host.
    FindPhotoshopHosts(list, registry, context.photoshopKey, true);
    FindPhotoshopHosts(list, registry, context.photoshopKey, false);
    auto lightroom = std::make_unique<LightroomHost>(registry.environment());
    if (lightroom->IsPresent())
        list.push_back(std::move(lightroom));
    return list;
}

QString ReplaceAll(const QString& text, const QString& placeholder, const QString& value)
{
    QString out = text;
    int from = 0;
    while ((from = out.indexOf(placeholder, from)) >= 0) {
        out.replace(from, placeholder.size(), value);
        // Continues after the inserted value, so a value that contains the placeholder is not
        // expanded again: replacing "a" with "aa" in "aba" gives "aabaa" and ends.
        from += value.size();
    }
    return out;
}

// Applies the pairs in list order, each to the result of the one before. A value may therefore
// bring in a later pair's placeholder, which is then replaced as well, so the order of the pairs
// can change the result.
QString ApplyPlaceholders(const QString& text, const QList<QPair<QString, QString>>& pairs)
{
    QString out = text;
    for (const auto& pair : pairs)
        out = ReplaceAll(out, pair.first, pair.second);
    return out;
}
