#include "ipc/host/StandaloneHostAdapter.h"

#include <QFileInfo>

#include <unistd.h>

StandaloneHostAdapter::StandaloneHostAdapter(QObject* parent)
    : IHostAdapter(parent)
    , m_parent(hostProgramOf(::getppid()))
{
    m_hostKind = detectHostKind(m_parent.path, qgetenv("LUMETRA_EXTERNAL_EDITOR"));
    m_hostString = hostString(m_parent);
}

int32_t StandaloneHostAdapter::detectHostKind(const QString& parentPath, const QByteArray& explicitFlag)
{
    if (explicitFlag == "1")
        return ExternalEditor;
    int32_t kind = Standalone;
    if (parentPath.contains(QLatin1String("lightroom.exe")))
        kind = ExternalEditor;
    // Wine keeps a Windows program's files below drive_c; the folder names
    // compare without regard to case there, as on Windows.
    static const QLatin1String programFolders[] = {QLatin1String("/drive_c/Program Files/"),
                                                   QLatin1String("/drive_c/Program Files (x86)/")};
    for (const QLatin1String& folder : programFolders)
        if (parentPath.contains(folder, Qt::CaseInsensitive))
            kind = ExternalEditor;
    if (parentPath.contains(QLatin1String("msvsmon.exe")) || parentPath.contains(QLatin1String("devenv.exe")))
        kind = Standalone;
    return kind;
}

QString StandaloneHostAdapter::hostString(const HostProgram& parent)
{
    // A parent without a version record (every native program) leaves the
    // host unnamed: a name without its version tells the reports nothing.
    if (!parent.known() || !parent.hasVersion())
        return QString();
    const QString base = QFileInfo(parent.path).baseName();
    return parent.describe(base.toLower().contains(QLatin1String("lightroom")) ? QStringLiteral("LR") : base);
}

// The fourth component is the caller's: only the colour's three are ours.
void StandaloneHostAdapter::getForegroundColor(int32_t& model, uint16_t components[4])
{
    model = 0;
    components[0] = components[1] = components[2] = 170;
}

void StandaloneHostAdapter::getBackgroundColor(int32_t& model, uint16_t components[4])
{
    model = 0;
    components[0] = components[1] = components[2] = 85;
}
