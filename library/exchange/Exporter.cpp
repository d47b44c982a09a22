#include "library/exchange/Exporter.h"

#include "base/qt/FileNameCodec.h"

#include "base/core/PreferenceKeys.h"
#include "library/cache/MediaCache.h"
#include "library/exchange/ExportToDiskProgressAbort.h"
#include "library/exchange/SaveDialog.h"
#include "library/media/DBManager.h"
#include "library/presets/SettingsManager.h"

#include "imageio/ImageIO2Factory.h"
#include "ipc/host/IHostAdapter.h"
#include "params/GeneralFilter.h"
#include "params/Filter.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "base/core/ProgressAbortDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <set>
#include <utility>

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcExchange, "lumetra.library.exchange")

namespace {

QString productWord()
{
    return QStringLiteral("Lumetra");
}

// A render for a plug-in session reports to, and is stopped by, the host.
class HostProgressDelegate : public ProgressAbortDelegate
{
public:
    explicit HostProgressDelegate(IHostAdapter* host)
        : m_host(host)
    {
    }
    bool isAborted() override { return ProgressAbortDelegate::isAborted() || m_host->isAborted(); }
    void update(double fraction) override { m_host->update(fraction); }

private:
    IHostAdapter* m_host;
};

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Why the source of an item cannot be read, in words: the media cache's last
// read of it, else what its reader says of the header; empty when unknown.
QString readFailureReason(const MediaItemPtr& item, const QString& source)
{
    if (item) {
        const ReadImageResult kept = item->ReadFailure();
        if (!kept.succeeded() &&
            (kept.failInfo != ReadImageFailInfo::NotSet || kept.failReason != ReadImageFailReason::NotSet)) {
            // The item keeps the read of its opening; a file that was
            // missing then and is back now is not told "no such file" as if
            // that were still so.
            if (kept.failInfo == ReadImageFailInfo::Missing && QFileInfo::exists(source))
                return Exporter::tr("it could not be read when it was opened (%1)").arg(describeReadResult(kept));
            return describeReadResult(kept);
        }
        const ReadImageResult failure = MediaCache::instance()->LastReadFailure(item->id);
        if (!failure.succeeded())
            return describeReadResult(failure);
    }
    if (!QFileInfo::exists(source))
        return Exporter::tr("the file does not exist");
    std::shared_ptr<ImageIO2> reader = createImageIO2(source);
    if (!reader)
        return Exporter::tr("no reader for this kind of file");
    ReadImageResult result;
    int size[2] = {0, 0};
    reader->getSize(result, size);
    return describeReadResult(result);
}

// One sentence: Japanese ends it with its own full stop.
QString withReason(const QString& what, const QString& reason)
{
    return reason.isEmpty() ? Exporter::tr("%1.").arg(what) : Exporter::tr("%1: %2.").arg(what, reason);
}

// Why a result was not put over a file that is not the one it was meant to
// replace: the photograph that was edited, or a file listed to be
// overwritten.
QString changedMeanwhileReason(const QString& target, int hostKind)
{
    const bool gone = !QFileInfo(target).exists() && !QFileInfo(target).isSymLink();
    if (hostKind == IHostAdapter::Standalone)
        return gone ? Exporter::tr("it was removed after it was listed to be overwritten")
                    : Exporter::tr("it changed after it was listed to be overwritten");
    return gone ? Exporter::tr("it was removed while it was edited") : Exporter::tr("it changed while it was edited");
}

// The box for a folder or file that cannot be written.
QString cannotWriteBox(const QString& path)
{
    return Exporter::tr("Cannot write %1.\n\n Please make sure you have access to the location where the file will be "
                        "written.")
        .arg(path);
}

// Why a folder cannot be made: what stands in the way on its path.
QString folderFailureReason(const QString& folder)
{
    QFileInfo above(folder);
    while (!above.exists() && !above.isRoot() && above.absolutePath() != above.absoluteFilePath())
        above = QFileInfo(above.absolutePath());
    if (above.exists() && !above.isDir())
        return Exporter::tr("%1 is a file, not a folder").arg(QDir::toNativeSeparators(above.absoluteFilePath()));
    return Exporter::tr("the folder cannot be made");
}

// Whether a new file can be made in a folder: permissions alone do not tell
// (a read-only file system, a full disk, an administrator).
bool folderTakesFiles(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lumetra-write-check-XXXXXX")));
    return probe.open();
}

// A write that failed for want of descriptors (ulimit -n, the system's own
// limit) says nothing of its folder: the next image may find one free.
bool outOfDescriptors(int systemError)
{
    return systemError == EMFILE || systemError == ENFILE;
}

} // namespace

