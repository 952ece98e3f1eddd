/*
 * Registers the tolve and asset schemes with the engine as secure, CORS-enabled schemes with host
 * syntax, and installs their handlers on a profile. The page handler receives a content policy
 * built from the service origin, together with the service and website addresses. Both handlers
 * are parented to the profile.
 */
#include "url_schemes.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include "builtin_scheme.h"
#include "content_policy.h"
#include "local_file_scheme.h"

namespace tolve {

void registerUrlSchemes() {
    // Secure, so that the page is a secure context and may load its local images from asset:.
    QWebEngineUrlScheme page(kPageScheme);
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    page.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(page);

    QWebEngineUrlScheme files(kLocalFileScheme);
    files.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    files.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(files);
}

void installUrlSchemeHandlers(QWebEngineProfile& profile) {
    // The policy reads the service address before addresses is moved into the handler.
    PageAddresses addresses{serviceAddress(), websiteAddress()};
    const QString policy = contentPolicy(serviceOrigin(addresses.service));
    profile.installUrlSchemeHandler(kPageScheme, new BuiltinSchemeHandler(policy, std::move(addresses), &profile));
    profile.installUrlSchemeHandler(kLocalFileScheme, new LocalFileSchemeHandler(&profile));
}

}  // namespace tolve
