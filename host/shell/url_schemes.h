#pragma once
// The program's own URL schemes: tolve://localhost/ serves the built-in page,
// asset://localhost/<percent-encoded absolute path> serves local files to it.

class QWebEngineProfile;

namespace tolve {

inline constexpr char kPageScheme[] = "tolve";
inline constexpr char kLocalFileScheme[] = "asset";
inline constexpr char kPageEntryUrl[] = "tolve://localhost/index.html";

// Must run before the QApplication is created.
void registerUrlSchemes();

// Installs the handlers of both schemes on the profile; they live as long as the profile.
void installUrlSchemeHandlers(QWebEngineProfile& profile);

}  // namespace tolve
