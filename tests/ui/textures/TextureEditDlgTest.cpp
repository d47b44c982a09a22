/*
 * Drives the texture dialog without showing it: each test builds one on real picture files, sets
 * its widgets directly and reads back what they offer. Choosing a file is the step the rest hangs
 * on, since it settles the blend modes, the suggested name, the OK button and the preview signal.
 * A preview travels as a layer text whose fields are split by position, and its name resolves
 * while the dialog lives. Tests that provoke a message box install its handler before the call
 * that opens it, because a modal box would otherwise hold the test.
 */
#include "TextureTestSupport.h"

#include "library/cache/PreviewTextures.h"
#include "params/ParameterKeys.h"
#include "render/overlay/TextureSource.h"
#include "ui/textures/TextureEditDlg.h"
#include "ui/textures/TextureLibrary.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Keeps the rows in display order, so a comparison with the result checks the order as well as the
// texts.
QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST(TextureEditDlg, BlendModesFollowTheAlphaChannelAndTheLayer)
{
    TextureFolders folders;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("frame.png"));
    const QString jpg = dir.filePath(QStringLiteral("frame.jpg"));
    writePicture(png, 80, 60, true);
    writePicture(jpg, 80, 60, false);
    const QString three = QStringLiteral("Opacity|Multiply (Darker)|Screen (Lighter)");
    const QString two = QStringLiteral("Multiply (Darker)|Screen (Lighter)");
    // Without an alpha channel Opacity drops out of the list. A border, which starts on Opacity
    // with the PNG, then falls to Multiply and shows the warning; a light leak starts on Screen
    // either way, so it loses nothing and shows none.
    const struct
    {
        int key;
        QString file;
        QString offered;
        QString current;
        bool warning;
        bool autoRotate;
    } cases[] = {
        {kKeyBorderLayer, png, three, QStringLiteral("Opacity"), false, true},
        {kKeyLightLeakLayer, png, three, QStringLiteral("Screen (Lighter)"), false, false},
        {kKeyTexturesLayer, png, three, QStringLiteral("Screen (Lighter)"), false, true},
        {kKeyBorderLayer, jpg, two, QStringLiteral("Multiply (Darker)"), true, true},
        {kKeyLightLeakLayer, jpg, two, QStringLiteral("Screen (Lighter)"), false, false},
    };
    for (const auto& c : cases) {
        // A new dialog for each row keeps the blend mode and rotation set by one file from
        // carrying over into the next case.
        TextureEditDlg dialog(nullptr, c.key, {}, false, nullptr);
        ASSERT_TRUE(dialog.chooseFile(c.file));
        const std::string label = TextureLibrary::typeNameForLayerKey(c.key).toStdString() + " " +
                                  c.file.section(QLatin1Char('/'), -1).toStdString();
        EXPECT_EQ(entries(dialog.blendList()).join(QLatin1Char('|')), c.offered) << label;
        EXPECT_EQ(dialog.blendList()->currentText(), c.current) << label;
        // The dialog is not shown, so isVisible() would be false for the strip in any case;
        // isVisibleTo() tells whether it would appear together with its parent.
        EXPECT_EQ(dialog.warningStrip()->isVisibleTo(&dialog), c.warning) << label;
        EXPECT_EQ(dialog.autoRotateBox()->isChecked(), c.autoRotate) << label;
    }
}

