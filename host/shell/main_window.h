#pragma once

#include <functional>

#include <QWidget>

class QWebEngineView;
class QWebEnginePage;

namespace tolve {

// The program's single frameless window: the web view fills it. Reports its focus changes.
class MainWindow : public QWidget {
public:
    MainWindow();

    QWebEngineView& view() { return *view_; }
    void onFocusChanged(std::function<void(bool focused)> listener) { focusListener_ = std::move(listener); }

    // Opens the system print dialog and prints the page when the user confirms; tells the
    // listener when it is over: printed, failed or cancelled.
    void printPage();
    void onPrintOver(std::function<void()> listener) { printListener_ = std::move(listener); }

protected:
    void changeEvent(QEvent* event) override;
    // Keeps the engine's own Ctrl+wheel and pinch zoom away from the page, which zooms itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebEngineView* view_;
    std::function<void(bool)> focusListener_;
    std::function<void()> printListener_;
};

}  // namespace tolve
