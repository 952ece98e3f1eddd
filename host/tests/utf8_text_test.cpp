/*
 * Checks the UTF-8 helpers: isValidUtf8 must accept only well-formed sequences, toUtf8Lossy must
 * swap broken runs for replacement characters while passing good text through unchanged, and
 * lowerCased must fold letters beyond ASCII as well.
 */
#include <gtest/gtest.h>

#include "utf8_text.h"

namespace tolve {
namespace {

TEST(Utf8Text, AcceptsOnlyStrictUtf8) {
    for (const char* valid : {"", "plain", "中文", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_TRUE(isValidUtf8(valid)) << valid;
    }
    for (const char* invalid : {"\xFF", "\xC3", "\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\x80"}) {
        EXPECT_FALSE(isValidUtf8(invalid)) << ::testing::PrintToString(std::string(invalid));
    }
}

TEST(Utf8Text, ReplacesEachBrokenSequenceOnce) {
    EXPECT_EQ(toUtf8Lossy("a\xFF" "b"), "a\uFFFDb");
    EXPECT_EQ(toUtf8Lossy("\xF0\x9F\x98" "x"), "\uFFFDx");    // a cut-off emoji is one replacement
    EXPECT_EQ(toUtf8Lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate is three
    EXPECT_EQ(toUtf8Lossy("中文"), "中文");
}

// The second case fails if lowerCased folds only ASCII, since the accented capitals would stay
// upper-case.
TEST(Utf8Text, LowerCasesBeyondAscii) {
    EXPECT_EQ(lowerCased("README.MD"), "readme.md");
    EXPECT_EQ(lowerCased("ÄÖÜ.Md"), "äöü.md");
}

}  // namespace
}  // namespace tolve
