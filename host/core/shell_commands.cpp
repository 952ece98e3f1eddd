#include "shell_commands.h"

#include <QString>
#include <QUrl>

#include "command_reply.h"
#include "launch_options.h"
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

// The desktop's file manager, asked over D-Bus to show the item selected.
LaunchRequest showItemRequest(std::string_view path) {
    const QString local = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    // dbus-send splits array items at commas, so a comma in the name travels encoded.
    const std::string uri =
        QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded).replace(",", "%2C").toStdString();
    return {"dbus-send",
            {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
             "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"},
            /*quiet=*/true};
}

LaunchRequest openRequest(std::string_view target) {
    return {"xdg-open", {std::string(target)}};
}

#endif

}  // namespace

#ifdef _WIN32

CommandOutcome revealInExplorer(std::string_view path, PathFlavour flavour) {
    return answerDone(startDetached(revealRequest(path, flavour)));
}

#else

// The file manager shows the item selected; when none answers on D-Bus, the item's folder is
// opened instead. Either is given a moment to fail: when nothing could show the file, the
// user is told so rather than left waiting for a window that never comes.
CommandOutcome revealInExplorer(std::string_view path, PathFlavour flavour) {
    using namespace std::chrono_literals;
    const auto fileManager = runWithPatience(showItemRequest(path), 5s);
    // A file manager still busy after that long is starting up; it will show the item.
    if (fileManager.ok() && fileManager.value().value_or(0) == 0) return answerNull();

    const std::string folder = parentPath(path, flavour).value_or(std::string(path));
    const auto opener = runWithPatience(openRequest(folder), 3s);
    if (!opener.ok()) return answerFailure(opener.failure());
    if (const std::optional<int> status = opener.value(); status && *status != 0) {
        return answerFailure({"没有可以显示该文件的程序（xdg-open 结束状态 " + std::to_string(*status) + "）"});
    }
    return answerNull();
}

#endif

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
    const auto document = parseLaunchOptions(arguments).document;
    if (!document) return answerNull();
    return answerJson(Json(toUtf8Lossy(*document)));
}

}  // namespace tolve