TEST(TextureEditDlg, FieldsAndOkFollowTheChosenFile)
{
    TextureFolders folders;
    QTemporaryDir dir;
    // The caller's categories come first in their given order, and the type's own "My Borders" is
    // appended and preselected.
    TextureEditDlg dialog(nullptr, kKeyBorderLayer, {QStringLiteral("Grunge"), QStringLiteral("Film")}, false, nullptr);
    EXPECT_EQ(entries(dialog.categoryList()),
              (QStringList{QStringLiteral("Grunge"), QStringLiteral("Film"), QStringLiteral("My Borders")}));
    EXPECT_EQ(dialog.categoryList()->currentText(), QStringLiteral("My Borders"));
    EXPECT_FALSE(dialog.okButton()->isEnabled()) << "no file read yet";

    // The suggested name loses both suffixes, "a.png.png" giving "a", while the file field goes on
    // showing the full file name.
    const QString repeated = dir.filePath(QStringLiteral("a.png.png"));
    writePicture(repeated, 20, 20, true);
    ASSERT_TRUE(dialog.chooseFile(repeated));
    EXPECT_EQ(dialog.fileEdit()->text(), QStringLiteral("a.png.png"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("a"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.nameEdit()->clear();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // The name is filled in again first, so the empty category alone accounts for the disabled
    // button.
    dialog.nameEdit()->setText(QStringLiteral("n"));
    dialog.categoryList()->setEditText(QString());
    EXPECT_FALSE(dialog.okButton()->isEnabled());

    // An unreadable file is refused with a message; the earlier choice stays.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    QString message;
    // The lambda writes to message by reference and accepts the box, which lets chooseFile return
    // so that its result can be checked.
    whenModal<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    EXPECT_FALSE(dialog.chooseFile(bad));
    EXPECT_EQ(message, QStringLiteral("Cannot load the chosen texture file, please choose another."));
    EXPECT_EQ(dialog.fileEdit()->text(), QStringLiteral("a.png.png"));
}

TEST(TextureEditDlg, ThePreviewNamesTheFileOnlyThroughAPreviewName)
{
    TextureFolders folders;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("outside.png"));
    writePicture(png, 40, 40, true);
    // Declared outside the block because the name has to outlive the dialog for the checks after
    // it.
    QString previewName;
    {
        TextureEditDlg dialog(nullptr, kKeyBorderLayer, {}, false, nullptr);
        // Connected before the file is chosen, since a spy misses signals sent earlier. Argument 0
        // is the layer key, argument 1 the layer text.
        QSignalSpy previews(&dialog, &TextureEditDlg::texturePreview);
        ASSERT_TRUE(dialog.chooseFile(png));
        ASSERT_EQ(previews.count(), 1);
        EXPECT_EQ(previews.at(0).at(0).toInt(), kKeyBorderLayer);
        const QString text = previews.at(0).at(1).toString();
        previewName = layerField(text, 0);
        EXPECT_EQ(layerField(text, 4), QStringLiteral("1"));
        EXPECT_FALSE(previewName.contains(png)) << "no full path travels as a layer text";
        EXPECT_TRUE(isBareTextureName(previewName)) << "the render fetches it like any texture";
        EXPECT_EQ(PreviewTextures::resolve(previewName), QFileInfo(png).absoluteFilePath());

        // The PNG offers three modes, so row 1 is Multiply and matches the stored value 1. Moving
        // there from Opacity at row 0 is a real change and sends a second signal.
        dialog.blendList()->setCurrentIndex(1);
        ASSERT_EQ(previews.count(), 2);
        EXPECT_EQ(layerField(previews.at(1).at(1).toString(), 1), QStringLiteral("1")) << "Multiply";
    }
    EXPECT_TRUE(PreviewTextures::resolve(previewName).isEmpty()) << "the preview ends with the dialog";
    // The picture still exists and its own folder is among those searched, so an empty result
    // shows that the preview name by itself leads nowhere.
    EXPECT_TRUE(
        resolveTextureFile(previewName, {folders.factory, folders.user, QFileInfo(png).absolutePath()}).isEmpty());
}

TEST(TextureEditDlg, EditShowsTheTexturesOwnSettings)
{
    TextureFolders folders;
    // Blend mode 2 and no auto-rotation on an image without alpha.
    writeTexture(folders.user, QStringLiteral("scan_7"), kKeyBorderLayer, QStringLiteral("Scan"),
                 QStringLiteral("Film"), QStringLiteral(".jpg"),
                 QStringLiteral("scan_7.jpg*^*2*^*1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
    TextureLibrary::Catalog catalog(kKeyBorderLayer, QStringLiteral("Border"));
    catalog.scanFolder(folders.user, true);
    // Stops here on an empty list, because first() needs at least one element.
    ASSERT_EQ(catalog.textures.size(), 1);
    // With true and an existing record the dialog edits instead of importing: it fills its fields
    // from the descriptor and OK is enabled without a chosen file.
    TextureEditDlg dialog(nullptr, kKeyBorderLayer, {QStringLiteral("Dust"), QStringLiteral("Film")}, true,
                          catalog.textures.first());
    EXPECT_EQ(dialog.categoryList()->currentText(), QStringLiteral("Film"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Scan"));
    // Stored value and row differ here: 2 stands for Screen, yet a list without Opacity holds
    // Screen at row 1.
    EXPECT_EQ(dialog.blendList()->currentText(), QStringLiteral("Screen (Lighter)"));
    EXPECT_FALSE(dialog.autoRotateBox()->isChecked());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.fileEdit()) << "no File row when editing";
}

TEST(TextureEditDlg, AFailedImportSaysSoAndLeavesNothing)
{
    TextureFolders folders;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("vanishing.png"));
    writePicture(png, 40, 40, true);
    TextureEditDlg dialog(nullptr, kKeyBorderLayer, {}, false, nullptr);
    ASSERT_TRUE(dialog.chooseFile(png));
    // The dialog has read the picture by now, so OK is enabled and the failure comes from the
    // import itself.
    QFile::remove(png); // gone before OK copies it
    QString message;
    whenModal<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.texture());
    EXPECT_TRUE(message.contains(QStringLiteral("vanishing.png"))) << message.toStdString();
    // A partial import would show up here as a stray image, thumbnail or descriptor.
    EXPECT_TRUE(QDir(folders.user).entryList(QDir::Files).isEmpty());
}
