#pragma once
// The program's command line, read in one place: what to do (open the window, or print the
// version or the help and end) and which document to open. Options are matched exactly;
// others (those of Qt and its web engine) are left to their owners.

#include <optional>
#include <string>
#include <vector>

namespace tolve {

enum class LaunchAction { OpenWindow, PrintVersion, PrintHelp };

struct LaunchOptions {
    LaunchAction action = LaunchAction::OpenWindow;
    // The first argument after the program path, unless it is an option (begins with "--").
    std::optional<std::string> document;
};

// `commandLine` starts with the program path.
LaunchOptions parseLaunchOptions(const std::vector<std::string>& commandLine);

// The command line with its document argument made absolute against `workingFolder`, so that
// `tolve notes.md` names the file in the folder the program was started in, whatever the
// working folder is later. An absolute argument is left as it is.
std::vector<std::string> withAbsoluteDocument(std::vector<std::string> commandLine, const std::string& workingFolder);

// What --version and --help print, each ending with a line break.
std::string versionText();
std::string helpText();

}  // namespace tolve
