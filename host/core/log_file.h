#pragma once
// The page's log, appended to a plain text file that outlives the page.

#include <cstdint>
#include <string>
#include <string_view>

#include "command_table.h"

namespace tolve {

// "[seconds] [level] message\n", nothing escaped.
std::string logEntry(std::int64_t secondsSinceEpoch, std::string_view level, std::string_view message);

// Appends one entry to tolve.log. Never fails: an entry that cannot be written is lost.
CommandOutcome appendLog(std::string_view level, std::string_view message);

}  // namespace tolve
