#pragma once
// Starting another program (file manager, browser opener) without waiting for it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fallible.h"

namespace tolve {

struct LaunchRequest {
    std::string program;  // looked up on PATH unless absolute
    std::vector<std::string> arguments;
    bool quiet = false;  // what it prints goes nowhere (a reply or a message meant for no one)
};

// Starts the program as its own process with the host's environment and working folder.
// Answers as soon as it has started; its exit status is never looked at.
MaybeFailure startDetached(const LaunchRequest& request);

// Starts the program and gives it `patience` to end: its exit status when it ended in time
// (128 + the signal for one a signal ended), nullopt when it runs on, as a program that has
// opened a window may; it is then left to run. Fails when it cannot be started.
Fallible<std::optional<int>> runWithPatience(const LaunchRequest& request, std::chrono::milliseconds patience);

}  // namespace tolve