Exporter::Exporter() = default;

Exporter::~Exporter() = default;

int Exporter::hostKind() const
{
    return m_hostAdapter ? m_hostAdapter->hostKind() : int(IHostAdapter::Standalone);
}

QString SaveOptions::listedKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString Exporter::targetPath(const QString& source, const SaveOptions& options)
{
    const QFileInfo info(source);
    const QString name = info.completeBaseName() + options.suffix + "." + info.suffix();
    const QDir folder(options.saveToOriginalFolder ? info.absolutePath() : options.saveFolder);
    return folder.filePath(name);
}

std::vector<ExportJob> Exporter::PrepareJobs(MediaListPtr& items)
{
    std::vector<ExportJob> jobs;
    const int kind = hostKind();
    if (kind == IHostAdapter::Standalone) {
        SaveOptions options;
        const MediaListPtr all = DBManager::instance()->GetItems(1, 0);
        if (m_chooseOptions) {
            if (!m_chooseOptions(all, items, options))
                return jobs;
        } else {
            if (!haveWidgets())
                return jobs;
            SaveDialog dialog(nullptr, all, items);
            if (dialog.exec() != QDialog::Accepted)
                return jobs;
            options = dialog.options();
        }
        if (options.allPictures)
            items = all;
        m_options = options;
        for (const MediaItemPtr& item : *items)
            jobs.push_back({item->GetPath(), targetPath(item->GetPath(), options)});
    } else if (kind == IHostAdapter::ExternalEditor) {
        // The photograph is written over the file that was opened, not over
        // whatever its name leads to once the render is done.
        for (const MediaItemPtr& item : *items)
            jobs.push_back({item->GetPath(), item->GetPath(), false, item->sourceFile});
    } else if (kind == IHostAdapter::PluginSession) {
        for (const MediaItemPtr& item : *items)
            jobs.push_back({item->GetPath(), item->GetPath()});
    }
    return jobs;
}

