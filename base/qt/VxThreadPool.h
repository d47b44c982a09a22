#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;
class VxThread;

// Registry of named workers and the pool of QThreads they run on. A worker
// gets a thread of its own at its first start and keeps it. When the
// application quits, every pool thread is asked to quit and is joined.
class VxThreadPool : public QObject
{
    Q_OBJECT
public:
    static VxThreadPool* instance();
    ~VxThreadPool() override;

    void addThread(const QString& name, VxThread* worker, const QString& pool, bool start);
    void startThread(const QString& name);
    void startThread(VxThread* worker);
    QString threadName(VxThread* worker) const;
    // Forgets the worker under every name it holds and deletes it: at once
    // when it never started, else on its own thread once its running job
    // (if any) has returned. For workers owned by a widget that goes away.
    void releaseThread(VxThread* worker);
    // Only sets every worker's stop-requested flag; a later start runs again.
    void stopAllThreads();
    // Adds 16 idle threads named "VxTP<n>".
    void growIdleThreads();
    // Asks every running pool thread to quit and waits for it; run when the
    // application is about to quit and when the pool goes away.
    void shutdown();

    QStringList poolMembers(const QString& pool) const { return m_poolMembers.value(pool); }
    int threadCount() const;
    int idleThreadCount() const;
    QStringList idleThreadNames() const;

protected slots:
    void _cleanupThreads();

private:
    VxThreadPool();
    void armCleanupTimer();
    void joinThreads();
    void hookApplicationQuit();

    QMap<QString, VxThread*> m_workers;
    QMap<QString, QStringList> m_poolMembers;
    QList<QThread*> m_allThreads;
    QList<QThread*> m_idleThreads;
    mutable QMutex m_lock;
    bool m_quitHooked = false;
    bool m_cleanupArmed = false;
};
