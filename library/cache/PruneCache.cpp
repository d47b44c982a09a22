/*
 * Raises a flag around one prune of the media cache.
 */
#include "library/cache/PruneCache.h"

#include "library/cache/MediaCache.h"

void PruneCache::process()
{
    pruning = true;
    MediaCache::instance()->Prune();
    pruning = false;
}
