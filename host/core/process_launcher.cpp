#include "process_launcher.h"

#ifdef _WIN32
#include <QProcess>
#include <QStringList>
#else
#include <spawn.h>
#include <sys/wait.h>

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

#else

MaybeFailure startDetached(const LaunchRequest& request) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error = posix_spawnp(&child, request.program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return osFailure(std::error_code(error, std::system_category()));
    // Collect the exit status whenever it comes, so that no zombie is left behind.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return std::nullopt;
}

#endif

}  // namespace tolve
