#pragma once
// Strings in a command's arguments travel in "wire form": every character a JSON writer would
// escape (`"`, `\`, U+0000..U+001F) and `%` itself is written as %XX, everything else as it is.
// A document then needs no escape in the web channel's own JSON message, which Qt's JSON reader
// takes many times longer over when a string holds escapes (and every line of Markdown has
// one). The page's wire_text.ts writes it; the host reads it back here.

#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

namespace tolve {

// Appends the wire form of UTF-8 text, as the page writes it (for the tests and benchmarks that
// stand in for the page).
void appendWireText(std::string& out, std::string_view utf8);

// The UTF-8 text a wire string stands for; a lone UTF-16 surrogate becomes U+FFFD. nullopt when
// a % is not followed by two hex digits of a character below U+0080.
std::optional<std::string> wireTextToUtf8(QStringView wire);

// The QString of UTF-8 text; unlike QString::fromUtf8 it keeps a leading U+FEFF (a BOM is text).
QString toQString(std::string_view utf8);

}  // namespace tolve
