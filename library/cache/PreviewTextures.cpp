#include "library/cache/PreviewTextures.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <mutex>

namespace {

// A bare file name, so that the render fetches it like any texture, but one
// without a suffix: no texture file (always an image with its suffix) is
// ever named like it.
const QString kPrefix = QStringLiteral("lumetra-preview-");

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
    static const QRegularExpression form(
        QStringLiteral("^lumetra-preview-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return name.startsWith(kPrefix) && form.match(name).hasMatch();
}

} // namespace PreviewTextures
