#include <gtest/gtest.h>

#include <future>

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

// Only a file is the backup: a link that leads nowhere is none to read, and a folder of its
// name is none to delete.
TEST_F(BackupStore, OnlyAFileCountsAsTheBackup) {
    fs::create_directories(backupFile().parent_path());
    fs::create_symlink(at("gone.json"), backupFile());
    EXPECT_EQ(asPair(call("read_backup_file")), okJson(nullptr));
    EXPECT_EQ(asPair(call("clear_backup_file")), okJson(nullptr));
    EXPECT_FALSE(fs::exists(fs::symlink_status(backupFile())));

    fs::create_directories(backupFile());
    EXPECT_EQ(asPair(call("clear_backup_file")), okJson(nullptr));
    EXPECT_TRUE(fs::is_directory(backupFile()));

    // A link to a real backup is read through.
    fs::remove(backupFile());
    writeBytes(at("real.json"), "[]");
    fs::create_symlink(at("real.json"), backupFile());
    EXPECT_EQ(asPair(call("read_backup_file")), okJson("[]"));
}

// A reader never meets a cut-off or mixed backup, even while two writes are under way.
TEST_F(BackupStore, ReadsSeeOnlyWholeBackupsWhileWritesOverlap) {
    const std::string first(1 << 18, 'a');
    const std::string second(1 << 18, 'b');
    ASSERT_TRUE(call("write_backup_file", {{"content", first}}).ok);
    const auto writeMany = [&](const std::string& text) {
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(call("write_backup_file", {{"content", text}}).ok);
    };
    auto writerA = std::async(std::launch::async, writeMany, first);
    auto writerB = std::async(std::launch::async, writeMany, second);
    for (int i = 0; i < 16; ++i) {
        const auto outcome = call("read_backup_file");
        ASSERT_TRUE(outcome.ok) << outcome.text;
        const bool whole = outcome.text == testing::Json(first).dump() || outcome.text == testing::Json(second).dump();
        ASSERT_TRUE(whole) << "read " << outcome.text.size() << " characters";
    }
    writerA.get();
    writerB.get();
    EXPECT_EQ(testing::namesIn(backupFile().parent_path()), std::vector<std::string>{"backup.json"});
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
