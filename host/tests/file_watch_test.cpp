#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include <QCoreApplication>

#include "file_watch.h"
#include "test_support.h"

namespace tolve {
namespace {

using namespace std::chrono_literals;
using testing::writeBytes;

// The watch reports through the event loop of the thread that made it.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "tolve_core_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

class FileWatchTest : public testing::TempFolderTest {
protected:
    // Before the fixture, whose watch needs the application to exist.
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        TempFolderTest::SetUp();
        watch_.onChanged([this](const std::string& path) { reports_.insert(path); });
    }

    // Runs the event loop until the condition holds, for at most a few seconds.
    static bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return condition();
    }

    // Runs `change`, then waits for the report of `path`.
    bool reported(const std::string& path, const std::function<void()>& change) {
        reports_.clear();
        change();
        return pumpUntil([&] { return reports_.count(path) > 0; });
    }

    // Lets the events of the last changes arrive, so that none of them is reported later.
    void settle() { pumpUntil([] { return false; }, 300ms); }

    FileWatch watch_{20ms};
    std::set<std::string> reports_;
};

TEST_F(FileWatchTest, HearsEveryWayAnotherProgramSavesAndOnlyTheFileThatChanged) {
    const std::string a = at("a.md"), b = at("b.txt");
    writeBytes(a, "one");
    writeBytes(b, "untouched");
    watch_.setPaths({a, b});
    std::set<std::string> all;
    const auto step = [&](const char* what, const std::function<void()>& change) {
        EXPECT_TRUE(reported(a, change)) << what;
        all.insert(reports_.begin(), reports_.end());
    };

    step("written in place", [&] { writeBytes(a, "written in place"); });
    // A new file renamed over the old one: a new inode, which later writes reach too.
    step("replaced", [&] {
        writeBytes(a + ".tmp", "replaced");
        fs::rename(a + ".tmp", a);
    });
    step("written after the replace", [&] { writeBytes(a, "written after the replace"); });
    step("deleted", [&] { fs::remove(a); });
    step("made again", [&] { writeBytes(a, "made again"); });
    step("written again", [&] { writeBytes(a, "and written again"); });
    settle();
    all.insert(reports_.begin(), reports_.end());
    EXPECT_EQ(all.count(b), 0u);
}

TEST_F(FileWatchTest, FollowsTheListItIsGiven) {
    const std::string a = at("a.md"), later = at("sub/later.md");
    writeBytes(a, "one");
    fs::create_directories(at("sub"));
    watch_.setPaths({a});
    watch_.setPaths({later});

    EXPECT_TRUE(reported(later, [&] { writeBytes(later, "appeared"); }));
    reports_.clear();
    writeBytes(a, "no longer watched");
    settle();
    EXPECT_TRUE(reports_.empty());

    // A file that stays in the list keeps the stamp it had: a change made meanwhile still shows.
    watch_.setPaths({later, a});
    EXPECT_TRUE(reported(later, [&] {
        writeBytes(later, "changed while the list changes");
        watch_.setPaths({a, later});
    }));
}

}  // namespace
}  // namespace tolve
