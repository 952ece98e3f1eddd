#include "backup_store.h"

#include <atomic>

#include "command_reply.h"
#include "known_folders.h"
#include "native_file.h"
#include "os_error.h"
#include "utf8_text.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace tolve {
namespace {

// A name no other write (of this or another running program) uses at the same moment.
fs::path uniqueTemporaryPath(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary = file;
    temporary += "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
    return temporary;
}

}  // namespace

Fallible<fs::path> backup_file_path() {
    auto folder = backupFolder();
    if (!folder.ok()) return folder.failure();
    std::error_code error;
    fs::create_directories(folder.value(), error);
    if (error) return osFailure(error);
    return folder.value() / "backup.json";
}

CommandOutcome writeBackupFile(std::string_view content) {
    auto file = backup_file_path();
    if (!file.ok()) return answerFailure(file.failure());
    // Written beside and renamed over: a crash during the write leaves the previous backup
    // whole instead of a cut-off one.
    const fs::path temporary = uniqueTemporaryPath(file.value());
    if (auto failure = writeWholeFile(temporary, content, Durability::Flushed)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return answerFailure(*failure);
    }
    std::error_code error;
    fs::rename(temporary, file.value(), error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return answerFailure(osFailure(error));
    }
    flushFolderEntries(file.value().parent_path());
    return answerNull();
}

CommandOutcome readBackupFile() {
    auto file = backup_file_path();
    if (!file.ok()) return answerFailure(file.failure());
    // Missing, or a link to nothing: there is no backup.
    std::error_code statusError;
    if (fs::status(file.value(), statusError).type() == fs::file_type::not_found) return answerNull();
    auto bytes = readWholeFile(file.value());
    if (!bytes.ok()) return answerFailure(bytes.failure());
    if (!isValidUtf8(bytes.value())) return answerFailure(invalidUtf8Failure());
    return answerJson(Json(std::move(bytes.value())));
}

CommandOutcome clearBackupFile() {
    auto file = backup_file_path();
    if (!file.ok()) return answerFailure(file.failure());
    std::error_code error;
    // Only a file (or a link) is the backup; a folder of that name is not, and is left alone.
    if (fs::is_directory(fs::symlink_status(file.value(), error))) return answerNull();
    fs::remove(file.value(), error);  // a missing file is no error here
    if (error) return answerFailure(osFailure(error));
    return answerNull();
}

}  // namespace tolve
