/*
 * Answers each request on the built-in scheme from the built-in assets, adding the content policy
 * and addresses only to the entry page.
 */
#include "builtin_scheme.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "builtin_assets.h"
#include "content_policy.h"
#include "content_types.h"

namespace tolve {

BuiltinSchemeHandler::BuiltinSchemeHandler(QString policy, PageAddresses addresses, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), policy_(std::move(policy)), addresses_(std::move(addresses)) {}

void BuiltinSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    // Only GET requests for the host localhost are served; anything else is refused.
    if (url.host() != QLatin1String("localhost") || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path(QUrl::FullyDecoded);
    // An empty path and the root both map to the entry page.
    if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");

    std::optional<QByteArray> bytes = builtinAsset(path);
    if (!bytes) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (path == QLatin1String("/index.html")) bytes = withPolicy(*bytes, policy_, addresses_);

    // Parented to the job, the buffer is freed along with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(*bytes);
    job->reply(builtinContentType(path), buffer);
}

}  // namespace tolve
