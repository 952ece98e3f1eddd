/*
 * Checks list_dir_files, which lists a folder recursively as path and is_dir pairs, folders first
 * and then files with text extensions. It skips hidden folders, node_modules folders and symbolic
 * links, and sorts each group by lower-cased path. Name bytes that are not valid UTF-8 become
 * U+FFFD, and any folder that cannot be read fails the whole call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::Json;
using testing::okJson;
using testing::writeBytes;

class ListDirFiles : public testing::TempFolderTest {
protected:
    // Builds the expected entry for a path under the tree folder, as the full path that at()
    // gives.
    Json entry(const std::string& relative, bool isDir) const {
        return {{"path", at("tree/" + relative)}, {"is_dir", isDir}};
    }
};

// c.png is left out as not text, and a.MD is kept because the extension test ignores case. The
// .git and node_modules contents never appear.
TEST_F(ListDirFiles, ListsFoldersThenTextFilesSkippingHiddenAndDependencyFolders) {
    for (const char* file : {"a.MD", "b.txt", "c.png", ".git/x.md", "node_modules/y.md", "Sub/d.markdown"}) {
        writeBytes(at("tree/") + file, "");
    }
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})),
              okJson(Json::array({entry("Sub", true), entry("a.MD", false), entry("b.txt", false), entry("Sub/d.markdown", false)})));
}

// Within each group, lower-cased paths compare byte by byte. Sub, sub a and Sub-2 sort in that
// order because the name end, then space, then hyphen come first. Ä sorts after every ASCII name
// because of its multibyte UTF-8 lead byte. .notes.md is listed, while .md, noext and
// readme.md.bak are not. Hidden and node_modules folders are skipped at any depth.
TEST_F(ListDirFiles, SortsByLowerCasedPathByteByByte) {
    for (const char* file : {"B.md", "a.md", "Sub-2/z.md", "Sub/x.md", "sub a/y.txt", "Ä.md", "z.MARKDOWN",
                             ".notes.md", ".md", "noext", "readme.md.bak", "Sub/node_modules/n.md",
                             "Sub/.hidden/h.md", "Sub/deeper/e.md"}) {
        writeBytes(at("tree/") + file, "");
    }
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})),
              okJson(Json::array({entry("Sub", true), entry("sub a", true), entry("Sub-2", true), entry("Sub/deeper", true),
                      entry(".notes.md", false), entry("a.md", false), entry("B.md", false),
                      entry("sub a/y.txt", false), entry("Sub-2/z.md", false), entry("Sub/deeper/e.md", false),
                      entry("Sub/x.md", false), entry("z.MARKDOWN", false), entry("Ä.md", false)})));
}

// Links to folders, links to files and broken links are all left out. A trailing slash on the
// folder does not change the reported paths.
TEST_F(ListDirFiles, SkipsLinksAndKeepsTheFolderTextAsGiven) {
    writeBytes(at("tree/a.md"), "");
    writeBytes(at("elsewhere/b.md"), "");
    fs::create_directory_symlink(at("elsewhere"), at("tree/linked"));
    fs::create_symlink(at("elsewhere/b.md"), at("tree/link.md"));
    fs::create_symlink(at("gone"), at("tree/broken.md"));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})), okJson(Json::array({entry("a.md", false)})));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree") + "/"}})), okJson(Json::array({entry("a.md", false)})));
}

// Invalid bytes become U+FFFD, in a folder name and in the paths below it. x.m\xFF has no text
// extension and is dropped. Quotes, backslashes and control characters stay in the name.
TEST_F(ListDirFiles, ReportsOddNamesAsValidJson) {
    writeBytes(at("tree/bad\xFF.md"), "");
    writeBytes(at("tree/dir\xC3/c.md"), "");
    writeBytes(at("tree/x.m\xFF"), "");
    const std::string odd = "q\"uote\\back\nline\ttab\x01\b\f.md";
    writeBytes(at("tree/") + odd, "");
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})),
              okJson(Json::array({entry("dir\uFFFD", true), entry("bad\uFFFD.md", false), entry("dir\uFFFD/c.md", false),
                                  entry(odd, false)})));
}

// A missing path, a file, and a missing folder each fail with the OS message, while an empty
// folder lists as an empty array. A locked subfolder fails the whole listing instead of being
// skipped. The test skips this check for the superuser, who can read the locked folder.
TEST_F(ListDirFiles, FailsWhollyWhenAFolderCannotBeRead) {
    writeBytes(at("tree/a.md"), "");
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("missing")}})),
              failed("No such file or directory (os error 2)"));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree/a.md")}})), failed("Not a directory (os error 20)"));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree/empty")}})),
              failed("No such file or directory (os error 2)"));
    fs::create_directories(at("tree/empty"));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree/empty")}})), okJson(Json::array()));

    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads unreadable folders";
    writeBytes(at("tree/locked/b.md"), "");
    fs::permissions(at("tree/locked"), fs::perms::none);
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})), failed("Permission denied (os error 13)"));
}

}  // namespace
}  // namespace tolve
