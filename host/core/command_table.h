#pragma once
// The one table of commands the page may call. The shell's bridge and the tests both go
// through dispatch(); nothing else knows command names or argument keys.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QJsonValue>

#include "path_flavour.h"
#include "staged_text.h"

namespace tolve {

// Sync commands run one at a time, in the order they came; async ones side by side.
enum class CommandRuns { Sync, Async };

// What the host knows about the process it runs in.
struct HostEnvironment {
    PathFlavour flavour = nativePathFlavour();
    // The process's command line, program path first, its document argument made absolute
    // against the folder the program started in (launch_options.h).
    std::function<std::vector<std::string>()> commandLine;
    // Replaces the list of files whose changes are reported to the page; called on the thread
    // the command runs on, not the UI thread. Unset where nothing watches.
    std::function<void(const std::vector<std::string>&)> watchFiles;
};

// ok: text is the JSON text of the result ("null" for commands with nothing to return).
// !ok: text is the error text shown to the user.
struct CommandOutcome {
    bool ok = false;
    std::string text;
};

// Where a command runs; nullopt for a name outside the table.
std::optional<CommandRuns> commandRuns(std::string_view name);

// Runs one command with its arguments as the page sent them: a JSON object whose strings are in
// wire form (wire_text.h), and the strings it sent ahead in pieces (staged_text.h). Thread-safe:
// async commands are called from a worker thread, where their arguments are decoded too.
CommandOutcome dispatch(std::string_view name, const QJsonValue& args, const HostEnvironment& env,
                        StagedArgs staged = {});

}  // namespace tolve
