#include <gtest/gtest.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

class BackupStore : public testing::TempFolderTest {
protected:
    fs::path backupFile() const { return root_ / "home/data/com.tolve.app/backup.json"; }
};

TEST_F(BackupStore, ReadBeforeAnyWriteIsNullAndCreatesTheFolder) {
    EXPECT_EQ(asPair(call("read_backup_file")), okJson(nullptr));
    EXPECT_TRUE(fs::is_directory(backupFile().parent_path()));
}

TEST_F(BackupStore, RoundTripsTextByteForByte) {
    const std::vector<std::string> texts = {
        R"([{"path":"C:\\a.md","content":"<p>中文</p>","isModified":true,"isNew":false}])",
        "",
        "\xEF\xBB\xBFwith bom\r\nand no final line end",
        "not json at all",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(asPair(call("write_backup_file", {{"content", text}})), okJson(nullptr));
        EXPECT_EQ(readBytes(backupFile()), text);
        EXPECT_EQ(asPair(call("read_backup_file")), okJson(text));
    }
    // Only the backup itself is left beside it: no temporary files.
    EXPECT_EQ(testing::namesIn(backupFile().parent_path()), std::vector<std::string>{"backup.json"});
}

TEST_F(BackupStore, ClearRemovesTheFileAndIsHarmlessWhenNoneExists) {
    EXPECT_EQ(asPair(call("clear_backup_file")), okJson(nullptr));
    EXPECT_EQ(asPair(call("write_backup_file", {{"content", "[]"}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("clear_backup_file")), okJson(nullptr));
    EXPECT_FALSE(fs::exists(backupFile()));
    EXPECT_EQ(asPair(call("read_backup_file")), okJson(nullptr));
}

TEST_F(BackupStore, InvalidUtf8FailsTheRead) {
    writeBytes(backupFile(), "[\"\xC3\x28\"]");
    EXPECT_EQ(asPair(call("read_backup_file")), failed("stream did not contain valid UTF-8"));
}

TEST_F(BackupStore, FollowsTheXdgDefaultsAndReportsUnusableFolders) {
    unsetEnv("XDG_DATA_HOME");
    EXPECT_EQ(asPair(call("write_backup_file", {{"content", "x"}})), okJson(nullptr));
    EXPECT_EQ(readBytes(root_ / "home/.local/share/com.tolve.app/backup.json"), "x");

    // A file where the folder should be: every command answers the system's text.
    setEnv("XDG_DATA_HOME", at("blocked"));
    writeBytes(at("blocked/com.tolve.app"), "");
    for (const char* command : {"read_backup_file", "clear_backup_file"}) {
        EXPECT_EQ(asPair(call(command)), failed("Not a directory (os error 20)")) << command;
    }
    EXPECT_EQ(asPair(call("write_backup_file", {{"content", "x"}})), failed("Not a directory (os error 20)"));

    // A folder at backup.json's place: the write fails and leaves no temporary file.
    setEnv("XDG_DATA_HOME", at("data2"));
    fs::create_directories(at("data2/com.tolve.app/backup.json/inside"));
    EXPECT_EQ(asPair(call("write_backup_file", {{"content", "x"}})), failed("Is a directory (os error 21)"));
    EXPECT_EQ(testing::namesIn(at("data2/com.tolve.app")), std::vector<std::string>{"backup.json"});
}

}  // namespace
}  // namespace tolve
