#pragma once
// Operating-system failures as the user reads them: the system's description of the error,
// then " (os error N)" with the system's own code (errno on POSIX, the Win32 code on Windows).

#include <string>
#include <system_error>

#include "fallible.h"

namespace tolve {

Failure osFailure(std::error_code code);

// The calling thread's last error (errno, or GetLastError on Windows).
Failure lastOsFailure();

// The text every read of a document or backup gives for bytes that are not UTF-8.
Failure invalidUtf8Failure();

// The text for a pipe, socket or device where a file or folder was expected.
Failure notRegularFileFailure();

// The system's own text for a folder where a file was expected ("Is a directory" on POSIX).
Failure isADirectoryFailure();

}  // namespace tolve
