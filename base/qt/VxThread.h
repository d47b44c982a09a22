#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class VxThreadPool;

// A named background worker: its body is process(), run on a pool thread of
// its own each time the pool starts it. Created without a parent (it is moved
// to its thread at the first start) and kept alive while registered.
class VxThread : public QObject
{
    Q_OBJECT
public:
    // Thread priorities: Qt's numbers 0 (idle) .. 6 (time-critical) and 7
    // (inherit), or StartPausedPriority to run paused on an idle thread.
    enum { NormalPriority = 3, InheritPriority = 7, StartPausedPriority = 8 };

    VxThread();
    ~VxThread() override;

    bool isPaused() const { return m_paused.load(); }
    bool isStopRequested() const { return m_stopRequested.load(); }
    void setPaused(bool paused) { m_paused.store(paused); }
    void requestStop() { m_stopRequested.store(true); }

    const QString& name() const { return m_name; }
    const QString& poolName() const { return m_poolName; }
    int priority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

public slots:
    virtual void process() = 0;
    // Run by the pool's queued call: clears both flags, then runs process().
    void _processInternal();

protected:
    // Body of a long-running worker: until a stop is requested, idles 100 ms
    // while paused, otherwise runs step and sleeps the milliseconds it
    // returns (1 ms for -1).
    void runUntilStopped(const std::function<int()>& step);

private:
    friend class VxThreadPool;

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopRequested{false};
    QString m_name;
    QString m_poolName;
    int m_priority = NormalPriority;
};
