/*
 * Checks the file commands one by one through call: reading text, path_info, creating files and
 * folders, renaming within a folder, images as byte arrays, deletion into the freedesktop trash,
 * file stamps, and handing watch lists to env_.watchFiles. Each test works in the fixture's
 * temporary folder and checks both the reply and what is left on disk. System failures come back
 * as the OS message with its error number, while the host's own refusals carry fixed texts.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::Json;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

// System errors are expected in the form the host reports them: the OS message followed by its
// error number.
const std::string kNoSuchFile = "No such file or directory (os error 2)";
const std::string kIsDirectory = "Is a directory (os error 21)";
const std::string kExists = "File exists (os error 17)";

class FileCommands : public testing::TempFolderTest {};

// Text comes back byte for byte, byte order mark and CRLF included. A file that is not valid UTF-8
// is refused rather than converted.
TEST_F(FileCommands, ReadFileContentHandsTextOverUnchanged) {
    writeBytes(at("bom.md"), "\xEF\xBB\xBF# Title\r\n中文");
    writeBytes(at("empty.md"), "");
    writeBytes(at("latin1.md"), "caf\xE9");
    fs::create_directories(at("folder"));

    EXPECT_EQ(asPair(call("read_file_content", {{"path", at("bom.md")}})), okJson("\xEF\xBB\xBF# Title\r\n中文"));
    EXPECT_EQ(asPair(call("read_file_content", {{"path", at("empty.md")}})), okJson(""));
    EXPECT_EQ(asPair(call("read_file_content", {{"path", at("latin1.md")}})),
              failed("stream did not contain valid UTF-8"));
    EXPECT_EQ(asPair(call("read_file_content", {{"path", at("missing.md")}})), failed(kNoSuchFile));
    EXPECT_EQ(asPair(call("read_file_content", {{"path", at("folder")}})), failed(kIsDirectory));
}

// path_info follows links, so a link to a folder counts as a folder and a broken link as missing.
// A path below a file also reports as missing instead of failing.
TEST_F(FileCommands, PathInfoFollowsLinksAndNeverFails) {
    writeBytes(at("a.md"), "x");
    fs::create_directories(at("dir"));
    fs::create_symlink(at("dir"), at("link-to-dir"));
    fs::create_symlink(at("gone"), at("broken-link"));
    const std::vector<std::pair<std::string, Json>> cases = {
        {at("a.md"), {{"exists", true}, {"is_dir", false}}},
        {at("dir"), {{"exists", true}, {"is_dir", true}}},
        {at("link-to-dir"), {{"exists", true}, {"is_dir", true}}},
        {at("broken-link"), {{"exists", false}, {"is_dir", false}}},
        {at("missing"), {{"exists", false}, {"is_dir", false}}},
        {at("a.md/below"), {{"exists", false}, {"is_dir", false}}},
    };
    for (const auto& [path, info] : cases) {
        EXPECT_EQ(asPair(call("path_info", {{"path", path}})), okJson(info)) << path;
    }
}

// Missing parents are made. A taken name is refused even when it is a folder or a dangling link,
// and the link's target is not created. A parent that is a plain file fails with the OS error.
TEST_F(FileCommands, CreateFileMakesMissingParentsAndRefusesTakenNames) {
    EXPECT_EQ(asPair(call("create_file", {{"path", at("new/deep/a.md")}})), okJson(nullptr));
    EXPECT_EQ(readBytes(at("new/deep/a.md")), "");

    writeBytes(at("taken.md"), "keep");
    fs::create_directories(at("folder"));
    fs::create_symlink(at("nowhere"), at("dangling.md"));
    for (const char* name : {"taken.md", "folder", "dangling.md"}) {
        EXPECT_EQ(asPair(call("create_file", {{"path", at(name)}})), failed("文件已存在")) << name;
    }
    EXPECT_EQ(readBytes(at("taken.md")), "keep");
    EXPECT_FALSE(fs::exists(at("nowhere")));

    writeBytes(at("plain"), "");
    EXPECT_EQ(asPair(call("create_file", {{"path", at("plain/a.md")}})),
              failed("Not a directory (os error 20)"));
}

// Unlike create_file, create_dir makes no parents and fails on an existing folder. The last check
// proves that the failed call left no parent behind.
TEST_F(FileCommands, CreateDirMakesExactlyOneFolder) {
    EXPECT_EQ(asPair(call("create_dir", {{"path", at("one")}})), okJson(nullptr));
    EXPECT_TRUE(fs::is_directory(at("one")));
    EXPECT_EQ(asPair(call("create_dir", {{"path", at("one")}})), failed(kExists));
    EXPECT_EQ(asPair(call("create_dir", {{"path", at("missing/two")}})), failed(kNoSuchFile));
    EXPECT_FALSE(fs::exists(at("missing")));
}

// The reply is the new full path in the same folder. A folder renames as a file does, and a name
// with a space is accepted.
TEST_F(FileCommands, RenameFileStaysInItsFolder) {
    writeBytes(at("notes/a.md"), "a");
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("notes/a.md")}, {"newName", "c.md"}})),
              okJson(at("notes/c.md")));
    EXPECT_EQ(readBytes(at("notes/c.md")), "a");
    EXPECT_FALSE(fs::exists(at("notes/a.md")));

    fs::create_directories(at("notes/sub"));
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("notes/sub")}, {"newName", "renamed dir"}})),
              okJson(at("notes/renamed dir")));
    EXPECT_TRUE(fs::is_directory(at("notes/renamed dir")));
}

// Empty, dot and dot-dot names, either separator, a drive-letter colon, and the characters * ? " <
// > | all get one refusal text. The root cannot be renamed, and a missing source gives the OS
// error. The folder's names are unchanged afterwards.
TEST_F(FileCommands, RenameFileRefusesBadNamesAndRoots) {
    writeBytes(at("a.md"), "a");
    for (const char* name : {"", ".", "..", "x/y.md", "x\\y.md", "c:.md", "a*.md", "a?.md", "a\".md", "<a>.md",
                             "a|b.md"}) {
        EXPECT_EQ(asPair(call("rename_file", {{"path", at("a.md")}, {"newName", name}})), failed("无效的文件名"))
            << name;
    }
    EXPECT_EQ(asPair(call("rename_file", {{"path", "/"}, {"newName", "b"}})), failed("无效路径"));
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("gone.md")}, {"newName", "b.md"}})), failed(kNoSuchFile));
    EXPECT_EQ(testing::namesIn(root_), (std::vector<std::string>{"a.md", "home"}));
}

// A rename onto a taken name fails and leaves both files as they were.
TEST_F(FileCommands, RenameFileNeverDestroysAnotherItem) {
    writeBytes(at("a.md"), "a");
    writeBytes(at("b.md"), "b");
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("a.md")}, {"newName", "b.md"}})), failed("文件已存在"));
    EXPECT_EQ(readBytes(at("a.md")), "a");
    EXPECT_EQ(readBytes(at("b.md")), "b");
    // Renaming to its own name is harmless.
    EXPECT_EQ(asPair(call("rename_file", {{"path", at("a.md")}, {"newName", "a.md"}})), okJson(at("a.md")));
}

// Bytes across the range 0 to 255 survive a save and a read as JSON arrays. A save makes missing
// parent folders and replaces the whole file. An empty file reads as an empty array, and saving
// onto a folder fails.
TEST_F(FileCommands, ImagesTravelAsByteArrays) {
    const Json bytes = Json::array({0, 1, 127, 128, 255});
    EXPECT_EQ(asPair(call("save_image_file", {{"path", at("doc/assets/x.png")}, {"data", bytes}})), okJson(nullptr));
    EXPECT_EQ(readBytes(at("doc/assets/x.png")), std::string("\x00\x01\x7F\x80\xFF", 5));
    EXPECT_EQ(asPair(call("read_image_file", {{"path", at("doc/assets/x.png")}})), okJson(bytes));

    EXPECT_EQ(asPair(call("save_image_file", {{"path", at("doc/assets/x.png")}, {"data", Json::array({9})}})),
              okJson(nullptr));
    EXPECT_EQ(readBytes(at("doc/assets/x.png")), "\x09");
    writeBytes(at("empty.png"), "");
    EXPECT_EQ(asPair(call("read_image_file", {{"path", at("empty.png")}})), okJson(Json::array()));
    EXPECT_EQ(asPair(call("read_image_file", {{"path", at("missing.png")}})), failed(kNoSuchFile));
    EXPECT_EQ(asPair(call("save_image_file", {{"path", at("doc")}, {"data", bytes}})), failed(kIsDirectory));
}

// The real freedesktop trash under the test's own data folder.
TEST_F(FileCommands, DeleteFileMovesToTheTrash) {
    writeBytes(at("notes/a.md"), "keep me");
    writeBytes(at("notes/sub/b.md"), "b");
    EXPECT_EQ(asPair(call("delete_file", {{"path", at("notes/a.md")}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("delete_file", {{"path", at("notes/sub")}})), okJson(nullptr));
    EXPECT_EQ(testing::namesIn(root_ / "notes"), std::vector<std::string>{});

    const fs::path trash = root_ / "home/data/Trash";
    EXPECT_EQ(readBytes(trash / "files/a.md"), "keep me");
    EXPECT_EQ(readBytes(trash / "files/sub/b.md"), "b");
    const std::string info = readBytes(trash / "info/a.md.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;

    const auto missing = call("delete_file", {{"path", at("notes/gone.md")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.text.empty());
}

// XDG_DATA_HOME points below a plain file, so no trash can be made there. The call must fail and
// leave the file. The empty current folder must stay empty, so no trash is made there instead.
TEST_F(FileCommands, DeleteFileWithoutAUsableTrashLeavesTheFileInPlace) {
    writeBytes(at("notes/a.md"), "keep me");
    writeBytes(at("blocker"), "");
    setEnv("XDG_DATA_HOME", at("blocker/data"));
    fs::create_directories(at("cwd"));
    fs::current_path(at("cwd"));
    EXPECT_FALSE(call("delete_file", {{"path", at("notes/a.md")}}).ok);
    EXPECT_EQ(readBytes(at("notes/a.md")), "keep me");
    EXPECT_EQ(testing::namesIn(at("cwd")), std::vector<std::string>{});
}

// The stamp is what the page compares before a save: any write, replacement or truncation
// between two readings must show, and only a file has one.
TEST_F(FileCommands, FileStampIsModificationTimeAndSizeOrNull) {
    writeBytes(at("a.md"), "abc");
    const fs::file_time_type written = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(at("a.md"), written);
    // Parses the reply text as JSON.
    const auto stamp = [this](const std::string& path) { return Json::parse(call("file_stamp", {{"path", path}}).text); };
    const double expectedMs =
        std::chrono::duration<double, std::milli>(std::chrono::file_clock::to_sys(written).time_since_epoch())
            .count();

    const Json first = stamp(at("a.md"));
    EXPECT_EQ(first["size"], 3);
    EXPECT_NEAR(first["modified"].get<double>(), expectedMs, 0.001);
    EXPECT_EQ(stamp(at("a.md")), first);

    // Same size, new time (an atomic save of another program); new size, same time.
    writeBytes(at("a.md.tmp"), "xyz");
    fs::rename(at("a.md.tmp"), at("a.md"));
    EXPECT_NE(stamp(at("a.md"))["modified"], first["modified"]);
    // The rewrite changes the size, and resetting the old time leaves only the size to show the
    // change.
    writeBytes(at("a.md"), "abcd");
    fs::last_write_time(at("a.md"), written);
    EXPECT_EQ(stamp(at("a.md"))["size"], 4);

    fs::create_directories(at("folder"));
    fs::create_symlink(at("a.md"), at("link.md"));
    // A link gets its target's stamp, and a missing path or a folder answers null.
    EXPECT_EQ(stamp(at("link.md")), stamp(at("a.md")));
    for (const char* name : {"missing.md", "folder"}) {
        EXPECT_EQ(asPair(call("file_stamp", {{"path", at(name)}})), okJson(nullptr)) << name;
    }
}

// Each accepted call hands its whole list to env_.watchFiles, an empty list included. A list
// holding a system path is refused as a whole, and the watch is not called.
TEST_F(FileCommands, WatchFilesHandsTheWholeListToTheWatch) {
    std::vector<std::vector<std::string>> lists;
    env_.watchFiles = [&lists](const std::vector<std::string>& paths) { lists.push_back(paths); };
    EXPECT_EQ(asPair(call("watch_files", {{"paths", {at("a.md"), at("b 中文.txt")}}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("watch_files", {{"paths", Json::array()}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("watch_files", {{"paths", {at("a.md"), "/etc/x.md"}}})), failed("不允许访问系统目录"));
    const std::vector<std::vector<std::string>> expected = {{at("a.md"), at("b 中文.txt")}, {}};
    EXPECT_EQ(lists, expected);
}

}  // namespace
}  // namespace tolve
