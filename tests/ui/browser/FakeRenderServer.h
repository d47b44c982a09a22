/*
 * Takes render requests into two lists and answers none by itself. AddRequest appends to both;
 * cancelling and delivering shrink only the queue, while the history stays until a test clears it.
 * A test inspects either list, marks queued jobs as running and then hands results back to the
 * clients, which may post further requests in response.
 */
#pragma once

#include "ui/browser/BrowserHost.h"

#include "base/core/VxImageBuffer.h"
#include "library/cache/MediaCacheJobEntry.h"
#include "library/cache/RequestClient.h"
#include "library/cache/RequestServer.h"

#include <QList>

// A render server that renders nothing: it records what the browser asks
// for, lets a test mark jobs running and deliver results by hand.
class FakeRenderServer : public RequestServer, public IBrowserRenderServer
{
public:
    struct Job
    {
        MediaItemPtr item;
        MediaCacheRequest request;
        RequestClient* client = nullptr;
        QVariant tag;
        bool running = false;
    };

    RequestServer* requestServer() override { return this; }

    bool AddRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client, QVariant tag) override
    {
        Job job{item, request, client, tag, false};
        jobs.append(job);
        // A separate copy: startAll() later sets running in the queue only, so the history keeps
        // false.
        posted.append(job);
        return true;
    }

    std::shared_ptr<VxImageBuffer> GetBestCachedImage(MediaItemPtr, const MediaCacheRequest&) override
    {
        // A null result for every request, so an image can reach a client only through deliver().
        return nullptr;
    }

    void ClientDestroyed(RequestClient* client) override { CancelRequests(client); }
    void CancelRequests(RequestClient* client) override
    {
        // Counts calls, not removed jobs, and includes those coming through ClientDestroyed();
        // CancelRequest() leaves it alone.
        ++cancelAllCount;
        // Backwards, so removing an entry doesn't shift the ones still to be checked.
        for (int i = jobs.size() - 1; i >= 0; --i)
            if (jobs[i].client == client)
                jobs.removeAt(i);
    }
    void CancelRequest(RequestClient* client, QVariant tag) override
    {
        for (int i = jobs.size() - 1; i >= 0; --i)
            if (jobs[i].client == client && jobs[i].tag == tag)
                jobs.removeAt(i);
    }
    bool IsRequestRunning(RequestClient* client, QVariant tag) override
    {
        for (const Job& j : jobs)
            if (j.client == client && j.tag == tag && j.running)
                return true;
        return false;
    }

    QList<Job> postedOfKind(int kind) const
    {
        QList<Job> out;
        for (const Job& j : posted)
            if (j.request.kind == kind)
                out.append(j);
        return out;
    }

    void startAll()
    {
        for (Job& j : jobs)
            j.running = true;
    }

    static std::shared_ptr<VxImageBuffer> image(int width, int height, uint8_t grey = 128)
    {
        PixelFormat format(PixelFormat::ModelRGB, 3, false);
        // Sizes are raised to at least one pixel: 0 x 5 becomes 1 x 5.
        auto buffer =
            std::make_shared<VxImageBuffer>(format, IntRect(0, 0, std::max(1, width), std::max(1, height)), 1);
        // Filled row by row through pixelAddress, three bytes a pixel, without assuming that rows
        // adjoin in memory.
        for (int y = 0; y < buffer->height(); ++y)
            memset(buffer->pixelAddress(0, y), grey, size_t(buffer->width()) * 3);
        return buffer;
    }

    // Delivers job i (a result sized as the request fitted to the image, or
    // the given size) and removes it, as the cache does.
    void deliver(int i, std::shared_ptr<VxImageBuffer> result)
    {
        // Taken out before the client is called, since its handler may add or cancel jobs and so
        // move the indices. The index must be valid. If HasClient refuses the client, the job is
        // dropped without a delivery.
        Job job = jobs.takeAt(i);
        if (HasClient(job.client))
            job.client->deliver(QVariant::fromValue(result), job.tag);
    }

    // The result a fitted request gets from the cache for an image of w x h.
    static std::shared_ptr<VxImageBuffer> fittedResult(const MediaCacheRequest& r, int w, int h)
    {
        const RequestGeometry g = resolveRequestGeometry(r, w, h);
        return image(g.target.width(), g.target.height());
    }

    void deliverAll(uint8_t grey = 128)
    {
        // Jobs posted during a delivery are served too, so a client that posts again on every
        // result would keep this loop running.
        while (!jobs.isEmpty()) {
            const Job& j = jobs.first();
            // A job without an item counts as a 1 x 1 image. The geometry is worked out before
            // deliver() removes the entry that j refers to.
            const auto size = j.item ? j.item->GetImageSize() : std::make_pair(1, 1);
            const RequestGeometry g = resolveRequestGeometry(j.request, size.first, size.second);
            deliver(0, image(g.target.width(), g.target.height(), grey));
        }
    }

    QList<Job> jobs;
    QList<Job> posted;
    int cancelAllCount = 0;
};
