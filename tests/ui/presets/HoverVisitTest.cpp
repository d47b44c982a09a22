#include "BrowserTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "ui/presets/SettingsScene.h"
#include "ui/presets/SettingsView.h"
#include "ui/presets/SettingsWidget.h"

namespace {

constexpr int kFeather = fourCharCode("Lxvf");

// A photograph of its own whose set holds `values`; none makes one never
// edited, with an empty set.
std::shared_ptr<ImageMediaItem> photograph(const QMap<int, QVariant>& values = {})
{
    auto photo = photoOfSize(600, 400);
    if (!values.isEmpty()) {
        auto set = std::make_shared<MediaParams>();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            set->setValue(it.key(), it.value());
        photo->SetParams(set);
    }
    return photo;
}

// What a photograph's set holds of a key, the registry's default where it
// holds none.
QVariant held(const MediaItemPtr& photo, int key)
{
    const MediaParams params = photo->GetParams();
    return params.contains(key) ? params.value(key) : ParameterRegistry::instance().defaultValue(key);
}

bool unsaved(const MediaItemPtr& photo)
{
    return GeneralFilter::holdsUnsavedChanges(photo->GetParams());
}

// The browser panel with its own library of two factory looks, between a
// window and an image browser that take the library's sets as the real
// ones do: the window makes each its current set, and the image browser
// gives it to every selected photograph.
class HoverVisitTest : public ::testing::Test
{
protected:
    HoverVisitTest()
    {
        QSettings().clear();
        // Warm sets the contrast, Cold does not.
        writeLook(folders.factoryRoot + "/Film__Warm.f1s", "Warm", "Film", kModeColorFilm,
                  QStringLiteral("        <param keyid=\"%1\">25</param>\n"
                                 "        <param keyid=\"%2\">30</param>\n")
                      .arg(kFeather)
                      .arg(kKeyContrast));
        // Cold, a document from elsewhere, holds an unsaved mark.
        writeLook(folders.factoryRoot + "/Film__Cold.f1s", "Cold", "Film", kModeBlackAndWhite,
                  QStringLiteral("        <param keyid=\"%1\">75</param>\n"
                                 "        <param keyid=\"%2\">1</param>\n")
                      .arg(kFeather)
                      .arg(kKeyUnsavedChanges));
        library = std::make_unique<SettingsManager>();
        warm = library->FindSettingKey("Film", "Warm", false);
        cold = library->FindSettingKey("Film", "Cold", false);
        host.selected = std::make_shared<MediaList>();
        widget = new SettingsWidget(&host, nullptr, &server, library.get());
        widget->resize(340, 700);
        widget->show();
        scene = widget->scene();
        QObject::connect(library.get(), &SettingsManager::newParametersFromSettingsManager, widget,
                         [this](MediaParamsPtr params) {
                             window = *params;
                             ++sent;
                             for (const MediaItemPtr& photo : *host.selected)
                                 photo->SetParams(params);
                         });
    }

    ~HoverVisitTest() override
    {
        delete widget;
        delete scene;
        library.reset();
    }

    // Makes `current` the current photograph with `others` selected beside it.
    void select(const std::shared_ptr<ImageMediaItem>& current, const MediaList& others = {})
    {
        *host.selected = others;
        if (current)
            host.selected->prepend(current);
        widget->setCurrentImage(current);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget->view, &event);
    }

    BrowserFolders folders;
    FakeThumbnailServer server;
    FakeBrowserHost host;
    std::unique_ptr<SettingsManager> library;
    SettingsWidget* widget = nullptr;
    SettingsScene* scene = nullptr;
    QString warm, cold;
    MediaParams window;
    int sent = 0;
};

} // namespace

TEST_F(HoverVisitTest, NothingIsShownOrGivenBackWithoutAThumbnailThePreviewOrAPhotograph)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool photo;
        bool thumbnail;
    };
    const Case cases[] = {
        {"the preview switched off", false, true, true},
        {"no current photograph", true, false, true},
        {"the browser entered and left without a thumbnail", true, true, false},
    };
    for (const Case& c : cases) {
        const auto a = photograph({{kFeather, 50}});
        if (c.photo)
            select(a);
        else
            select(nullptr);
        widget->hoverPreviewEnabled = c.enabled;
        sent = 0;
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(widget->view, &enter);
        if (c.thumbnail)
            scene->hoverPreview(warm);
        EXPECT_FALSE(scene->hoverPreviewShown()) << c.what;
        leave();
        EXPECT_EQ(sent, 0) << c.what;
        EXPECT_TRUE(host.shown.isEmpty()) << c.what;
        EXPECT_EQ(held(a, kFeather).toInt(), 50) << c.what;
    }
}

// From one thumbnail to the next: each look is shown on the photograph's own
// parameters, never on the look shown before, as a setting not modified and
// with the photograph's own unsaved mark; leaving gives all of it back.
TEST_F(HoverVisitTest, EachLookIsShownOnThePhotographsOwnParametersUntilThePointerLeaves)
{
    const auto a = photograph({{kFeather, 50}, {kKeyContrast, 45}, {kKeyModified, true}, {kKeyUnsavedChanges, true}});
    select(a);
    scene->hoverPreview(warm);
    EXPECT_EQ(held(a, kFeather).toInt(), 25);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 30);
    scene->hoverPreview(cold);
    EXPECT_EQ(held(a, kFeather).toInt(), 75);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 45) << "Cold shown on top of Warm";
    EXPECT_EQ(held(a, kKeyFilterMode).toInt(), kModeBlackAndWhite);
    for (const MediaParams& shown : {a->GetParams(), window}) {
        EXPECT_TRUE(shown.contains(kKeyModified));
        EXPECT_FALSE(shown.value(kKeyModified).toBool()) << "a look shown is no modified setting";
    }
    EXPECT_TRUE(unsaved(a)) << "a look shown takes no unsaved mark away";
    EXPECT_EQ(sent, 2);

    leave();
    EXPECT_EQ(sent, 3);
    EXPECT_FALSE(scene->hoverPreviewShown());
    for (const MediaParams& own : {a->GetParams(), window}) {
        EXPECT_EQ(own.value(kFeather).toInt(), 50);
        EXPECT_EQ(own.value(kKeyContrast).toInt(), 45);
        EXPECT_EQ(own.value(kKeyFilterMode).toInt(), kModeColorFilm);
        EXPECT_TRUE(own.value(kKeyModified).toBool());
        EXPECT_TRUE(own.value(kKeyUnsavedChanges).toBool());
    }
    leave();
    EXPECT_EQ(sent, 3) << "a second leave gives nothing back";
}

