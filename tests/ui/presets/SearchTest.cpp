/*
 * Checks the search from the splitting of the typed text to its effect on the scene. searchTerms
 * cuts the text into terms, termMatches decides whether a term occurs at the start of a word, and
 * filterTextChanged applies the result to the settings. In the scene the search works together
 * with the view filter: a setting has to pass both to be visible. The first search also saves
 * which categories were open, and clearing the text brings that state back.
 */
#include "BrowserTestSupport.h"

#include "ui/presets/CategoryObject.h"
#include "ui/presets/SettingItems.h"

TEST(SearchTerms, SplittingTable)
{
    struct Case
    {
        const char* text;
        QStringList terms;
    };
    // Blanks and full stops separate terms unless they stand inside quotes, and empty terms are
    // dropped, so " . . " gives none. Repeated terms are kept. An opening quote without a partner
    // runs to the end of the text.
    const Case cases[] = {
        {"warm film", {"warm", "film"}},
        {"a.b", {"a", "b"}},
        {"\"old film\" grain", {"old film", "grain"}},
        {"x\"old film\"", {"xold film"}}, // the text before an opening quote runs on
        {"\" spaced \"", {" spaced "}},   // quoted terms are kept as typed
        {"\"open quote", {"open quote"}},
        {"   ", {}},
        {" . . ", {}},
        {"\"\"", {}},
        {"warm warm", {"warm", "warm"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchTerms(c.text), c.terms) << c.text;
}

TEST(SearchTerms, MatchingTable)
{
    struct Case
    {
        const char* term;
        QString text;
        bool matches;
    };
    // A hit counts when no letter or digit stands before it, so a hyphen, an apostrophe, a dash or
    // the start of the text will do. In "Looks Smart Art" the first "art" is at index 8, after the
    // "m" of "Smart", and the later whole word is not looked at. The rows with characters above
    // 127 show that letters and punctuation are told apart there too.
    const Case cases[] = {
        {"art", "Looks Art Deco", true},
        {"art", "Looks Smart Art", false}, // only the first occurrence counts
        {"ART", "Looks Art Deco", true},
        {"film", "Looks Cross-film", true},
        {"film", "Looks Kodak's film", true},
        {"film", "Looks l'film", true},
        {"film", "Looks Microfilm", false},
        {"film", "Looks 3film", false},
        {"film", QStringLiteral("Looks \u00e9film"), false}, // a letter above 127
        {"film", QStringLiteral("Looks \u2014film"), true},  // a dash above 127
        {"film", "film first", true},
        {"none", "Looks Art Deco", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(termMatches(c.term, c.text), c.matches) << c.term << " in " << c.text.toStdString();
}

TEST_F(SceneTest, SearchNarrowsTheViewFilterOpensHitsAndRestoresTheOpenStateWhenCleared)
{
    layOut();
    add("deco", "Looks", "Art Deco", false, false, kModeColorFilm);
    add("smart", "Looks", "Smart Art", false, false, kModeColorFilm);
    add("mono", "Mono", "Art Noir", false, false, kModeBlackAndWhite);
    add("other", "Other", "Plain", false, false, kModeColorFilm);
    // One category is opened before the search, so that the restored state has both open and
    // closed categories to get right.
    categoryOf(*scene, "Other")->expand();
    waitFor([&] { return !scene->isAnimating(); });

    scene->showColor();
    scene->filterTextChanged("art");
    EXPECT_TRUE(itemOf(*scene, "deco")->isVisible());
    EXPECT_FALSE(itemOf(*scene, "smart")->isVisible());
    EXPECT_FALSE(itemOf(*scene, "mono")->isVisible()) << "the view filter keeps it out";
    EXPECT_FALSE(categoryOf(*scene, "Other")->isVisible());
    waitFor([&] { return !scene->isAnimating(); });
    // A category with a hit is opened by the search itself, without a call to expand from the
    // test.
    EXPECT_FALSE(categoryOf(*scene, "Looks")->isCollapsed());

    // The search stays in force across a change of filter.
    scene->showAll();
    // "Art Noir" matched all along and was kept out only by the colour filter. "Smart Art" still
    // fails on the search.
    EXPECT_TRUE(itemOf(*scene, "mono")->isVisible());
    EXPECT_FALSE(itemOf(*scene, "smart")->isVisible());

    // Blanks only change nothing.
    scene->filterTextChanged("   ");
    EXPECT_FALSE(itemOf(*scene, "smart")->isVisible());

    scene->filterTextChanged(QString());
    waitFor([&] { return !scene->isAnimating(); });
    for (const char* key : {"deco", "smart", "mono", "other"})
        EXPECT_TRUE(itemOf(*scene, key)->isVisible()) << key;
    EXPECT_TRUE(categoryOf(*scene, "Looks")->isCollapsed());
    EXPECT_TRUE(categoryOf(*scene, "Mono")->isCollapsed());
    EXPECT_FALSE(categoryOf(*scene, "Other")->isCollapsed());
    // The saved state is emptied once it has been applied, so the next search records the open
    // categories afresh.
    EXPECT_TRUE(scene->savedExpandState.isEmpty());
}

TEST_F(SceneTest, ACategoryTitleWithTheTermInsideAWordHidesAllItsSettings)
{
    layOut();
    // The match runs over the category title followed by the name. The first "art" is the one
    // inside "Smartness", so the whole word in "Art Deco" never gets its turn.
    add("a", "Smartness", "Art Deco");
    add("b", "Looks", "Art Deco");
    scene->filterTextChanged("art");
    EXPECT_FALSE(itemOf(*scene, "a")->isVisible());
    EXPECT_TRUE(itemOf(*scene, "b")->isVisible());
}

TEST_F(SceneTest, ViewFiltersTable)
{
    layOut();
    add("factory", "F", "Factory", false, false, kModeColorFilm);
    add("user", "F", "User", true, false, kModeBlackAndWhite);
    add("recent", "F", "Recent", false, true, kModeColorFilm);
    scene->setSettingData("user", kDataFavorite, true);
    struct Case
    {
        void (SettingsScene::*slot)();
        QStringList visible;
    };
    // Each slot replaces the filter before it instead of narrowing it further: "user" is hidden by
    // showColor and visible again right after showBlackAndWhite. A recently used setting still
    // counts by its mode, which is why "recent" also passes showColor.
    const Case cases[] = {
        {&SettingsScene::showAll, {"factory", "user", "recent"}},
        {&SettingsScene::showColor, {"factory", "recent"}},
        {&SettingsScene::showBlackAndWhite, {"user"}},
        {&SettingsScene::showFavorite, {"user"}},
        {&SettingsScene::showUser, {"user"}},
        {&SettingsScene::showRecent, {"recent"}},
    };
    for (const Case& c : cases) {
        (scene.get()->*c.slot)();
        for (const char* key : {"factory", "user", "recent"})
            EXPECT_EQ(itemOf(*scene, key)->isVisible(), c.visible.contains(key))
                << key << " filter " << scene->viewFilter;
    }
}
