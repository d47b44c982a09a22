#include "MediaCacheTestSupport.h"

#include "library/cache/MediaCacheServices.h"

#include "imageio/ImageIO2Factory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

enum class Failing { Pixels, Mask };
Failing g_failing = Failing::Pixels;

// A reader of a 40 x 30 picture that runs out of memory where g_failing
// says: in the pixel read, or in the mask read that follows it.
class ExhaustedReader : public ImageIO2
{
public:
    void readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr) override
    {
        if (g_failing == Failing::Pixels)
            throw std::bad_alloc();
        image = std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3, false),
                                                IntRect(0, 0, width > 0 ? width : 40, height > 0 ? height : 30), 1);
        clearImage(*image, 90);
        result = ReadImageResult(GenericResultCode::Success);
    }
    void readMaskScaled(ReadImageResult& result, BufferPtr& mask, int, int, AbortPtr) override
    {
        if (g_failing == Failing::Mask)
            throw std::bad_alloc();
        mask.reset();
        result = ReadImageResult(GenericResultCode::Failure);
    }
    void getSize(ReadImageResult& result, int size[2]) override
    {
        size[0] = 40;
        size[1] = 30;
        result = ReadImageResult(GenericResultCode::Success);
    }
    void write(WriteImageResult& result, BufferPtr, QString, QString, AbortPtr) override
    {
        result = WriteImageResult(GenericResultCode::Failure);
    }
};

std::shared_ptr<ImageIO2> makeExhaustedReader()
{
    return std::make_shared<ExhaustedReader>();
}

} // namespace

// Running out of memory anywhere in a fetch, for every kind of request, tells
// the user once per fetch and leaves the cache usable: no lock stays held,
// also when the preview's read ran under the write lock.
TEST(MediaCacheOutOfMemory, EveryKindShowsTheMessageAndReleasesTheLock)
{
    MediaCacheServices& services = MediaCacheServices::instance();
    const auto savedOutOfMemory = services.outOfMemory;
    int messages = 0;
    services.outOfMemory = [&messages] { ++messages; };
    setHostImageIO2Maker(&makeExhaustedReader);

    const int kinds[] = {MediaCacheRequest::Export,           MediaCacheRequest::Preview,
                         MediaCacheRequest::PreviewAlternate, MediaCacheRequest::PresetThumbnail,
                         MediaCacheRequest::FilmStrip,        MediaCacheRequest::Navigator};
    int id = 40000;
    for (Failing failing : {Failing::Pixels, Failing::Mask}) {
        g_failing = failing;
        for (int kind : kinds) {
            const std::string what =
                std::string(failing == Failing::Pixels ? "pixels" : "mask") + " kind " + std::to_string(kind);
            auto item = itemFor(QString::fromLatin1(kHostImagePath), id++);
            const int before = messages;
            Recorder client;
            MediaCacheRequest request(40, 30, IntRect(0, 0, 40, 30), kind == MediaCacheRequest::Export, kind, true);
            MediaCache::instance()->AddRequest(item, request, &client, QVariant(kind));
            ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 1 && messages > before; }, 20000))
                << what << ": deliveries " << client.deliveries.size() << ", messages " << messages - before;
            EXPECT_FALSE(client.deliveries.first().image) << what;
            // The queued message has arrived; a second would be a fault too.
            QCoreApplication::processEvents();
            EXPECT_EQ(messages, before + 1) << what;
        }
    }
    setHostImageIO2Maker(nullptr);
    services.outOfMemory = savedOutOfMemory;

    // The store still answers, so nothing was left locked.
    QTemporaryDir dir;
    auto item = itemFor(writeJpeg(dir, "after.jpg", 64, 48, Qt::darkRed), id++);
    Recorder client;
    MediaCacheRequest preview(32, 24, IntRect(0, 0, 32, 24), false, MediaCacheRequest::Preview, true);
    MediaCache::instance()->AddRequest(item, preview, &client, QVariant(1));
    ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 1; }, 20000));
    ASSERT_TRUE(client.deliveries.first().image);
    EXPECT_EQ(client.deliveries.first().image->rect, IntRect(0, 0, 32, 24));
    EXPECT_EQ(messages, 12);
}
