#pragma once
// Who the program is: the name on its window and the folder name of its per-user data.

namespace tolve::identity {

inline constexpr char kProductName[] = "Tolve";
inline constexpr char kVersion[] = TOLVE_VERSION;
inline constexpr char kIdentifier[] = "com.tolve.app";
inline constexpr char kMainWindowLabel[] = "main";

}  // namespace tolve::identity
