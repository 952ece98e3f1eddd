#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace tolve {

// Serves any local file under asset://localhost/<percent-encoded absolute path>, streamed from
// disk with its content type. A file that cannot be opened fails the load. Runs on the UI thread.
class LocalFileSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace tolve
