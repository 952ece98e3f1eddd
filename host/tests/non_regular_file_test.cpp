#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::Json;
using testing::okJson;
using testing::writeBytes;

class NonRegularFiles : public testing::TempFolderTest {
protected:
    void makeSocket(const fs::path& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::copy_n(path.c_str(), path.string().size(), address.sun_path);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        sockets_.push_back(fd);
    }
    void TearDown() override {
        for (int fd : sockets_) close(fd);
        TempFolderTest::TearDown();
    }

private:
    std::vector<int> sockets_;
};

// A pipe would hold every read and write until its other end opened (forever, with nobody
// there), a device would be read or written for real: each is refused at once, and is still
// there afterwards. (/dev itself is outside the path policy; a link leads to it here.)
TEST_F(NonRegularFiles, AreRefusedByReadsAndWritesWithoutWaiting) {
    ASSERT_EQ(mkfifo(at("pipe.md").c_str(), 0600), 0);
    makeSocket(at("socket.md"));
    fs::create_symlink("/dev/null", at("device.md"));
    const auto refused = failed("不是普通文件");
    for (const char* name : {"pipe.md", "socket.md", "device.md"}) {
        SCOPED_TRACE(name);
        const std::string path = at(name);
        const auto typeBefore = fs::status(path).type();
        EXPECT_EQ(asPair(call("read_file_content", {{"path", path}})), refused);
        EXPECT_EQ(asPair(call("read_image_file", {{"path", path}})), refused);
        EXPECT_EQ(asPair(call("write_file_content", {{"path", path}, {"content", "x"}})), refused);
        EXPECT_EQ(asPair(call("save_image_file", {{"path", path}, {"data", {1, 2}}})), refused);
        EXPECT_EQ(fs::status(path).type(), typeBefore);
    }
    EXPECT_EQ(testing::namesIn(root_), (std::vector<std::string>{"device.md", "home", "pipe.md", "socket.md"}));

    // A backup that is a pipe is no backup to wait for either.
    const fs::path backup = root_ / "home/data/com.tolve.app/backup.json";
    fs::create_directories(backup.parent_path());
    ASSERT_EQ(mkfifo(backup.c_str(), 0600), 0);
    EXPECT_EQ(asPair(call("read_backup_file")), refused);
}

TEST_F(NonRegularFiles, AreLeftOutOfListings) {
    writeBytes(at("tree/real.md"), "");
    ASSERT_EQ(mkfifo(at("tree/pipe.md").c_str(), 0600), 0);
    makeSocket(at("tree/socket.md"));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree")}})),
              okJson(Json::array({{{"path", at("tree/real.md")}, {"is_dir", false}}})));
    EXPECT_EQ(asPair(call("list_dir_files", {{"path", at("tree/pipe.md")}})),
              failed("Not a directory (os error 20)"));
}

}  // namespace
}  // namespace tolve
