/*
 * Checks a path's text against fixed rules in order and returns the first broken rule's message,
 * or nullopt. The path must be absolute, contain no ".." component and not name a system folder;
 * on Windows it must also be neither a verbatim path nor a network share.
 */
#include "path_policy.h"

#include <algorithm>
#include <array>
#include <vector>

#include "path_text.h"

namespace tolve {
namespace {

const char* const kNotAbsolute = "只支持绝对路径";
const char* const kParentComponent = "路径不能包含 ..";
const char* const kVerbatim = "不支持的路径格式";
const char* const kNetworkShare = "不支持 UNC 网络路径";
const char* const kSystemFolder = "不允许访问系统目录";

std::vector<std::string_view> components(std::string_view path, PathFlavour flavour) {
    // A verbatim Windows path takes its text literally: only the backslash separates there.
    const bool verbatim = flavour == PathFlavour::Windows && path.starts_with(R"(\\?\)");
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Treating i == path.size() as a separator adds the last part, and empty parts are kept:
    // "/a//b" gives "", "a", "", "b".
    for (size_t i = 0; i <= path.size(); ++i) {
        const bool separator =
            i == path.size() || (verbatim ? path[i] == '\\' : isPathSeparator(path[i], flavour));
        if (separator) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool hasParentComponent(std::string_view path, PathFlavour flavour) {
    const auto parts = components(path, flavour);
    return std::find(parts.begin(), parts.end(), "..") != parts.end();
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string replaced(std::string_view text, char from, char to) {
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), from, to);
    return copy;
}

std::optional<std::string> validateWindows(std::string_view path) {
    const auto sep = [](char c) { return c == '\\' || c == '/'; };
    // A drive letter with a separator, or two leading separators (a share, a device or a
    // verbatim prefix). A single leading separator or "C:name" are relative to something.
    const bool drive = path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && sep(path[2]);
    const bool doubleSeparator = path.size() >= 2 && sep(path[0]) && sep(path[1]);
    // For example "C:notes" and "\notes" fail here, while "//server/x" passes and is refused as a
    // share below.
    if (!drive && !doubleSeparator) return kNotAbsolute;
    if (hasParentComponent(path, PathFlavour::Windows)) return kParentComponent;

    const std::string backslashed = replaced(path, '/', '\\');
    if (backslashed.starts_with(R"(\\?\)")) return kVerbatim;
    if (backslashed.starts_with(R"(\\)")) return kNetworkShare;

    // Only drive-letter paths get this far, since every path with two leading separators returned
    // above; lowercasing ASCII lets "C:\WINDOWS" match "c:/windows".
    std::string lower = replaced(path, '\\', '/');
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // A plain prefix test: C:\Windowsfiles is refused like C:\Windows.
    for (const char* prefix : {"c:/windows", "c:/program files", "c:/program files (x86)"}) {
        if (lower.starts_with(prefix)) return kSystemFolder;
    }
    return std::nullopt;
}

std::optional<std::string> validatePosix(std::string_view path) {
    if (!path.starts_with('/')) return kNotAbsolute;
    if (hasParentComponent(path, PathFlavour::Posix)) return kParentComponent;

    // "//etc/./passwd" lies below /etc just like "/etc/passwd": compare the first real name.
    std::string_view first;
    for (std::string_view part : components(path, PathFlavour::Posix)) {
        if (!part.empty() && part != ".") {
            first = part;
            break;
        }
    }
    // The match is exact and case-sensitive on the first name only, so "/usr" and "/usr/share" are
    // refused while "/Users" or "/usrlocal" pass; a path of only separators and dots leaves first
    // empty and passes.
    static constexpr std::array<std::string_view, 11> kSystemFolders = {
        "bin", "boot", "dev", "etc", "lib", "lib32", "lib64", "proc", "sbin", "sys", "usr"};
    if (std::find(kSystemFolders.begin(), kSystemFolders.end(), first) != kSystemFolders.end()) {
        return kSystemFolder;
    }
    return std::nullopt;
}

}  // namespace

// The rules follow the flavour argument, not the platform the program is built for, so either set
// can be checked anywhere.
std::optional<std::string> validate_path(std::string_view path, PathFlavour flavour) {
    return flavour == PathFlavour::Windows ? validateWindows(path) : validatePosix(path);
}

}  // namespace tolve
