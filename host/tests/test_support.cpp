/*
 * Shared fixture and helpers for the host tests. TempFolderTest::SetUp makes a fresh temporary
 * root and points HOME and the XDG folders inside it through setEnv, which saves each variable's
 * first value. TearDown removes the root and restores those values. call and callRaw pass
 * arguments through onTheWire so that dispatch sees them in the form the channel delivers.
 * callWithoutPrivileges runs a command as a non-root user, and the remaining helpers read, write,
 * list and poll files.
 */
#include "test_support.h"

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "wire_text.h"

namespace tolve::testing {

void TempFolderTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "tolve-test-XXXXXX").string();
    const char* created = mkdtemp(pattern.data());
    ASSERT_NE(created, nullptr);
    // canonical resolves any symbolic link in the temporary folder's path, so paths built from
    // root_ contain none.
    root_ = fs::canonical(created);
    setEnv("HOME", (root_ / "home").string());
    setEnv("XDG_DATA_HOME", (root_ / "home/data").string());
    setEnv("XDG_STATE_HOME", (root_ / "home/state").string());
    setEnv("XDG_CONFIG_HOME", (root_ / "home/config").string());
    setEnv("XDG_CACHE_HOME", (root_ / "home/cache").string());
    fs::create_directories(root_ / "home");
    env_.flavour = PathFlavour::Posix;
    // The callback reads commandLine_ on every call, so a test can change the line between calls.
    env_.commandLine = [this] { return commandLine_; };
}

void TempFolderTest::TearDown() {
    std::error_code ignored;
    // Folders the tests made read-only must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Adds owner rights instead of replacing them. Errors are ignored so that one bad entry
        // does not stop the cleanup.
        if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
    // savedEnv_ holds each name's value from before its first change, or nothing if it was unset,
    // so this loop undoes every change made during the test.
    for (const auto& [name, value] : savedEnv_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

std::string TempFolderTest::at(const std::string& relative) const {
    return (root_ / relative).string();
}

CommandOutcome TempFolderTest::call(std::string_view name, const Json& args) const {
    return dispatch(name, onTheWire(args), env_);
}

CommandOutcome TempFolderTest::callRaw(std::string_view name, std::string_view argsJson) const {
    return dispatch(name, onTheWire(Json::parse(argsJson)), env_);
}

namespace {

QJsonValue asBuilt(const Json& value) {
    const auto wire = [](std::string_view text) {
        std::string out;
        appendWireText(out, text);
        return toQString(out);
    };
    switch (value.type()) {
    case Json::value_t::string: return wire(value.get<std::string>());
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    // Every number becomes a double, since Qt holds JSON numbers as doubles.
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::array: {
        QJsonArray array;
        for (const Json& element : value) array.append(asBuilt(element));
        return array;
    }
    case Json::value_t::object: {
        QJsonObject object;
        for (const auto& [key, member] : value.items()) object.insert(wire(key), asBuilt(member));
        return object;
    }
    default: return QJsonValue::Null;
    }
}

}  // namespace

QJsonValue onTheWire(const Json& value) {
    // Qt's reader keeps strings as the message has them (UTF-8 when they need no escape), unlike
    // a value built in memory; the arguments must meet the host as the channel's do.
    const QByteArray message = QJsonDocument(QJsonArray{asBuilt(value)}).toJson(QJsonDocument::Compact);
    // Wrapped in an array because a document's top level must be an array or an object, so a bare
    // string or number can still make the round trip.
    return QJsonDocument::fromJson(message).array().at(0);
}

CommandOutcome callWithoutPrivileges(std::string_view name, const Json& args, const HostEnvironment& env) {
    // Without root, permission checks already apply, so the command runs in this process.
    if (geteuid() != 0) return dispatch(name, onTheWire(args), env);
    int channel[2];
    if (pipe(channel) != 0) return {false, "pipe failed"};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t kNobody = 65534;
        // Groups are cleared first, then the group id, then the user id, since after setuid the
        // process could no longer change the first two. A failure exits without writing, so the
        // parent gets an empty report.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        const CommandOutcome outcome = dispatch(name, onTheWire(args), env);
        // The report is one flag byte, 1 or 0, followed by the outcome text.
        const std::string report = (outcome.ok ? "1" : "0") + outcome.text;
        if (write(channel[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(3);
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    // The read ends only when every write end is closed. That is why the parent closed its own
    // copy first, and the loop stops once the child exits.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // An empty report means the child wrote nothing, as when dropping privileges failed.
    if (report.empty()) return {false, "the unprivileged child failed with status " + std::to_string(status)};
    return {report[0] == '1', report.substr(1)};
}

void TempFolderTest::setEnv(const char* name, const std::string& value) {
    // Only a name's first change is saved, so later changes in the same test keep the original
    // value to restore.
    if (!savedEnv_.count(name)) {
        const char* old = std::getenv(name);
        savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name, value.c_str(), 1);
}

void TempFolderTest::unsetEnv(const char* name) {
    if (!savedEnv_.count(name)) {
        const char* old = std::getenv(name);
        savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    unsetenv(name);
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    // Makes any missing parent folders, so a test can write a nested file in one step.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tolve::testing
