/*
 * Checks that a path is split at both kinds of slash into its non-empty parts and joined again
 * with forward slashes, and that editing the parts copes with empty input.
 */
#include "setup/engine/PathComponents.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char* text;
    QStringList components;
    const char* joined;
};

TEST(PathComponentsTest, SplitsAndJoinsKeepingAbsolutePathsAbsolute)
{
    // Leading slashes are no components but survive the join: "//server/share\dir" keeps its two,
    // while the three of "///" come down to one.
    const SplitCase cases[] = {
        {"", {}, ""},
        {"/a//b/", {"a", "b"}, "/a/b"},
        {"relative/dir", {"relative", "dir"}, "relative/dir"},
        {"/opt/Adobe\\\\Plug-ins\\", {"opt", "Adobe", "Plug-ins"}, "/opt/Adobe/Plug-ins"},
        {"//server/share\\dir", {"server", "share", "dir"}, "//server/share/dir"},
        {"///", {}, "/"},
    };
    for (const SplitCase& c : cases) {
        const PathComponents parts{QString::fromUtf8(c.text)};
        EXPECT_EQ(parts.components(), c.components) << c.text;
        EXPECT_EQ(parts.ToString(), QString::fromUtf8(c.joined)) << c.text;
    }
}

TEST(PathComponentsTest, AppendRemoveLastAndDotComponents)
{
    PathComponents plugins(QStringLiteral("/opt/editor/Plug-ins/"));
    plugins.Append(QStringLiteral("Panels"));
    EXPECT_EQ(plugins.ToString(), QStringLiteral("/opt/editor/Plug-ins/Panels"));
    // An empty name adds no component.
    plugins.Append(QString());
    EXPECT_EQ(plugins.Last(), QStringLiteral("Panels"));

    PathComponents one(QStringLiteral("only"));
    one.RemoveLast();
    EXPECT_EQ(one.Last(), QString());
    // The list is already empty here; removing once more must leave it so.
    one.RemoveLast();
    EXPECT_TRUE(one.components().isEmpty());

    EXPECT_TRUE(PathComponents(QStringLiteral("/opt/../etc")).hasDotComponent());
    // Only a whole component counts, so a name that merely begins with two dots passes.
    EXPECT_FALSE(PathComponents(QStringLiteral("/opt/..x/etc")).hasDotComponent());
    EXPECT_EQ(PathComponents().Assign(QStringLiteral("/x")).ToString(), QStringLiteral("/x"));
}

} // namespace
