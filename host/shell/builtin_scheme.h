#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "content_policy.h"

namespace tolve {

// Serves the built-in page under tolve://localhost/, the entry page with its content policy.
// Runs on the UI thread.
class BuiltinSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    BuiltinSchemeHandler(QString policy, PageAddresses addresses, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString policy_;
    PageAddresses addresses_;
};

}  // namespace tolve
