#pragma once
// Strings of a JSON value that Qt parsed, exactly as they were sent. Qt's JSON reader keeps a
// string without escapes as its UTF-8 bytes and, when asked for it, converts them with
// QString::fromUtf8, which drops a leading U+FEFF as a byte order mark: "\uFEFF# Title" would
// arrive as "# Title". The CBOR form of the same container holds the bytes unconverted: a
// U+FEFF dropped from them is put back. A string that is a value of its own (not inside an object or
// array) has already lost its U+FEFF; the page sends such strings inside an array.

#include <QCborValue>
#include <QString>

namespace tolve {

// The text of a string value as it was sent; a null QString for a value that is no string.
QString sentString(const QCborValue& value);

}  // namespace tolve
