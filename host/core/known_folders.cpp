/*
 * Resolves the per-user data, backup and log folders from environment variables. Off Windows it
 * falls back to a folder under HOME, and a folder that cannot be found becomes a Failure value
 * rather than an exception.
 */
#include "known_folders.h"

#include <QString>
#include <QtGlobal>

namespace tolve {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppIdentifier = "com.tolve.app";

// An absolute folder named by an environment variable, if set.
std::optional<fs::path> folderFromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) return std::nullopt;
    fs::path folder = value.toStdU16String();
    if (!folder.is_absolute()) return std::nullopt;  // XDG: relative values are ignored
    return folder;
}

// homeDefault is read only off Windows, where it is taken relative to HOME; the Windows callers
// pass nullptr.
Fallible<fs::path> userFolder(const char* variable, [[maybe_unused]] const char* homeDefault) {
    if (auto folder = folderFromEnvironment(variable)) return *folder;
#ifndef _WIN32
    if (auto home = folderFromEnvironment("HOME")) return *home / homeDefault;
    return Failure{std::string("cannot find the user's folder: neither ") + variable + " nor HOME is set"};
#else
    return Failure{std::string("cannot find the user's folder: ") + variable + " is not set"};
#endif
}

}  // namespace

Fallible<fs::path> userDataFolder() {
#ifdef _WIN32
    return userFolder("APPDATA", nullptr);
#else
    return userFolder("XDG_DATA_HOME", ".local/share");
#endif
}

Fallible<fs::path> backupFolder() {
    auto base = userDataFolder();
    if (!base.ok()) return base.failure();
    // For example, XDG_DATA_HOME=/data gives /data/com.tolve.app. With it unset and HOME=/home/u,
    // the result is /home/u/.local/share/com.tolve.app.
    return base.value() / kAppIdentifier;
}

Fallible<fs::path> logFolder() {
#ifdef _WIN32
    auto base = userFolder("LOCALAPPDATA", nullptr);
#else
    auto base = userFolder("XDG_STATE_HOME", ".local/state");
#endif
    if (!base.ok()) return base.failure();
    return base.value() / kAppIdentifier / "logs";
}

}  // namespace tolve
