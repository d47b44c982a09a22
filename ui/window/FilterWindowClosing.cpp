// How the effect window ends: OK, cancel and closing, the wait for renders,
// the unsaved-changes question, and the OK and Exit buttons' texts.

#include "ui/window/FilterWindow.h"
#include "ui/window/FilterWindow_p.h"

#include "ui/browser/MainScene.h"
#include "ui/window/ThumbnailWidget.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"
#include "base/qt/RetryTimer.h"
#include "ipc/host/IHostAdapter.h"
#include "base/qt/AtomicFileReplacer.h"
#include "base/qt/FileNameCodec.h"
#include "library/cache/MediaCache.h"
#include "library/media/DBManager.h"
#include "library/exchange/InterfaceFont.h"
#include "params/GeneralFilter.h"
#include "params/SettingKeys.h"

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

using namespace FilterWindowPrivate;

Q_DECLARE_LOGGING_CATEGORY(lumetraWindowLog)

// ---------------------------------------------------------------- OK and cancel

void FilterWindow::OnOk()
{
    if (m_openingHelp)
        return;
    // Save and Apply write the applied look, never one the pointer rests on
    // in the preset browser.
    endHoverPreview();
    if (hostKind() == IHostAdapter::ExternalEditor && !confirmReplacingChangedSources())
        return;
    BaseGraphicsApplication* app = application();
    IHostAdapter* adapter = app ? app->hostAdapter() : nullptr;
    if (adapter && adapter->isStandalone() && hostKind() == IHostAdapter::Standalone) {
        MainScene* scene = mainScene();
        exportSelection(scene ? scene->selectedItems() : MediaListPtr());
    }
    aboutToAccept();
    m_currentParams->setValue(kKeyUnsavedChanges, false);
    m_cancelled = 0;
    if (hostKind() != IHostAdapter::Standalone)
        close();
}

void FilterWindow::OnCancel()
{
    if (m_openingHelp)
        return;
    reject();
}

void FilterWindow::reject()
{
    if (m_rejecting)
        return;
    m_rejecting = true;
    m_cancelled = 1;
    close();
}

// ---------------------------------------------------------------- closing

bool FilterWindow::renderBusy()
{
    return MediaCache::instance()->IsBusy();
}

void FilterWindow::cancelAllRenders()
{
    MediaCache::instance()->CancelAll();
}

void FilterWindow::resumeRenders()
{
    MediaCache::instance()->Resume();
}

bool FilterWindow::hasUnsavedChanges() const
{
    return GeneralFilter::current && GeneralFilter::current->hasUnsavedChanges();
}

