/*
 * Handles paths as UTF-8 text: separator tests and joining per flavour, finding a parent folder
 * from the text alone, and converting between UTF-8 and std::filesystem paths. A slash separates
 * under both flavours, a backslash only under Windows.
 */
#include "path_text.h"

#include "utf8_text.h"

namespace tolve {

char pathSeparator(PathFlavour flavour) {
    return flavour == PathFlavour::Windows ? '\\' : '/';
}

bool isPathSeparator(char c, PathFlavour flavour) {
    return c == '/' || (flavour == PathFlavour::Windows && c == '\\');
}

std::string joinPath(std::string_view dir, std::string_view name, PathFlavour flavour) {
    std::string joined(dir);
    // An empty dir still gets a separator, so joinPath("", "a", Posix) yields "/a".
    if (joined.empty() || !isPathSeparator(joined.back(), flavour)) joined += pathSeparator(flavour);
    joined += name;
    return joined;
}

namespace {

// Length of the root that no parent lies above: "/" on POSIX; "C:\" or "C:" on Windows.
size_t rootLength(std::string_view path, PathFlavour flavour) {
    if (flavour == PathFlavour::Posix) return !path.empty() && path[0] == '/' ? 1 : 0;
    size_t length = 0;
    if (path.size() >= 2 && path[1] == ':') length = 2;
    if (path.size() > length && isPathSeparator(path[length], flavour)) ++length;
    return length;
}

}  // namespace

std::optional<std::string> parentPath(std::string_view path, PathFlavour flavour) {
    // For "C:\a\b\" the root length is 3; the trailing separator takes end from 7 to 6, the name
    // "b" to 5 and its separator to 4, giving "C:\a". For "C:\a" end stops at the root, giving
    // "C:\".
    const size_t root = rootLength(path, flavour);
    size_t end = path.size();
    while (end > root && isPathSeparator(path[end - 1], flavour)) --end;  // trailing separators
    if (end <= root) return std::nullopt;
    while (end > root && !isPathSeparator(path[end - 1], flavour)) --end;  // the last name
    while (end > root && isPathSeparator(path[end - 1], flavour)) --end;  // its separators
    // Only a path without a root can reach 0 here: "a/b" yields "a", but "a" yields nullopt.
    if (end == 0) return std::nullopt;  // a bare relative name has no folder
    return std::string(path.substr(0, end));
}

std::filesystem::path toFsPath(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Name(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows names are UTF-16 and may hold unpaired surrogates.
    const std::wstring& wide = path.native();
    std::string text;
    const auto append = [&](char32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes. Any other surrogate becomes U+FFFD.
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = wide[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            append(0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append(0xFFFD);
        } else {
            append(unit);
        }
    }
    return text;
#else
    return toUtf8Lossy(std::string_view(path.native()));
#endif
}

}  // namespace tolve
