#include "library/cache/PreviewTextures.h"

#include <QHash>
#include <QUuid>

#include <mutex>

namespace {

// A slash keeps the name from ever being a bare texture file name.
const QString kPrefix = QStringLiteral("preview:/");

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

QHash<QString, QString>& table()
{
    static QHash<QString, QString> t;
    return t;
}

} // namespace

namespace PreviewTextures {

QString add(const QString& path)
{
    const QString name = kPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::lock_guard<std::mutex> guard(lock());
    table().insert(name, path);
    return name;
}

void remove(const QString& name)
{
    std::lock_guard<std::mutex> guard(lock());
    table().remove(name);
}

QString resolve(const QString& name)
{
    if (!isPreviewName(name))
        return QString();
    std::lock_guard<std::mutex> guard(lock());
    return table().value(name);
}

bool isPreviewName(const QString& name)
{
    return name.startsWith(kPrefix);
}

} // namespace PreviewTextures
