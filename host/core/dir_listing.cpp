#include "dir_listing.h"

#include <algorithm>
#include <filesystem>

#include "command_reply.h"
#include "os_error.h"
#include "path_text.h"
#include "utf8_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tolve {
namespace {

namespace fs = std::filesystem;

// Junctions and every other name-surrogate reparse point of Windows, which the standard
// library does not report as links.
bool isNameSurrogate([[maybe_unused]] const fs::directory_entry& entry) {
#ifdef _WIN32
    WIN32_FIND_DATAW data{};
    HANDLE found = FindFirstFileW(entry.path().c_str(), &data);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(data.dwReserved0);
#else
    return false;
#endif
}

// md, txt or markdown in any case. On POSIX the raw bytes are checked, so that an extension
// that is not valid Unicode never counts.
bool hasListedExtension(const fs::path& fileName) {
#ifdef _WIN32
    const std::string name = utf8Name(fileName);
#else
    const std::string& name = fileName.native();
#endif
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;  // ".md" has no extension
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (!isValidUtf8(extension)) return false;
    const std::string lower = lowerCased(extension);
    return lower == "md" || lower == "txt" || lower == "markdown";
}

// folder is where the walk is on disk; folderText is how the page will see it.
MaybeFailure collectFrom(const fs::path& folder, const std::string& folderText, PathFlavour flavour,
                         std::vector<ListingEntry>& entries) {
    std::error_code error;
    fs::directory_iterator items(folder, error);
    if (error) return osFailure(error);
    for (const fs::directory_iterator end; items != end; items.increment(error)) {
        if (error) return osFailure(error);
        const fs::directory_entry& item = *items;
        // The item's own type, not its target's; the listing's type is reused where the
        // system gave one, so most items cost no extra system call.
        const bool link = item.is_symlink(error);
        if (error) return osFailure(error);
        if (link || isNameSurrogate(item)) continue;
        const bool isFolder = item.is_directory(error);
        if (error) return osFailure(error);

        const fs::path fileName = item.path().filename();
        const std::string name = utf8Name(fileName);
        if (isFolder) {
            if (name.starts_with('.') || name == "node_modules") continue;
            std::string subfolderText = joinPath(folderText, name, flavour);
            entries.push_back({subfolderText, true});
            if (auto failure = collectFrom(item.path(), subfolderText, flavour, entries)) return failure;
        } else if (hasListedExtension(fileName) && item.is_regular_file(error)) {
            // A pipe, socket or device named like a document is none: opening it could block.
            entries.push_back({joinPath(folderText, name, flavour), false});
        }
    }
    if (error) return osFailure(error);
    return std::nullopt;
}

}  // namespace

MaybeFailure collect_entries(std::string_view folder, PathFlavour flavour, std::vector<ListingEntry>& entries) {
    return collectFrom(toFsPath(folder), std::string(folder), flavour, entries);
}

CommandOutcome listDirFiles(std::string_view folder, PathFlavour flavour) {
    std::vector<ListingEntry> entries;
    if (auto failure = collect_entries(folder, flavour, entries)) return answerFailure(*failure);

    // Folders first, then files; each group by lower-cased path, byte by byte.
    struct Keyed {
        std::string key;
        const ListingEntry* entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (const ListingEntry& entry : entries) keyed.push_back({lowerCased(entry.path), &entry});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.entry->isDir != b.entry->isDir) return a.entry->isDir;
        return a.key < b.key;
    });

    // Written directly: tens of thousands of small JSON objects would cost more than the walk.
    std::string text = "[";
    for (const Keyed& k : keyed) {
        if (text.size() > 1) text += ',';
        text += R"({"path":)";
        appendJsonString(text, k.entry->path);
        text += k.entry->isDir ? R"(,"is_dir":true})" : R"(,"is_dir":false})";
    }
    text += ']';
    return {true, std::move(text)};
}

}  // namespace tolve