void Exporter::Run(MediaListPtr items)
{
    MediaCache* cache = MediaCache::instance();
    if (!cache->HasClient(this))
        cache->AddClient(this);
    if (!items)
        return;

    m_options = SaveOptions();
    std::vector<ExportJob> jobs = PrepareJobs(items);
    if (jobs.empty())
        return;
    if (!makeTargetFolders(jobs)) {
        m_written = 0;
        m_failed = int(jobs.size());
        // A headless run waits for this to end.
        QTimer::singleShot(0, this, &Exporter::delayedEmitFinishedRendering);
        return;
    }
    m_items = items;
    m_total = items->size();
    m_done = 0;
    m_written = 0;
    m_failed = 0;
    m_hostFailure.clear();
    m_unreadable.clear();
    m_jobs = std::move(jobs);
    m_queued.clear();
    m_delegate = CreateProgressDelegate(m_total);
    m_leftoverSearch = std::make_unique<AtomicFileReplacer::LeftoverSearchScope>();
    m_delegate->update(0.0);
    // What was recorded before the run leaves in a report of its own.
    if (m_usage)
        m_usage->writeReport();

    for (int i = 0; i < items->size(); ++i) {
        // A box about a skipped image runs the event loop: the run may have
        // been cancelled or stopped meanwhile.
        if (!m_delegate || m_delegate->isAborted())
            break;
        const MediaItemPtr& item = items->at(i);
        ExportJob& job = m_jobs[size_t(i)];
        const QString source = job.source;
        const QString target = job.target;
        const std::pair<int, int> size = item->GetImageSize();
        if (item->status == MediaItem::Unreadable || size.first < 1 || size.second < 1) {
            --m_total;
            ++m_failed;
            reportUnreadable(source, readFailureReason(item, source));
            continue;
        }
        if (hostKind() == IHostAdapter::Standalone) {
            // Where only a plain rename is left, a write killed midway may
            // have left an empty placeholder at the name: it is no result.
            AtomicFileReplacer::removeLeftoverPlaceholder(target);
            const QFileInfo targetInfo(target);
            // A link named like the result: writing through it would put
            // the result wherever it points, over another folder's file or
            // the photograph itself.
            if (targetInfo.isSymLink()) {
                --m_total;
                ++m_failed;
                const QString message =
                    targetInfo.exists() ? tr("Skipped %1: %2 is a link to %3, and nothing is written through it.")
                                              .arg(source, target, QDir::toNativeSeparators(targetInfo.symLinkTarget()))
                                        : tr("Skipped %1: %2 is a link to nothing, and nothing is written through it.")
                                              .arg(source, target);
                reportFailure(message, message);
                continue;
            }
            // A result that is new now must still be new when it is put in
            // place: what appears there meanwhile (another batch, the same
            // photograph given twice) is kept.
            job.createOnly = !targetInfo.exists();
            // A confirmed overwrite replaces the file that was listed when
            // the user said yes, and nothing put in its place meanwhile.
            if (targetInfo.exists() && m_options.overwritesListed) {
                const AtomicFileReplacer::FileIdentity listed =
                    m_options.listedFiles.value(SaveOptions::listedKey(target));
                if (!listed.known || !AtomicFileReplacer::identify(target).sameAs(listed)) {
                    --m_total;
                    ++m_failed;
                    const QString message =
                        listed.known
                            ? tr("Skipped %1: %2 changed after it was listed to be overwritten, and it is kept.")
                                  .arg(source, target)
                            : tr("Skipped %1: %2 appeared after the files to overwrite were listed, and it is kept.")
                                  .arg(source, target);
                    reportFailure(message, message);
                    continue;
                }
                job.expected = listed;
            } else if (targetInfo.exists()) {
                job.expected = AtomicFileReplacer::identify(target);
            }
        }
        // A headless run has nobody to confirm an overwrite, and outside the
        // external-editor mode an original is never replaced.
        if (m_refuseOverwrite && hostKind() == IHostAdapter::Standalone) {
            const bool isSource = QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath();
            if (isSource || QFileInfo::exists(target)) {
                --m_total;
                ++m_failed;
                const QString message = isSource ? tr("Skipped %1: the result would replace the original.").arg(source)
                                                 : tr("Skipped %1: %2 exists already.").arg(source, target);
                reportFailure(message, message);
                continue;
            }
        }
        MediaCacheRequest request(size.first, size.second, IntRect(0, 0, size.first, size.second), true,
                                  MediaCacheRequest::Export, true);
        if (hostKind() == IHostAdapter::PluginSession && m_hostAdapter && m_hostAdapter->bytesPerSample() == 2)
            request.maxSampleValue = 0x8000;
        m_timer.restart();
        m_queued.push_back(i);
        if (m_queued.size() == 1)
            showCurrentImage();
        cache->AddRequest(item, request, this, QVariant::fromValue(job), m_delegate);
    }

    if (!m_delegate)
        return; // the run ended while a box was open
    if (m_delegate->isAborted()) {
        FinishExport();
    } else if (m_done >= m_total) {
        // Everything was skipped, or the last result came in while a box
        // about a skipped image was open and the count still held it:
        // finish now rather than wait for results that will never come.
        FinishExport();
        tellUnreadable();
        QTimer::singleShot(0, this, &Exporter::delayedEmitFinishedRendering);
    }
}

bool Exporter::makeTargetFolders(const std::vector<ExportJob>& jobs)
{
    // Only the Save to Folder choices name folders of their own; the
    // external editor writes over its sources.
    if (hostKind() != IHostAdapter::Standalone)
        return true;
    std::set<QString> folders;
    for (const ExportJob& job : jobs) {
        // A source's own folder is never made again: its reader says what
        // became of it.
        const QString folder = QFileInfo(job.target).absolutePath();
        if (folder != QFileInfo(job.source).absolutePath())
            folders.insert(folder);
    }
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
            continue;
        const QString shown = QDir::toNativeSeparators(folder);
        reportFailure(cannotWriteBox(shown), withReason(tr("Cannot write %1").arg(shown), folderFailureReason(folder)));
        return false;
    }
    return true;
}

void Exporter::stopForFolder(const QString& folder)
{
    // Every later image goes to the same place and would fail the same
    // way: one message for the folder, not one box per image.
    m_failed += m_total - m_done;
    m_delegate->abort();
    FinishExport();
    const QString shown = QDir::toNativeSeparators(folder);
    reportFailure(cannotWriteBox(shown), tr("The save stops: nothing can be written in %1.").arg(shown));
    tellUnreadable();
    QTimer::singleShot(0, this, &Exporter::delayedEmitFinishedRendering);
}

