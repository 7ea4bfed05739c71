// Numbers from text: the standard conversions of the leading text, as the C
// library's strtod and strtol give them in the C locale, whatever locale the
// process is in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "common/numbers.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"

namespace {

// The bits of a double, so that -0.0 and 0.0 (and every last bit) differ.
uint64_t bits(double value) {
  uint64_t result = 0;
  std::memcpy(&result, &value, sizeof result);
  return result;
}

// The number strtod finds in `text` (in the C locale, which the tests run
// in) and how many characters it takes; hexadecimal, "inf" and "nan" are
// not numbers here, so the texts below avoid them.
struct Strtod {
  double value;
  size_t length;
};
Strtod c_strtod(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return {value, static_cast<size_t>(end - text.c_str())};
}

void expect_like_strtod(const std::string& text) {
  double value = -7.0;
  const char* end = nullptr;
  const Strtod expected = c_strtod(text);
  const bool found = scan_leading_double(text.c_str(), &value, &end);
  ASSERT_EQ(found, expected.length > 0) << '"' << text << '"';
  if (!found) return;
  EXPECT_EQ(bits(value), bits(expected.value))
      << '"' << text << "\": " << value << " against " << expected.value;
  EXPECT_EQ(static_cast<size_t>(end - text.c_str()), expected.length) << '"' << text << '"';
  EXPECT_EQ(bits(leading_double(text.c_str())), bits(expected.value)) << '"' << text << '"';
}

TEST(LeadingDouble, GivesWhatStrtodGivesForDecimalText) {
  // clang-format off
  const std::string cases[] = {
      // Forms of the input files.
      "12.8789", "  -0.5e-3x", "\t+1.", ".5", "-.5e4", "1.e5", "0.6356239319E-003",
      "   9292.136907  23747.801573", "-12204.230583", "0.00000000", "-0.0", "00012.5000",
      "1e", "1e+", "1e-", "2E+2", "7 ;comment", "12,8789", "1.2.3", "5.", "\v\f\r\n 42",
      // Beyond the range: infinities and zeros of the number's sign.
      "1e400", "-1e400", "1e-400", "-1e-400", "1e99999999999999999999", "-1e-99999999999999999999",
      "1.7976931348623159e308", "1.7976931348623158e308", "0e999999", "0.0e-999999",
      "2.4e-324", "2.5e-324", "4.9e-324", "1e-310", "2.2250738585072011e-308",
      // Where the shortcut of small numbers ends: 2^53, 15 and 16 digits, 10^22.
      "9007199254740992", "9007199254740993", "9007199254740995", "999999999999999",
      "9999999999999999", "1e22", "1e23", "123456789012345e-22", "123456789012345e-23",
      "0.1234567890123456789", "1234567890123456789012345678901234567890",
      "0.000000000000000000000000000001",
      // A number longer than any line of the input files.
      "3." + std::string(400, '3'), std::string(450, '0') + "1.5",
  };
  // clang-format on
  for (const std::string& text : cases) expect_like_strtod(text);
}

TEST(LeadingDouble, TextWithoutDecimalDigitsIsNoNumber) {
  for (const char* text : {"", "  ", "abc", "+", "-", ".", "-.", "+-5", "--5", ".e5", "e5", "inf",
                           "-nan", "infinity", "\xa0 5"}) {
    double value = 3.0;
    const char* end = nullptr;
    EXPECT_FALSE(scan_leading_double(text, &value, &end)) << '"' << text << '"';
    EXPECT_EQ(leading_double(text), 0.0) << '"' << text << '"';
  }
  // Hexadecimal is not taken: "0x1A" is 0 followed by other text.
  double value = 3.0;
  const char* end = nullptr;
  const char* hex = "0x1A";
  ASSERT_TRUE(scan_leading_double(hex, &value, &end));
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(end, hex + 1);
}

TEST(LeadingDouble, RandomDecimalTextGivesWhatStrtodGives) {
  // Every shape the shortcut and from_chars share: up to 25 digits, the
  // point anywhere or nowhere, exponents small and near the ends of the range.
  std::mt19937_64 random(20261222);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int k = 0; k < 200000; ++k) {
    // Blanks before, as in the fixed columns of the input files, and
    // something after: the short fields are read eight characters at a time.
    std::string text(static_cast<size_t>(pick(0, 3) == 0 ? pick(0, 12) : 0), ' ');
    text += pick(0, 3) == 0 ? "-" : pick(0, 9) == 0 ? "+" : "";
    const int digits = pick(1, 25);
    const int point = pick(-1, digits);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + pick(0, 9));
    }
    switch (pick(0, 3)) {
      case 0: text += "e" + std::to_string(pick(-30, 30)); break;
      case 1: text += "E" + std::to_string(pick(-340, 320)); break;
      default: break;
    }
    const char* const tails[] = {"", "  686.231069", "\n", " x", "e", ".", "5e+"};
    text += tails[pick(0, 6)];
    expect_like_strtod(text);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(LeadingDouble, StopsAtTheEndOfARangeAndAtANullCharacter) {
  const char text[] = "12.5e3 and more";
  double value = 0.0;
  const char* end = nullptr;
  ASSERT_TRUE(scan_leading_double(text, text + 3, &value, &end));
  EXPECT_EQ(value, 12.0);
  EXPECT_EQ(end, text + 3);
  ASSERT_TRUE(scan_leading_double(text, text + 5, &value, &end));  // "12.5e": no exponent
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(end, text + 4);
  const char with_null[] =
      "7.25\0"
      "9 8";
  ASSERT_TRUE(scan_leading_double(with_null, with_null + sizeof with_null - 1, &value, &end));
  EXPECT_EQ(value, 7.25);
  EXPECT_EQ(end, with_null + 4);
  EXPECT_FALSE(scan_leading_double(text, text, &value, &end));
}

