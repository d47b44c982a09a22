#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSharedMemory>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

struct SingleInstance::Stamp
{
    quint32 magic;
    quint32 version;
    qint64 pid;
    quint64 startTime;
};

namespace {

constexpr quint32 kStampMagic = 0x4C4D5349; // "LMSI"
constexpr quint32 kStampVersion = 1;
constexpr int kStampSize = 24; // magic, version, pid, start time

// Bytes QDataStream needs for a path in a QStringList.
qint64 serialisedSize(const QString& path)
{
    return 4 + (path.isNull() ? 0 : 2 * qint64(path.size()));
}

// The catalogue files these texts under this class, where lupdate finds them.
QString tr(const char* text)
{
    return QCoreApplication::translate("SingleInstance", text);
}

// Makes a key file as QSharedMemory and its lock make them, unless it is
// there. The system names a block or lock by the file's inode, so the file
// stays, also where its name is passed over: taken away (as Qt takes away a
// lock's file it made when the lock cannot be had), its inode would serve
// the next file made, and a later start would meet another object under
// the same name.
void keepKeyFile(const QString& keyFile)
{
    const int made = ::open(QFile::encodeName(keyFile).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0640);
    if (made >= 0)
        ::close(made);
}

// The file QSharedMemory's lock is named by: its own key file's name with
// the lock's prefix (Qt 5 names both so); empty for a name Qt did not make.
QString lockKeyFile(const QString& blockKeyFile)
{
    static const QString blockPrefix = QStringLiteral("qipc_sharedmemory_");
    const QFileInfo file(blockKeyFile);
    QString name = file.fileName();
    if (!name.startsWith(blockPrefix))
        return QString();
    name.replace(0, blockPrefix.size(), QStringLiteral("qipc_systemsem_"));
    return file.dir().filePath(name);
}

// Whether the system already holds a block under the name of `keyFile`
// that belongs to another user or has another size. It is looked at, never
// attached: QSharedMemory removes a block it detaches from when no one else
// holds it, and that would destroy what another program keeps there.
bool foreignBlockAt(const QString& keyFile, int size)
{
    const QByteArray path = QFile::encodeName(keyFile);
    const key_t name = ::ftok(path.constData(), 'Q');
    const int id = name == -1 ? -1 : ::shmget(name, 0, 0);
    if (id == -1)
        return false;
    struct shmid_ds status;
    return ::shmctl(id, IPC_STAT, &status) != 0 || status.shm_perm.uid != ::geteuid() ||
           status.shm_segsz != size_t(size);
}

} // namespace

static_assert(sizeof(quint32) * 2 + sizeof(qint64) + sizeof(quint64) == 24, "stamp layout");

SingleInstance::SingleInstance(const QString& key)
    : m_key(key)
    , m_block(std::make_unique<QSharedMemory>(key))
    , m_alive(&SingleInstance::processAlive)
    , m_pid(QCoreApplication::applicationPid())
    , m_startTime(processStartTime(m_pid))
{
}

SingleInstance::~SingleInstance()
{
    // Detaching lets the system remove the segment once no process holds it;
    // a killed instance leaves it behind, which handOver() takes over.
    if (m_block && m_block->isAttached()) {
        if (m_owner && m_block->lock()) {
            Stamp none{};
            std::memcpy(static_cast<char*>(m_block->data()) + listCapacity(), &none, sizeof none);
            m_block->unlock();
        }
        m_block->detach();
    }
}

QString SingleInstance::keyFor(const QString& applicationName, int hostKind, const QString& session)
{
    const QString base = applicationName + (hostKind == 2 ? QStringLiteral("nm-6o713") : QStringLiteral("dd-rv783"));
    if (session.isEmpty())
        return base;
    // A digest keeps the key (and the file name the system derives from
    // it) short whatever the home folder's path.
    const QByteArray digest = QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return base + QLatin1Char('-') + QString::fromLatin1(digest);
}

