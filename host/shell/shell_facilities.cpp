/*
 * Dispatches the page's shell commands by name through a fixed table of facilities, and provides
 * the native message box, question and text prompt. run looks up the facility and wraps the JSON
 * arguments in Arguments, which decodes wire-form strings and keeps only the first bad key as the
 * error. It then calls the facility with a Context of window, resizer and itself. Each facility
 * checks that error before acting and answers once through the Answer callback: window commands at
 * once, dialogs when they close. The window is held as a QPointer, so run answers with an error
 * once the window is gone.
 */
#include "shell_facilities.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <memory>

#include "app_identity.h"
#include "frameless_resizer.h"
#include "json_text.h"
#include "wire_text.h"

namespace tolve {
namespace {

// Reads the arguments of one facility call; the first bad key becomes the call's error text.
class Arguments {
public:
    Arguments(QString command, const QJsonValue& args) : command_(std::move(command)) {
        // A missing args value counts as an empty object. Any other non-object sets the error, and
        // toObject then gives an empty object, so every key reads as absent.
        if (!args.isUndefined() && !args.isObject()) error_ = "invalid args for command `" + command_ + "`: expected an object";
        object_ = args.toObject();
    }

    QString string(const QString& key, const QString& fallback = {}) {
        const QJsonValue value = object_.value(key);
        // Absent and null both give the fallback without an error.
        if (value.isUndefined() || value.isNull()) return fallback;
        // A wrong type records the error but does not return early: the value goes on to plain as
        // an empty string. Callers must check error() before using any result.
        if (!value.isString()) fail(key, "a string", value);
        return plain(key, value.toString());
    }

    bool boolean(const QString& key) {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull()) return false;
        // A wrong type records the error, and toBool of a non-boolean gives false.
        if (!value.isBool()) fail(key, "a boolean", value);
        return value.toBool();
    }

    // Named filters [{name, extensions: [..]}] as Qt's "Name (*.a *.b)".
    QStringList filters(const QString& key) {
        QStringList result;
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull()) return result;
        if (!value.isArray()) {
            fail(key, "an array of filters", value);
            return result;
        }
        for (const QJsonValue& entry : value.toArray()) {
            const QJsonObject filter = entry.toObject();
            // Processing stops at the first bad entry, leaving the error set and returning only
            // the filters built before it.
            if (!entry.isObject() || !filter.value("name").isString() || !filter.value("extensions").isArray()) {
                fail(key, "an array of filters", value);
                return result;
            }
            QStringList patterns;
            for (const QJsonValue& extension : filter.value("extensions").toArray()) {
                // A non-string extension reads as empty text. "*" alone stays "*", and any other
                // extension gets a "*." prefix, so {name: "Text", extensions: ["md", "txt"]}
                // becomes "Text (*.md *.txt)".
                const QString text = plain(key, extension.toString());
                patterns << (text == "*" ? QStringLiteral("*") : "*." + text);
            }
            result << plain(key, filter.value("name").toString()) + " (" + patterns.join(' ') + ")";
        }
        return result;
    }

    const QString& error() const { return error_; }

private:
    // A string out of wire form.
    QString plain(const QString& key, const QString& wire) {
        // If decoding fails, the first error already recorded is kept and the result is an empty
        // string.
        const auto text = wireTextToUtf8(wire);
        if (text) return toQString(*text);
        if (error_.isEmpty()) error_ = "invalid args `" + key + "` for command `" + command_ + "`: malformed string encoding";
        return {};
    }

    void fail(const QString& key, const QString& expected, const QJsonValue& found) {
        // Only the first failure is kept; later ones leave the text unchanged.
        if (error_.isEmpty()) {
            error_ = "invalid args `" + key + "` for command `" + command_ + "`: expected " + expected + ", found " +
                     typeName(found);
        }
    }

    static QString typeName(const QJsonValue& value) {
        switch (value.type()) {
            case QJsonValue::Bool: return QStringLiteral("boolean");
            case QJsonValue::Double: return QStringLiteral("number");
            case QJsonValue::String: return QStringLiteral("string");
            case QJsonValue::Array: return QStringLiteral("array");
            case QJsonValue::Object: return QStringLiteral("object");
            // The default covers both Null and Undefined.
            default: return QStringLiteral("null");
        }
    }

