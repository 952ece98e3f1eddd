/*
 * Builds the page's content-security policy and places it, with the service and website addresses,
 * as meta tags into the entry page's head.
 */
#include "content_policy.h"

#include <QStringList>
#include <QUrl>

namespace tolve {

QString serviceAddress() {
    const QString fromEnvironment = qEnvironmentVariable("TOLVE_SERVICE_URL").trimmed();
    // An environment value of only blanks trims to empty and so falls back to the build's default.
    return fromEnvironment.isEmpty() ? QStringLiteral(TOLVE_DEFAULT_SERVICE_URL) : fromEnvironment;
}

QString websiteAddress() {
    return QStringLiteral(TOLVE_WEBSITE_URL);
}

QString serviceOrigin(const QString& address) {
    const QUrl url(address);
    // Empty for an unparsable address, one without a host, or a scheme other than http or https;
    // otherwise only scheme, host and port remain.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) return {};
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString contentPolicy(const QString& serviceOrigin) {
    QString connect = QStringLiteral("connect-src 'self'");
    // With an empty origin the page may connect only to its own origin.
    if (!serviceOrigin.isEmpty()) connect += ' ' + serviceOrigin;
    return QStringList{
        QStringLiteral("default-src 'self'"),
        QStringLiteral("style-src 'self' 'unsafe-inline'"),
        QStringLiteral("img-src 'self' asset: data: https: http:"),
        QStringLiteral("script-src 'self'"),
        connect,
    }.join(QStringLiteral("; "));
}

QByteArray withPolicy(const QByteArray& entryPage, const QString& policy, const PageAddresses& addresses) {
    const auto named = [](const char* name, const QString& content) {
        return "\n    <meta name=\"" + QByteArray(name) + "\" content=\"" + content.toHtmlEscaped().toUtf8() + "\" />";
    };
    const QByteArray meta =
        "\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" + policy.toHtmlEscaped().toUtf8() + "\" />" +
        named("tolve-service", addresses.service) + named("tolve-website", addresses.website);
    QByteArray page = entryPage;
    // The meta tags go right after the first "<head>"; a page without one gets them prepended.
    const qsizetype head = page.indexOf("<head>");
    if (head < 0) return meta + page;
    return page.insert(head + qsizetype(sizeof "<head>" - 1), meta);
}

}  // namespace tolve
