#include "launch_options.h"

#include <filesystem>

#include "path_text.h"
#include "shell_commands.h"
#include "utf8_text.h"

namespace tolve {

LaunchOptions parseLaunchOptions(const std::vector<std::string>& commandLine) {
    LaunchOptions options;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& argument = commandLine[i];
        if (argument == "--version") {
            options.action = LaunchAction::PrintVersion;
        } else if (argument == "--help" || argument == "-h") {
            options.action = LaunchAction::PrintHelp;
        }
    }
    if (commandLine.size() >= 2 && !commandLine[1].starts_with("--") && commandLine[1] != "-h") {
        options.document = commandLine[1];
    }
    return options;
}

std::vector<std::string> withAbsoluteDocument(std::vector<std::string> commandLine, const std::string& workingFolder) {
    if (!parseLaunchOptions(commandLine).document || commandLine[1].empty()) return commandLine;
    const std::filesystem::path document = toFsPath(commandLine[1]);
    if (document.is_absolute()) return commandLine;
    // "notes/../a.md" and "./a.md" become plain paths, which the path policy takes.
    const std::filesystem::path absolute = (toFsPath(workingFolder) / document).lexically_normal();
    commandLine[1] = utf8Name(absolute);
    return commandLine;
}

std::string versionText() {
    return "tolve " + std::string(kAppVersion) + "\n";
}

std::string helpText() {
    return "用法: tolve [文件]\n"
           "以所见即所得的方式编辑 Markdown 或文本文件（.md、.markdown、.txt）；给出的文件在启动时打开。\n"
           "\n"
           "选项:\n"
           "  -h, --help     显示此帮助并退出\n"
           "      --version  显示版本号并退出\n";
}

}  // namespace tolve
