#pragma once

#include <QWebEnginePage>

namespace tolve {

class ShellFacilities;

// The page's web view: alert, confirm and prompt become the native message box, question and
// text prompt, titled with the product's name rather than the page's address, and the
// view never leaves the built-in page (a dropped link or a stray navigation cannot replace it).
class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, ShellFacilities& shell, QObject* parent);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    ShellFacilities& shell_;
};

}  // namespace tolve
