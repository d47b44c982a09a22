#pragma once

#include "library/exchange/Exporter.h"
#include "params/MediaParams.h"

#include <QObject>
#include <QStringList>

// The "-no-ui" start: applies the setting documents to the images taken in
// from the command line and writes the renders without any dialog, telling
// progress and failures on stderr.
class HeadlessExport : public QObject, public ExportReporter
{
    Q_OBJECT
public:
    explicit HeadlessExport(Exporter& exporter);
    ~HeadlessExport() override;

    // False with error set when the run cannot start (no document, a document
    // that does not load, counts that do not pair).
    bool start(const QStringList& images, const QStringList& documents, QString& error);

    // Save choices of a headless run: the saved "Save to Folder" folder when
    // the user chose one, else next to the sources; the saved suffix.
    static SaveOptions savedOptions(const QString& filterName);

    // The text on one line of the terminal: a backslash, line breaks, tabs
    // and other control characters written as escapes (a line feed as \n,
    // ESC as \u001b), so one image gets one line whatever its name holds.
    static QString oneLine(const QString& text);

    // Why a setting document was refused, as the end of the sentence
    // "Cannot read the setting document X: ...".
    static QString documentProblemText(const MediaParams::ReadFailure& failure);

    void currentImage(int index, int count, const QString& target) override;
    void failure(const QString& message) override;

signals:
    // 0 when every image was written.
    void finished(int exitCode);

private:
    // The last line of every batch.
    void tellCount(int written) const;

    Exporter& m_exporter;
    int m_count = 0;
};
