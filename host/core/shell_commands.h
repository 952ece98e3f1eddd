#pragma once
// Commands that hand things to the rest of the desktop: file manager, browser, version and
// the document named on the command line.

#include <string_view>

#include "command_table.h"

namespace tolve {

inline constexpr std::string_view kAppVersion = "1.0.3";

CommandOutcome revealInExplorer(std::string_view path, PathFlavour flavour);
CommandOutcome openInDefaultApp(std::string_view path);
CommandOutcome openUrl(std::string_view url);
CommandOutcome getAppVersion();
CommandOutcome getLaunchFile(const HostEnvironment& env);

}  // namespace tolve
