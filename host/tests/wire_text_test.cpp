/*
 * Checks the wire-text codec. appendWireText percent-encodes control characters, the quote, the
 * backslash and the percent sign itself, so JSON carries the result without escapes.
 * wireTextToUtf8 turns a QString back into UTF-8 bytes and returns nullopt for percent escapes the
 * encoder would never write.
 */
#include <gtest/gtest.h>

#include <QString>

#include <nlohmann/json.hpp>

#include "wire_text.h"

namespace tolve {
namespace {

using Json = nlohmann::ordered_json;

// A leading BOM included: it is text, and QString::fromUtf8 would drop it.
const std::string kEveryKindOfText =
    "\xEF\xBB\xBFline\n\"quoted\" back\\slash 100% \t\r\b\f\x01\x1f \x7f /path 中文 é 😀 \xEF\xBF\xBD end";

std::string wireOf(std::string_view text) {
    std::string wire;
    appendWireText(wire, text);
    return wire;
}

TEST(WireText, NeedsNoJsonEscapeAndComesBackUnchanged) {
    const std::string wire = wireOf(kEveryKindOfText);
    EXPECT_EQ(wire,
              "\xEF\xBB\xBFline%0A%22quoted%22 back%5Cslash 100%25 %09%0D%08%0C%01%1F \x7f /path 中文 é 😀 \xEF\xBF\xBD end");
    // Dumping the wire text as a JSON string only adds the two quotes, which shows that no
    // character in it needed a JSON escape.
    EXPECT_EQ(Json(wire).dump(), "\"" + wire + "\"");
    EXPECT_EQ(wireTextToUtf8(toQString(wire)), kEveryKindOfText);
}

TEST(WireText, LoneSurrogatesBecomeReplacementCharacters) {
    // A surrogate with no partner cannot become UTF-8, so each one becomes one replacement
    // character, while a complete pair stays the emoji.
    EXPECT_EQ(wireTextToUtf8(QString::fromUtf16(u"\xD800")), "\xEF\xBF\xBD");
    EXPECT_EQ(wireTextToUtf8(QString::fromUtf16(u"a\xDC00\xD83D\xDE00\xD83D")), "a\xEF\xBF\xBD😀\xEF\xBF\xBD");
}

TEST(WireText, RefusesPercentsThatNoSenderWrites) {
    // A lone percent sign, a single digit, non-hex digits and a sign are incomplete, and escapes
    // above 7F are refused, so a character cannot arrive split into encoded bytes.
    for (const char16_t* wire : {u"%", u"%4", u"a%4", u"%zz", u"%-1", u"%80", u"%C3%A9"}) {
        EXPECT_EQ(wireTextToUtf8(QString::fromUtf16(wire)), std::nullopt) << QString::fromUtf16(wire).toStdString();
    }
    // Lower-case hex digits and the 7F escape are still accepted on the way back.
    EXPECT_EQ(wireTextToUtf8(QString::fromUtf16(u"%7f%7F%0a")), "\x7f\x7f\n");
}

}  // namespace
}  // namespace tolve
