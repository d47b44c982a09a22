/*
 * Drives the export progress dialog and the save dialog directly, with no export running. The
 * progress test feeds in indexes and fractions and reads the widgets back; the save tests check
 * how a target path is built and how a clash with an existing file turns Save into Continue.
 * Accepting the save dialog stores its choices in QSettings, so the tests that open it first
 * remove the "FilterDialog" group, or an earlier run would change the defaults they expect.
 */
#include "library/exchange/ExportToDiskProgressAbort.h"
#include "library/exchange/SaveDialog.h"
#include "library/media/ImageMediaItem.h"

#include "base/qt/FileNameCodec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

TEST(ExportProgressDialog, CountsImagesAndCancels)
{
    ExportToDiskProgressAbort single(1);
    // With a single image the overall bar and the count label are null, so code using them must
    // check first.
    EXPECT_EQ(single.overallBar(), nullptr);
    EXPECT_EQ(single.countLabel(), nullptr);
    single.SetCurrentImage(0, "/x/a-x.jpg");
    EXPECT_TRUE(single.fileNameLabel()->text().isEmpty());

    ExportToDiskProgressAbort dialog(3);
    dialog.show();
    dialog.SetCurrentImage(0, "/pictures/a-x.jpg");
    // The image in progress counts as done: index 0 of 3 gives 100 / 3, cut to 33, and index 1
    // gives 200 / 3, cut to 66.
    EXPECT_EQ(dialog.overallBar()->value(), 33);
    EXPECT_EQ(dialog.countLabel()->text(), "Image 1 of 3");
    EXPECT_EQ(dialog.fileNameLabel()->text(), "a-x.jpg");
    dialog.SetCurrentImage(1, "/pictures/b-x.jpg");
    EXPECT_EQ(dialog.overallBar()->value(), 66);
    dialog.SetCurrentImage(3, "/pictures/c-x.jpg");
    EXPECT_EQ(dialog.countLabel()->text(), "Image 2 of 3") << "index == count changes nothing shown";
    EXPECT_EQ(dialog.currentIndex(), 3);

    dialog.update(0.5);
    // Pending events run before the bar is read, so the check does not depend on update() setting
    // it at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.imageBar()->value(), 50);

    QSignalSpy cancelled(&dialog, &ExportToDiskProgressAbort::cancelled);
    EXPECT_FALSE(dialog.isAborted());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isAborted());
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(SaveDialog, TargetPaths)
{
    struct Case
    {
        QString source, folder, suffix, target;
    };
    // The suffix goes before the last dot only, and a name without a dot gets none. An empty
    // folder means the source's own, and a slash is added unless the folder already ends in a
    // slash or a backslash.
    const Case cases[] = {
        {"/pics/a.b.jpg", "", "-x", "/pics/a.b-x.jpg"}, {"/pics/a.jpg", "/out\\", "-x", "/out\\a-x.jpg"},
        {"/pics/a.jpg", "/out", "-x", "/out/a-x.jpg"},  {"/pics/a.jpg", "", "", "/pics/a.jpg"},
        {"/pics/noext", "/out/", "-x", "/out/noext"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveDialog::saveTargetPath(c.source, c.folder, c.suffix), c.target) << c.source.toStdString();
    // The exporter has to arrive at the dialog's path, or the overwrite list would name other
    // files than those written.
    EXPECT_EQ(Exporter::targetPath("/pics/a.b.jpg", SaveOptions{false, true, QString(), "-x"}), "/pics/a.b-x.jpg");
}

TEST(SaveDialog, DefaultsAndOverwriteConfirmation)
{
    QSettings().remove("FilterDialog");
    QTemporaryDir dir;
    const QString source = dir.filePath("a.jpg");
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(source);
    auto items = std::make_shared<MediaList>(MediaList{item});

    SaveDialog dialog(nullptr, items, items);
    EXPECT_EQ(dialog.folder(), QDir::homePath() + "/Desktop/");
    EXPECT_EQ(dialog.folderEdit()->text(), "Desktop");
    EXPECT_EQ(dialog.suffixEdit()->text(), "-Lumetra");
    EXPECT_TRUE(dialog.selection()->allRadio()->isChecked());
    EXPECT_TRUE(dialog.folderEdit()->isEnabled());

    dialog.sameFolderRadio()->setChecked(true);
    // Only the result's file is created, never a.jpg itself, so the clash is found from the target
    // name alone.
    QFile existing(dir.filePath("a-Lumetra.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    dialog.OnSaveClicked(false);
    EXPECT_TRUE(dialog.isConfirming());
    EXPECT_EQ(dialog.saveButton()->text(), "Continue");
    EXPECT_EQ(dialog.overwriteList(), QStringList{dir.filePath("a-Lumetra.jpg")});
    dialog.suffixEdit()->setText("-y");
    EXPECT_FALSE(dialog.isConfirming()) << "a changed suffix returns to editing";
    EXPECT_EQ(dialog.saveButton()->text(), "Save");
    // The same call that asked for confirmation now accepts at once, because no a-y.jpg exists.
    dialog.OnSaveClicked(false);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.options().suffix, "-y");
    EXPECT_TRUE(dialog.options().saveToOriginalFolder);
    EXPECT_EQ(QSettings().value("FilterDialog/Save File Suffix").toString(), "-y");
}

// A name written in Latin-1 by another program: the list of files to be
// overwritten shows its byte as the command line's messages do, never as
// U+FFFD.
TEST(SaveDialog, OverwriteListShowsBytesThatAreNotUtf8)
{
    FileNameCodec::install();
    QSettings().remove("FilterDialog");
    QTemporaryDir dir;
    // The lone surrogate U+DCE9 stands for the byte E9, which is not valid UTF-8 here. The
    // assertion on the encoded name proves that the codec turns it back into that byte.
    const QString name = QStringLiteral("caf") + QChar(0xDC00 + 0xE9);
    const QByteArray existing = QFile::encodeName(dir.filePath(name + "-Lumetra.jpg"));
    ASSERT_TRUE(existing.endsWith("caf\xe9-Lumetra.jpg")) << existing.constData();
    QFile target(QString::fromLocal8Bit(existing));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(dir.filePath(name + ".jpg"));
    auto items = std::make_shared<MediaList>(MediaList{item});
    SaveDialog dialog(nullptr, items, items);
    dialog.sameFolderRadio()->setChecked(true);
    dialog.OnSaveClicked(false);
    ASSERT_TRUE(dialog.isConfirming());
    // The doubled backslash makes this the four visible characters \xe9, unlike the single byte in
    // the file's name above.
    EXPECT_EQ(dialog.overwriteList(), QStringList{dir.filePath(QStringLiteral("caf\\xe9-Lumetra.jpg"))});
}
