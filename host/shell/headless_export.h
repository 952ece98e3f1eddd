#pragma once
// Exporting a document from the command line (`tolve --export-html IN [OUT]`, `--export-pdf IN
// [OUT]`) with no window: the page is loaded into a web engine page that is never shown, given
// the job, and followed until it is done; a PDF is printed by the engine and written here.

#include <optional>
#include <string>

#include "launch_options.h"

namespace tolve {

// The failure of a request that can be told before any of the web engine starts: an input that
// cannot be read, a target that cannot be written. The text is the program's one-line message.
std::optional<std::string> exportRequestFailure(const ExportRequest& request);

// Without a display the export still runs: Qt draws offscreen unless told otherwise. Call
// before the application object is made.
void prepareExportEnvironment();

// Runs the export in the application's event loop; returns the program's exit status, 0 or 1
// (with the one-line message written to standard error).
int runHeadlessExport(const ExportRequest& request);

// Writes "导出失败: <message>" as one line to standard error.
void reportExportFailure(const std::string& message);

}  // namespace tolve