    QString command_;
    QJsonObject object_;
    QString error_;
};

// The shared JSON text for answers that carry no result.
const QString kNull = QStringLiteral("null");

QString titleOr(const QString& title) {
    // An empty title falls back to the product's name.
    return title.isEmpty() ? QString(identity::kProductName) : title;
}

// An OK/Cancel question; Enter answers OK, Escape Cancel.
QMessageBox* newQuestion(const QString& text, const QString& title, QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Question, titleOr(title), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

bool answeredOk(QMessageBox* box) {
    // Escape, or closing the box by other means, leaves another button or none clicked, and either
    // counts as not OK.
    return box->clickedButton() == box->button(QMessageBox::Ok);
}

QMessageBox::Icon iconOf(const QString& kind) {
    if (kind == "warning") return QMessageBox::Warning;
    if (kind == "error") return QMessageBox::Critical;
    return QMessageBox::Information;
}

void openFileDialog(QWidget& window, Arguments& args, const Answer& answer, bool saving) {
    // Only opening reads directory and multiple; a save dialog never reads them, so their types go
    // unchecked there.
    const bool directory = !saving && args.boolean("directory");
    const bool multiple = !saving && args.boolean("multiple");
    const QStringList filters = args.filters("filters");
    const QString title = args.string("title"), defaultPath = args.string("defaultPath");
    // All arguments are read before this one check, so the error names the first bad key in
    // reading order.
    if (!args.error().isEmpty()) return answer(false, args.error());

    auto* dialog = new QFileDialog(&window, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving comes first, then directory, then multiple; otherwise the dialog picks a single
    // existing file.
    dialog->setFileMode(saving      ? QFileDialog::AnyFile
                        : directory ? QFileDialog::Directory
                        : multiple  ? QFileDialog::ExistingFiles
                                    : QFileDialog::ExistingFile);
    if (directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    if (!defaultPath.isEmpty()) {
        const QFileInfo proposed(defaultPath);
        // A path naming an existing folder opens in that folder. Otherwise its folder is entered
        // and its name is filled in: "C:/notes/a.md" opens C:/notes with a.md selected. A bare
        // "a.md" has the path ".", so it keeps the dialog's own folder.
        if (proposed.isDir()) {
            dialog->setDirectory(defaultPath);
        } else {
            if (!proposed.path().isEmpty() && proposed.path() != ".") dialog->setDirectory(proposed.path());
            dialog->selectFile(proposed.fileName());
        }
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer, saving](int result) {
        // Cancelling succeeds with null; it is not an error.
        if (result != QDialog::Accepted) return answer(true, kNull);
        QJsonArray chosen;
        for (const QString& file : dialog->selectedFiles()) chosen.append(QDir::toNativeSeparators(file));
        // Saving answers a single path string, or null if nothing was chosen. Opening always
        // answers an array, even of one path. Paths use the platform's separators.
        if (saving) return answer(true, chosen.isEmpty() ? kNull : jsonText(chosen.first()));
        answer(true, jsonText(chosen));
    });
    dialog->open();
}

// Holds references that stay valid only for the duration of a single facility call.
struct Context {
    QWidget& window;
    FramelessResizer& resizer;
    ShellFacilities& shell;
};
using Facility = void (*)(const Context&, Arguments&, const Answer&);

// Every facility the page may call, by name. Nothing else of the shell is reachable.
const QHash<QString, Facility>& facilities() {
    // The table is built once, on first use, and is shared by handles() and run().
    static const QHash<QString, Facility> table = {
        {"shell.window.minimize",
         [](const Context& c, Arguments&, const Answer& answer) {
             c.window.showMinimized();
             answer(true, kNull);
         }},
        {"shell.window.toggle_maximize",
         [](const Context& c, Arguments&, const Answer& answer) {
             c.window.isMaximized() ? c.window.showNormal() : c.window.showMaximized();
             answer(true, kNull);
         }},
        {"shell.window.close",
         [](const Context& c, Arguments&, const Answer& answer) {
             // The answer is sent before the window starts to close.
             answer(true, kNull);
             c.window.close();
         }},
        {"shell.window.start_dragging",
         [](const Context& c, Arguments&, const Answer& answer) {
             c.resizer.beginMove();
             answer(true, kNull);
         }},
        {"shell.window.is_maximized",
         [](const Context& c, Arguments&, const Answer& answer) { answer(true, jsonText(c.window.isMaximized())); }},
        {"shell.dialog.message",
         [](const Context& c, Arguments& args, const Answer& answer) {
             const QString text = args.string("text"), title = args.string("title"), kind = args.string("kind");
             if (!args.error().isEmpty()) return answer(false, args.error());
             c.shell.showMessage(text, title, kind);
             answer(true, kNull);
         }},
        {"shell.dialog.ask",
         [](const Context& c, Arguments& args, const Answer& answer) {
             const QString text = args.string("text"), title = args.string("title");
             const QString okLabel = args.string("okLabel"), cancelLabel = args.string("cancelLabel");
             const QString defaultButton = args.string("defaultButton");
             if (!args.error().isEmpty()) return answer(false, args.error());
             // The box is parented to the window and shown with open(), so this call returns
             // before the user answers.
             QMessageBox* box = newQuestion(text, title, &c.window);
             // Buttons named after their choices; a question that can discard work makes the
             // keeping one the default, so that a key typed just as it appears loses nothing.
             if (!okLabel.isEmpty()) box->button(QMessageBox::Ok)->setText(okLabel);
             if (!cancelLabel.isEmpty()) box->button(QMessageBox::Cancel)->setText(cancelLabel);
             // Only the value "cancel" moves the default; any other value keeps OK as the default.
             if (defaultButton == QLatin1String("cancel")) box->setDefaultButton(QMessageBox::Cancel);
             box->setAttribute(Qt::WA_DeleteOnClose);
             // The answer callback is captured by value, so it outlives this facility call. The
             // box deletes itself on close, after finished has answered.
             QObject::connect(box, &QMessageBox::finished, box, [box, answer] { answer(true, jsonText(answeredOk(box))); });
             box->open();
         }},
        {"shell.dialog.open",
         [](const Context& c, Arguments& args, const Answer& answer) { openFileDialog(c.window, args, answer, false); }},
        {"shell.dialog.save",
         [](const Context& c, Arguments& args, const Answer& answer) { openFileDialog(c.window, args, answer, true); }},
    };
    return table;
}

}  // namespace

// window_ is a QPointer, so it becomes null once the widget is destroyed.
ShellFacilities::ShellFacilities(QWidget& window, FramelessResizer& resizer) : window_(&window), resizer_(resizer) {}

bool ShellFacilities::handles(const QString& command) const {
    return facilities().contains(command);
}

void ShellFacilities::showMessage(const QString& text, const QString& title, const QString& kind) {
    auto* box = new QMessageBox(iconOf(kind), titleOr(title), text, QMessageBox::Ok, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool ShellFacilities::askBlocking(const QString& text, const QString& title) {
    // exec blocks, so the box can live on a unique_ptr and is destroyed on return. If the window
    // is gone, the parent is null.
    std::unique_ptr<QMessageBox> box(newQuestion(text, title, window_));
    box->exec();
    giveKeyboardBack();
    return answeredOk(box.get());
}

void ShellFacilities::giveKeyboardBack() {
    // A closed dialog leaves the keyboard to the window manager, and without one to nobody: the
    // window takes it back, so that the page's focused element goes on receiving the keys.
    if (window_) window_->activateWindow();
}

std::optional<QString> ShellFacilities::promptBlocking(const QString& text, const QString& defaultText) {
    QInputDialog dialog(window_);
    dialog.setWindowTitle(titleOr({}));
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    dialog.setInputMode(QInputDialog::TextInput);
    // exec runs a nested event loop until the user closes the dialog.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    giveKeyboardBack();
    if (!accepted) return std::nullopt;
    return dialog.textValue();
}

void ShellFacilities::run(const QString& command, const QJsonValue& argsValue, const Answer& answer) {
    // command must be one that handles() accepts, because value() gives a null function pointer
    // for unknown names.
    const Facility facility = facilities().value(command);  // callers ask handles() first
    // This check comes before the arguments are read, so a closed window answers the same way for
    // every command.
    if (!window_) return answer(false, QStringLiteral("the window is closed"));
    Arguments args(command, argsValue);
    facility(Context{*window_, resizer_, *this}, args, answer);
}

}  // namespace tolve
