#pragma once

#include <QWebEnginePage>

namespace tolve {

class ShellFacilities;

// The page's web view: alert and confirm become the native message box and question, and the
// view never leaves the built-in page (a dropped link or a stray navigation cannot replace it).
class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, ShellFacilities& shell, QObject* parent);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    ShellFacilities& shell_;
};

}  // namespace tolve
