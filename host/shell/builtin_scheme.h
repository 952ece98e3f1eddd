#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace tolve {

// Serves the built-in page under tolve://localhost/, the entry page with its content policy.
// Runs on the UI thread.
class BuiltinSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    BuiltinSchemeHandler(QString policy, QString serviceAddress, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString policy_;
    QString serviceAddress_;
};

}  // namespace tolve
