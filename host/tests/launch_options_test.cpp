#include <gtest/gtest.h>

#include "launch_options.h"

namespace tolve {
namespace {

using Line = std::vector<std::string>;

TEST(LaunchOptions, VersionAndHelpEndTheProgramBeforeAnyWindow) {
    const std::vector<std::pair<Line, LaunchAction>> cases = {
        {{"tolve"}, LaunchAction::OpenWindow},
        {{"tolve", "notes.md"}, LaunchAction::OpenWindow},
        {{"tolve", "--version"}, LaunchAction::PrintVersion},
        {{"tolve", "--help"}, LaunchAction::PrintHelp},
        {{"tolve", "-h"}, LaunchAction::PrintHelp},
        {{"tolve", "notes.md", "--version"}, LaunchAction::PrintVersion},
        {{"tolve", "--no-sandbox"}, LaunchAction::OpenWindow},  // the web engine's, not ours
        {{"tolve", "--versions"}, LaunchAction::OpenWindow},
    };
    for (const auto& [line, action] : cases) {
        EXPECT_EQ(parseLaunchOptions(line).action, action) << ::testing::PrintToString(line);
    }
    EXPECT_EQ(versionText(), "tolve 1.0.3\n");
    EXPECT_TRUE(helpText().find("--version") != std::string::npos);
}

// `tolve notes.md` typed in a terminal names the file in the folder the terminal is in.
TEST(LaunchOptions, ARelativeDocumentIsResolvedAgainstTheStartingFolder) {
    const std::string cwd = "/home/me/work";
    const std::vector<std::pair<Line, Line>> cases = {
        {{"tolve", "notes.md"}, {"tolve", "/home/me/work/notes.md"}},
        {{"tolve", "./notes.md"}, {"tolve", "/home/me/work/notes.md"}},
        {{"tolve", "sub/./a b.md"}, {"tolve", "/home/me/work/sub/a b.md"}},
        {{"tolve", "../notes.md"}, {"tolve", "/home/me/notes.md"}},
        {{"tolve", "sub/../../x/笔记.md"}, {"tolve", "/home/me/x/笔记.md"}},
        {{"tolve", "notes.md", "other.md"}, {"tolve", "/home/me/work/notes.md", "other.md"}},
        // Left as they are: absolute paths, options, and nothing at all.
        {{"tolve", "/srv/a/../b.md"}, {"tolve", "/srv/a/../b.md"}},
        {{"tolve", "--no-sandbox", "notes.md"}, {"tolve", "--no-sandbox", "notes.md"}},
        {{"tolve", ""}, {"tolve", ""}},
        {{"tolve"}, {"tolve"}},
        {{}, {}},
    };
    for (const auto& [line, resolved] : cases) {
        EXPECT_EQ(withAbsoluteDocument(line, cwd), resolved) << ::testing::PrintToString(line);
    }
}

}  // namespace
}  // namespace tolve
