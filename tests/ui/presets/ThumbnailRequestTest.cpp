/*
 * Checks when the scene asks the thumbnail server for renders, what a request holds and what
 * becomes of the results. The photograph itself is requested first, tagged with the address of
 * currentImagePixmap; settings follow once their category is open, each tagged with the address of
 * its item. The fake server only records what is posted, pending and cancelled, and the tests hand
 * results back through deliver with the matching tag. A result is used only if its item still
 * exists and the size fits. Otherwise the item keeps its placeholder and stays marked as needing a
 * render.
 */
#include "BrowserTestSupport.h"

#include "params/SettingKeys.h"
#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"

namespace {

constexpr int kFeather = fourCharCode("Lxvf");

// Adds three looks on disk to the scene fixture, two in colour and one in black and white. They
// have to be real library entries, because a request carries the parameters that are read from the
// look by its key.
class ThumbnailTest : public SceneTest
{
protected:
    ThumbnailTest()
    {
        // Only "Warm" gets an extra parameter. Its value 25 is looked for in the request later,
        // which shows that the look's contents travel with it and not just its key.
        writeLook(folders.factoryRoot + "/Film__Warm.f1s", "Warm", "Film", kModeColorFilm,
                  QStringLiteral("        <param keyid=\"%1\">25</param>\n").arg(kFeather));
        writeLook(folders.factoryRoot + "/Film__Cold.f1s", "Cold", "Film", kModeColorFilm);
        writeLook(folders.factoryRoot + "/Mono__Grey.f1s", "Grey", "Mono", kModeBlackAndWhite);
        library->LoadLibrary();
        // The keys are taken from the library after loading, so addAll uses the same ones by which
        // the scene looks up the parameters.
        warm = library->FindSettingKey("Film", "Warm", false);
        cold = library->FindSettingKey("Film", "Cold", false);
        grey = library->FindSettingKey("Mono", "Grey", false);
    }

    void addAll()
    {
        add(warm, "Film", "Warm", false, false, kModeColorFilm);
        add(cold, "Film", "Cold", false, false, kModeColorFilm);
        add(grey, "Mono", "Grey", false, false, kModeBlackAndWhite);
    }

    QString warm, cold, grey;
};

} // namespace

TEST_F(ThumbnailTest, RequestsCarryTheirFieldsAndTheLookReadOnTheGuiThread)
{
    auto photo = photoOfSize(600, 400);
    // Columns and width come before the photograph, since the size of the request is worked out
    // from them: 130 wide, and 130 * 400 / 600 = 86.7, rounded to 87.
    scene->numberColumns = 2;
    scene->setAvailableWidth(300);
    scene->requestThumbnails(photo);
    ASSERT_EQ(server.pending.size(), 1);
    const FakeThumbnailServer::Posted current = server.pending.first();
    EXPECT_EQ(current.item, photo);
    EXPECT_EQ(current.tag.value<void*>(), &scene->currentImagePixmap);
    EXPECT_EQ(current.request.width, 130);
    EXPECT_EQ(current.request.height, 87);
    EXPECT_EQ(current.request.targetRect, IntRect(0, 0, 130, 87));
    // The photograph is rendered without a look and fitted into the size. For a setting both flags
    // are the other way round, and scaledBounds states the size instead.
    EXPECT_FALSE(current.request.applySetting);
    EXPECT_TRUE(current.request.fit);
    EXPECT_EQ(current.request.kind, MediaCacheRequest::PresetThumbnail);
    EXPECT_TRUE(current.request.settingKey.isEmpty());
    EXPECT_FALSE(current.request.settingParams);

    addAll();
    // The one pending request is still that of the photograph.
    EXPECT_EQ(server.pending.size(), 1) << "closed categories ask for nothing";
    openAll(*scene);
    SettingThumbnail* item = itemOf(*scene, warm);
    const QList<FakeThumbnailServer::Posted> mine = server.pendingFor(item);
    ASSERT_EQ(mine.size(), 1);
    const MediaCacheRequest& r = mine.first().request;
    EXPECT_EQ(mine.first().item, photo);
    EXPECT_EQ(r.width, 130);
    EXPECT_EQ(r.height, 87);
    EXPECT_EQ(r.targetRect, IntRect(0, 0, 130, 87));
    EXPECT_EQ(r.scaledBounds, IntRect(0, 0, 130, 87));
    EXPECT_TRUE(r.applySetting);
    EXPECT_FALSE(r.fit);
    EXPECT_EQ(r.kind, MediaCacheRequest::PresetThumbnail);
    EXPECT_EQ(r.settingKey, warm);
    ASSERT_TRUE(r.settingParams);
    EXPECT_EQ(r.settingParams->value(kFeather).toInt(), 25);
    EXPECT_EQ(r.settingParams->value(kKeySettingName).toString(), "Warm");
    // The key has to be present and not merely read as false, because a missing entry would also
    // give false through an empty variant.
    ASSERT_TRUE(r.settingParams->contains(kKeyUserSetting));
    EXPECT_FALSE(r.settingParams->value(kKeyUserSetting).toBool());
    EXPECT_TRUE(item->spinner);
    EXPECT_EQ(item->pixmap.size(), QSize(130, 87)); // the placeholder meanwhile
}

