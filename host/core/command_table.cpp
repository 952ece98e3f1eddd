/*
 * Maps each command name the page may call to its argument layout, to whether it runs in order or
 * side by side, and to the function that does its work. dispatch looks the name up and decodes the
 * JSON arguments and staged strings against that layout. It then checks every Path or PathList
 * argument against the path policy, and only after that runs the handler, turning a standard
 * exception into a failure answer. commandRuns uses the same lookup, so the caller can choose a
 * thread before it dispatches.
 */
#include "command_table.h"

#include <array>
#include <exception>
#include <span>

#include "backup_store.h"
#include "command_args.h"
#include "command_reply.h"
#include "dir_listing.h"
#include "file_commands.h"
#include "log_file.h"
#include "path_policy.h"
#include "shell_commands.h"

namespace tolve {
namespace {

using Handler = CommandOutcome (*)(const CommandArgs&, const HostEnvironment&);

// One row of the table. The handler gets arguments already decoded by the keys in args, so the
// keys each lambda reads must match those in its spec.
struct Command {
    std::string_view name;
    std::span<const ArgSpec> args;  // read in this order
    CommandRuns runs;
    Handler run;
};

// Argument layouts shared by the rows. The ArgKind of each key decides how decodeArgs reads it,
// and whether dispatch puts it through the path policy (Path and PathList only).
constexpr ArgSpec kPath[] = {{"path", ArgKind::Path}};
constexpr ArgSpec kPathContent[] = {{"path", ArgKind::Path}, {"content", ArgKind::Text}};
constexpr ArgSpec kPathNewName[] = {{"path", ArgKind::Path}, {"newName", ArgKind::Name}};
constexpr ArgSpec kPaths[] = {{"paths", ArgKind::PathList}};
constexpr ArgSpec kPathData[] = {{"path", ArgKind::Path}, {"data", ArgKind::Bytes}};
constexpr ArgSpec kUrl[] = {{"url", ArgKind::Name}};
constexpr ArgSpec kContent[] = {{"content", ArgKind::Text}};
constexpr ArgSpec kLevelMessage[] = {{"level", ArgKind::Text}, {"message", ArgKind::Text}};
// For commands without arguments; the policy loop in dispatch then checks nothing.
constexpr std::span<const ArgSpec> kNone;

using A = const CommandArgs&;
using E = const HostEnvironment&;
constexpr auto Sync = CommandRuns::Sync;
constexpr auto Async = CommandRuns::Async;

// Every lambda captures nothing, which lets it convert to the plain Handler pointer. The lookup
// walks rows in this order, so a name listed twice would only ever reach its first row.
const Command kCommands[] = {
    {"read_file_content", kPath, Sync, [](A a, E) { return readFileContent(a.text("path")); }},
    {"write_file_content", kPathContent, Sync,
     [](A a, E) { return writeFileContent(a.text("path"), a.text("content")); }},
    {"path_info", kPath, Sync, [](A a, E) { return pathInfo(a.text("path")); }},
    {"list_dir_files", kPath, Async, [](A a, E e) { return listDirFiles(a.text("path"), e.flavour); }},
    {"create_file", kPath, Sync, [](A a, E) { return createFile(a.text("path")); }},
    {"create_dir", kPath, Sync, [](A a, E) { return createDir(a.text("path")); }},
    {"delete_file", kPath, Sync, [](A a, E) { return deleteFile(a.text("path")); }},
    {"rename_file", kPathNewName, Sync,
     [](A a, E e) { return renameFile(a.text("path"), a.text("newName"), e.flavour); }},
    {"read_image_file", kPath, Sync, [](A a, E) { return readImageFile(a.text("path")); }},
    {"save_image_file", kPathData, Sync, [](A a, E) { return saveImageFile(a.text("path"), a.bytes("data")); }},
    // Async: it waits a moment to learn whether anything could show the file.
    {"reveal_in_explorer", kPath, Async, [](A a, E e) { return revealInExplorer(a.text("path"), e.flavour); }},
    {"open_in_default_app", kPath, Sync, [](A a, E) { return openInDefaultApp(a.text("path")); }},
    {"open_url", kUrl, Sync, [](A a, E) { return openUrl(a.text("url")); }},
    {"get_app_version", kNone, Sync, [](A, E) { return getAppVersion(); }},
    {"get_launch_file", kNone, Sync, [](A, E e) { return getLaunchFile(e); }},
    {"write_backup_file", kContent, Async, [](A a, E) { return writeBackupFile(a.text("content")); }},
    {"read_backup_file", kNone, Async, [](A, E) { return readBackupFile(); }},
    {"clear_backup_file", kNone, Async, [](A, E) { return clearBackupFile(); }},
    {"file_stamp", kPath, Sync, [](A a, E) { return fileStamp(a.text("path")); }},
    {"watch_files", kPaths, Sync, [](A a, E e) { return watchFiles(a.texts("paths"), e); }},
    {"append_log", kLevelMessage, Sync, [](A a, E) { return appendLog(a.text("level"), a.text("message")); }},
};

// Exact, case-sensitive comparison. The pointer points into the static table and stays valid for
// the program's life; nullptr means the name is not in the table.
const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

std::optional<CommandRuns> commandRuns(std::string_view name) {
    const Command* command = findCommand(name);
    if (!command) return std::nullopt;
    return command->runs;
}

CommandOutcome dispatch(std::string_view name, const QJsonValue& args, const HostEnvironment& env,
                        StagedArgs staged) {
    const Command* command = findCommand(name);
    if (!command) return answerFailure({"unknown command " + std::string(name)});

    auto decoded = decodeArgs(name, command->args, args, std::move(staged));
    if (!decoded.ok()) return answerFailure(decoded.failure());

    // The path policy comes before any other work of a command.
    for (const ArgSpec& arg : command->args) {
        // A single path is refused with the policy's own text. In a list, the first refused entry
        // refuses the whole command, before the handler touches any file.
        if (arg.kind == ArgKind::Path) {
            if (auto refusal = validate_path(decoded.value().text(arg.key), env.flavour)) return answerFailure({*refusal});
        } else if (arg.kind == ArgKind::PathList) {
            for (const std::string& path : decoded.value().texts(arg.key)) {
                if (auto refusal = validate_path(path, env.flavour)) return answerFailure({*refusal});
            }
        }
    }
    // Decoding and the policy checks ran outside this try, so only the handler's own exceptions
    // become failure answers here.
    try {
        return command->run(decoded.value(), env);
    } catch (const std::exception& error) {
        // Out of memory on a huge file and the like: an answer, never a crash of the host.
        return answerFailure({error.what()});
    }
}

}  // namespace tolve
