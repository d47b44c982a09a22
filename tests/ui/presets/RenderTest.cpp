// The browser with the real media cache on a 24-megapixel photograph and
// fifty factory looks: what the user sees must be the library's render.
#include "BrowserTestSupport.h"
#include "RenderCheckSupport.h"

#include "render/pipeline/RenderPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsSceneHoverEvent>

#include <cstring>

#include "base/core/VxImageBuffer.h"
#include "library/cache/LoadAndResize.h"
#include "library/cache/MediaCache.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "ui/presets/SettingItems.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/SettingsWidget.h"

namespace {

// Fixture that gives each test its own folders, library and widget, while the costly photograph is
// made once and shared by the whole suite. The widget is a raw pointer deleted in TearDown, so it
// goes before the library and host, which are members.
class RenderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_photoDir = new QTemporaryDir;
        s_photo = s_photoDir->path() + "/photo.jpg";
        QString log;
        // A failure is only recorded here; SetUp then fails each test with a message instead of
        // letting it run without a photograph.
        s_photoMade =
            runTool(QStringLiteral(LUMETRA_SOURCE_DIR "/tests/ui/presets/make-test-photo.sh"), {s_photo}, &log);
        if (!s_photoMade)
            fprintf(stderr, "%s\n", qPrintable(log));
    }
    static void TearDownTestSuite() { delete s_photoDir; }

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs, with widget and
        // scene possibly still null.
        ASSERT_TRUE(s_photoMade) << "make-test-photo.sh failed";
        // Overlay textures come from the built factory data, as for the program.
        QFile::link(builtFactoryData() + "/Textures", folders.factoryData + "/Textures");
        looks = copyFactoryLooks(builtFactoryData(), folders.factoryRoot, 50);
        ASSERT_EQ(looks.size(), 50) << "factory looks missing under " << builtFactoryData().toStdString();
        library = std::make_unique<SettingsManager>();
        widget = new SettingsWidget(&host, nullptr, nullptr, library.get());
        widget->resize(340, 900);
        widget->show();
        scene = widget->scene();
        photo = std::make_shared<ImageMediaItem>();
        photo->SetPath(s_photo);
    }

    void TearDown() override
    {
        // The scene's address names whose requests to cancel, so this must come before the widget
        // is deleted, while the scene pointer is still good.
        MediaCache::instance()->CancelRequests(scene);
        delete widget;
    }

    // Shows the photograph and waits until every visible thumbnail is in.
    bool showAndWait()
    {
        widget->setCurrentImage(photo);
        openAll(*scene);
        return waitFor(
            [&] {
                // The list is gathered anew on every poll, because opening categories changes what
                // is in view. An empty list counts as not ready; otherwise the wait would succeed
                // before anything is shown. The limit is three minutes.
                const QList<SettingThumbnail*> items = visibleThumbnails(*scene);
                if (items.isEmpty())
                    return false;
                for (SettingThumbnail* item : items) {
                    if (!isRendered(*scene, item))
                        return false;
                }
                return true;
            },
            180000);
    }

    QString lookFile(const QString& key) const { return library->SettingAbsolutePath(key); }

    static QTemporaryDir* s_photoDir;
    static QString s_photo;
    static bool s_photoMade;

    BrowserFolders folders;
    FakeBrowserHost host;
    QStringList looks;
    std::unique_ptr<SettingsManager> library;
    SettingsWidget* widget = nullptr;
    SettingsScene* scene = nullptr;
    std::shared_ptr<ImageMediaItem> photo;
};

QTemporaryDir* RenderTest::s_photoDir = nullptr;
QString RenderTest::s_photo;
bool RenderTest::s_photoMade = false;

// The main preview as the window renders it: the photograph with the
// window's current parameters, fitted into 600 x 400.
QByteArray previewBytes(const QString& path, const MediaParams& params)
{
    // A fresh item with its own copy of the parameters keeps this render apart from the photo held
    // by the widget.
    auto photo = std::make_shared<ImageMediaItem>();
    photo->SetPath(path);
    photo->SetParams(std::make_shared<MediaParams>(params));
    MediaCacheRequest request(600, 400, IntRect(0, 0, 600, 400), true, MediaCacheRequest::Preview, true);
    std::shared_ptr<VxImageBuffer> image = LoadAndResize::ProcessJob(photo, request, nullptr);
    // An empty array stands for a failed render. Two failures would compare equal, so the caller
    // checks the first result for emptiness.
    if (!image)
        return QByteArray();
    QByteArray bytes;
    // Only the pixels inside the rectangle are copied, row by row, so that padding between rows
    // cannot upset a byte comparison. A row of 600 pixels with 3 one-byte samples would give 1800
    // bytes.
    const int rowBytes = image->rect.width() * image->bytesPerSample * image->format.samplesPerPixel;
    for (int y = image->rect.top; y < image->rect.bottom; ++y)
        bytes.append(reinterpret_cast<const char*>(image->pixelAddress(image->rect.left, y)), rowBytes);
    return bytes;
}

} // namespace

