#include "command_args.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tolve {

using Json = nlohmann::json;

const CommandArgs::Value& CommandArgs::find(std::string_view key) const {
    for (const auto& [name, value] : values_) {
        if (name == key) return value;
    }
    throw std::logic_error("undeclared argument " + std::string(key));
}

const std::string& CommandArgs::text(std::string_view key) const {
    return std::get<std::string>(find(key));
}

const std::vector<unsigned char>& CommandArgs::bytes(std::string_view key) const {
    return std::get<std::vector<unsigned char>>(find(key));
}

namespace {

std::string invalidArg(std::string_view command, std::string_view key, const std::string& why) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + why;
}

// "newName", "new_name" and "NewName" all fold to "newname".
std::string folded(std::string_view key) {
    std::string fold;
    for (char c : key) {
        if (c != '_' && c != '-') fold += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return fold;
}

std::string missingArg(std::string_view command, std::string_view key, const Json& object) {
    std::string text = "command " + std::string(command) + " missing required key " + std::string(key);
    for (const auto& [given, value] : object.items()) {
        if (folded(given) == folded(key)) return text + " (found `" + given + "`)";
    }
    return text;
}

Fallible<CommandArgs::Value> decodeValue(std::string_view command, const ArgSpec& arg, const Json& value) {
    if (arg.kind != ArgKind::Bytes) {
        if (!value.is_string()) {
            return Failure{invalidArg(command, arg.key, "expected a string, found " + std::string(value.type_name()))};
        }
        return CommandArgs::Value(value.get<std::string>());
    }
    if (!value.is_array()) {
        return Failure{invalidArg(command, arg.key, "expected an array of bytes, found " + std::string(value.type_name()))};
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(value.size());
    for (const Json& element : value) {
        // Only whole numbers 0..255 are bytes: 256, -1, 1.5 and "1" are not.
        const bool isByte = (element.is_number_unsigned() && element.get<std::uint64_t>() <= 255) ||
                            (element.is_number_integer() && element.get<std::int64_t>() >= 0 &&
                             element.get<std::int64_t>() <= 255);
        if (!isByte) {
            return Failure{invalidArg(command, arg.key, "expected an integer from 0 to 255, found " + element.dump())};
        }
        bytes.push_back(static_cast<unsigned char>(element.get<std::int64_t>()));
    }
    return CommandArgs::Value(std::move(bytes));
}

}  // namespace

Fallible<CommandArgs> decodeArgs(std::string_view command, std::span<const ArgSpec> expected,
                                 std::string_view argsJson) {
    CommandArgs args;
    if (expected.empty()) return args;  // nothing to read: whatever came along is ignored

    Json object;
    try {
        object = Json::parse(argsJson.empty() ? std::string_view("{}") : argsJson);
    } catch (const Json::exception& error) {
        return Failure{"invalid args for command `" + std::string(command) + "`: " + error.what()};
    }
    if (!object.is_object()) {
        return Failure{"invalid args for command `" + std::string(command) + "`: expected an object, found " +
                       std::string(object.type_name())};
    }
    for (const ArgSpec& arg : expected) {
        const auto found = object.find(std::string(arg.key));
        if (found == object.end()) return Failure{missingArg(command, arg.key, object)};
        auto value = decodeValue(command, arg, *found);
        if (!value.ok()) return value.failure();
        args.add(arg.key, std::move(value.value()));
    }
    return args;
}

}  // namespace tolve
