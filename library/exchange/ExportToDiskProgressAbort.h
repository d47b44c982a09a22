#pragma once

#include "base/core/ProgressAbortDelegate.h"

#include <QDialog>

#include <memory>

class QFontMetrics;
class QLabel;
class QProgressBar;

// The modal progress dialog of an export to disk; also the run's progress
// and abort delegate, which the renders report into from their threads.
class ExportToDiskProgressAbort : public QDialog, public ProgressAbortDelegate
{
    Q_OBJECT
public:
    ExportToDiskProgressAbort(int count, QWidget* parent = nullptr);
    ~ExportToDiskProgressAbort() override;

    void SetCurrentImage(int index, const QString& path);
    // Render threads: only emits, the bar updates on the GUI thread.
    void update(double fraction) override;

    int currentIndex() const { return m_currentIndex; }
    QProgressBar* overallBar() const { return m_overallBar; }
    QProgressBar* imageBar() const { return m_imageBar; }
    QLabel* countLabel() const { return m_countLabel; }
    QLabel* fileNameLabel() const { return m_fileNameLabel; }

signals:
    void SetProgressValue(int percent);
    void cancelled();

public slots:
    void onCancel();

private:
    QProgressBar* m_overallBar = nullptr;
    QLabel* m_countLabel = nullptr;
    QProgressBar* m_imageBar = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    std::unique_ptr<QFontMetrics> m_metrics;
    int m_count;
    int m_currentIndex = 0;
};
