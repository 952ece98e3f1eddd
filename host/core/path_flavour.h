#pragma once

namespace tolve {

// Which path rules apply: the Windows rules of the product's home platform, or POSIX.
enum class PathFlavour { Windows, Posix };

constexpr PathFlavour nativePathFlavour() {
#ifdef _WIN32
    return PathFlavour::Windows;
#else
    return PathFlavour::Posix;
#endif
}

}  // namespace tolve
