/*
 * Tests the log writer. logEntry formats one entry from a seconds stamp, a level and a message,
 * and the append_log command appends such entries to tolve.log under the XDG state folder, which
 * the fixture places inside its temporary root. Write failures are swallowed, so the command
 * answers null whether or not anything reached the disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "log_file.h"
#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

class LogFile : public testing::TempFolderTest {
protected:
    // This is where append_log should write: $XDG_STATE_HOME/com.tolve.app/logs, with the
    // fixture's state home being home/state under the root.
    fs::path logFile() const { return root_ / "home/state/com.tolve.app/logs/tolve.log"; }
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

TEST(LogEntry, IsBracketedSecondsLevelAndMessage) {
    EXPECT_EQ(logEntry(1700000000, "error", "boom"), "[1700000000] [error] boom\n");
    EXPECT_EQ(logEntry(0, "", ""), "[0] [] \n");
    // Negative stamps are clamped to 0. The message is written as given with one newline added, so
    // a message ending in a newline leaves an empty line.
    EXPECT_EQ(logEntry(-5, "warn", "before 1970"), "[0] [warn] before 1970\n");
    EXPECT_EQ(logEntry(7, "错误", "a\nb\n"), "[7] [错误] a\nb\n\n");
}

TEST_F(LogFile, AppendsEntriesAndKeepsEarlierOnes) {
    const std::int64_t before = now();
    EXPECT_EQ(asPair(call("append_log", {{"level", "error"}, {"message", "boom"}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("append_log", {{"level", ""}, {"message", "stack\n  at f\n  at g"}})), okJson(nullptr));
    EXPECT_EQ(asPair(call("append_log", {{"level", "info"}, {"message", ""}})), okJson(nullptr));
    const std::int64_t after = now();

    const std::string text = readBytes(logFile());
    // The regex must match the whole file, so leftover content or an extra entry fails. Each stamp
    // must fall between the seconds read before and after the calls.
    const std::regex shape(R"(\[(\d+)\] \[error\] boom\n\[(\d+)\] \[\] stack\n  at f\n  at g\n\[(\d+)\] \[info\] \n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, shape)) << text;
    for (int i = 1; i <= 3; ++i) {
        const std::int64_t stamp = std::stoll(match[i]);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(match[i].str(), std::to_string(stamp));  // no leading zeros
    }
}

TEST_F(LogFile, AnswersNullWhenNothingCanBeWritten) {
    // The writes are blocked in turn by a plain file where the logs folder belongs, then by a
    // folder where the log belongs, then by having no home at all. Each entry is lost, yet the
    // call answers null and the blocking file keeps its bytes.
    writeBytes(root_ / "home/state/com.tolve.app/logs", "a file where the folder belongs");
    EXPECT_EQ(asPair(call("append_log", {{"level", "error"}, {"message", "lost"}})), okJson(nullptr));
    EXPECT_EQ(readBytes(root_ / "home/state/com.tolve.app/logs"), "a file where the folder belongs");

    fs::remove(root_ / "home/state/com.tolve.app/logs");
    fs::create_directories(logFile());  // a folder where the file belongs
    EXPECT_EQ(asPair(call("append_log", {{"level", "error"}, {"message", "lost"}})), okJson(nullptr));

    unsetEnv("XDG_STATE_HOME");
    unsetEnv("HOME");
    EXPECT_EQ(asPair(call("append_log", {{"level", "error"}, {"message", "lost"}})), okJson(nullptr));
}

TEST_F(LogFile, FollowsTheXdgDefault) {
    // Without XDG_STATE_HOME, the state folder falls back to $HOME/.local/state.
    unsetEnv("XDG_STATE_HOME");
    EXPECT_EQ(asPair(call("append_log", {{"level", "error"}, {"message", "x"}})), okJson(nullptr));
    EXPECT_TRUE(readBytes(root_ / "home/.local/state/com.tolve.app/logs/tolve.log").ends_with("] [error] x\n"));
}

}  // namespace
}  // namespace tolve
