#include "MediaCacheTestSupport.h"

#include "library/cache/MediaCacheServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <cstring>

namespace {

// o<N>-<bits>.tif in every orientation and ImageMagick's upright up<N>-<bits>.tif.
bool makeOrientationTiffs(const QString& folder, QString& log)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QDir(LUMETRA_SOURCE_DIR).filePath("tests/imageio/make_orientation_tiffs.sh"), {folder});
    const bool ran = process.waitForFinished(120000);
    log = QString::fromLocal8Bit(process.readAll());
    return ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool samePixels(const VxImageBuffer& a, const VxImageBuffer& b)
{
    if (a.rect != b.rect || a.pixelBytes != b.pixelBytes)
        return false;
    for (int y = a.rect.top; y < a.rect.bottom; ++y)
        if (std::memcmp(a.pixelAddress(a.rect.left, y), b.pixelAddress(b.rect.left, y),
                        size_t(a.width()) * a.pixelBytes) != 0)
            return false;
    return true;
}

} // namespace

// The display kinds and the export ask the item for its size and the reader
// for exactly that size: a TIFF stored on its side must be asked for its
// upright size, or the picture comes back squeezed into the stored one.
TEST(MediaCacheOrientation, EveryKindDeliversTiffsUprightAsTheUprightFile)
{
    QTemporaryDir dir;
    QString log;
    ASSERT_TRUE(makeOrientationTiffs(dir.path(), log)) << log.toStdString();

    struct Kind
    {
        int kind;
        int boxWidth, boxHeight;
    };
    // Fitted into a box as the windows ask; the export asks for the item's own size.
    const Kind kinds[] = {{MediaCacheRequest::Preview, 30, 30},
                          {MediaCacheRequest::FilmStrip, 24, 24},
                          {MediaCacheRequest::Navigator, 40, 20},
                          {MediaCacheRequest::Export, 0, 0}};
    int nextId = 30000;
    for (int bits : {8, 16}) {
        for (int o = 1; o <= 8; ++o) {
            const QString name = QStringLiteral("o%1-%2").arg(o).arg(bits);
            auto stored = itemFor(dir.filePath(name + ".tif"), nextId++);
            auto upright = itemFor(dir.filePath(QStringLiteral("up%1-%2.tif").arg(o).arg(bits)), nextId++);
            const std::pair<int, int> uprightSize = upright->GetImageSize();
            ASSERT_EQ(uprightSize, std::make_pair(o >= 5 ? 32 : 48, o >= 5 ? 48 : 32)) << name.toStdString();
            EXPECT_EQ(stored->GetImageSize(), uprightSize) << name.toStdString();

            for (const Kind& k : kinds) {
                const int w = k.boxWidth ? k.boxWidth : uprightSize.first;
                const int h = k.boxHeight ? k.boxHeight : uprightSize.second;
                // The export renders the item's look; the display kinds show the picture.
                const bool look = k.kind == MediaCacheRequest::Export;
                MediaCacheRequest request(w, h, IntRect(0, 0, w, h), look, k.kind, true);
                Recorder client;
                MediaCache::instance()->AddRequest(stored, request, &client, QVariant(0));
                MediaCache::instance()->AddRequest(upright, request, &client, QVariant(1));
                ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 2; }));
                std::shared_ptr<VxImageBuffer> fromStored, fromUpright;
                for (const Recorder::Delivery& d : client.deliveries)
                    (d.tag.toInt() == 0 ? fromStored : fromUpright) = d.image;
                ASSERT_TRUE(fromStored && fromUpright) << name.toStdString() << " kind " << k.kind;
                const std::string what = name.toStdString() + " kind " + std::to_string(k.kind);
                EXPECT_EQ(fromStored->rect, fromUpright->rect) << what;
                EXPECT_EQ(fromStored->width() < fromStored->height(), o >= 5) << what;
                EXPECT_TRUE(samePixels(*fromStored, *fromUpright)) << what;
            }
        }
    }
}

// A texture keeps the orientation of its picture: one stored on its side is
// a portrait picture, read at the portrait form of a landscape request.
TEST(MediaCacheOrientation, TexturesTakeTheirOrientationFromTheUprightPicture)
{
    QTemporaryDir dir;
    QString log;
    ASSERT_TRUE(makeOrientationTiffs(dir.path(), log)) << log.toStdString();
    MediaCacheServices& services = MediaCacheServices::instance();
    const auto savedFactory = services.factoryDataFolder;
    const auto savedUser = services.userTexturesFolder;
    services.factoryDataFolder = [] { return QString(); };
    const QString folder = dir.path() + "/";
    services.userTexturesFolder = [folder] { return folder; };

    const int landscape[2] = {90, 60};
    for (const char* name : {"o6-8.tif", "up6-8.tif", "o1-8.tif"}) {
        std::shared_ptr<VxImageBuffer> texture;
        EXPECT_TRUE(MediaCache::instance()->GetTexture(name, landscape, texture)) << name;
        ASSERT_TRUE(texture) << name;
        const bool portrait = QByteArray(name) != "o1-8.tif";
        EXPECT_EQ(texture->rect, portrait ? IntRect(0, 0, 60, 90) : IntRect(0, 0, 90, 60)) << name;
    }

    services.factoryDataFolder = savedFactory;
    services.userTexturesFolder = savedUser;
}
