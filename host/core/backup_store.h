#pragma once
// The backup of the open tabs: one file per user, holding exactly the text last written.
// All three commands run on a worker thread and may overlap with each other.

#include <filesystem>
#include <string_view>

#include "command_table.h"
#include "fallible.h"

namespace tolve {

// backup.json in the user's data folder, creating the folder when missing.
Fallible<std::filesystem::path> backup_file_path();

CommandOutcome writeBackupFile(std::string_view content);
CommandOutcome readBackupFile();
CommandOutcome clearBackupFile();

}  // namespace tolve
