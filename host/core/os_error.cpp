#include "os_error.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tolve {

Failure osFailure(std::error_code code) {
    return Failure{code.message() + " (os error " + std::to_string(code.value()) + ")"};
}

Failure lastOsFailure() {
#ifdef _WIN32
    return osFailure(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
#else
    return osFailure(std::error_code(errno, std::system_category()));
#endif
}

Failure invalidUtf8Failure() {
    return Failure{"stream did not contain valid UTF-8"};
}

Failure notRegularFileFailure() {
    return Failure{"不是普通文件"};
}

Failure isADirectoryFailure() {
#ifdef _WIN32
    // Windows has no code of its own for this; it answers a folder opened as a file so.
    return osFailure(std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
#else
    return osFailure(std::error_code(EISDIR, std::system_category()));
#endif
}

}  // namespace tolve