std::shared_ptr<ProgressAbortDelegate> Exporter::CreateProgressDelegate(int count)
{
    const int kind = hostKind();
    if (!m_reporter && haveWidgets() && (kind == IHostAdapter::Standalone || kind == IHostAdapter::ExternalEditor)) {
        auto* dialog = new ExportToDiskProgressAbort(count, nullptr);
        connect(dialog, &ExportToDiskProgressAbort::cancelled, this, &Exporter::OnCancelExport);
        m_dialog = dialog;
        dialog->show();
        // The last reference may go on a render thread, or after the run:
        // the dialog is always deleted on the GUI thread's event loop.
        return std::shared_ptr<ProgressAbortDelegate>(
            dialog, [](ProgressAbortDelegate* d) { static_cast<ExportToDiskProgressAbort*>(d)->deleteLater(); });
    }
    if (kind == IHostAdapter::PluginSession && m_hostAdapter)
        return std::make_shared<HostProgressDelegate>(m_hostAdapter);
    return std::make_shared<ProgressAbortDelegate>();
}

void Exporter::showCurrentImage()
{
    if (size_t(m_done) >= m_queued.size())
        return;
    // The name of the image rendering now, also after skipped ones.
    const int position = m_queued[size_t(m_done)];
    const QString target = m_jobs[size_t(position)].target;
    // A batch counts the images it was given, so its lines agree with the
    // final count also when some were skipped; the dialog counts the renders.
    if (m_reporter)
        m_reporter->currentImage(position, int(m_jobs.size()), target);
    else if (m_dialog)
        m_dialog->SetCurrentImage(m_done, target);
}

void Exporter::reportFailure(const QString& boxText, const QString& line)
{
    if (m_reporter) {
        m_reporter->failure(line);
        return;
    }
    // In a plug-in session the host hears of the failure with the
    // finished-rendering result and shows it; a modal box here would hold
    // the link, and the window the user saw has closed already.
    if (hostKind() == IHostAdapter::PluginSession) {
        qCWarning(lcExchange).noquote() << line;
        if (m_hostFailure.isEmpty())
            m_hostFailure = QString(line).replace(QLatin1String(kHostImagePath), tr("the image from the host"));
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // What the box tells goes to the log as well, as the box opens.
        qCInfo(lcExchange).noquote() << line;
        QMessageBox::critical(nullptr, productWord(), FileNameCodec::shownName(boxText), QMessageBox::Ok);
    } else {
        qCWarning(lcExchange).noquote() << line;
    }
}

void Exporter::reportUnreadable(const QString& source, const QString& reason)
{
    const QString line = withReason(tr("Cannot read %1").arg(source), reason);
    if (m_reporter || hostKind() == IHostAdapter::PluginSession || !haveWidgets()) {
        reportFailure(tr("Cannot read %1.").arg(source), line);
        return;
    }
    m_unreadable.append(withReason(QDir::toNativeSeparators(source), reason));
}

void Exporter::tellUnreadable()
{
    if (m_unreadable.isEmpty())
        return;
    const QStringList lines = std::exchange(m_unreadable, QStringList());
    // A box fits some lines; the whole list stays one click away.
    constexpr int kListed = 10;
    QString text = tr("%1 of %2 images could not be read and were not saved:").arg(lines.size()).arg(m_jobs.size()) +
                   "\n\n" + lines.mid(0, kListed).join('\n');
    if (lines.size() > kListed)
        text += "\n" + tr("... and %1 more (see the details).").arg(lines.size() - kListed);
    qCInfo(lcExchange).noquote() << text;
    // A name's bytes that are not UTF-8 show as \xe9, as on the terminal,
    // not as the replacement character the box would draw.
    QMessageBox box(QMessageBox::Critical, productWord(), FileNameCodec::shownName(text), QMessageBox::Ok);
    if (lines.size() > kListed)
        box.setDetailedText(FileNameCodec::shownName(lines.join('\n')));
    box.exec();
}

