#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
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

// A backup read waits on a file that another holder has leased (as a file server does) until
// the lease is given up; while it waits, a listing on another thread runs to completion.
// Commands that serialised each other would never get there.
TEST_F(AsyncCommands, RunSideBySide) {
    const fs::path folder = root_ / "home/data/com.tolve.app";
    writeBytes(folder / "backup.json", "[]");
    writeBytes(at("tree/a.md"), "");
    // The holder is told of a wish to open through SIGIO, whose default would end the tests.
    const auto previous = signal(SIGIO, SIG_IGN);
    const int held = open((folder / "backup.json").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(fcntl(held, F_SETLEASE, F_WRLCK), 0) << "leases are needed here";

    auto read = std::async(std::launch::async, [&] { return call("read_backup_file"); });

    auto listing = std::async(std::launch::async, [&] { return call("list_dir_files", {{"path", at("tree")}}); });
    EXPECT_EQ(asPair(listing.get()), okJson(testing::Json::array({{{"path", at("tree/a.md")}, {"is_dir", false}}})));
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

    ASSERT_EQ(fcntl(held, F_SETLEASE, F_UNLCK), 0);
    close(held);
    EXPECT_EQ(asPair(read.get()), okJson("[]"));
    signal(SIGIO, previous);
}

}  // namespace
}  // namespace tolve
