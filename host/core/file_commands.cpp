#include "file_commands.h"

#include "command_reply.h"
#include "file_stamp.h"
#include "native_file.h"
#include "os_error.h"
#include "path_text.h"
#include "recycle_bin.h"
#include "utf8_text.h"

namespace tolve {
namespace {

MaybeFailure renameReplacing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) return osFailure(error);
    return std::nullopt;
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Something has this name, even a broken link.
bool nameTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

MaybeFailure createParentFolders(const fs::path& path) {
    const fs::path parent = path.parent_path();
    if (parent.empty()) return std::nullopt;
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) return osFailure(error);
    return std::nullopt;
}

bool isValidNewName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:*?\"<>|") == std::string_view::npos;
}

// The file a path leads to once the links of its last part are followed; the path itself when
// it is no link. The target of a link need not exist yet (saving creates it); a loop of links
// is left for the system to report.
fs::path followLinks(fs::path path) {
    constexpr int kMostLinks = 40;  // as many as the system follows before it calls it a loop
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// The document's old content is never overwritten in place: the new text goes to a flushed
// side file, the old file steps aside to a second side file, the new one takes its name.
// Either the new text is at the path afterwards or the old file is back there. A link is
// saved through: the side files lie beside the file it leads to, which is replaced, and the
// link stays. The new file keeps the old one's permission bits and owner.
MaybeFailure saveDocument(std::string_view path, std::string_view content) {
    const fs::path document = followLinks(toFsPath(path));
    fs::path temporary = document;
    temporary += ".tmp";
    fs::path backup = document;
    backup += ".bak";

    // A folder, a pipe or a file the user may not write is refused before anything is written.
    auto existing = replaceableFile(document);
    if (!existing.ok()) return existing.failure();
    const std::optional<FileAccess>& access = existing.value();

    if (auto failure = writeWholeFile(temporary, content, Durability::Flushed, access ? &*access : nullptr)) {
        return failure;
    }
    if (access) {
        if (auto failure = renameReplacing(document, backup)) {
            removeQuietly(temporary);
            return failure;
        }
        if (auto failure = renameReplacing(temporary, document)) {
            renameReplacing(backup, document);
            removeQuietly(temporary);
            return failure;
        }
    } else if (auto failure = renameReplacing(temporary, document)) {
        removeQuietly(temporary);
        return failure;
    }
    flushFolderEntries(document.parent_path());
    // Only a file is the backup copy; a folder of that name is never removed here.
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(backup, ignored))) removeQuietly(backup);
    return std::nullopt;
}

}  // namespace

CommandOutcome readFileContent(std::string_view path) {
    auto bytes = readWholeFile(toFsPath(path));
    if (!bytes.ok()) return answerFailure(bytes.failure());
    if (!isValidUtf8(bytes.value())) return answerFailure(invalidUtf8Failure());
    return answerJson(Json(std::move(bytes.value())));
}

CommandOutcome writeFileContent(std::string_view path, std::string_view content) {
    return answerDone(saveDocument(path, content));
}

CommandOutcome pathInfo(std::string_view path) {
    std::error_code error;
    const fs::file_status status = fs::status(toFsPath(path), error);
    const bool exists = !error && fs::exists(status);
    Json info = Json::object();
    info["exists"] = exists;
    info["is_dir"] = exists && fs::is_directory(status);
    return answerJson(info);
}

CommandOutcome createFile(std::string_view path) {
    const fs::path file = toFsPath(path);
    if (auto failure = createParentFolders(file)) return answerFailure(*failure);
    if (nameTaken(file)) return answerFailure({"文件已存在"});
    return answerDone(createNewFile(file));
}

CommandOutcome createDir(std::string_view path) {
    return answerDone(createOneFolder(toFsPath(path)));
}

CommandOutcome deleteFile(std::string_view path) {
    return answerDone(moveToRecycleBin(path));
}

CommandOutcome renameFile(std::string_view path, std::string_view newName, PathFlavour flavour) {
    if (!isValidNewName(newName)) return answerFailure({"无效的文件名"});
    const auto parent = parentPath(path, flavour);
    if (!parent) return answerFailure({"无效路径"});
    const std::string newPath = joinPath(*parent, newName, flavour);

    // Renaming onto another item would destroy it without a trace; a rename that only changes
    // letter case on a case-insensitive disk names the same item and goes ahead.
    const fs::path from = toFsPath(path);
    const fs::path to = toFsPath(newPath);
    std::error_code sameError;
    if (nameTaken(to) && !fs::equivalent(from, to, sameError)) return answerFailure({"文件已存在"});

    if (auto failure = renameReplacing(from, to)) return answerFailure(*failure);
    return answerJson(Json(newPath));
}

CommandOutcome readImageFile(std::string_view path) {
    auto bytes = readWholeFile(toFsPath(path));
    if (!bytes.ok()) return answerFailure(bytes.failure());
    // Written directly: a JSON document of one value per byte would cost far more memory.
    std::string text;
    text.reserve(bytes.value().size() * 4 + 2);
    text += '[';
    for (unsigned char byte : bytes.value()) {
        if (text.size() > 1) text += ',';
        text += std::to_string(byte);
    }
    text += ']';
    return {true, std::move(text)};
}

CommandOutcome saveImageFile(std::string_view path, const std::vector<unsigned char>& bytes) {
    const fs::path file = toFsPath(path);
    if (auto failure = createParentFolders(file)) return answerFailure(*failure);
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return answerDone(writeWholeFile(file, data, Durability::Buffered));
}

CommandOutcome fileStamp(std::string_view path) {
    const auto stamp = readFileStamp(toFsPath(path));
    if (!stamp) return answerNull();
    Json result = Json::object();
    // Milliseconds keep the page's numbers exact to a fraction of a microsecond.
    result["modified"] = static_cast<double>(stamp->modifiedNs) / 1e6;
    result["size"] = stamp->size;
    return answerJson(result);
}

CommandOutcome watchFiles(const std::vector<std::string>& paths, const HostEnvironment& env) {
    if (env.watchFiles) env.watchFiles(paths);
    return answerNull();
}

}  // namespace tolve
