#pragma once

#include "base/qt/AtomicFileReplacer.h"
#include "library/cache/RequestClient.h"
#include "library/media/MediaItem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class ExportToDiskProgressAbort;
class MediaParams;
struct VxImageBuffer;
class IHostAdapter;
class ProgressAbortDelegate;

// Where a run's progress and failures are told: the export progress dialog
// and message boxes in the windowed program, stderr in a headless run.
class ExportReporter
{
public:
    virtual ~ExportReporter() = default;
    // index is the position (from 0) among the count images of the run of
    // the image rendering now, target the file it goes to.
    virtual void currentImage(int index, int count, const QString& target) = 0;
    // One line that names the source and the reason.
    virtual void failure(const QString& message) = 0;
};

// Where the exporter's usage values go: the program's usage-report
// collector, which lives above this folder.
class UsageReportSink
{
public:
    virtual ~UsageReportSink() = default;
    virtual void recordEvent(const QString& category, const QString& key, const QString& value) = 0;
    // Turns what was recorded so far into one stored report.
    virtual void writeReport() = 0;
};

// The choices of the "Save to Folder" dialog.
struct SaveOptions
{
    bool allPictures = false;
    bool saveToOriginalFolder = true;
    QString saveFolder;
    QString suffix;
    // Whether the user was shown the files the save overwrites, and which
    // ones, by the file each name led to then (keyed by listedKey): only
    // those are replaced, and only while they are still those files.
    bool overwritesListed = false;
    QHash<QString, AtomicFileReplacer::FileIdentity> listedFiles;
    static QString listedKey(const QString& path);
};

// One image of a run, carried as the media cache's tag of its request.
struct ExportJob
{
    QString source;
    QString target;
    // The target must not exist when the result is put in place.
    bool createOnly = false;
    // The file the target must still be (AtomicFileReplacer::setExpectedFile).
    AtomicFileReplacer::FileIdentity expected;
};
Q_DECLARE_METATYPE(ExportJob)

// Renders media items at full size with their own looks and writes them.
class Exporter : public QObject, public RequestClient
{
    Q_OBJECT
public:
    Exporter();
    ~Exporter() override;

    void Run(MediaListPtr items);

    void setHostAdapter(IHostAdapter* adapter) { m_hostAdapter = adapter; }
    void setReporter(ExportReporter* reporter) { m_reporter = reporter; }
    void setUsageReportSink(UsageReportSink* sink) { m_usage = sink; }
    // Host kind 1 asks this for the save choices (the dialog, or saved
    // preferences when headless); false cancels the run.
    using SaveOptionsChooser = std::function<bool(MediaListPtr all, MediaListPtr selection, SaveOptions& options)>;
    void setSaveOptionsChooser(SaveOptionsChooser chooser) { m_chooseOptions = std::move(chooser); }
    // Refuse targets that exist already or name the source itself: set for
    // headless runs, which have nobody to confirm an overwrite.
    void setRefuseOverwrite(bool refuse) { m_refuseOverwrite = refuse; }

    // The target for one source under the save choices.
    static QString targetPath(const QString& source, const SaveOptions& options);

    // Outcome of the last run: images written and images that failed or
    // were skipped.
    int writtenCount() const { return m_written; }
    int failedCount() const { return m_failed; }
    bool isRunning() const { return m_delegate != nullptr; }

    void deliver(QVariant result, QVariant tag) override;

    // The "FinalRender" usage values of one written image (image may be
    // null); they go to the usage sink, when there is one.
    void RecordFinalRenderEvent(const std::shared_ptr<VxImageBuffer>& image, const MediaParams& params);

signals:
    void FinishedRendering();

public slots:
    void OnCancelExport();
    void delayedEmitFinishedRendering();

private:
    int hostKind() const;
    std::vector<ExportJob> PrepareJobs(MediaListPtr& items);
    // Makes the folders the jobs write into; false, after telling why,
    // when one cannot be made.
    bool makeTargetFolders(const std::vector<ExportJob>& jobs);
    // Ends the run once a folder it writes into takes no file.
    void stopForFolder(const QString& folder);
    void FinishExport();
    // The box of the windowed program shows boxText; a reporter or the log
    // gets line, which names the source and the reason.
    void reportFailure(const QString& boxText, const QString& line);
    // A source that could not be read. A headless run and a plug-in session
    // hear of it at once; the windowed program collects them for one box
    // at the end of the run (tellUnreadable), however many there are.
    void reportUnreadable(const QString& source, const QString& reason);
    void tellUnreadable();
    void showCurrentImage();
    std::shared_ptr<ProgressAbortDelegate> CreateProgressDelegate(int count);

    std::shared_ptr<ProgressAbortDelegate> m_delegate;
    // The folders written to stay known, and held, for the run only.
    std::unique_ptr<AtomicFileReplacer::LeftoverSearchScope> m_leftoverSearch;
    ExportToDiskProgressAbort* m_dialog = nullptr; // owned through m_delegate
    int m_total = 0;
    int m_done = 0;
    int m_written = 0;
    int m_failed = 0;
    std::vector<ExportJob> m_jobs;
    SaveOptions m_options;
    std::vector<int> m_queued; // job indexes in the order their requests were queued
    MediaListPtr m_items;
    QElapsedTimer m_timer;
    IHostAdapter* m_hostAdapter = nullptr;
    ExportReporter* m_reporter = nullptr;
    UsageReportSink* m_usage = nullptr;
    SaveOptionsChooser m_chooseOptions;
    bool m_refuseOverwrite = false;
    // A plug-in session's first failure, for the host to show.
    QString m_hostFailure;
    // The run's sources that could not be read, each with its reason.
    QStringList m_unreadable;
};
