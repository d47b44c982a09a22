// The images the effect window works on: opening, dropping and removing
// them, and following the browser's current image and grid or preview.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/presets/SettingsWidget.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "ipc/host/IHostAdapter.h"
#include "library/exchange/Importer.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>

using namespace FilterWindowPrivate;

// ---------------------------------------------------------------- open, drop, remove

void FilterWindow::showRejectedFiles(const QString& message)
{
    QMessageBox::critical(nullptr, BaseGraphicsApplication::productName(), message, QMessageBox::Ok);
}

void FilterWindow::showFileOpen()
{
    // The last used folder is kept under the Filter settings; the home folder serves only until a
    // first value has been stored.
    WindowSettings settings(WindowSettings::Filter);
    const QString folder = settings.value(QLatin1String(Preferences::kDefaultFileOpen), QDir::homePath()).toString();
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Open"), folder, tr("Images ") + QStringLiteral("(*.jpg *.jpeg *.tif *.tiff)"));
    // A cancelled dialog gives an empty list. Returning here keeps the stored folder as it was and
    // makes sure that files.first() below has an element to read.
    if (files.isEmpty())
        return;
    // One record collects the whole batch, so however many files are refused the user sees a
    // single message.
    RejectedFiles rejected;
    if (BaseGraphicsApplication* app = application())
        app->importer().ImportFileList(files, &rejected);
    if (rejected.rejected)
        showRejectedFiles(Importer::rejectedFilesMessage(rejected));
    // Stored even when files were rejected. Only the folder is kept: choosing /photos/a/x.jpg
    // stores /photos/a.
    settings.setValue(QLatin1String(Preferences::kDefaultFileOpen), QFileInfo(files.first()).absolutePath());
}

void FilterWindow::openFilesFromDialog()
{
    // The file dialog blocks until it is closed, so the flag stays set through the dialog's own
    // event loop and the import that follows.
    m_openingHelp = true;
    showFileOpen();
    m_openingHelp = false;
}

void FilterWindow::showFileSave()
{
    QFileDialog::getSaveFileName(nullptr, tr("Save As"), tr(""),
                                 tr("Images ") + QStringLiteral("(*.jpg *.jpeg *.png *.tif)"));
}

void FilterWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the later move and drop events only if the enter event was accepted. The test asks
    // just for URLs; whether a file can be used is decided at import.
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FilterWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FilterWindow::dropEvent(QDropEvent* event)
{
    if (hostKind() == IHostAdapter::Standalone && event->mimeData()->hasUrls())
        urlsDropped(event->mimeData()->urls());
}

void FilterWindow::urlsDropped(QList<QUrl> urlList)
{
    BaseGraphicsApplication* app = application();
    if (hostKind() != IHostAdapter::Standalone || !app)
        return;
    // Unlike showFileOpen(), each URL has its own record and is reported on its own: five dropped
    // files with two refused show two messages, one after the other.
    for (const QUrl& url : urlList) {
        RejectedFiles rejected;
        app->importer().ImportPath(url.toLocalFile(), &rejected);
        if (rejected.rejected)
            showRejectedFiles(Importer::rejectedFilesMessage(rejected));
    }
}

void FilterWindow::removeSelected()
{
    if (MainScene* scene = mainScene())
        scene->removeSelected();
    updateOkCancelButtons();
}

// ---------------------------------------------------------------- the browser

void FilterWindow::currentImageChanged(MediaItemPtr currentImage)
{
    // A null image and one with id 0 count alike as outside the library. The null test must come
    // first, as the id is read through the pointer.
    const bool inLibrary = currentImage && currentImage->id != 0;
    // Copy and Remove exist only for some kinds of host (see createMenu()), hence the null tests.
    if (m_copySettingAction)
        m_copySettingAction->setEnabled(inLibrary);
    if (m_removeAction)
        m_removeAction->setEnabled(inLibrary);
    if (m_settingsWidget)
        m_settingsWidget->setCurrentImage(currentImage);
    updateOkCancelButtons();
}

void FilterWindow::sceneStateChanged()
{
    MainScene* scene = mainScene();
    if (!scene)
        return;
    if (scene->currentState() == MainScene::Grid) {
        // The plug-in's single image has no grid to size.
        if (m_thumbnailSizeSliderAction && hostKind() != IHostAdapter::PluginSession)
            m_thumbnailSizeSliderAction->setVisible(true);
        if (m_gridAction)
            m_gridAction->setChecked(true);
    } else if (scene->currentState() == MainScene::Preview) {
        // Hiding needs no host test, since the slider stays hidden in a plug-in session anyway.
        if (m_thumbnailSizeSliderAction)
            m_thumbnailSizeSliderAction->setVisible(false);
        if (m_gridAction)
            m_gridAction->setChecked(false);
    }
    updateOkCancelButtons();
}

void FilterWindow::UpdateForNewImageSelected(int p_OldFileIndex, int p_NewFileIndex)
{
    m_oldFileIndex = p_OldFileIndex;
    m_newFileIndex = p_NewFileIndex;
}

void FilterWindow::UpdateForNewImageLoaded(int p_OldFileIndex, int p_NewFileIndex)
{
    UpdateForNewImageSelected(p_OldFileIndex, p_NewFileIndex);
}
