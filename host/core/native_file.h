#pragma once
// The few file operations where the standard library cannot report the system's own error
// or cannot flush: whole-file reads and writes, exclusive creation, single folder creation.

#include <filesystem>
#include <string>
#include <string_view>

#include "fallible.h"

namespace tolve {

namespace fs = std::filesystem;

// The file's bytes, read whole.
Fallible<std::string> readWholeFile(const fs::path& path);

enum class Durability { Buffered, Flushed };

// Creates the file or empties it, then writes bytes. Flushed waits until the bytes are on
// stable storage, so that a following rename cannot expose an empty or partial file.
MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability);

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