TEST_F(ThumbnailTest, AtMostOneRequestIsPendingPerItem)
{
    layOut();
    addAll();
    openAll(*scene);
    const int posted = server.posted.size();
    // Three different ways to ask again follow, none of which may post anything, as each item
    // already has a request under way.
    scene->requestVisibleThumbnails();
    scene->refreshAllThumbnails();
    scene->triggerRectChangeAction();
    for (const QString& key : {warm, cold, grey})
        EXPECT_EQ(server.pendingFor(itemOf(*scene, key)).size(), 1) << key.toStdString();
    EXPECT_EQ(server.posted.size(), posted);

    // A changed setting is asked for again, its old render cancelled.
    scene->refreshThumbnail(warm);
    EXPECT_EQ(server.pendingFor(itemOf(*scene, warm)).size(), 1);
    // One more was posted while still only one is pending, so the earlier request was cancelled
    // and not left to deliver an outdated picture.
    EXPECT_EQ(server.posted.size(), posted + 1);
}

TEST_F(ThumbnailTest, HiddenCollapsedAndAnimatingItemsAreNotRequested)
{
    layOut();
    addAll();
    // The filter is set before the categories are opened, so "Warm" is hidden at the moment when
    // requests are made.
    scene->showBlackAndWhite();
    openAll(*scene);
    EXPECT_TRUE(server.pendingFor(itemOf(*scene, warm)).isEmpty());
    EXPECT_EQ(server.pendingFor(itemOf(*scene, grey)).size(), 1);
    scene->showAll();
    categoryOf(*scene, "Film")->contract();
    // A new photograph: every item needs a new render.
    scene->requestThumbnails(photoOfSize(600, 400));
    // The arrival of the photograph's own image marks the settings for a new render and sets off a
    // round of requests. It falls into the closing animation of "Film", so only "Grey" is asked
    // for.
    scene->deliver(bufferResult(130, 87), tagOf(&scene->currentImagePixmap));
    EXPECT_TRUE(server.pendingFor(itemOf(*scene, warm)).isEmpty()); // closing
    EXPECT_EQ(server.pendingFor(itemOf(*scene, grey)).size(), 1);
    waitFor([&] { return !scene->isAnimating(); });
    scene->requestVisibleThumbnails();
    EXPECT_TRUE(server.pendingFor(itemOf(*scene, warm)).isEmpty()); // closed
    categoryOf(*scene, "Film")->expand();
    waitFor([&] { return !scene->isAnimating(); });
    // No explicit call is needed this time: the end of the opening animation makes the request
    // itself.
    EXPECT_EQ(server.pendingFor(itemOf(*scene, warm)).size(), 1); // open again
}

TEST_F(ThumbnailTest, DeliveriesFillTheirItemOnlyAtTheirSize)
{
    layOut();
    addAll();
    openAll(*scene);
    SettingThumbnail* item = itemOf(*scene, warm);
    scene->deliver(bufferResult(100, 87), tagOf(item)); // the width changed meanwhile
    // The result is 100 wide but the item needs 130. It is discarded and the spinner removed, so
    // the item is free to be asked for again.
    EXPECT_TRUE(item->needsRender);
    EXPECT_EQ(item->spinner, nullptr);
    scene->requestVisibleThumbnails();
    ASSERT_EQ(server.pendingFor(item).size(), 1) << "asked again";
    scene->deliver(bufferResult(130, 87), tagOf(item));
    EXPECT_FALSE(item->needsRender);
    EXPECT_EQ(item->pixmap.size(), QSize(130, 87));
    const int posted = server.posted.size();
    scene->requestVisibleThumbnails();
    EXPECT_EQ(server.posted.size(), posted) << "an item that is up to date costs nothing";
}

TEST_F(ThumbnailTest, APhotographSmallerThanTheThumbnailRendersAtItsOwnSize)
{
    layOut(2, 300, 40, 30);
    addAll();
    openAll(*scene);
    SettingThumbnail* item = itemOf(*scene, warm);
    ASSERT_EQ(server.pendingFor(item).size(), 1);
    // The request uses the photograph's own 40 x 30 pixels and not the enlarged size on screen.
    // The size check on delivery has to expect the same, or the item would be judged wrong and
    // rendered again without end.
    EXPECT_EQ(server.pendingFor(item).first().request.width, 40);
    EXPECT_EQ(server.pendingFor(item).first().request.height, 30);
    scene->deliver(bufferResult(40, 30), tagOf(item));
    EXPECT_FALSE(item->needsRender);
    EXPECT_EQ(item->width, 130);
    EXPECT_EQ(item->height, 98);
}

