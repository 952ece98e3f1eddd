#pragma once
// Long string arguments reach the host ahead of their call, in pieces of plain text; the call
// carries null in the argument's place. The web channel copies one multi-megabyte message through
// several fresh buffers on each side, where pieces of some thousand characters reuse memory;
// and in pieces, the JSON escapes the channel writes cost its reader little, so the page spares
// itself the wire-form pass (wire_text.h) over the whole text. Each piece is converted as it
// comes, and the text is held once, as the UTF-8 the command reads. A long array of bytes goes
// ahead the same way, as base64 text (a third longer than the bytes, where the array's numbers
// take nearly four times their length), and the call carries {"staged": "bytes"} in its place,
// so that a string sent for bytes is still refused as one.

#include <map>
#include <string>

#include <QStringView>

namespace tolve {

// A call's staged arguments by key, as UTF-8.
using StagedArgs = std::map<std::string, std::string, std::less<>>;

// Appends a piece as UTF-8 (a lone surrogate becomes U+FFFD). `totalLength` is the whole text's
// length in UTF-16 units, which is its UTF-8 size when it is ASCII: room for it is made at once,
// rather than the text being copied to ever larger buffers as it grows.
void appendStagedPiece(std::string& text, QStringView piece, qsizetype totalLength);

}  // namespace tolve
