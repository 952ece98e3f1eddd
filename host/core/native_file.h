#pragma once
// The few file operations where the standard library cannot report the system's own error
// or cannot flush: whole-file reads and writes, exclusive creation, single folder creation.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fallible.h"

namespace tolve {

namespace fs = std::filesystem;

// Reads and writes open only regular files: a pipe, socket or device is refused before it is
// opened (opening a pipe waits for its other end; opening a device may act on it). A folder
// is opened and its read fails as the system says.

// The file's bytes, read whole.
Fallible<std::string> readWholeFile(const fs::path& path);

enum class Durability { Buffered, Flushed };

// What a file that is replaced hands on to its replacement: permission bits and owner.
struct FileAccess {
    unsigned mode = 0;  // permission bits, set-id and sticky bits included
    long long owner = -1;
    long long group = -1;
};

// Creates the file or empties it, then writes bytes. Flushed waits until the bytes are on
// stable storage, so that a following rename cannot expose an empty or partial file. With
// `access`, the file takes those permission bits and, where the system allows, that owner
// before any byte is written; without, it gets the system's default for a new file.
MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability,
                            const FileAccess* access = nullptr);

// What a save must know of the file it replaces: nullopt when nothing is there. Fails with the
// system's text for a folder ("Is a directory"), for a file the user may not write and for
// anything that cannot be looked at; and for what is not a regular file.
Fallible<std::optional<FileAccess>> replaceableFile(const fs::path& path);

// Creates an empty file; fails when anything already has that name.
MaybeFailure createNewFile(const fs::path& path);

// Creates exactly one folder; fails when its parent is missing or the name is taken.
MaybeFailure createOneFolder(const fs::path& path);

// Flushes a folder's entries (after a rename inside it); does nothing where the system
// cannot flush folders.
void flushFolderEntries(const fs::path& folder);

// Appends bytes in one write, creating the file when missing; others may read, write or
// delete it meanwhile.
MaybeFailure appendToFile(const fs::path& path, std::string_view bytes);

}  // namespace tolve
