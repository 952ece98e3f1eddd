#pragma once
// A fresh temporary folder per test, with HOME and the XDG folders pointing inside it, and a
// short way to call a command through the real table.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QJsonValue>

#include <nlohmann/json.hpp>

#include "command_table.h"

namespace tolve::testing {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An absolute path inside the test's folder, as UTF-8 text.
    std::string at(const std::string& relative) const;

    // Calls a command the way the bridge does, with arguments built as JSON.
    CommandOutcome call(std::string_view name, const Json& args = Json::object()) const;
    // Calls with argument JSON text (for mistyped input).
    CommandOutcome callRaw(std::string_view name, std::string_view argsJson) const;

    // Points an environment variable elsewhere until the test ends.
    void setEnv(const char* name, const std::string& value);
    void unsetEnv(const char* name);

    fs::path root_;
    HostEnvironment env_;
    std::vector<std::string> commandLine_{"/opt/tolve/tolve"};

private:
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

// A JSON value as the web channel hands the page's arguments over: Qt's JSON value, every
// number a double, every string (keys included) in wire form, as the page's transport sends it,
// read by Qt's JSON reader from the message text, as the channel reads it.
QJsonValue onTheWire(const Json& value);

// Runs a command as a user with no rights of its own (in a child process, when the tests run
// as the superuser, whom no permission stops); as the current user otherwise. The paths it
// uses must be reachable by everyone.
CommandOutcome callWithoutPrivileges(std::string_view name, const Json& args, const HostEnvironment& env);

std::string readBytes(const fs::path& path);
void writeBytes(const fs::path& path, std::string_view bytes);
// Names directly inside a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder);

// Waits until the condition holds, for at most a generous minute (the host's answer does not
// wait for a started program, so its effects come later).
bool eventually(const std::function<bool()>& condition);

// The outcome as (ok, text), for readable comparisons.
inline std::pair<bool, std::string> asPair(const CommandOutcome& outcome) {
    return {outcome.ok, outcome.text};
}
inline std::pair<bool, std::string> okJson(const Json& result) {
    return {true, result.dump()};
}
inline std::pair<bool, std::string> failed(const std::string& text) {
    return {false, text};
}

}  // namespace tolve::testing

namespace tolve {
namespace fs = std::filesystem;
}  // namespace tolve
