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

}  // namespace

Fallible<std::string> readWholeFile(const fs::path& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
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

MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastOsFailure();
    if (auto failure = writeAll(file.get(), bytes)) return failure;
    if (durability == Durability::Flushed && !FlushFileBuffers(file.get())) return lastOsFailure();
    return std::nullopt;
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

}  // namespace

Fallible<std::string> readWholeFile(const fs::path& path) {
    Descriptor file(openRetrying(path, O_RDONLY));
    if (!file.valid()) return lastOsFailure();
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

MaybeFailure writeWholeFile(const fs::path& path, std::string_view bytes, Durability durability) {
    Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC));
    if (!file.valid()) return lastOsFailure();
    if (auto failure = writeAll(file.get(), bytes)) return failure;
    if (durability == Durability::Flushed && ::fsync(file.get()) != 0) return lastOsFailure();
    return std::nullopt;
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
    Descriptor file(openRetrying(path, O_WRONLY | O_CREAT | O_APPEND));
    if (!file.valid()) return lastOsFailure();
    // One write call, so that lines of two programs appending at once do not interleave.
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0) return lastOsFailure();
    return std::nullopt;
}

#endif

}  // namespace tolve
