/*
 * Formats log lines and appends them to tolve.log in the log folder, creating that folder first.
 * Every outcome of appendLog, whether the entry was written or not, is the same null answer to the
 * page.
 */
#include "log_file.h"

#include <algorithm>
#include <chrono>

#include "command_reply.h"
#include "known_folders.h"
#include "native_file.h"

namespace tolve {

std::string logEntry(std::int64_t secondsSinceEpoch, std::string_view level, std::string_view message) {
    // A clock set before the epoch is clamped to 0, so the first bracket never shows a negative
    // count.
    std::string entry = "[" + std::to_string(std::max<std::int64_t>(secondsSinceEpoch, 0)) + "] [";
    entry += level;
    entry += "] ";
    entry += message;
    entry += '\n';
    return entry;
}

CommandOutcome appendLog(std::string_view level, std::string_view message) {
    auto folder = logFolder();
    if (!folder.ok()) return answerNull();
    std::error_code error;
    fs::create_directories(folder.value(), error);
    if (error) return answerNull();

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    appendToFile(folder.value() / "tolve.log", logEntry(seconds, level, message));  // failure stays silent
    return answerNull();
}

}  // namespace tolve
