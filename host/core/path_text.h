#pragma once
// Paths as the page writes them: UTF-8 text whose separators depend on the path flavour.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "path_flavour.h"

namespace tolve {

// The separator a flavour joins with: backslash on Windows, slash on POSIX.
char pathSeparator(PathFlavour flavour);

bool isPathSeparator(char c, PathFlavour flavour);

// dir joined with name by the flavour's separator (none added when dir already ends with one).
std::string joinPath(std::string_view dir, std::string_view name, PathFlavour flavour);

// The folder that holds path, or nullopt for a root such as C:\ or /.
std::optional<std::string> parentPath(std::string_view path, PathFlavour flavour);

// Page path text to a path the file system takes, and a file system name back to UTF-8
// (parts that are not valid Unicode become U+FFFD).
std::filesystem::path toFsPath(std::string_view utf8);
std::string utf8Name(const std::filesystem::path& path);

}  // namespace tolve
