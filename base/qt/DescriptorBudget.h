#pragma once

// The descriptors the process may open (ulimit -n), shared out between the
// threads the program starts and the files it opens. A thread with an
// event loop holds one for its life (the eventfd that wakes it), and one
// that cannot have it ends the process: GLib and Qt give up ("Creating
// pipes for GWakeup"). A file that cannot be opened is a failure the
// program reports and goes on from. So the threads get only what is left
// after the descriptors open at the start, the folders the file replacer
// may hold, and a reserve for the files that are open at once.
class DescriptorBudget
{
public:
    // Files open at once besides the held folders: a source being read
    // (its file and its reader's), a result being written (its folder, the
    // temporary file, the folder's listing, a placeholder) and a preference
    // or report being saved (the file, its lock, its temporary file).
    static constexpr int kFileReserve = 8;
    // Threads with event loops beside the render pool and the media
    // cache's workers: the cache's pruner, the preset library's manifest
    // check and the split-toning previews.
    static constexpr int kNamedWorkers = 3;
    // What a batch still needs free once the render pool runs: a descriptor
    // for a cache worker and one for the pruner, and the source, folder and
    // temporary file of one photograph.
    static constexpr int kLeastForABatch = 5;

    // The soft limit on open descriptors; -1 when there is none.
    static long limit();
    // The descriptors open now that count towards the limit (those numbered
    // below it: one inherited above it takes no place a new one could have).
    static int openNow();
    // How many more may be opened now; -1 when there is no limit.
    static long freeNow();

    // The folders the file replacer may hold open: at most 64, and no more
    // than an eighth of the limit.
    static int heldFolders();
    static int heldFoldersWithin(long limit);

    // How many of `wanted` render threads fit: Qt's global pool runs that
    // many, the media cache as many workers less one (at least one), and
    // each holds its descriptor. Always at least one.
    static int renderThreadsWithin(long limit, int openNow, int wanted);

    // Lowers Qt's global thread pool to what fits, before any worker
    // starts, and then starts and keeps its threads; the media cache sizes
    // its workers from it. Called once, when the application object (whose
    // own event loop holds one) is made.
    static void fitThreadPool();
};