QString SingleInstance::sessionOf(uint userId, const QString& home, const QString& display)
{
    const QString canonical = QFileInfo(home).canonicalFilePath();
    QString server = display;
    // ":0" and ":0.0" are the same server; a window opens on its screen of
    // the server anyway.
    static const QRegularExpression screen(QStringLiteral("^(.*:\\d+)\\.\\d+$"));
    const QRegularExpressionMatch match = screen.match(server);
    if (match.hasMatch())
        server = match.captured(1);
    return QStringLiteral("user=%1\nhome=%2\ndisplay=%3")
        .arg(userId)
        .arg(canonical.isEmpty() ? QDir::cleanPath(home) : canonical, server);
}

QString SingleInstance::currentSession()
{
    QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (display.isEmpty())
        display = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
    return sessionOf(uint(::getuid()), QDir::homePath(), display);
}

void SingleInstance::setIdentity(qint64 pid, quint64 startTime)
{
    m_pid = pid;
    m_startTime = startTime;
}

int SingleInstance::listCapacity() const
{
    return m_block->size() - kStampSize;
}

QByteArray SingleInstance::readList() const
{
    return QByteArray(static_cast<const char*>(m_block->constData()), listCapacity());
}

void SingleInstance::writeList(const QByteArray& serialised)
{
    std::memcpy(m_block->data(), serialised.constData(), size_t(serialised.size()));
}

bool SingleInstance::ownerAlive() const
{
    Stamp stamp;
    std::memcpy(&stamp, static_cast<const char*>(m_block->constData()) + listCapacity(), sizeof stamp);
    if (stamp.magic != kStampMagic || stamp.version != kStampVersion || stamp.pid <= 0)
        return false;
    if (stamp.pid == m_pid && stamp.startTime == m_startTime)
        return false;
    return m_alive(stamp.pid, stamp.startTime);
}

void SingleInstance::stampOwner()
{
    const Stamp stamp{kStampMagic, kStampVersion, m_pid, m_startTime};
    std::memcpy(static_cast<char*>(m_block->data()) + listCapacity(), &stamp, sizeof stamp);
}

QString SingleInstance::key() const
{
    return m_block->key();
}

bool SingleInstance::selectName(int attempt, bool makeKeyFiles)
{
    m_block->setKey(attempt == 0 ? m_key : QStringLiteral("%1-%2").arg(m_key).arg(attempt));
    const QString keyFile = m_block->nativeKey();
    if (makeKeyFiles) {
        keepKeyFile(keyFile);
        const QString lockFile = lockKeyFile(keyFile);
        if (!lockFile.isEmpty())
            keepKeyFile(lockFile);
    } else if (!QFileInfo::exists(keyFile)) {
        return false; // a block of ours keeps its key file while it lives
    }
    return !foreignBlockAt(keyFile, kBlockSize);
}

bool SingleInstance::findRunningInstance()
{
    for (int attempt = 0; attempt < kKeyAttempts; ++attempt) {
        if (!selectName(attempt, false) || !m_block->attach(QSharedMemory::ReadWrite))
            continue;
        if (m_block->size() == kBlockSize && m_block->lock()) {
            if (ownerAlive())
                return true;
            m_block->unlock();
        }
        // A killed instance's block: the last one out removes it.
        m_block->detach();
    }
    return false;
}

bool SingleInstance::attachOwnBlock(QString& problem)
{
    for (int attempt = 0; attempt < kKeyAttempts; ++attempt) {
        if (!selectName(attempt, true)) {
            problem = tr("The single-instance block cannot be used: %1").arg(tr("another user or program holds it"));
            continue;
        }
        if (m_block->create(kBlockSize, QSharedMemory::ReadWrite) || m_block->attach(QSharedMemory::ReadWrite)) {
            if (m_block->size() == kBlockSize) {
                problem.clear(); // what an earlier name met is no problem now
                return true;
            }
            // Every start makes its block this size: another size is not ours.
            problem = tr("The single-instance block is %1 bytes, not %2: it is not this program's.")
                          .arg(m_block->size())
                          .arg(kBlockSize);
            m_block->detach();
            continue;
        }
        problem = tr("The single-instance block cannot be used: %1").arg(m_block->errorString());
        // Denied: the block or its lock belongs to someone else. Any other
        // failure (no memory, no more segments) the next name meets too.
        if (m_block->error() != QSharedMemory::PermissionDenied)
            return false;
    }
    return false;
}

