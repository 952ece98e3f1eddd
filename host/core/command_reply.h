#pragma once
// Building a command's answer: the JSON text of its result, or its error text.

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

// null on success, the failure's text otherwise.
inline CommandOutcome answerDone(MaybeFailure failure) {
    return failure ? answerFailure(std::move(*failure)) : answerNull();
}

}  // namespace tolve