void Exporter::deliver(QVariant result, QVariant tag)
{
    if (!m_delegate)
        return; // a result of a run that was cancelled meanwhile
    const ExportJob job = tag.value<ExportJob>();
    const QString source = job.source;
    const QString target = job.target;
    const std::shared_ptr<VxImageBuffer> image = result.value<std::shared_ptr<VxImageBuffer>>();
    m_delegate->update(1.0);
    ++m_done;

    const MediaList sourceItems = DBManager::instance()->GetItemsForPath(source);
    const MediaItemPtr item = sourceItems.isEmpty() ? MediaItemPtr() : sourceItems.first();

    // Never write a stand-in over a photograph: an empty render, or one of
    // another size than the item, is a failure.
    bool fits = image && !image->rect.isEmpty();
    if (fits && item) {
        const std::pair<int, int> size = item->GetImageSize();
        fits = image->width() == size.first && image->height() == size.second;
    }
    if (!fits) {
        ++m_failed;
        const QString readReason =
            item ? describeReadResult(MediaCache::instance()->LastReadFailure(item->id)) : QString();
        if (readReason.isEmpty())
            reportFailure(tr("Cannot process %1").arg(target),
                          withReason(tr("Cannot process %1").arg(source), tr("the render failed")));
        else
            reportUnreadable(source, readReason);
    } else {
        WriteImageResult written;
        std::shared_ptr<ImageIO2> writer = createImageIO2(target);
        const bool createOnly = job.createOnly;
        if (writer) {
            writer->setCreateOnly(createOnly);
            writer->setExpectedFile(job.expected);
            // A link put at the photograph's name leads to another
            // program's file: its metadata is not the photograph's.
            writer->write(written, image, target, job.expected.isLink ? QString() : source, m_delegate);
        }
        if (writer && createOnly && !written.succeeded() && written.systemError == EEXIST) {
            ++m_failed;
            const QString message = tr("Skipped %1: %2 exists already.").arg(source, target);
            reportFailure(message, message);
        } else if (writer && written.failInfo == WriteImageFailInfo::ChangedMeanwhile) {
            // Not a matter of access: the file is someone else's now, or gone.
            ++m_failed;
            const QString reason = changedMeanwhileReason(target, hostKind());
            reportFailure(withReason(tr("Cannot write %1").arg(target), reason),
                          withReason(tr("Cannot write %1 from %2").arg(target, source), reason));
        } else if (!writer || !written.succeeded()) {
            ++m_failed;
            const QString line =
                withReason(tr("Cannot write %1 from %2").arg(target, source),
                           writer ? describeWriteResult(written) : tr("no writer for this kind of file"));
            const QString folder = QFileInfo(target).absolutePath();
            if (writer && written.failReason != WriteImageFailReason::Processing &&
                hostKind() != IHostAdapter::PluginSession && !outOfDescriptors(written.systemError) &&
                !folderTakesFiles(folder)) {
                if (m_reporter)
                    m_reporter->failure(line);
                stopForFolder(folder);
                releaseFreedMemory();
                if (m_usage)
                    m_usage->writeReport();
                return;
            }
            if (writer && written.failReason == WriteImageFailReason::Processing)
                reportFailure(tr("Cannot process %1.\n\n Please make sure you have access to the location where "
                                 "the file will be written.")
                                  .arg(target),
                              line);
            else
                reportFailure(tr("Cannot write %1.\n\n Please make sure you have access to the location where the "
                                 "file will be written.")
                                  .arg(target),
                              line);
        } else {
            ++m_written;
            // The photograph on disk is now the one written here: a later
            // Apply of the same window replaces it without asking.
            if (item && hostKind() == IHostAdapter::ExternalEditor)
                item->sourceFile = AtomicFileReplacer::identify(target);
            if (item)
                RecordFinalRenderEvent(image, item->GetParams());
            if (item && hostKind() != IHostAdapter::PluginSession)
                item->SetParam(kKeyUnsavedChanges, false);
        }
    }

    // A headless run reads each source once: the full-size picture the
    // cache kept of it would only fill the cache up to its high-water mark,
    // so a long batch would peak higher than a short one.
    if (m_reporter && item)
        MediaCache::instance()->ForgetImage(item->id);

    // Each image leaves tile-sized blocks behind in the allocator's
    // per-thread pools; hand them back so a long batch stays as small as
    // its first image.
    releaseFreedMemory();

    // This image's values leave in a report of their own, before the end
    // of the run can start the quit.
    if (m_usage)
        m_usage->writeReport();

    if (!m_delegate)
        return; // the run ended while this image's box was open
    if (m_done < m_total) {
        showCurrentImage();
    } else {
        FinishExport();
        tellUnreadable();
        QTimer::singleShot(0, this, &Exporter::delayedEmitFinishedRendering);
    }
}

