#include "MediaCacheTestSupport.h"

#include "base/qt/FileNameCodec.h"
#include "library/exchange/Exporter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

namespace {

// A copy of a JPEG whose frame header claims another size: the header reads,
// the pixel data cannot fill it.
QString forgeJpegSize(const QString& source, const QString& target, quint16 width, quint16 height)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray data = in.readAll();
    for (int i = 2; i + 9 <= data.size();) {
        const auto marker = quint8(data[i + 1]);
        const int length = (quint8(data[i + 2]) << 8) | quint8(data[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            data[i + 5] = char(height >> 8);
            data[i + 6] = char(height & 0xff);
            data[i + 7] = char(width >> 8);
            data[i + 8] = char(width & 0xff);
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly))
                return QString();
            out.write(data);
            return target;
        }
        i += 2 + length;
    }
    return QString();
}

QString writeJunk(const QTemporaryDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("not a photograph");
    return file.fileName();
}

void clearLibrary()
{
    const MediaListPtr all = DBManager::instance()->GetItems(0xffff, 0);
    for (const MediaItemPtr& item : *all)
        DBManager::instance()->RemoveItem(item);
}

// Saves the items into `folder` with the suffix "-x", answering every box,
// and gives the boxes' texts once the run and any late box are over.
void saveInto(const QString& folder, const MediaListPtr& items, QStringList* texts)
{
    Exporter exporter;
    chooseSaveFolder(exporter, folder);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    BoxAnswerer boxes;
    exporter.Run(items);
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    spinUntil([] { return false; }, 300); // a late box would show now
    *texts = boxes.texts;
}

} // namespace

// The windowed save: the sources that cannot be read, whether their header
// fails at once or their pixels fail in the render, are told of in one box
// at the end of the run, each with its reason; the others are written.
TEST(ExportReadFailures, OneBoxForTheRunNamesEachUnreadableSourceAndItsReason)
{
    clearLibrary();
    QTemporaryDir dir;
    const QString good = writeJpeg(dir, "good.jpg", 96, 64, Qt::darkCyan);
    const QString junk = writeJunk(dir, "junk.jpg");
    const QString forged =
        forgeJpegSize(writeJpeg(dir, "small.jpg", 64, 48, Qt::darkRed), dir.filePath("forged.jpg"), 60000, 60000);
    ASSERT_FALSE(forged.isEmpty());
    const QString junk2 = writeJunk(dir, "junk2.jpg");
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));

    Exporter exporter;
    chooseSaveFolder(exporter, out);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    BoxAnswerer boxes;
    exporter.Run(addToLibrary({junk, good, forged, junk2}));
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    spinUntil([] { return false; }, 300); // a late box would show now

    ASSERT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join("\n----\n"));
    const QString text = boxes.texts.first();
    EXPECT_TRUE(text.startsWith("3 of 4 images could not be read and were not saved:\n\n")) << qPrintable(text);
    for (const QString& line :
         {junk + ": header unreadable.", forged + ": pixel data unreadable: the file is damaged or cut short.",
          junk2 + ": header unreadable."})
        EXPECT_TRUE(text.contains(line)) << qPrintable(line) << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(good)) << qPrintable(text);
    EXPECT_EQ(exporter.writtenCount(), 1);
    EXPECT_EQ(exporter.failedCount(), 3);
    EXPECT_EQ(QImage(QDir(out).filePath("good-x.jpg")).size(), QSize(96, 64));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"good-x.jpg"});
    clearLibrary();
}

// A source whose name holds a byte that is not UTF-8 (a Latin-1 name) is
// named with that byte as \xe9 in the box, as on the terminal, not with the
// replacement character.
TEST(ExportReadFailures, TheBoxShowsANamesBytesThatAreNotUtf8)
{
    FileNameCodec::install();
    clearLibrary();
    QTemporaryDir dir;
    const QString junk = writeJunk(dir, QStringLiteral("caf") + QChar(0xDC00 + 0xE9) + QStringLiteral(".jpg"));
    ASSERT_TRUE(QFile::exists(junk));
    QStringList texts;
    ASSERT_NO_FATAL_FAILURE(saveInto(dir.filePath("out"), addToLibrary({junk}), &texts));
    ASSERT_EQ(texts.size(), 1) << qPrintable(texts.join("\n----\n"));
    EXPECT_TRUE(texts.first().contains(QDir::toNativeSeparators(dir.path()) +
                                       QStringLiteral("/caf\\xe9.jpg: header unreadable.")))
        << qPrintable(texts.first());
    clearLibrary();
}

// Past ten sources the box lists the first ten and keeps the whole list in
// its details.
TEST(ExportReadFailures, PastTenSourcesTheBoxListsTenAndKeepsTheRestInItsDetails)
{
    clearLibrary();
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << writeJunk(dir, QString("junk%1.jpg").arg(i, 2, 10, QChar('0')));
    Exporter exporter;
    exporter.setSaveOptionsChooser([](MediaListPtr, MediaListPtr, SaveOptions& options) {
        options.saveToOriginalFolder = true;
        options.suffix = "-x";
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    QStringList details;
    int shown = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                ++shown;
                details = box->detailedText().split('\n');
                EXPECT_TRUE(box->text().contains(paths[9] + ": header unreadable."));
                EXPECT_FALSE(box->text().contains(paths[10])) << qPrintable(box->text());
                EXPECT_TRUE(box->text().endsWith("... and 2 more (see the details).")) << qPrintable(box->text());
                box->accept();
            }
        }
    });
    poll.start();
    exporter.Run(addToLibrary(paths));
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(details.size(), 12);
    EXPECT_EQ(details.last(), paths.last() + ": header unreadable.");
    clearLibrary();
}

// A photograph missing when it was opened keeps that failed read when it is
// back: the save tells what went wrong then, not "no such file" of a file
// that is there. In the Japanese window each line ends with the Japanese
// full stop.
TEST(ExportReadFailures, EachLineTellsTheReadOfTheOpeningInTheWindowsLanguage)
{
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(LUMETRA_JAPANESE_CATALOGUE)));
    const struct
    {
        bool japanese;
        const char* back;
        const char* gone;
    } cases[] = {
        {false, ": it could not be read when it was opened (no such file).", ": no such file."},
        {true, ": 開いたときに読み込めませんでした (ファイルがありません)。", ": ファイルがありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.japanese ? "Japanese" : "English");
        if (c.japanese)
            QCoreApplication::installTranslator(&japanese);
        clearLibrary();
        QTemporaryDir dir;
        const QString back = dir.filePath("back.jpg");
        const QString gone = dir.filePath("gone.jpg");
        const MediaListPtr items = addToLibrary({back, gone});
        for (const MediaItemPtr& item : *items)
            item->GetImageSize(); // opened while neither is there
        ASSERT_EQ(writeJpeg(dir, "back.jpg", 64, 48, Qt::darkRed), back);
        QStringList texts;
        ASSERT_NO_FATAL_FAILURE(saveInto(dir.filePath("out"), items, &texts));
        QCoreApplication::removeTranslator(&japanese);
        ASSERT_EQ(texts.size(), 1) << qPrintable(texts.join("\n----\n"));
        const QString text = texts.first();
        EXPECT_TRUE(text.contains(back + QString::fromUtf8(c.back))) << qPrintable(text);
        EXPECT_TRUE(text.contains(gone + QString::fromUtf8(c.gone))) << qPrintable(text);
        clearLibrary();
    }
}
