#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSharedMemory;

// The block through which a later standalone start hands its image paths to
// the instance that already runs. It holds a QDataStream-serialised
// QStringList from its first byte; the last bytes of the block carry the
// process that polls it, so that a block left behind by a killed instance
// is taken over instead of swallowing every later start.
class SingleInstance
{
public:
    static constexpr int kBlockSize = 1024 * 1024;
    // Limits for what is read from another process.
    static constexpr int kMaxPaths = 10000;
    static constexpr int kMaxPathLength = 4096;
    // Names a start tries for its block, in the same order in every start.
    static constexpr int kKeyAttempts = 8;

    enum class Role {
        First,      // this process polls the block
        HandedOver, // the running instance has this start's paths: quit
        OnItsOwn,   // the block is unusable: run without hand-over
    };

    struct Result
    {
        Role role = Role::OnItsOwn;
        // Paths of this start that did not fit into the block.
        QStringList dropped;
        // Why the block could not be used (Role::OnItsOwn).
        QString problem;
    };

    // Whether the process (id, start time from /proc) still runs.
    using LivenessCheck = std::function<bool(qint64 pid, quint64 startTime)>;

    // key: the application name followed by the host-kind suffix.
    explicit SingleInstance(const QString& key);
    ~SingleInstance();

    // The application name, then "dd-rv783" for host kinds other than 2 or
    // "nm-6o713" for kind 2, then a digest of the session: a start by
    // another user, with another home folder or on another display has a
    // block of its own and opens its own window.
    static QString keyFor(const QString& applicationName, int hostKind, const QString& session = QString());
    // The session a start belongs to: user id, home folder (symbolic links
    // resolved) and X display without its screen number ("" for none).
    static QString sessionOf(uint userId, const QString& home, const QString& display);
    // This process's session: its user, $HOME and $DISPLAY (else
    // $WAYLAND_DISPLAY).
    static QString currentSession();

    // Finds out whether an instance runs and hands images to it, or makes
    // this process the one that polls. The system derives a block's name
    // from the low 16 bits of a file's inode, so a block that another user
    // or another program left behind may answer to ours: one this process
    // may not open, or of another size, is passed over for the next name
    // (the key, then the key with "-1" to "-7").
    Result handOver(const QStringList& images);

    // The key whose block this process holds (after handOver).
    QString key() const;

    // The poll of the running instance: takes the waiting paths out of the
    // block (leaving an empty list), under the lock. False when the block
    // could not be locked (the next poll tries again).
    bool takePending(QStringList& paths);

    bool isOwner() const { return m_owner; }

    // Replaces the check of another process's liveness (tests).
    void setLivenessCheck(LivenessCheck check) { m_alive = std::move(check); }
    // Pretends to be another process (tests run several "instances" in one).
    void setIdentity(qint64 pid, quint64 startTime);

    // Reads a QStringList as QDataStream writes it, from an untrusted
    // buffer: false for a truncated or corrupt stream, more than kMaxPaths
    // entries or an entry longer than kMaxPathLength.
    static bool readPathList(const QByteArray& bytes, QStringList& paths);
    static QByteArray writePathList(const QStringList& paths);

    // Start time of a process in clock ticks since boot, 0 when unknown.
    static quint64 processStartTime(qint64 pid);
    static bool processAlive(qint64 pid, quint64 startTime);

private:
    struct Stamp;
    // Makes the block's name the attempt'th, with its key files if asked;
    // false when an object that is not ours holds the name, or (not asked)
    // when no block can be there.
    bool selectName(int attempt, bool makeKeyFiles);
    // Attaches and locks the block of an instance that runs, under any name.
    bool findRunningInstance();
    // Attaches the block under the first name this process can hold.
    bool attachOwnBlock(QString& problem);
    // Adds the images to the locked block's list, then unlocks it.
    void appendImages(const QStringList& images, Result& result);
    int listCapacity() const;
    QByteArray readList() const;
    void writeList(const QByteArray& serialised);
    bool ownerAlive() const;
    void stampOwner();

    QString m_key;
    std::unique_ptr<QSharedMemory> m_block;
    LivenessCheck m_alive;
    qint64 m_pid;
    quint64 m_startTime;
    bool m_owner = false;
};