TEST(LeadingLong, GivesWhatStrtolGives) {
  const char* const cases[] = {"42",
                               "  -17x",
                               "+5",
                               "\t\v\f\r\n 9",
                               "007",
                               "- 5",
                               "+-5",
                               "",
                               "abc",
                               "12.9",
                               "9223372036854775807",
                               "9223372036854775808",
                               "-9223372036854775808",
                               "-9223372036854775809",
                               "99999999999999999999999",
                               "-99999999999999999999999"};
  for (const char* text : cases) {
    char* stop = nullptr;
    errno = 0;
    const long expected = std::strtol(text, &stop, 10);
    long value = 3;
    const char* end = nullptr;
    const bool found = scan_leading_long(text, text + std::strlen(text), &value, &end);
    ASSERT_EQ(found, stop != text) << '"' << text << '"';
    if (!found) continue;
    EXPECT_EQ(value, expected) << '"' << text << '"';
    EXPECT_EQ(end, stop) << '"' << text << '"';
  }
}

TEST(LeadingInt32, SaturatesAtThirtyTwoBits) {
  EXPECT_EQ(leading_int32(" 18 ; GPS-UTC"), 18);
  EXPECT_EQ(leading_int32("-2147483648"), INT32_MIN);
  EXPECT_EQ(leading_int32("2147483648"), INT32_MAX);
  EXPECT_EQ(leading_int32("-99999999999999999999999"), INT32_MIN);
  EXPECT_EQ(leading_int32("x1"), 0);
}

// ---------------------------------------------------------------------------
// A decimal-comma locale in the process

// Makes the German locale with localedef in a scratch folder (the machine
// need not have it installed) and points LOCPATH there.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gpsalm_locale_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef could not make de_DE.UTF-8 "
                                                  "(scripts/install-deps installs locales)";
    setenv("LOCPATH", dir_.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // The locale is in force: the C library itself now reads a comma.
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;
};

TEST_F(DecimalCommaLocale, NumbersAreStillReadWithAPoint) {
  EXPECT_EQ(leading_double("12.8789 ; longitude"), 12.8789);
  EXPECT_EQ(leading_double("0.6356239319E-003"), 0.6356239319E-003);
  EXPECT_EQ(leading_double("3.1415926535897932384626"), 3.141592653589793);
  EXPECT_EQ(leading_double("1e400"), HUGE_VAL);
  // A comma is not a decimal point, whatever the locale says.
  EXPECT_EQ(leading_double("12,8789"), 12.0);

  // The SP3 reader's fields: an epoch line and a position line.
  const std::string epoch_line = "*  2025  8 11  0 15 30.50000000\n";
  Sp3Epoch epoch{};
  ASSERT_TRUE(parse_sp3_epoch(TextPiece{epoch_line.data(), epoch_line.size()}, &epoch));
  EXPECT_EQ(epoch.minute, 15);
  EXPECT_EQ(epoch.seconds, 30.5);
  const std::string position_line = "PG05  15070.832538  -3331.817783  21470.775482    407.2\n";
  Sp3Position position{};
  ASSERT_TRUE(parse_sp3_position(TextPiece{position_line.data(), position_line.size()}, &position));
  EXPECT_EQ(position.prn, 5);
  EXPECT_EQ(position.x, 15070.832538);
  EXPECT_EQ(position.y, -3331.817783);
  EXPECT_EQ(position.z, 21470.775482);
}

}  // namespace
