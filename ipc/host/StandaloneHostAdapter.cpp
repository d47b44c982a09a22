#include "ipc/host/StandaloneHostAdapter.h"

#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace {

// Photo managers known to start an external editor with the images to edit.
const QStringList& externalEditorParents()
{
    static const QStringList names{QStringLiteral("lightroom"), QStringLiteral("Lightroom")};
    return names;
}

} // namespace

StandaloneHostAdapter::StandaloneHostAdapter(QObject* parent)
    : IHostAdapter(parent)
{
    const QString parentName = parentProcessName();
    m_hostKind = detectHostKind(parentName, qgetenv("LUMETRA_EXTERNAL_EDITOR"));
    m_hostString = m_hostKind == ExternalEditor ? parentName : QString();
}

int32_t StandaloneHostAdapter::detectHostKind(const QString& parentName, const QByteArray& explicitFlag)
{
    if (explicitFlag == "1")
        return ExternalEditor;
    if (!parentName.isEmpty() && externalEditorParents().contains(parentName))
        return ExternalEditor;
    return Standalone;
}

QString StandaloneHostAdapter::parentProcessName()
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(getppid()));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

void StandaloneHostAdapter::getForegroundColor(int32_t& model, uint16_t components[4])
{
    model = 0;
    components[0] = components[1] = components[2] = components[3] = 0;
}

void StandaloneHostAdapter::getBackgroundColor(int32_t& model, uint16_t components[4])
{
    model = 0;
    components[0] = components[1] = components[2] = 255;
    components[3] = 0;
}
