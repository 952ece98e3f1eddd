/*
 * Starts external programs, either without waiting (startDetached) or waiting up to a given
 * patience for an exit code (runWithPatience). On POSIX both spawn with posix_spawnp, which
 * searches PATH, and pass the current environment; a child not waited for to its end is reaped by
 * a detached thread. On Windows QProcess starts the program detached and no exit code is reported.
 */
#include "process_launcher.h"

#ifdef _WIN32
#include <QProcess>
#include <QStringList>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "os_error.h"

extern char** environ;
#endif

namespace tolve {

#ifdef _WIN32

MaybeFailure startDetached(const LaunchRequest& request) {
    QStringList arguments;
    for (const std::string& argument : request.arguments) arguments << QString::fromStdString(argument);
    QProcess process;
    process.setProgram(QString::fromStdString(request.program));
    process.setArguments(arguments);
    if (!process.startDetached()) return Failure{process.errorString().toStdString()};
    return std::nullopt;
}

// Windows' own programs (explorer) are always there and answer nothing worth waiting for.
Fallible<std::optional<int>> runWithPatience(const LaunchRequest& request, std::chrono::milliseconds) {
    if (auto failure = startDetached(request)) return *failure;
    return std::optional<int>();
}

#else

MaybeFailure startDetached(const LaunchRequest& request) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error = posix_spawnp(&child, request.program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself rather than setting errno, so it is wrapped
    // directly.
    if (error != 0) return osFailure(std::error_code(error, std::system_category()));
    // Collect the exit status whenever it comes, so that no zombie is left behind.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return std::nullopt;
}

Fallible<std::optional<int>> runWithPatience(const LaunchRequest& request, std::chrono::milliseconds patience) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.quiet) {
        // Quiet discards the child's standard output and error; its standard input stays the
        // parent's.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int error = posix_spawnp(&child, request.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return osFailure(std::error_code(error, std::system_category()));
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            // A child ended by a signal reports 128 plus the signal number, as shells do: SIGTERM
            // (15) gives 143.
            return std::optional<int>(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        if (ended < 0 && errno != EINTR) return std::optional<int>();  // collected elsewhere: nothing to tell
        // The child is polled every 10 ms; a patience of zero still checks once before giving up.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once patience runs out, the child keeps running and this thread reaps it later; nullopt
    // means no exit code was seen.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return std::optional<int>();
}

#endif

}  // namespace tolve