// B current with A beside it: each shows the look on its own parameters and
// gets its own back, unsaved mark included; C, selected while the look is
// shown and never shown it, keeps its own too, although the current
// photograph's parameters reach it on their way to the window.
TEST_F(HoverVisitTest, EachSelectedPhotographGetsItsOwnParametersBack)
{
    const auto a = photograph({{kFeather, 50}, {kKeyContrast, 45}, {kKeyUnsavedChanges, true}});
    const auto b = photograph();
    const auto c = photograph({{kFeather, 5}, {kKeyUnsavedChanges, true}});
    select(b, {a});
    scene->hoverPreview(cold);
    EXPECT_EQ(held(a, kFeather).toInt(), 75);
    EXPECT_EQ(held(b, kFeather).toInt(), 75);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 45) << "Cold shown on A's own parameters";
    EXPECT_EQ(held(b, kKeyContrast).toInt(), 0);
    EXPECT_TRUE(unsaved(a));
    EXPECT_FALSE(unsaved(b)) << "a look shown marks nothing unsaved";
    EXPECT_EQ(window.value(kKeyContrast).toInt(), 0) << "the window shows the current photograph";

    host.selected->append(c);
    leave();
    EXPECT_EQ(held(a, kFeather).toInt(), 50);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 45);
    EXPECT_EQ(held(a, kKeyFilterMode).toInt(), kModeColorFilm);
    EXPECT_TRUE(unsaved(a));
    EXPECT_EQ(held(b, kFeather), ParameterRegistry::instance().defaultValue(kFeather));
    EXPECT_EQ(held(b, kKeyFilterMode).toInt(), kModeColorFilm);
    EXPECT_FALSE(unsaved(b));
    EXPECT_EQ(held(c, kFeather).toInt(), 5);
    EXPECT_TRUE(unsaved(c));
    EXPECT_EQ(window.value(kFeather), ParameterRegistry::instance().defaultValue(kFeather));
}

// A look chosen while another is shown lands on the photographs' own
// parameters, and stays when the pointer leaves.
TEST_F(HoverVisitTest, ALookChosenWhileHoveringLandsOnTheOwnParametersAndStays)
{
    const auto a = photograph({{kFeather, 50}, {kKeyContrast, 45}});
    const auto b = photograph({{kKeyContrast, 10}});
    select(b, {a});
    scene->hoverPreview(warm);
    scene->selectSetting(cold);
    EXPECT_FALSE(scene->hoverPreviewShown());
    const int count = sent;
    leave();
    EXPECT_EQ(sent, count) << "leaving takes the chosen look back";
    EXPECT_EQ(held(a, kFeather).toInt(), 75);
    EXPECT_EQ(held(b, kFeather).toInt(), 75);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 45) << "Warm's contrast stayed under the chosen look";
    EXPECT_EQ(held(b, kKeyContrast).toInt(), 10);
    EXPECT_TRUE(unsaved(a)) << "a chosen look is an edit";
    EXPECT_TRUE(unsaved(b));
}

// A visit starts from the parameters in force when its first look is shown:
// after an edit between visits, after a look applied with the pointer away
// (as Ctrl+S applies the saved one), after a change of photograph, and when
// the photograph changes while a look is shown, each photograph returns to
// its own.
TEST_F(HoverVisitTest, EveryVisitStartsFromTheParametersInForceAtItsFirstLook)
{
    const auto a = photograph({{kFeather, 50}});
    const auto b = photograph({{kFeather, 10}});
    select(a);
    scene->hoverPreview(warm);
    leave();
    a->SetParam(kFeather, 60);
    scene->hoverPreview(cold);
    leave();
    EXPECT_EQ(held(a, kFeather).toInt(), 60) << "a fresh visit after an edit";

    scene->selectSetting(warm);
    ASSERT_EQ(held(a, kFeather).toInt(), 25);
    select(b);
    scene->hoverPreview(cold);
    EXPECT_EQ(held(b, kKeyContrast).toInt(), 0) << "the look applied to A reached B";
    leave();
    EXPECT_EQ(held(b, kFeather).toInt(), 10) << "B's own after a change of photograph";
    EXPECT_EQ(held(b, kKeyContrast).toInt(), 0);
    EXPECT_EQ(held(a, kFeather).toInt(), 25) << "A keeps the applied look";

    // The photograph changes under a shown look (a key moves the
    // selection while the pointer rests on the browser).
    scene->hoverPreview(cold);
    select(a);
    scene->hoverPreview(cold);
    leave();
    EXPECT_EQ(held(a, kFeather).toInt(), 25);
    EXPECT_EQ(held(a, kKeyContrast).toInt(), 30);
    EXPECT_EQ(held(b, kFeather).toInt(), 10);
    EXPECT_EQ(window.value(kFeather).toInt(), 25) << "the window shows the current photograph";
}
