#include "base/qt/DescriptorBudget.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

long DescriptorBudget::limit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return long(limit.rlim_cur);
}

int DescriptorBudget::openNow()
{
    const long below = limit() < 0 ? 65536L : std::min(limit(), 65536L);
    int open = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int listing = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            open += end != entry->d_name && *end == '\0' && fd != listing && fd < below;
        }
        ::closedir(dir);
        return open;
    }
    for (int fd = 0; fd < below; ++fd)
        open += ::fcntl(fd, F_GETFD) != -1;
    return open;
}

long DescriptorBudget::freeNow()
{
    return limit() < 0 ? -1 : std::max(0L, limit() - openNow());
}

int DescriptorBudget::heldFolders()
{
    return heldFoldersWithin(limit());
}

int DescriptorBudget::heldFoldersWithin(long limit)
{
    if (limit < 0)
        return 64;
    return int(std::max(1L, std::min(64L, limit / 8)));
}

int DescriptorBudget::renderThreadsWithin(long limit, int openNow, int wanted)
{
    wanted = std::max(1, wanted);
    if (limit < 0)
        return wanted;
    const long spare = limit - openNow - heldFoldersWithin(limit) - kFileReserve - kNamedWorkers;
    // Each render thread comes with a cache worker, but the first.
    const long fitting = (spare + 1) / 2;
    return int(std::max(1L, std::min(long(wanted), fitting)));
}

void DescriptorBudget::fitThreadPool()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int fitting = renderThreadsWithin(limit(), openNow(), pool->maxThreadCount());
    if (fitting >= pool->maxThreadCount())
        return;
    pool->setMaxThreadCount(fitting);
    // Every thread of the pool is started now, while the descriptors are
    // there, and kept: one started later, when the files of a batch hold
    // the last of them, would end the program. Each runnable holds its
    // thread until all are started, so that each gets one of its own.
    // Without room for them none is started, and no batch starts either.
    if (freeNow() <= fitting)
        return;
    pool->setExpiryTimeout(-1);
    struct Gate
    {
        QMutex lock;
        QWaitCondition changed;
        int arrived = 0;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < fitting; ++i) {
        pool->start(QRunnable::create([gate] {
            QMutexLocker locker(&gate->lock);
            ++gate->arrived;
            gate->changed.wakeAll();
            while (!gate->open)
                gate->changed.wait(&gate->lock);
        }));
    }
    // The gate opens once every thread runs, and so holds its event loop's
    // descriptor: went on sooner, this thread's files could take the last
    // ones from a thread still starting, and its event loop would end the
    // program. A thread the system refuses never arrives; after a while
    // the others are let go.
    QMutexLocker locker(&gate->lock);
    QDeadlineTimer patience(10000);
    while (gate->arrived < fitting) {
        if (!gate->changed.wait(&gate->lock, patience))
            break;
    }
    gate->open = true;
    gate->changed.wakeAll();
}
