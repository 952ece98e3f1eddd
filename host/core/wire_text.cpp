/*
 * Converts between UTF-8 text and wire form: appendWireText percent-escapes bytes by table lookup,
 * and wireTextToUtf8 decodes a UTF-16 wire string in two passes of walkWire, first summing each
 * code point's UTF-8 length, then writing into a string of exactly that size. toQString decodes
 * UTF-8 without dropping a leading U+FEFF.
 */
#include "wire_text.h"

#include <array>

#include <QStringDecoder>

namespace tolve {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes a JSON writer would escape, and % itself.
constexpr std::array<bool, 256> kNeedsPercent = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['%'] = table['"'] = table['\\'] = true;
    return table;
}();

bool needsPercent(unsigned char c) {
    return kNeedsPercent[c];
}

void appendPercent(std::string& out, unsigned char c) {
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

// Accepts hex digits of either case; -1 for anything else, which walkWire treats as a malformed
// escape.
int hexValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// Writes the UTF-8 form of a code point; returns the end of what was written.
char* writeUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr char32_t kReplacement = 0xFFFD;

// Walks a wire string once, handing each decoded code point to sink.
// Returns false on a malformed escape.
template <class Sink>
bool walkWire(QStringView wire, Sink&& sink) {
    const char16_t* s = wire.utf16();
    const qsizetype n = wire.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c == '%') {
            // An escape needs two more units, so a % in either of the last two places is
            // malformed.
            if (i + 2 >= n) return false;
            const int high = hexValue(s[i + 1]), low = hexValue(s[i + 2]);
            // A high digit above 7 would give a byte of 0x80 or more, which no escape stands for;
            // %7F is the largest accepted.
            if (high < 0 || low < 0 || high > 7) return false;
            sink(static_cast<char32_t>(high * 16 + low));
            i += 2;
        } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(s[i + 1])) {
            // Combines the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            sink(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            sink(kReplacement);
        } else {
            sink(c);
        }
    }
    return true;
}

std::size_t utf8Length(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace

void appendWireText(std::string& out, std::string_view utf8) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (!needsPercent(c)) continue;
        // Copies the run of plain bytes before the escaped one in a single append; "a\nb" becomes
        // "a%0Ab".
        out.append(utf8, runStart, i - runStart);
        appendPercent(out, c);
        runStart = i + 1;
    }
    out.append(utf8, runStart);
}

std::optional<std::string> wireTextToUtf8(QStringView wire) {
    std::size_t length = 0;
    if (!walkWire(wire, [&](char32_t cp) { length += utf8Length(cp); })) return std::nullopt;
    std::string text(length, '\0');
    char* out = text.data();
    // The first walk already rejected malformed escapes, so this one cannot fail and writes
    // exactly length bytes.
    walkWire(wire, [&](char32_t cp) { out = writeUtf8(out, cp); });
    return text;
}

QString toQString(std::string_view utf8) {
    // Stateless makes each call decode on its own; ConvertInitialBom keeps a leading U+FEFF as a
    // character instead of skipping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace tolve
