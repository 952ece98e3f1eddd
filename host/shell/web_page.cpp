/*
 * Sends the page's alert, confirm and prompt to the shell's native dialogs and keeps the main
 * frame on the built-in page.
 */
#include "web_page.h"

#include "shell_facilities.h"
#include "url_schemes.h"

namespace tolve {

WebPage::WebPage(QWebEngineProfile* profile, ShellFacilities& shell, QObject* parent)
    : QWebEnginePage(profile, parent), shell_(shell) {}

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    // Returning at once lets the page go on while the box is shown.
    shell_.showMessage(message, {}, QStringLiteral("info"));
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    return shell_.askBlocking(message, {});
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue, QString* result) {
    const std::optional<QString> answer = shell_.promptBlocking(message, defaultValue);
    // A cancelled prompt returns false and leaves result unset.
    if (!answer) return false;
    *result = *answer;
    return true;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (!isMainFrame) return true;
    return url.scheme() == QLatin1String(kPageScheme) && url.host() == QLatin1String("localhost");
}

}  // namespace tolve
