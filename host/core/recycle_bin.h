#pragma once
// Moving a file or folder to the system's recycle bin (the freedesktop trash on Linux).

#include <string_view>

#include "fallible.h"

namespace tolve {

// Fails with the recycle bin's own description of what went wrong.
MaybeFailure moveToRecycleBin(std::string_view path);

}  // namespace tolve
