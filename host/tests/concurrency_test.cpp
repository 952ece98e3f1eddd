#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::okJson;
using testing::writeBytes;

class AsyncCommands : public testing::TempFolderTest {};

// A backup read blocks on a pipe that nobody writes yet; while it is under way, a listing
// and a backup write on another thread run to completion. Commands that serialised each
// other would never get there.
TEST_F(AsyncCommands, RunSideBySide) {
    const fs::path folder = root_ / "home/data/com.tolve.app";
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo((folder / "backup.json").c_str(), 0600), 0);
    writeBytes(at("tree/a.md"), "");

    auto read = std::async(std::launch::async, [&] { return call("read_backup_file"); });

    auto listing = std::async(std::launch::async, [&] { return call("list_dir_files", {{"path", at("tree")}}); });
    EXPECT_EQ(asPair(listing.get()), okJson(testing::Json::array({{{"path", at("tree/a.md")}, {"is_dir", false}}})));
    EXPECT_EQ(read.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    const int pipe = open((folder / "backup.json").c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(write(pipe, "[]", 2), 2);
    close(pipe);
    EXPECT_EQ(asPair(read.get()), okJson("[]"));
}

}  // namespace
}  // namespace tolve