bool FilterWindow::askDiscardUnsavedChanges()
{
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(),
                    tr("There are unsaved changes. Are you sure you want to exit? (You can turn off this warning in "
                       "the Preferences panel.)"));
    QPushButton* keep = box.addButton(tr("Continue Working"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(tr("Discard Changes"), QMessageBox::AcceptRole);
    for (QPushButton* b : {keep, discard})
        b->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    // A Return meant for the window must not throw the work away: the box
    // would make the accept-role button its default.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

namespace {

using FileIdentity = AtomicFileReplacer::FileIdentity;

// What Apply would replace at a photograph's name now. A link put where a
// photograph was opened without one is the name itself, which Replace puts
// the photograph in place of: what it leads to is another program's.
FileIdentity identityAtName(const MediaItemPtr& item)
{
    if (!item->sourceFile.throughLink) {
        const FileIdentity link = AtomicFileReplacer::identifyLink(item->GetPath());
        if (link.known)
            return link;
    }
    return AtomicFileReplacer::identify(item->GetPath());
}

// How the file at `path` changed from `before` to `now`, in words.
QString changeOf(const QString& path, const FileIdentity& before, const FileIdentity& now)
{
    const QFileInfo name(path);
    if (name.isSymLink() && (now.isLink || !now.known)) {
        QString leadsTo = QDir::toNativeSeparators(name.symLinkTarget());
        if (!name.exists())
            leadsTo = FilterWindow::tr("%1, which does not exist").arg(leadsTo);
        else if (!name.isFile())
            leadsTo = FilterWindow::tr("%1, which is not a regular file").arg(leadsTo);
        return now.isLink ? FilterWindow::tr("its name is now a link to %1").arg(leadsTo)
                          : FilterWindow::tr("the link at its name leads to %1").arg(leadsTo);
    }
    if (!now.known)
        return name.exists() ? FilterWindow::tr("it is not a regular file any more")
                             : FilterWindow::tr("it was removed");
    // A photo manager that saves its metadata puts a new file at the name;
    // an editor may write over the same file.
    if (now.device == before.device && now.inode == before.inode)
        return FilterWindow::tr("another program wrote over it");
    return FilterWindow::tr("another program put a new file at its name");
}

bool askReplacing(QWidget* parent, bool again, const QStringList& lines)
{
    const QString heading = again
                                ? FilterWindow::tr("The photograph changed on disk again while the question was shown:")
                                : FilterWindow::tr("The photograph changed on disk while it was edited here:");
    QMessageBox box(QMessageBox::Warning, BaseGraphicsApplication::productName(),
                    FileNameCodec::shownName(
                        heading + "\n\n" + lines.join('\n') + "\n\n" +
                        FilterWindow::tr("Replace it with the edited photograph? What the other program wrote is then "
                                         "lost. Keep Editing writes nothing and leaves this window open.")),
                    QMessageBox::NoButton, parent);
    QPushButton* keep = box.addButton(FilterWindow::tr("Keep Editing"), QMessageBox::RejectRole);
    QPushButton* replace = box.addButton(FilterWindow::tr("&Replace"), QMessageBox::AcceptRole);
    for (QPushButton* b : {keep, replace})
        b->setStyleSheet(InterfaceFont::fontSizeStyleSheet(QStringLiteral("QPushButton"), 2, QString()));
    // The Return that pressed Apply must not throw the other program's work
    // away.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}

} // namespace

bool FilterWindow::confirmReplacingChangedSources()
{
    const MediaListPtr items = DBManager::instance()->GetItems(MediaItem::ImageKind, 0);
    // Each photograph as the user last saw it: as it was opened, then as
    // the question named it.
    std::vector<std::pair<MediaItemPtr, FileIdentity>> agreed;
    for (const MediaItemPtr& item : *items)
        if (item && item->sourceFile.known)
            agreed.emplace_back(item, item->sourceFile);
    for (bool again = false;; again = true) {
        QStringList lines;
        std::vector<std::pair<size_t, FileIdentity>> changed;
        for (size_t i = 0; i < agreed.size(); ++i) {
            const QString path = agreed[i].first->GetPath();
            const FileIdentity now = identityAtName(agreed[i].first);
            if (now.sameAs(agreed[i].second))
                continue;
            lines << tr("%1: %2.").arg(QDir::toNativeSeparators(path), changeOf(path, agreed[i].second, now));
            changed.emplace_back(i, now);
        }
        if (changed.empty())
            break;
        for (const QString& line : lines)
            qCDebug(lumetraWindowLog).noquote() << "changed while edited:" << line;
        if (!askReplacing(this, again, lines))
            return false;
        // Replace covers the files as they were when it was asked: one
        // written meanwhile is asked about again.
        for (const auto& change : changed)
            agreed[change.first].second = change.second;
    }
    // ... and nothing that takes their place later.
    for (const auto& item : agreed)
        item.first->sourceFile = item.second;
    return true;
}

void FilterWindow::exportSelection(MediaListPtr items)
{
    if (BaseGraphicsApplication* app = application())
        app->exportMedia(items);
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    auto retry = [this] { retryLater(m_closeRetryTimer, this, 5, &QWidget::close); };
    if (m_openingHelp) {
        // Refused, so the plug-in always hears OK or cancel; a close that
        // was waiting for renders keeps retrying.
        event->ignore();
        if (m_closeRetryPending)
            retry();
        return;
    }
    const bool navigatorBusy = m_navigator && m_navigator->stopRequests();
    if (navigatorBusy || renderBusy()) {
        cancelAllRenders();
        m_closeRetryPending = true;
        retry();
        event->ignore();
        return;
    }
    if (m_closeRetryTimer)
        m_closeRetryTimer->stop();
    m_closeRetryPending = false;

    const bool warn = WindowSettings().value(QLatin1String(Preferences::kUnsavedWarningEnabled), true).toBool();
    // The standalone program keeps working after a save, so edits made
    // since then are asked about too.
    const bool mayAsk = hostKind() == IHostAdapter::Standalone || m_cancelled == 1;
    if (warn && mayAsk && hasUnsavedChanges() && !askDiscardUnsavedChanges()) {
        m_rejecting = false;
        if (m_navigator)
            m_navigator->stopped = false;
        resumeRenders();
        event->ignore();
        return;
    }
    saveState(m_cancelled == 0);
    emit mainWindowClosed();
    uiUsageCounts()[QStringLiteral("UndoStackSize")] = m_undoList.size();
    const QString folder = BaseGraphicsApplication::userFolder();
    QString kind = QStringLiteral("Changed");
    if (folder == BaseGraphicsApplication::roamingAppDataPath())
        kind = QStringLiteral("Default");
    else if (folder.contains(QLatin1String("Dropbox"), Qt::CaseInsensitive))
        kind = QStringLiteral("Dropbox");
    else if (folder.contains(QLatin1String("Google Drive"), Qt::CaseInsensitive))
        kind = QStringLiteral("Google Drive");
    uiStateValues()[QStringLiteral("UserFolder")] = kind;
    event->accept();
    if (hostKind() == IHostAdapter::Standalone)
        reject();
}

void FilterWindow::cancelAllProcessingNoWait()
{
    cancelAllRenders();
}

// ---------------------------------------------------------------- the OK and Exit buttons

void FilterWindow::updateOkCancelButtons()
{
    if (!m_okButton || !m_exitButton)
        return;
    const QString exitTip =
        tr("Cancels the filter and closes the preview window. All previous work will be lost. (Esc)");
    MainScene* scene = mainScene();
    switch (hostKind()) {
    case IHostAdapter::Standalone:
        m_okButton->setText(tr("Save"));
        m_okButton->setToolTip(tr("Save changes (Enter)"));
        m_exitButton->setToolTip(exitTip);
        break;
    case IHostAdapter::ExternalEditor: {
        // The image browser keeps its own selection; the graphics scene's is never set.
        const MediaListPtr chosen = scene ? scene->selectedItems() : MediaListPtr();
        const int selected = chosen ? chosen->size() : 0;
        m_okButton->setText(tr("Apply"));
        m_okButton->setToolTip(selected >= 2 ? tr("Finish the batch session. The current setting will be applied to "
                                                  "any unmodified images in the batch list. (Enter)")
                                             : tr("Apply the filter with the current setting (Enter)"));
        m_exitButton->setToolTip(exitTip);
        break;
    }
    default:
        m_okButton->setText(tr("Apply"));
        m_okButton->setToolTip(tr("Applies the filter with the current setting (Enter)"));
        m_exitButton->setToolTip(tr("Cancels the filter and closes the preview window (Esc)"));
        break;
    }
    if (hostKind() == IHostAdapter::Standalone) {
        const MediaListPtr selected = scene ? scene->selectedItems() : MediaListPtr();
        m_okButton->setEnabled(selected && !selected->isEmpty());
    }
}