void Exporter::RecordFinalRenderEvent(const std::shared_ptr<VxImageBuffer>& image, const MediaParams& params)
{
    if (!m_usage)
        return;
    // The English name of a localised setting, else its plain one.
    const auto described = [&params](int plainKey, int languageKey) {
        const QString english = params.value(languageKey).toMap().value(QStringLiteral("en-us")).toString();
        return english.isEmpty() ? params.getString(plainKey) : english;
    };
    const QString name = described(kKeySettingName, kKeyLanguageNames);
    const QString category = described(kKeySettingCategory, kKeyLanguageCategories);
    const bool userSetting = params.contains(kKeyUserSetting)
                                 ? params.value(kKeyUserSetting).toBool()
                                 : ParameterRegistry::instance().defaultValue(kKeyUserSetting).toBool();
    const QString recent = QStringLiteral("Recently Used");
    const QString settingType =
        params.value(kKeyUserSetting).toBool() ? QStringLiteral("UserSetting") : QStringLiteral("FactorySetting");
    const QString group = QStringLiteral("FinalRender");
    if (userSetting || category == recent) {
        m_usage->recordEvent(group, QStringLiteral("Category"), category == recent ? recent : QStringLiteral("User"));
        m_usage->recordEvent(group, QStringLiteral("Setting"), QStringLiteral("User"));
    } else {
        m_usage->recordEvent(group, QStringLiteral("Category"), SettingsManager::EscapeFileName(category));
        m_usage->recordEvent(group, QStringLiteral("Setting"), SettingsManager::EscapeFileName(name));
    }
    m_usage->recordEvent(group, QStringLiteral("SettingModified"),
                         params.value(kKeyModified).toBool() ? QStringLiteral("YES") : QStringLiteral("NO"));
    m_usage->recordEvent(group, QStringLiteral("SettingType"), settingType);
    QString mode;
    if (GeneralFilter::current && GeneralFilter::current->filter()) {
        const QVariant stored = params.contains(kKeyFilterMode)
                                    ? params.value(kKeyFilterMode)
                                    : ParameterRegistry::instance().defaultValue(kKeyFilterMode);
        bool isInt = false;
        const int value = stored.toInt(&isInt);
        mode = GeneralFilter::current->filter()->filterModeName(isInt ? value : 0);
    }
    m_usage->recordEvent(group, QStringLiteral("FilterUsed"), mode);
    double seconds = std::floor(m_timer.isValid() ? m_timer.elapsed() / 1000.0 + 0.5 : 0.0);
    if (seconds > 20)
        seconds = 5 * std::floor(seconds / 5 + 0.5);
    m_timer.restart();
    m_usage->recordEvent(group, QStringLiteral("TimeTaken"), QString::number(qint64(seconds)));
    m_usage->recordEvent(group, QStringLiteral("SettingType"), settingType);
    if (image && image->height() > 0) {
        const double pixels = double(image->width()) * image->height();
        m_usage->recordEvent(group, QStringLiteral("MPixels"),
                             QString::number(qint64(std::floor(pixels / 1048576 + 0.5))));
        m_usage->recordEvent(group, QStringLiteral("ARatio"),
                             QString::number(double(image->width()) / image->height(), 'f', 1));
        m_usage->recordEvent(group, QStringLiteral("ColorDepth"), QString::number(image->bytesPerSample * 8));
    }
    if (hostKind() == IHostAdapter::PluginSession) {
        QSettings settings;
        settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
        m_usage->recordEvent(group, QStringLiteral("OutputInNewLayer"),
                             QString::number(settings.value(QLatin1String(Preferences::kOutputOnNewLayer), 1).toInt()));
    }
}

void Exporter::FinishExport()
{
    if (hostKind() == IHostAdapter::PluginSession && m_hostAdapter && m_delegate) {
        // A document that could not be read, or a render that never came
        // back, leaves the host's document as it was: never a success.
        int result = 0;
        if (m_delegate->isAborted())
            result = 1;
        else if (m_failed > 0 || m_written == 0)
            result = -1;
        if (result == -1)
            m_hostAdapter->reportRenderFailure(m_hostFailure.isEmpty() ? tr("The effect could not be rendered.")
                                                                       : m_hostFailure);
        m_hostAdapter->onFinishedRendering(0, result);
    }
    if (m_dialog) {
        m_dialog->close();
        m_dialog = nullptr;
    }
    m_delegate.reset();
    m_leftoverSearch.reset();
}

void Exporter::OnCancelExport()
{
    if (m_delegate)
        m_delegate->abort();
    FinishExport();
    tellUnreadable();
    emit FinishedRendering();
}

void Exporter::delayedEmitFinishedRendering()
{
    emit FinishedRendering();
}
