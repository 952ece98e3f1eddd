#pragma once
// The per-user folders of the host, read from the environment on every call so that a
// changed HOME or XDG variable (as in the tests) takes effect at once.
//   Windows: %APPDATA%\com.tolve.app and %LOCALAPPDATA%\com.tolve.app\logs
//   elsewhere: $XDG_DATA_HOME/com.tolve.app and $XDG_STATE_HOME/com.tolve.app/logs,
//   with the XDG defaults ~/.local/share and ~/.local/state.

#include <filesystem>

#include "fallible.h"

namespace tolve {

// The user's data folder itself (APPDATA, or XDG_DATA_HOME); the trash lives below it.
Fallible<std::filesystem::path> userDataFolder();

// The folder that holds backup.json (not created here).
Fallible<std::filesystem::path> backupFolder();

// The folder that holds tolve.log (not created here).
Fallible<std::filesystem::path> logFolder();

}  // namespace tolve
