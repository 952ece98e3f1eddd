/*
 * Tables of paths for validate_path, checked in both the Windows and Posix flavours. Each case
 * names the message for the first rule the path breaks, or is empty when the path passes. A second
 * test sends a relative path to every path-taking command through dispatch. It checks that each
 * one fails with the relative-path message and leaves nothing new in the temporary root.
 */
#include <gtest/gtest.h>

#include <string>

#include "path_policy.h"
#include "test_support.h"

namespace tolve {
namespace {

struct PolicyCase {
    PathFlavour flavour;
    std::string path;
    std::string verdict;  // empty: the path passes
};

// Lets gtest name a failing parameter by flavour and path instead of printing raw bytes.
std::ostream& operator<<(std::ostream& out, const PolicyCase& c) {
    return out << (c.flavour == PathFlavour::Windows ? "windows " : "posix ") << c.path;
}

class PathPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PathPolicy, GivesTheFirstBrokenRule) {
    const PolicyCase& c = GetParam();
    // value_or turns a passing path into the empty string, so it compares equal to an empty
    // verdict.
    EXPECT_EQ(validate_path(c.path, c.flavour).value_or(""), c.verdict);
}

const std::string kRelative = "只支持绝对路径";
const std::string kDots = "路径不能包含 ..";
const std::string kVerbatim = "不支持的路径格式";
const std::string kUnc = "不支持 UNC 网络路径";
const std::string kSystem = "不允许访问系统目录";
constexpr auto W = PathFlavour::Windows;
constexpr auto P = PathFlavour::Posix;

INSTANTIATE_TEST_SUITE_P(Windows, PathPolicy, ::testing::Values(
    PolicyCase{W, R"(D:\notes\a.md)", ""},
    PolicyCase{W, "D:/notes/a.md", ""},
    PolicyCase{W, R"(C:\a..b\c.md)", ""},
    PolicyCase{W, R"(D:\Windows\a.md)", ""},
    PolicyCase{W, R"(C:\ProgramData\a.md)", ""},
    PolicyCase{W, R"(notes\a.md)", kRelative},
    PolicyCase{W, "a.md", kRelative},
    PolicyCase{W, "", kRelative},
    PolicyCase{W, R"(\notes\a.md)", kRelative},
    PolicyCase{W, "/notes/a.md", kRelative},
    PolicyCase{W, "C:a.md", kRelative},
    PolicyCase{W, "C:", kRelative},
    PolicyCase{W, R"(C:\a\..\b.md)", kDots},
    PolicyCase{W, R"(C:\a\..)", kDots},
    PolicyCase{W, "C:/a/../b.md", kDots},
    PolicyCase{W, R"(\\server\..\a.md)", kDots},
    PolicyCase{W, R"(\\?\C:\a.md)", kVerbatim},
    PolicyCase{W, "//?/C:/a.md", kVerbatim},
    PolicyCase{W, R"(\\server\share\a.md)", kUnc},
    PolicyCase{W, "//server/share/a.md", kUnc},
    PolicyCase{W, R"(\\.\COM1)", kUnc},
    PolicyCase{W, "c:/Program Files (x86)/x.md", kSystem},
    PolicyCase{W, R"(C:\Program Files\x.md)", kSystem},
    PolicyCase{W, R"(C:\windows.old\a.md)", kSystem},
    PolicyCase{W, R"(C:\WINDOWS\a.md)", kSystem},
    PolicyCase{W, R"(C:\Windowsfiles\a.md)", kSystem},
    PolicyCase{W, R"(c:/windows)", kSystem}));

// On Posix the system folders are whole top-level components, so /etcetera and /home/me/etc pass.
// They are judged after . segments and a doubled leading slash are dropped, so //etc/./passwd is
// refused. A backslash is an ordinary character here, so a\..\b.md has no .. segment.
INSTANTIATE_TEST_SUITE_P(Posix, PathPolicy, ::testing::Values(
    PolicyCase{P, "/home/me/notes/a.md", ""},
    PolicyCase{P, "/", ""},
    PolicyCase{P, "/home/a..b/c.md", ""},
    PolicyCase{P, "/etcetera/a.md", ""},
    PolicyCase{P, "/home/me/etc/a.md", ""},
    PolicyCase{P, "/usrlocal/a.md", ""},
    PolicyCase{P, "//server/share/a.md", ""},
    PolicyCase{P, R"(/home/me/a\..\b.md)", ""},
    PolicyCase{P, "notes/a.md", kRelative},
    PolicyCase{P, "./a.md", kRelative},
    PolicyCase{P, "", kRelative},
    PolicyCase{P, R"(C:\notes\a.md)", kRelative},
    PolicyCase{P, "~/a.md", kRelative},
    PolicyCase{P, "/home/me/../b.md", kDots},
    PolicyCase{P, "/home/me/..", kDots},
    PolicyCase{P, "/etc/../home/a.md", kDots},
    PolicyCase{P, "/etc", kSystem},
    PolicyCase{P, "/etc/passwd", kSystem},
    PolicyCase{P, "/usr/share/doc/a.md", kSystem},
    PolicyCase{P, "//etc/./passwd", kSystem},
    PolicyCase{P, "/./bin/sh", kSystem},
    PolicyCase{P, "/proc/self/environ", kSystem},
    PolicyCase{P, "/bin", kSystem},
    PolicyCase{P, "/boot/", kSystem},
    PolicyCase{P, "/dev/null", kSystem},
    PolicyCase{P, "/lib/x", kSystem},
    PolicyCase{P, "/lib32/x", kSystem},
    PolicyCase{P, "/lib64/x", kSystem},
    PolicyCase{P, "/sbin/x", kSystem},
    PolicyCase{P, "/sys/x", kSystem}));

// Every command with a path refuses before touching the disk, including the shell commands.
class PolicyFirst : public testing::TempFolderTest {};

TEST_F(PolicyFirst, EveryPathCommandRefusesBeforeWorking) {
    const std::string relative = "notes/a.md";
    const std::vector<std::pair<std::string, testing::Json>> calls = {
        {"read_file_content", {{"path", relative}}},
        {"write_file_content", {{"path", relative}, {"content", "x"}}},
        {"path_info", {{"path", relative}}},
        {"list_dir_files", {{"path", relative}}},
        {"create_file", {{"path", relative}}},
        {"create_dir", {{"path", relative}}},
        {"delete_file", {{"path", relative}}},
        {"rename_file", {{"path", relative}, {"newName", "b.md"}}},
        {"read_image_file", {{"path", relative}}},
        {"save_image_file", {{"path", relative}, {"data", testing::Json::array({1})}}},
        {"reveal_in_explorer", {{"path", relative}}},
        {"open_in_default_app", {{"path", relative}}},
        {"file_stamp", {{"path", relative}}},
        {"watch_files", {{"paths", {at("a.md"), relative}}}},
    };
    // PATH names an empty folder and the root is the current directory. So a command that skipped
    // the check could start no program, and any relative file it wrote would show up in namesIn.
    setEnv("PATH", at("empty-bin"));  // nothing could be started anyway
    fs::current_path(root_);
    for (const auto& [name, args] : calls) {
        EXPECT_EQ(testing::asPair(call(name, args)), testing::failed(kRelative)) << name;
    }
    EXPECT_EQ(testing::namesIn(root_), std::vector<std::string>{"home"});
}

}  // namespace
}  // namespace tolve
