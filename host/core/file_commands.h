#pragma once
// The commands on documents, images and folders. Paths have passed the path policy already.

#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"

namespace tolve {

CommandOutcome readFileContent(std::string_view path);
CommandOutcome writeFileContent(std::string_view path, std::string_view content);
CommandOutcome pathInfo(std::string_view path);
CommandOutcome createFile(std::string_view path);
CommandOutcome createDir(std::string_view path);
CommandOutcome deleteFile(std::string_view path);
CommandOutcome renameFile(std::string_view path, std::string_view newName, PathFlavour flavour);
CommandOutcome readImageFile(std::string_view path);
CommandOutcome saveImageFile(std::string_view path, const std::vector<unsigned char>& bytes);
// {modified: milliseconds since 1970, size: bytes} of the file, or null when there is no file.
CommandOutcome fileStamp(std::string_view path);
// Hands the list of files to watch to the environment's watch, when there is one.
CommandOutcome watchFiles(const std::vector<std::string>& paths, const HostEnvironment& env);

}  // namespace tolve
