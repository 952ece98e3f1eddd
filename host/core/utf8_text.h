#pragma once
// UTF-8 checks and conversions shared by every command that hands text to the page.

#include <string>
#include <string_view>

namespace tolve {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Valid UTF-8 where every invalid sequence is replaced by U+FFFD.
std::string toUtf8Lossy(std::string_view bytes);

// Unicode lower case of valid UTF-8 text (plain ASCII takes a fast path).
std::string lowerCased(std::string_view text);

}  // namespace tolve
