/*
 * Holds the process-wide texture source in one slot and decides which file a texture name may
 * stand for. Resolving repeats the bare-name test itself, so its callers need not run it first.
 */
#include "render/overlay/TextureSource.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

// Built on first use. Reads and writes go through std::atomic_load and std::atomic_store, so a
// reader on another thread gets either the old pointer or the new one.
std::shared_ptr<TextureSource>& sourceSlot()
{
    static std::shared_ptr<TextureSource> slot;
    return slot;
}

} // namespace

TextureSource::~TextureSource() = default;

void setTextureSource(std::shared_ptr<TextureSource> source)
{
    std::atomic_store(&sourceSlot(), std::move(source));
}

std::shared_ptr<TextureSource> textureSource()
{
    return std::atomic_load(&sourceSlot());
}

bool isBareTextureName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    // Two dots are refused anywhere in the name, so "a..b.png" fails as well.
    if (name.contains(QLatin1String("..")))
        return false;
    return !QDir::isAbsolutePath(name);
}

QString resolveTextureFile(const QString& name, const QStringList& folders)
{
    if (!isBareTextureName(name))
        return QString();
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QFileInfo candidate(QDir(root).filePath(name));
        if (!candidate.exists() || !candidate.isFile())
            continue;
        // The slash in the prefix test below ends the folder name: without it, root /data/tex
        // would also accept /data/textures/a.png.
        const QString real = candidate.canonicalFilePath();
        // A link inside the folder may point anywhere; only files that really
        // live below the folder are served.
        if (real.startsWith(root + QLatin1Char('/')))
            return real;
    }
    return QString();
}
