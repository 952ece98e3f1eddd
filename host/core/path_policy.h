#pragma once
// The one path policy every command with a path argument applies before touching the disk.

#include <optional>
#include <string>
#include <string_view>

#include "path_flavour.h"

namespace tolve {

// nullopt when the path passes, else the message of the first rule it breaks.
// Looks only at the text, never at the disk.
std::optional<std::string> validate_path(std::string_view path, PathFlavour flavour);

}  // namespace tolve
