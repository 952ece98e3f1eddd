/*
 * Reads a regular file's modification time and size through std::filesystem, converting the file
 * clock to system time in nanoseconds; any error, or anything but a regular file, yields nullopt.
 */
#include "file_stamp.h"

#include <chrono>

namespace tolve {

namespace fs = std::filesystem;

std::optional<FileStamp> readFileStamp(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return std::nullopt;
    const auto sinceEpoch = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    return FileStamp{std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count(), size};
}

}  // namespace tolve
