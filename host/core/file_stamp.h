#pragma once
// A file's stamp: its modification time and size. Two readings that differ mean the file was
// written, replaced or truncated in between; the page compares the stamp it last read or wrote
// with the one on disk before it saves, and the file watch reports a file whose stamp moved.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tolve {

struct FileStamp {
    // Nanoseconds since 1970 (UTC).
    std::int64_t modifiedNs = 0;
    std::uintmax_t size = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path, following links; nullopt when there is no file there (missing,
// a folder, or attributes that cannot be read).
std::optional<FileStamp> readFileStamp(const std::filesystem::path& path);

}  // namespace tolve
