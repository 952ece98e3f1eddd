#pragma once
// Decoding of a command's arguments: exact, case-sensitive keys read in the command's own
// order; unknown keys are ignored. Any missing, null or mistyped value fails before the
// command does any work, with a text naming the command and the key. The arguments are the
// object the web channel has already parsed, its strings in wire form (wire_text.h); a string
// sent ahead in pieces (staged_text.h) is null there and taken from `staged`.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QJsonValue>

#include "fallible.h"
#include "staged_text.h"

namespace tolve {

// Every string the system takes as a name (paths, file names, addresses) is refused when it
// holds U+0000: a system call would see the name end there and act on a different one.
enum class ArgKind {
    Path,   // a string that must pass the path policy
    Name,   // a string the system takes as a name (a file name, an address)
    Text,   // any string
    Bytes,  // an array of integers 0 to 255
    PathList,  // an array of strings that must each pass the path policy
};

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

class CommandArgs {
public:
    using Value = std::variant<std::string, std::vector<unsigned char>, std::vector<std::string>>;

    void add(std::string_view key, Value value) { values_.emplace_back(key, std::move(value)); }

    // The value of a declared key; asking for an undeclared one is a programming error.
    const std::string& text(std::string_view key) const;
    const std::vector<unsigned char>& bytes(std::string_view key) const;
    const std::vector<std::string>& texts(std::string_view key) const;

private:
    const Value& find(std::string_view key) const;
    std::vector<std::pair<std::string_view, Value>> values_;
};

Fallible<CommandArgs> decodeArgs(std::string_view command, std::span<const ArgSpec> expected, const QJsonValue& args,
                                 StagedArgs staged = {});

}  // namespace tolve
