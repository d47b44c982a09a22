/*
 * Runs external programs, picks and copies factory looks, and inspects the thumbnails of a scene
 * for the preset browser checks. Two measures of image difference are offered: compareRmse works
 * on files through ImageMagick and gives a fraction of full range, while meanAbsDifference works
 * on images in memory and gives 8-bit levels. Both return -1 when they cannot measure, so a caller
 * that only tests an upper limit must rule out negative values first.
 */
#include "RenderCheckSupport.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>

#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsScene.h"

bool runTool(const QString& program, const QStringList& arguments, QString* log, const QStringList& environment)
{
    QProcess process;
    QStringList env = QProcess::systemEnvironment();
    // Entries added later replace earlier ones of the same name, so a caller's HOME=... wins over
    // the inherited one.
    env += environment;
    process.setEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait ends after five minutes; it also returns false when the program could not be
    // started.
    const bool finished = process.waitForFinished(300000);
    // The error string is appended after a success too, so only the return value tells the
    // outcome.
    if (log)
        *log = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double compareRmse(const QString& a, const QString& b)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("compare"), {"-metric", "RMSE", a, b, "null:"});
    if (!process.waitForFinished(60000))
        return -1;
    // "1234.5 (0.0188)": compare exits 1 when the images differ at all.
    const QString text = QString::fromLocal8Bit(process.readAll());
    // Only the bracketed, normalised value is captured, 0.0188 in the example above. Output
    // without one, such as an error message, gives -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([0-9.eE+-]+)\\)")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QString builtFactoryData()
{
    return QStringLiteral(LUMETRA_TEST_BINARY_DIR "/../../../share/Quarrow/Lumetra 6");
}

QStringList copyFactoryLooks(const QString& factoryData, const QString& root, int count)
{
    QDir dir(factoryData + QStringLiteral("/Lumetra"));
    const QStringList files = dir.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name);
    QStringList copied;
    if (files.isEmpty())
        return copied;
    // Spreads the choice over the sorted list: 120 files and a count of 50 give step 2 and indexes
    // 0, 2, ... 98. With fewer files than count the step is 1 and all of them are taken. The count
    // must not be zero.
    const int step = std::max(1, int(files.size() / count));
    for (int i = 0; i < files.size() && copied.size() < count; i += step) {
        const QString target = root + QLatin1Char('/') + files[i];
        QFile::copy(dir.filePath(files[i]), target);
        copied << target;
    }
    return copied;
}

QList<SettingThumbnail*> visibleThumbnails(SettingsScene& scene)
{
    QList<SettingThumbnail*> list;
    if (scene.views().isEmpty())
        return list;
    QGraphicsView* view = scene.views().first();
    const QRectF r = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem* candidate : scene.items(r, Qt::IntersectsItemShape, Qt::AscendingOrder)) {
        auto* item = dynamic_cast<SettingThumbnail*>(candidate);
        // A thumbnail whose parent is not at full scale is left out, even if it lies within the
        // viewport.
        if (!item || !item->isVisible() || !item->parentItem() || item->parentItem()->scale() != 1)
            continue;
        list << item;
    }
    // The scene returns items in stacking order; sorting by setting order makes index 0 the first
    // look in the browser.
    std::sort(list.begin(), list.end(), [&](SettingThumbnail* a, SettingThumbnail* b) {
        const QStringList keys = scene.settingKeysInOrder();
        return keys.indexOf(a->key()) < keys.indexOf(b->key());
    });
    return list;
}

bool isRendered(SettingsScene& scene, SettingThumbnail* item)
{
    // The size test rejects a pixmap that is present but was not made at the current render size.
    return !item->needsRender && !item->spinner && item->pixmap.size() == scene.renderSize(true);
}

double meanAbsDifference(const QImage& a, const QImage& b)
{
    // Equal sizes mean that checking a for null covers b as well, and the divisor below cannot be
    // zero.
    if (a.size() != b.size() || a.isNull())
        return -1;
    // RGB888 gives three bytes per pixel without alpha. Rows are fetched one by one because scan
    // lines may be padded. Images that differ by 6 in red alone yield 2.0.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}
