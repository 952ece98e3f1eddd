#include "shell_commands.h"

#include <QString>
#include <QUrl>

#include "command_reply.h"
#include "path_text.h"
#include "process_launcher.h"
#include "utf8_text.h"

namespace tolve {
namespace {

#ifdef _WIN32

LaunchRequest revealRequest(std::string_view path, PathFlavour) {
    // One argument, no blank after the comma: explorer selects the item in its folder.
    return {"explorer", {"/select," + std::string(path)}};
}

LaunchRequest openRequest(std::string_view target) {
    return {"explorer", {std::string(target)}};
}

#else

// Asks the desktop's file manager over D-Bus to show the item selected; when no file manager
// answers, opens the item's folder instead. The path and folder reach the script as
// positional parameters, never as script text.
LaunchRequest revealRequest(std::string_view path, PathFlavour flavour) {
    const QString local = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    // dbus-send splits array items at commas, so a comma in the name travels encoded.
    const std::string uri =
        QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded).replace(",", "%2C").toStdString();
    const std::string folder = parentPath(path, flavour).value_or(std::string(path));
    const char* script =
        "dbus-send --session --print-reply --dest=org.freedesktop.FileManager1 "
        "/org/freedesktop/FileManager1 org.freedesktop.FileManager1.ShowItems "
        "\"array:string:$1\" \"string:\" >/dev/null 2>&1 || exec xdg-open \"$2\"";
    return {"/bin/sh", {"-c", script, "tolve-reveal", uri, folder}};
}

LaunchRequest openRequest(std::string_view target) {
    return {"xdg-open", {std::string(target)}};
}

#endif

}  // namespace

CommandOutcome revealInExplorer(std::string_view path, PathFlavour flavour) {
    return answerDone(startDetached(revealRequest(path, flavour)));
}

CommandOutcome openInDefaultApp(std::string_view path) {
    return answerDone(startDetached(openRequest(path)));
}

CommandOutcome openUrl(std::string_view url) {
    // Exact and case-sensitive: only web addresses reach the opener, never files or other schemes.
    if (!url.starts_with("http://") && !url.starts_with("https://")) return answerFailure({"不支持的链接"});
    return answerDone(startDetached(openRequest(url)));
}

CommandOutcome getAppVersion() {
    return answerJson(Json(std::string(kAppVersion)));
}

CommandOutcome getLaunchFile(const HostEnvironment& env) {
    const std::vector<std::string> arguments = env.commandLine ? env.commandLine() : std::vector<std::string>{};
    if (arguments.size() < 2) return answerNull();
    const std::string& first = arguments[1];
    if (first.starts_with("--")) return answerNull();  // an option, not a document
    return answerJson(Json(toUtf8Lossy(first)));
}

}  // namespace tolve
