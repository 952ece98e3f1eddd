#include "native_file.h"

#include "os_error.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolve {

#ifdef _WIN32

namespace {

// Closes a handle on every path out of a function.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

MaybeFailure writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return lastOsFailure();
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

// Pipes and devices reach a program only under \\.\ names, which the path policy refuses;
// whatever is opened is checked all the same.
bool isDiskFile(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

Fallible<std::string> readWholeFile(const fs::path& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
    if (!isDiskFile(file.get())) return notRegularFileFailure();
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size)) bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return lastOsFailure();
        if (read == 0) break;
        bytes.append(buffer, read);
    }
    return bytes;
}

MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability, const FileAccess*) {
    // The new file takes the permissions its folder hands down, as every file made there does.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
    if (!isDiskFile(file.get())) return notRegularFileFailure();
    if (auto failure = writeAll(file.get(), bytes)) return failure;
    if (durability == Durability::Flushed && !FlushFileBuffers(file.get())) return lastOsFailure();
    return std::nullopt;
}

Fallible<std::optional<FileAccess>> replaceableFile(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::optional<FileAccess>();
        return osFailure(std::error_code(static_cast<int>(error), std::system_category()));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return isADirectoryFailure();
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        return osFailure(std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
    }
    return std::optional<FileAccess>(FileAccess{});
}

MaybeFailure createNewFile(const fs::path& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
    return std::nullopt;
}

MaybeFailure createOneFolder(const fs::path& path) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) return lastOsFailure();
    return std::nullopt;
}

void flushFolderEntries(const fs::path&) {
    // Windows has no way to flush a folder; NTFS journals the rename itself.
}

MaybeFailure appendToFile(const fs::path& path, std::string_view bytes) {
    Handle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
    return writeAll(file.get(), bytes);
}

#else  // POSIX

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

int openRetrying(const fs::path& path, int flags, mode_t mode = 0666) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

MaybeFailure writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastOsFailure();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return std::nullopt;
}

bool isFileOrFolder(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);
}

// Opens what `path` names when it is a regular file or a folder (whose reads and writes then
// fail as the system says). Anything else is refused before it is opened, and once more after,
// in case it was swapped in between: the open itself does not wait, as for a pipe it would.
int openFileOrFolder(const fs::path& path, int flags, MaybeFailure& failure, mode_t mode = 0666) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !isFileOrFolder(info.st_mode)) {
        failure = notRegularFileFailure();
        return -1;
    }
    int fd = openRetrying(path, flags | O_NONBLOCK, mode);
    // A regular file another program holds a lease on (a file server's) refuses a non-waiting
    // open; it is opened again and waited for, as every other program does.
    if (fd < 0 && errno == EWOULDBLOCK) fd = openRetrying(path, flags, mode);
    if (fd < 0) {
        failure = lastOsFailure();
        return -1;
    }
    const bool looked = ::fstat(fd, &info) == 0;
    if (!looked || !isFileOrFolder(info.st_mode)) {
        failure = looked ? notRegularFileFailure() : lastOsFailure();
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Hands the replaced file's owner and permission bits on. The owner first: changing it clears
// the set-id bits. An owner the user may not give away stays the user's (the group is still
// tried on its own); permission bits a file system cannot hold (FAT) are no reason to fail.
void takeAccess(int fd, const FileAccess& access) {
    if (::fchown(fd, static_cast<uid_t>(access.owner), static_cast<gid_t>(access.group)) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(access.group));
    }
    ::fchmod(fd, static_cast<mode_t>(access.mode));
}

}  // namespace

Fallible<std::string> readWholeFile(const fs::path& path) {
    MaybeFailure failure;
    Descriptor file(openFileOrFolder(path, O_RDONLY, failure));
    if (!file.valid()) return *failure;
    std::string bytes;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            if (errno == EINTR) continue;
            return lastOsFailure();
        }
        if (read == 0) break;
        bytes.append(buffer, static_cast<size_t>(read));
    }
    return bytes;
}

MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability,
                            const FileAccess* access) {
    MaybeFailure openFailure;
    // A file that takes over another's access is private until it has it.
    Descriptor file(openFileOrFolder(path, O_WRONLY | O_CREAT | O_TRUNC, openFailure, access ? 0600 : 0666));
    if (!file.valid()) return openFailure;
    if (access) takeAccess(file.get(), *access);
    if (auto failure = writeAll(file.get(), bytes)) return failure;
    if (durability == Durability::Flushed && ::fsync(file.get()) != 0) return lastOsFailure();
    return std::nullopt;
}

Fallible<std::optional<FileAccess>> replaceableFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::optional<FileAccess>();
        return lastOsFailure();
    }
    if (S_ISDIR(info.st_mode)) return isADirectoryFailure();
    if (!S_ISREG(info.st_mode)) return notRegularFileFailure();
    // The file is replaced, not written, yet a file its owner made read-only stays unchanged.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return lastOsFailure();
    return std::optional<FileAccess>(FileAccess{info.st_mode & 07777u, info.st_uid, info.st_gid});
}

MaybeFailure createNewFile(const fs::path& path) {
    Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_EXCL));
    if (!file.valid()) return lastOsFailure();
    return std::nullopt;
}

MaybeFailure createOneFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return lastOsFailure();
    return std::nullopt;
}

void flushFolderEntries(const fs::path& folder) {
    Descriptor dir(openRetrying(folder, O_RDONLY | O_DIRECTORY));
    if (dir.valid()) ::fsync(dir.get());  // some file systems refuse; the data is flushed anyway
}

MaybeFailure appendToFile(const fs::path& path, std::string_view bytes) {
    MaybeFailure failure;
    Descriptor file(openFileOrFolder(path, O_WRONLY | O_CREAT | O_APPEND, failure));
    if (!file.valid()) return failure;
    // One write call, so that lines of two programs appending at once do not interleave.
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0) return lastOsFailure();
    return std::nullopt;
}

#endif

}  // namespace tolve
