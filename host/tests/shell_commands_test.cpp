#include <gtest/gtest.h>

#include <sys/stat.h>

#include "test_support.h"

namespace tolve {
namespace {

using testing::asPair;
using testing::failed;
using testing::okJson;
using testing::readBytes;
using testing::writeBytes;

// Stand-ins for the desktop's programs, found first on PATH: each records its arguments,
// one per line, and exits with the given status.
class ShellCommands : public testing::TempFolderTest {
protected:
    void installProgram(const std::string& name, int exitStatus) {
        const fs::path program = root_ / "bin" / name;
        // The script writes to a .tmp name and then renames it, so argumentsOf never reads a
        // half-written record. printf with %s and "$@" puts each argument on its own line,
        // unaltered.
        writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\nexit " +
                                std::to_string(exitStatus) + "\n");
        fs::permissions(program, fs::perms::owner_all);
        setEnv("PATH", (root_ / "bin").string() + ":/usr/bin:/bin");
    }
    // The arguments a stand-in was started with, once it has run.
    std::string argumentsOf(const std::string& name) {
        const fs::path record = root_ / "bin" / (name + ".args");
        if (!testing::eventually([&] { return fs::exists(record); })) return "(never started)";
        return readBytes(record);
    }
};

TEST_F(ShellCommands, OpenUrlTakesOnlyWebAddresses) {
    installProgram("xdg-open", 0);
    for (const char* url : {"mailto:a@b.c", "www.example.com", "HTTPS://example.com", "Http://example.com",
                            "file:///etc/passwd", "javascript:alert(1)", " https://example.com", ""}) {
        EXPECT_EQ(asPair(call("open_url", {{"url", url}})), failed("不支持的链接")) << url;
    }
    EXPECT_EQ(asPair(call("open_url", {{"url", "https://example.com/a b?q=1&r=2"}})), okJson(nullptr));
    // The accepted address reaches the opener as one argument, spaces and query included.
    EXPECT_EQ(argumentsOf("xdg-open"), "https://example.com/a b?q=1&r=2\n");
}

TEST_F(ShellCommands, BareSchemePassesTheRule) {
    installProgram("xdg-open", 0);
    EXPECT_EQ(asPair(call("open_url", {{"url", "http://"}})), okJson(nullptr));
    EXPECT_EQ(argumentsOf("xdg-open"), "http://\n");
}

TEST_F(ShellCommands, OpenInDefaultAppPassesThePathAsOneArgument) {
    installProgram("xdg-open", 0);
    writeBytes(at("my pics/a b.png"), "");
    EXPECT_EQ(asPair(call("open_in_default_app", {{"path", at("my pics/a b.png")}})), okJson(nullptr));
    EXPECT_EQ(argumentsOf("xdg-open"), at("my pics/a b.png") + "\n");
}

TEST_F(ShellCommands, RevealAsksTheFileManagerToSelectTheItem) {
    installProgram("dbus-send", 0);
    installProgram("xdg-open", 0);
    EXPECT_EQ(asPair(call("reveal_in_explorer", {{"path", at("my notes/a,b.md")}})), okJson(nullptr));
    // The item is sent as a file URI with its path percent-encoded: a space becomes %20 and a
    // comma %2C.
    const std::string uri = "file://" + at("my%20notes/a%2Cb.md");
    EXPECT_EQ(argumentsOf("dbus-send"),
              "--session\n--print-reply\n--dest=org.freedesktop.FileManager1\n/org/freedesktop/FileManager1\n"
              "org.freedesktop.FileManager1.ShowItems\narray:string:" + uri + "\nstring:\n");
    // When the file manager call succeeds, the opener is never started.
    EXPECT_FALSE(fs::exists(root_ / "bin/xdg-open.args"));
}

TEST_F(ShellCommands, RevealOpensTheFolderWhenNoFileManagerAnswers) {
    installProgram("dbus-send", 1);
    installProgram("xdg-open", 0);
    // The path holds shell command syntax. The parent folder reaches the opener as a plain
    // argument and the command inside never runs, so no file appears.
    EXPECT_EQ(asPair(call("reveal_in_explorer", {{"path", at("my notes/$(touch pwned).md")}})), okJson(nullptr));
    EXPECT_EQ(argumentsOf("xdg-open"), at("my notes") + "\n");
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

// Nothing to show the file: no file manager answers and no opener exists, or the opener finds
// no program. The user is told, rather than waiting for a window that never comes.
TEST_F(ShellCommands, RevealFailsWhenNothingCanShowTheFile) {
    setEnv("PATH", at("no-programs-here"));
    EXPECT_EQ(asPair(call("reveal_in_explorer", {{"path", at("a.md")}})),
              failed("No such file or directory (os error 2)"));

    installProgram("dbus-send", 1);
    installProgram("xdg-open", 3);
    EXPECT_EQ(asPair(call("reveal_in_explorer", {{"path", at("notes/a.md")}})),
              failed("没有可以显示该文件的程序（xdg-open 结束状态 3）"));
    EXPECT_EQ(argumentsOf("xdg-open"), at("notes") + "\n");
}

TEST_F(ShellCommands, AProgramThatCannotStartIsAnOsFailure) {
    setEnv("PATH", at("no-programs-here"));
    EXPECT_EQ(asPair(call("open_in_default_app", {{"path", at("a.md")}})),
              failed("No such file or directory (os error 2)"));
    EXPECT_EQ(asPair(call("open_url", {{"url", "https://example.com"}})),
              failed("No such file or directory (os error 2)"));
}

TEST_F(ShellCommands, VersionIsFixed) {
    EXPECT_EQ(asPair(call("get_app_version")), okJson("1.0.3"));
}

TEST_F(ShellCommands, LaunchFileIsTheFirstArgumentUnlessItIsAnOption) {
    const std::vector<std::pair<std::vector<std::string>, testing::Json>> cases = {
        {{"/opt/tolve/tolve"}, nullptr},
        {{}, nullptr},
        {{"/opt/tolve/tolve", "/home/me/a.md", "/home/me/b.md"}, "/home/me/a.md"},
        {{"/opt/tolve/tolve", "--no-sandbox", "/home/me/a.md"}, nullptr},
        {{"/opt/tolve/tolve", "-x"}, "-x"},
        {{"/opt/tolve/tolve", "relative/a.md"}, "relative/a.md"},
        {{"/opt/tolve/tolve", "bad\xFFname.md"}, "bad\uFFFDname.md"},
    };
    for (const auto& [line, expected] : cases) {
        // The first argument after the program is returned as given, whether relative or
        // single-dash, unless it starts with --. Bytes that are not valid UTF-8 become U+FFFD.
        commandLine_ = line;
        EXPECT_EQ(asPair(call("get_launch_file")), okJson(expected)) << ::testing::PrintToString(line);
        EXPECT_EQ(asPair(call("get_launch_file")), okJson(expected));  // nothing is consumed
    }
    // With no commandLine callback at all, the answer is null as well.
    env_.commandLine = nullptr;
    EXPECT_EQ(asPair(call("get_launch_file")), okJson(nullptr));
}

}  // namespace
}  // namespace tolve
