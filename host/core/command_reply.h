#pragma once
// Building a command's answer: the JSON text of its result, or its error text.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_table.h"
#include "fallible.h"

namespace tolve {

// Objects keep their keys in the order they were set ({exists, is_dir}, {path, is_dir}).
using Json = nlohmann::ordered_json;

inline CommandOutcome answerJson(const Json& result) {
    // Every string put here is valid UTF-8 already; replace is only a guard against a crash.
    return {true, result.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

inline CommandOutcome answerNull() {
    return {true, "null"};
}

inline CommandOutcome answerFailure(Failure failure) {
    return {false, std::move(failure.text)};
}

// Appends a JSON string literal of valid UTF-8 text, for answers built without a Json value.
inline void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// null on success, the failure's text otherwise.
inline CommandOutcome answerDone(MaybeFailure failure) {
    return failure ? answerFailure(std::move(*failure)) : answerNull();
}

}  // namespace tolve
