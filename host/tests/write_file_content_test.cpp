#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

struct SaveCase {
    std::string name;
    std::function<void(const fs::path& folder)> arrange;  // the folder holds (or will hold) a.md
    std::pair<bool, std::string> outcome;
    std::vector<std::string> namesAfter;  // of the folder
    std::string documentAfter;            // a.md's bytes; empty when it must not exist
};

class WriteFileContent : public testing::TempFolderTest {};

TEST_F(WriteFileContent, LeavesTheNewTextOrTheOldFileAndNoStraySideFiles) {
    const std::string text = "\xEF\xBB\xBF# new\r\nline\n";
    const std::vector<SaveCase> cases = {
        {"over an existing file", [](const fs::path& d) { writeBytes(d / "a.md", "old"); },
         okJson(nullptr), {"a.md"}, text},
        {"to a new file", [](const fs::path&) {}, okJson(nullptr), {"a.md"}, text},
        {"over stale side files", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             writeBytes(d / "a.md.tmp", "stale tmp");
             writeBytes(d / "a.md.bak", "stale bak");
         }, okJson(nullptr), {"a.md"}, text},
        // The folder steps aside as the backup copy and, being no file, is kept.
        {"over an empty folder", [](const fs::path& d) { fs::create_directories(d / "a.md"); },
         okJson(nullptr), {"a.md", "a.md.bak"}, text},
        {"with a folder at the backup path", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             writeBytes(d / "a.md.bak/inside", "x");
         }, failed("Is a directory (os error 21)"), {"a.md", "a.md.bak"}, "old"},
        {"with a folder at the temporary path", [](const fs::path& d) {
             writeBytes(d / "a.md", "old");
             fs::create_directories(d / "a.md.tmp");
         }, failed("Is a directory (os error 21)"), {"a.md", "a.md.tmp"}, "old"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / ("case-" + std::to_string(&c - cases.data()));
        fs::create_directories(folder);
        c.arrange(folder);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", (folder / "a.md").string()}, {"content", text}})),
                  c.outcome);
        EXPECT_EQ(testing::namesIn(folder), c.namesAfter);
        EXPECT_EQ(readBytes(folder / "a.md"), c.documentAfter);
    }
}

TEST_F(WriteFileContent, DoesNotCreateMissingFolders) {
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("missing/a.md")}, {"content", "x"}})),
              failed("No such file or directory (os error 2)"));
    EXPECT_FALSE(fs::exists(at("missing")));
}

TEST_F(WriteFileContent, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    writeBytes(at("ro/a.md"), "old");
    fs::permissions(at("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("ro/a.md")}, {"content", "new"}})),
              failed("Permission denied (os error 13)"));
    EXPECT_EQ(testing::namesIn(at("ro")), std::vector<std::string>{"a.md"});
    EXPECT_EQ(readBytes(at("ro/a.md")), "old");
}

TEST_F(WriteFileContent, SavesThroughALinkedFolder) {
    fs::create_directories(at("real"));
    fs::create_directory_symlink(at("real"), at("linked"));
    EXPECT_EQ(asPair(call("write_file_content", {{"path", at("linked/a.md")}, {"content", ""}})), okJson(nullptr));
    EXPECT_TRUE(fs::exists(at("real/a.md")));
    EXPECT_EQ(readBytes(at("real/a.md")), "");
}

}  // namespace
}  // namespace tolve
