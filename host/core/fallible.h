#pragma once
// Errors travel as values: a Failure carries the text the user will read.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tolve {

struct Failure {
    std::string text;
};

// Nothing on success, the failure otherwise.
using MaybeFailure = std::optional<Failure>;

// A value, or the failure that prevented it.
template <class T>
class Fallible {
public:
    Fallible(T value) : state_(std::move(value)) {}
    Fallible(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const Failure& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

}  // namespace tolve