// Each checked thumbnail is compared with what the command-line program makes of the same look
// file on a photograph scaled to thumbnail size. Waiting comes first, since the pixmaps are read
// directly afterwards.
TEST_F(RenderTest, VisibleThumbnailsAreTheLibraryRenderOfTheirLookOnThePrescaledPhotograph)
{
    ASSERT_TRUE(showAndWait()) << "not every visible thumbnail arrived";
    const QList<SettingThumbnail*> items = visibleThumbnails(*scene);
    // Four items also guarantee that references[1] exists at the end.
    ASSERT_GE(items.size(), 4);
    const QSize size = scene->renderSize(true);
    fprintf(stderr, "%d visible thumbnails of %d x %d\n", int(items.size()), size.width(), size.height());

    // Thumbnails of different looks differ.
    double largest = 0;
    // One clearly different pair is enough, more than 3 levels out of 255 on average. It rules out
    // a browser that shows the same picture for every look.
    for (int i = 1; i < items.size(); ++i)
        largest = std::max(largest, meanAbsDifference(items[0]->pixmap.toImage(), items[i]->pixmap.toImage()));
    EXPECT_GT(largest, 3.0);

    QTemporaryDir work;
    const QString small = work.path() + "/small.tif";
    // The exclamation mark forces the exact size whatever the aspect ratio, so reference and
    // thumbnail have the same dimensions.
    ASSERT_TRUE(runTool("convert", {s_photo, "-resize", QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()),
                                    "-depth", "8", "-compress", "none", small}));
    // The program gets the test's factory folder but a home of its own, and the offscreen platform
    // spares it a display.
    const QStringList env = {"LUMETRA_FACTORY_DIR=" + folders.factoryData, "HOME=" + work.path(),
                             "XDG_CONFIG_HOME=" + work.path() + "/config", "QT_QPA_PLATFORM=offscreen"};
    QStringList references;
    const int checked = std::min(4, int(items.size()));
    for (int k = 0; k < checked; ++k) {
        const QString dir = work.path() + QStringLiteral("/look%1").arg(k);
        QDir().mkpath(dir);
        // The output name follows from the input name, so each look needs its own directory to
        // keep small-Lumetra.tif from being overwritten by the next.
        QFile::copy(small, dir + "/small.tif");
        QString log;
        ASSERT_TRUE(runTool(QStringLiteral(LUMETRA_TEST_BINARY_DIR "/../../../app/lumetra"),
                            {"-no-ui", "-s:" + lookFile(items[k]->key()), dir + "/small.tif"}, &log, env))
            << log.toStdString();
        references << dir + "/small-Lumetra.tif";
        const QString thumb = dir + "/thumbnail.png";
        // PNG is lossless, so saving adds no error of its own to the measurement.
        ASSERT_TRUE(items[k]->pixmap.toImage().save(thumb));
        const double rmse = compareRmse(thumb, references.last());
        fprintf(stderr, "look %s: RMSE %.4f\n", qPrintable(items[k]->key()), rmse);
        // A failed comparison returns -1, which would pass the upper limit below.
        ASSERT_GE(rmse, 0);
        // The limit is 4 percent of full range: 0.0188 passes, 0.05 does not.
        EXPECT_LT(rmse, 0.04) << items[k]->key().toStdString();
    }
    // The tolerance tells looks apart: thumbnail 0 is not the render of look 1.
    for (int k = 0; k < checked; ++k) {
        // These figures are only printed, 12 pairs for four looks; looks may resemble each other,
        // so just one pair is asserted below.
        for (int j = 0; j < checked; ++j) {
            if (j == k)
                continue;
            const double other =
                compareRmse(work.path() + QStringLiteral("/look%1/thumbnail.png").arg(k), references[j]);
            fprintf(stderr, "thumbnail %d against look %d: RMSE %.4f\n", k, j, other);
        }
    }
    EXPECT_GT(compareRmse(work.path() + "/look0/thumbnail.png", references[1]), 0.04);
}

// Drives the browser with synthetic events and renders the main preview before, during and after a
// hover. The local variable current plays the window's part, holding the last set the library
// sent.
TEST_F(RenderTest, HoveringChangesTheMainPreviewAndLeavingRestoresItExactly)
{
    // The photograph carries a look of its own, as after the user chose one.
    MediaParams own;
    // Starting from a look of its own means that leaving must bring back these settings, not
    // merely the plain photograph.
    library->GetSettingParams(library->order().value(3), own);
    photo->SetParams(std::make_shared<MediaParams>(own));
    // The window takes every set the library sends as its current parameters.
    MediaParams current = photo->GetParams();
    // Connected before the categories are opened, so that a set sent during that step is not
    // missed.
    QObject::connect(library.get(), &SettingsManager::newParametersFromSettingsManager, [&](MediaParamsPtr params) {
        current = *params;
        photo->SetParams(std::make_shared<MediaParams>(*params));
    });
    ASSERT_TRUE(showAndWait());
    // Grain is seeded per render unless a seed is forced; the guard puts
    // the default source back however the test ends.
    struct SeedGuard
    {
        SeedGuard()
        {
            setRenderPreferenceSource([] {
                RenderPreferences fixed;
                fixed.seed = 1234;
                return fixed;
            });
        }
        ~SeedGuard() { setRenderPreferenceSource({}); }
    } seedGuard;
    const QByteArray before = previewBytes(s_photo, current);
    ASSERT_FALSE(before.isEmpty());
    // With the seed fixed, two renders of the same parameters must match byte for byte. Without
    // this check, a difference during the hover could be mere grain.
    ASSERT_TRUE(previewBytes(s_photo, current) == before) << "the preview render itself is repeatable";

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(widget->view, &enter);
    const QList<SettingThumbnail*> items = visibleThumbnails(*scene);
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverEnter);
    // Events are delivered synchronously, straight to the item and without a mouse position, so a
    // set sent in response is already in current when the next render starts.
    scene->sendEvent(items[0], &hover);
    const QByteArray during = previewBytes(s_photo, current);
    // If the hover sent no new parameters, current would be unchanged and the bytes would equal
    // those of before.
    EXPECT_NE(during, before);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget->view, &leave);
    const QByteArray after = previewBytes(s_photo, current);
    // No tolerance is allowed: a parameter that came back slightly altered and changed even one
    // sample would fail here.
    EXPECT_TRUE(after == before) << "the preview after leaving differs from the one before";
}
