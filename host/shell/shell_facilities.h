#pragma once
// The shell's own facilities the page may call through the bridge: its window and the native
// dialogs. Each is a command name of its own; nothing else of the shell is reachable.

#include <functional>
#include <optional>

#include <QJsonValue>
#include <QPointer>
#include <QString>

class QWidget;

namespace tolve {

class FramelessResizer;

// ok: payload is the JSON text of the result; !ok: payload is the error text.
using Answer = std::function<void(bool ok, const QString& payload)>;

class ShellFacilities {
public:
    ShellFacilities(QWidget& window, FramelessResizer& resizer);

    bool handles(const QString& command) const;

    // Runs a facility that handles() names, on the UI thread, with its arguments as the page
    // sent them (strings in wire form). Dialogs answer when they are closed, all others at once.
    void run(const QString& command, const QJsonValue& args, const Answer& answer);

    // Native message box; returns at once without waiting for the user.
    void showMessage(const QString& text, const QString& title, const QString& kind);

    // Native OK/Cancel question, waited for in a nested event loop: true for OK.
    bool askBlocking(const QString& text, const QString& title);

    // Native text prompt titled with the product's name, waited for in a nested event loop:
    // the answer, or nothing when cancelled.
    std::optional<QString> promptBlocking(const QString& text, const QString& defaultText);

private:
    void giveKeyboardBack();

    QPointer<QWidget> window_;
    FramelessResizer& resizer_;
};

}  // namespace tolve
