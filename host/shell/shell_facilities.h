#pragma once
// The shell's own facilities the page may call through the bridge: its window and the native
// dialogs. Each is a command name of its own; nothing else of the shell is reachable.

#include <functional>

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

private:
    QPointer<QWidget> window_;
    FramelessResizer& resizer_;
};

}  // namespace tolve
