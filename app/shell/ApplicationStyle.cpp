#include "app/shell/ApplicationStyle.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "base/qt/SourceFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ApplicationStyle {

namespace {

void registerAppData()
{
    // Works whether or not the application object registered it already.
    const QString folder = BaseGraphicsApplication::factoryDataPath();
    if (!folder.isEmpty() && !QDir::searchPaths(QStringLiteral("AppData")).contains(folder))
        QDir::addSearchPath(QStringLiteral("AppData"), folder);
}

// Far more than any style sheet of ours.
constexpr qint64 kMaxStyleBytes = 4 * 1024 * 1024;

// The override when it reads (also when it is empty), else the built-in
// file. Only a regular file of a style sheet's size is an override: a pipe
// under its name would stop the window at start for good.
QByteArray readStyleFile(const QString& name)
{
    for (const QString& folder : QDir::searchPaths(QStringLiteral("AppData"))) {
        const QString path = folder + QStringLiteral("/styles/") + name;
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        QByteArray bytes;
        if (SourceFile::readAll(path, kMaxStyleBytes, bytes) == SourceFile::Ok)
            return bytes;
        qWarning().noquote() << "Style override" << path << "ignored: not a readable regular file of at most"
                             << kMaxStyleBytes / (1024 * 1024) << "MB";
        break;
    }
    QFile builtIn(QStringLiteral(":styles/") + name);
    if (builtIn.open(QIODevice::ReadOnly | QIODevice::Text))
        return builtIn.readAll();
    return QByteArray();
}

} // namespace

QMap<QString, QString>& stylePalette()
{
    static QMap<QString, QString> palette;
    return palette;
}

void parsePalette(const QByteArray& text, QMap<QString, QString>& palette)
{
    QTextStream stream(text);
    stream.setCodec("UTF-8");
    stream.setAutoDetectUnicode(true);
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        for (const QString& name : parts[1].split(QLatin1Char(',')))
            if (!palette.contains(name))
                palette.insert(name, parts[0]);
    }
}

QString fillPlaceholders(QString sheet, const QMap<QString, QString>& palette)
{
    for (auto entry = palette.cbegin(); entry != palette.cend(); ++entry)
        sheet.replace(QLatin1Char('%') + entry.key() + QLatin1Char('%'), entry.value());
    return sheet;
}

void loadPalette()
{
    registerAppData();
    const QByteArray text = readStyleFile(QStringLiteral("palette.txt"));
    if (text.isEmpty())
        return;
    stylePalette().clear();
    parsePalette(text, stylePalette());
}

QString buildStyleSheet()
{
    registerAppData();
    const QByteArray text = readStyleFile(QStringLiteral("gray.txt"));
    if (text.isEmpty())
        return QString();
    QString sheet = QString::fromUtf8(text);
    if (sheet.startsWith(QChar(0xfeff)))
        sheet.remove(0, 1);
    return fillPlaceholders(sheet, stylePalette());
}

} // namespace ApplicationStyle
