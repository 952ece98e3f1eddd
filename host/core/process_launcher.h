#pragma once
// Starting another program (file manager, browser opener) without waiting for it.

#include <string>
#include <vector>

#include "fallible.h"

namespace tolve {

struct LaunchRequest {
    std::string program;  // looked up on PATH unless absolute
    std::vector<std::string> arguments;
};

// Starts the program as its own process with the host's environment and working folder.
// Answers as soon as it has started; its exit status is never looked at.
MaybeFailure startDetached(const LaunchRequest& request);

}  // namespace tolve