SingleInstance::Result SingleInstance::handOver(const QStringList& images)
{
    Result result;
    // An instance that runs is looked for under every name first: an object
    // that took an earlier name by chance may have gone since it started.
    if (findRunningInstance()) {
        appendImages(images, result);
        return result;
    }
    if (!attachOwnBlock(result.problem))
        return result;
    if (!m_block->lock()) {
        result.problem = tr("The single-instance block cannot be locked: %1").arg(m_block->errorString());
        return result;
    }

    if (!ownerAlive()) {
        // A fresh block, or one whose poller has gone: this process polls it.
        writeList(writePathList({}));
        stampOwner();
        m_block->unlock();
        m_owner = true;
        result.role = Role::First;
        return result;
    }
    // Another start took the block since the look for a running one.
    appendImages(images, result);
    return result;
}

void SingleInstance::appendImages(const QStringList& images, Result& result)
{
    QStringList waiting;
    if (!readPathList(readList(), waiting))
        waiting.clear(); // unreadable: what was there is lost, not misread
    qint64 size = 4;
    for (const QString& path : waiting)
        size += serialisedSize(path);
    QStringList combined = waiting;
    for (const QString& path : images) {
        const qint64 needed = serialisedSize(path);
        if (size + needed <= listCapacity() && path.size() <= kMaxPathLength && combined.size() < kMaxPaths) {
            combined.append(path);
            size += needed;
        } else {
            result.dropped.append(path);
        }
    }
    const QByteArray serialised = writePathList(combined);
    if (serialised.size() <= listCapacity())
        writeList(serialised);
    else
        result.dropped = images; // cannot happen with the sizes above; keep the block intact
    m_block->unlock();
    result.role = Role::HandedOver;
}

bool SingleInstance::takePending(QStringList& paths)
{
    paths.clear();
    if (!m_block->isAttached() || !m_block->lock())
        return false;
    if (!readPathList(readList(), paths))
        paths.clear();
    writeList(writePathList({}));
    if (m_owner)
        stampOwner();
    m_block->unlock();
    return true;
}

bool SingleInstance::readPathList(const QByteArray& bytes, QStringList& paths)
{
    paths.clear();
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(kMaxPaths))
        return false;
    // The count is checked before anything is reserved, and every string is
    // bounded by the buffer itself, so a hostile block cannot make us
    // allocate more than it holds.
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        in >> path;
        if (in.status() != QDataStream::Ok || path.size() > kMaxPathLength) {
            paths.clear();
            return false;
        }
        paths.append(path);
    }
    return true;
}

QByteArray SingleInstance::writePathList(const QStringList& paths)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << paths;
    return bytes;
}

quint64 SingleInstance::processStartTime(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.read(4096);
    // The command name may hold blanks and brackets: fields follow the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3); the start time is field 22.
    if (fields.size() < 20)
        return 0;
    if (fields[0] == "Z" || fields[0] == "X")
        return 0; // killed, not yet reaped: gone for our purpose
    bool ok = false;
    const quint64 start = fields[19].toULongLong(&ok);
    return ok ? start : 0;
}

bool SingleInstance::processAlive(qint64 pid, quint64 startTime)
{
    if (pid <= 0)
        return false;
    if (QFile::exists(QStringLiteral("/proc/self/stat"))) {
        const quint64 now = processStartTime(pid);
        // A different start time means the id was reused by another process.
        return now != 0 && (startTime == 0 || now == startTime);
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
