#pragma once
// The program's command line, read in one place: what to do (open the window, print the version
// or the help and end, or export a document without a window) and which document to open.
// Options are matched exactly; others (those of Qt and its web engine) are left to their owners.

#include <optional>
#include <string>
#include <vector>

#include "fallible.h"

namespace tolve {

enum class LaunchAction { OpenWindow, PrintVersion, PrintHelp, Export };

enum class ExportFormat { Html, Pdf };

// `--export-html IN [OUT]` or `--export-pdf IN [OUT]`, paths absolute.
struct ExportRequest {
    ExportFormat format = ExportFormat::Html;
    std::string input;
    std::string output;
};

struct LaunchOptions {
    LaunchAction action = LaunchAction::OpenWindow;
    // The first argument after the program path, unless it is an option (begins with "--").
    std::optional<std::string> document;
};

// `commandLine` starts with the program path.
LaunchOptions parseLaunchOptions(const std::vector<std::string>& commandLine);

// The export the command line asks for, its paths made absolute against `workingFolder`; the
// output defaults to the input with the format's extension in place of its own. A malformed
// request fails with the one-line message the program prints.
Fallible<ExportRequest> exportRequest(const std::vector<std::string>& commandLine, const std::string& workingFolder);

// The command line with its document argument made absolute against `workingFolder`, so that
// `tolve notes.md` names the file in the folder the program was started in, whatever the
// working folder is later. An absolute argument is left as it is.
std::vector<std::string> withAbsoluteDocument(std::vector<std::string> commandLine, const std::string& workingFolder);

// What --version and --help print, each ending with a line break.
std::string versionText();
std::string helpText();

}  // namespace tolve
