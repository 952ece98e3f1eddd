#pragma once

class QWebEnginePage;

namespace tolve {

// Puts Qt's web channel client into the page before any of the page's own scripts run, so the
// page's bridge finds QWebChannel and its transport at start.
void installPageScripts(QWebEnginePage& page);

}  // namespace tolve
