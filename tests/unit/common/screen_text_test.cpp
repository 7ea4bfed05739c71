// File text on the screen: control characters as '?', UTF-8 kept whole, cuts
// that never split a character, numbers cut to a width.
#include <gtest/gtest.h>

#include <string>

#include "common/screen_text.h"

namespace {

struct TextCase {
  std::string bytes;
  std::string shown;
};

TEST(ScreenText, ControlsShowAsQuestionMarksAndUtf8StaysWhole) {
  const TextCase cases[] = {
      {"plain text 1.5 ;:,", "plain text 1.5 ;:,"},
      {"a\x1b[2Jb", "a?[2Jb"},               // ESC
      {"t\x1b]0;title\x07", "t?]0;title?"},  // OSC ... BEL
      {std::string("n\0ul", 4), "n?ul"},     // NUL
      {"a\tb", "a b"},                       // TAB as a space
      {"\x7f", "?"},                         // DEL
      {"\x01\x08\x0b\x0c\x0d\x1f", "??????"},
      {"a\nb\n", "a?b?"},                       // line feeds, without keep_final_line_feed
      {"\xc2\x80|\xc2\x9b|\xc2\x9f", "?|?|?"},  // C1 controls: U+0080, CSI, U+009F
      {"\xc2\xa0|\xc3\xbc|\xe2\x82\xac|\xf0\x9f\x9b\xb0",
       "\xc2\xa0|\xc3\xbc|\xe2\x82\xac|\xf0\x9f\x9b\xb0"},
      {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},
      {"\x9b"
       "2J",
       "?2J"},                                   // a bare C1 byte (8-bit CSI)
      {"\xc3(", "?("},                           // a lead byte without its continuation
      {"\xc0\xaf|\xe0\x80\xaf", "??|???"},       // overlong forms
      {"\xed\xa0\x80", "???"},                   // a surrogate
      {"\xf4\x90\x80\x80|\xf5\xff", "????|??"},  // beyond U+10FFFF, bytes never in UTF-8
      {"\xe2\x82", "??"},                        // cut short at the end
      {"\x80\xbf", "??"},                        // continuation bytes alone
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(screen_text(c.bytes), c.shown) << c.bytes;
  }
}

TEST(ScreenText, OnlyTheFinalLineFeedIsKeptWhenAsked) {
  EXPECT_EQ(screen_text("Roof\n", true), "Roof\n");
  EXPECT_EQ(screen_text("Ro\nof\n", true), "Ro?of\n");
  EXPECT_EQ(screen_text("Roof\n\n", true), "Roof?\n");
  EXPECT_EQ(screen_text("Roof", true), "Roof");
}

struct CutCase {
  std::string bytes;
  size_t columns;
  std::string shown;
};

TEST(ScreenText, CutCountsCharactersAndEndsInDots) {
  const CutCase cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abc..."},
      {"\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc", 4,
       "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc"},  // 4 characters, 8 bytes
      {"\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc", 4, "\xc3\xbc..."},
      {"\x1b[2J\x1b[2J", 6, "?[2..."},  // made safe first, then cut
      {"abcdef", 2, ".."},
      {"", 5, ""},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(screen_text_cut(c.bytes, c.columns), c.shown) << c.bytes << " / " << c.columns;
  }
}

TEST(ScreenText, Utf8CutNeverSplitsACharacter) {
  const std::string a59(59, 'a');
  const CutCase cases[] = {
      {a59 + "\xc3\xa9"
             "b",
       60, a59},  // the 60th byte opens an "é"
      {a59 + "b\xc3\xa9", 60, a59 + "b"},
      {a59.substr(1) + "\xe2\x82\xac", 60, a59.substr(1)},  // a euro sign at 58-60
      {a59.substr(2) + "\xe2\x82\xac", 60, a59.substr(2) + "\xe2\x82\xac"},
      {a59.substr(3) + "\xf0\x9f\x9b\xb0x", 60, a59.substr(3) + "\xf0\x9f\x9b\xb0"},
      {a59.substr(2) + "\xf0\x9f\x9b\xb0", 60, a59.substr(2)},  // three of its four bytes fit
      {a59 + "\xc3x", 60, a59 + "\xc3"},  // no well-formed character there: the bytes stay
      {"short", 60, "short"},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(c.bytes.substr(0, utf8_cut(c.bytes, c.columns)), c.shown) << c.bytes;
  }
}

TEST(ScreenText, NumbersWiderThanTheLimitAreCut) {
  EXPECT_EQ(screen_number("%.6f", 12.8789), "12.878900");
  EXPECT_EQ(screen_number("%.0f", 4075581.4), "4075581");
  EXPECT_EQ(screen_number("%.2f", 1234567890123.0), "1234567890123.00");  // 16: whole
  EXPECT_EQ(screen_number("%.2f", 12345678901234.0), "1234567890123...");
  EXPECT_EQ(screen_number("%.0f", 1e308).size(), kScreenNumberWidth);
  EXPECT_EQ(screen_number("%.2f", -1e300), "-100000000000...");
}

}  // namespace