TEST_F(ThumbnailTest, RemovedAndClearedItemsLoseTheirRequestsAndTheirDeliveries)
{
    layOut();
    addAll();
    openAll(*scene);
    SettingThumbnail* removed = itemOf(*scene, warm);
    // The tag is made while the item is alive. After the removal the pointer serves only as an
    // address for comparison and must not be followed.
    const QVariant tag = tagOf(removed);
    ASSERT_EQ(server.pendingFor(removed).size(), 1);
    scene->removeSetting(warm);
    EXPECT_TRUE(server.pendingFor(removed).isEmpty());
    scene->deliver(bufferResult(130, 87), tag); // a late result goes nowhere
    // A late result is looked up by its tag among the live items before anything is touched, so
    // removing an item must also take its address out of this set.
    EXPECT_FALSE(scene->liveItems.contains(tag.value<void*>()));

    const void* other = itemOf(*scene, grey);
    scene->clearSettings();
    EXPECT_TRUE(server.pendingFor(other).isEmpty());
    scene->deliver(bufferResult(130, 87), tagOf(other));
    EXPECT_TRUE(scene->liveItems.isEmpty());
    // Clearing the settings cancels their requests but leaves that of the photograph, which does
    // not depend on any setting.
    ASSERT_EQ(server.pending.size(), 1);
    EXPECT_EQ(server.pending.first().tag.value<void*>(), &scene->currentImagePixmap);
}

TEST_F(ThumbnailTest, NamesOnlyCancelsAndShowsThePlaceholderWithoutAsking)
{
    layOut();
    addAll();
    openAll(*scene);
    SettingThumbnail* item = itemOf(*scene, warm);
    scene->numberColumns = 1;
    scene->computeThumbnailSize();
    scene->layoutCategories();
    // The record is emptied here so that the cancelled tag found below can only come from
    // refreshAllThumbnails.
    server.cancelledTags.clear();
    const int posted = server.posted.size();
    scene->refreshAllThumbnails();
    EXPECT_EQ(server.posted.size(), posted);
    EXPECT_TRUE(server.cancelledTags.contains(tagOf(item)));
    EXPECT_EQ(item->spinner, nullptr);
    // Without a request there is still a pixmap to draw: the placeholder takes over, and no
    // spinner waits for a result.
    EXPECT_FALSE(item->pixmap.isNull());
}

TEST_F(ThumbnailTest, ThePhotographItselfAndItsAbsence)
{
    auto photo = photoOfSize(600, 400);
    // The first layout has no photograph, so the following request is a change from none to one.
    layOut(2, 300, 0, 0);
    scene->requestThumbnails(photo);
    addAll();
    openAll(*scene);
    const int posted = server.posted.size();
    // Passing the photograph already in use must leave running requests alone and post nothing.
    scene->requestThumbnails(photo); // the same photograph again
    EXPECT_EQ(server.posted.size(), posted);

    // The current-image result becomes every placeholder and asks again.
    scene->deliver(bufferResult(130, 87), tagOf(&scene->currentImagePixmap));
    EXPECT_EQ(scene->currentImagePixmap.size(), QSize(130, 87));
    EXPECT_TRUE(itemOf(*scene, warm)->needsRender);

    // No image for the photograph: as if it were gone.
    scene->showSelection(warm);
    // Requests still waiting are dropped from the record, so the check for an empty list sees only
    // what the failed result sets off.
    server.pending.clear();
    scene->deliver(QVariant(), tagOf(&scene->currentImagePixmap));
    EXPECT_FALSE(scene->currentImage);
    EXPECT_TRUE(server.pending.isEmpty());
    // Losing the photograph also ends the selection, and the items fall back to a plain light grey
    // placeholder of thumbnail size.
    EXPECT_TRUE(scene->currentKey().isEmpty());
    for (const QString& key : {warm, cold, grey}) {
        SettingThumbnail* item = itemOf(*scene, key);
        EXPECT_EQ(item->spinner, nullptr);
        EXPECT_EQ(item->pixmap.toImage().pixelColor(0, 0), QColor(Qt::lightGray));
    }
    EXPECT_EQ(scene->currentImagePixmap.size(), QSize(scene->thumbW(), scene->thumbH()));

    // A cached image of exactly the needed size saves the render.
    server.cached = rgbBuffer(130, 87);
    server.pending.clear();
    scene->requestThumbnails(photoOfSize(600, 400));
    // Requests for settings may well be pending here; only one for the photograph itself would
    // mean that the cached image was ignored.
    for (const auto& p : server.pending)
        EXPECT_NE(p.tag.value<void*>(), &scene->currentImagePixmap);
    // One of another size serves meanwhile, and the exact one is asked for.
    server.cached = rgbBuffer(60, 40);
    scene->requestThumbnails(photoOfSize(600, 400));
    EXPECT_EQ(server.pendingFor(&scene->currentImagePixmap).size(), 1);
}
