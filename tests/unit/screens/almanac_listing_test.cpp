// The almanac listing against the scripted platform: one record's text, the
// prompt, and paging with the keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "platform/keyboard.h"
#include "support/scripted_platform.h"
#include "screens/almanac_listing.h"
#include "support/screen_output.h"

namespace {

// Ends in a carriage return, not a line feed, so a prompt adds nothing to a count of line feeds.
constexpr const char* kPrompt = "ESC for Menu, any key for next Satellite\r";

// Only the PRN and the week vary between records, so the expected text of the other lines can be
// written out as literals.
AlmanacRecord sample_record(int16_t prn, int16_t week) {
  AlmanacRecord r{};
  r.prn = prn;
  r.week = week;
  r.eccentricity = 0.0123456;
  r.toa = 147456.0;
  r.inclination = 0.9771541508;
  r.right_ascension_rate = -0.7977475151E-008;
  r.sqrt_a = 5153.549316;
  r.right_ascension = 0.1413230359E+001;
  r.arg_of_perigee = 1.415926435;
  // Seven significant digits are printed, so this one shows rounding: -2.461067693 comes out as
  // -2.461068e+00.
  r.mean_anomaly = -0.2461067693E+001;
  r.af0 = -0.2174377441E-003;
  r.af1 = 0.0;
  return r;
}

// A table of `count` records with PRNs 1, 2, ... in slot order.
AlmanacTable table_of(int count) {
  std::vector<AlmanacRecord> records;
  for (int i = 0; i < count; ++i)
    records.push_back(sample_record(static_cast<int16_t>(i + 1), 2379));
  return almanac_table_of(records.data(), count);
}

class AlmanacListingTest : public ::testing::Test {
 protected:
  // The scripted console is shared state, so each test starts from a reset one.
  void SetUp() override { scripted_reset(); }
};

// ESC answers the first prompt of a two-record table, so the exact match also shows that the
// second record is not printed. The fourteen lines are thirteen values and a blank one.
TEST_F(AlmanacListingTest, FirstRecordIsFourteenLinesThenThePrompt) {
  const AlmanacRecord records[] = {sample_record(5, 2278), sample_record(6, 2278)};
  const AlmanacTable table = almanac_table_of(records, 2);
  // The key arrives after one sleep; one already waiting before the prompt would be discarded.
  scripted_push_key(kKeyEscape, 1);

  almanac_listing(table);

  EXPECT_EQ(scripted_take_output(),
            "\f"
            "SatId\t05\n"
            "Eccent\t1.234560e-02\n"
            "Toa\t1.474560e+05\n"
            "Incl\t9.771542e-01\n"
            "RRAAN\t-7.977475e-09\n"
            "SQRT\t5.153549e+03\n"
            "RAAN\t1.413230e+00\n"
            "Perig\t1.415926e+00\n"
            "MA\t-2.461068e+00\n"
            "Af0\t-2.174377e-04\n"
            "Af1\t0.000000e+00\n"
            "File Week\t230\n"
            "Actual Week\t2278\n"
            "\n"
            "ESC for Menu, any key for next Satellite\r");
}

struct WeekCase {
  int16_t prn;
  int16_t week;
  const char* first_line;
  const char* week_lines;
};

// The file week is the actual week modulo 1024: 2278 - 2 * 1024 = 230, and 1024 gives 0. Weeks are
// padded with spaces to three places, yet a fourth digit is kept, as in 1023; PRNs are padded with
// a zero to two.
const WeekCase kWeekCases[] = {
    {5, 2278, "SatId\t05\n", "File Week\t230\nActual Week\t2278\n\n"},
    {12, 99, "SatId\t12\n", "File Week\t 99\nActual Week\t 99\n\n"},
    {1, 1024, "SatId\t01\n", "File Week\t  0\nActual Week\t1024\n\n"},
    {32, 2047, "SatId\t32\n", "File Week\t1023\nActual Week\t2047\n\n"},
    {7, 7, "SatId\t07\n", "File Week\t  7\nActual Week\t  7\n\n"},
};

TEST_F(AlmanacListingTest, PrnAndWeeksArePadded) {
  for (const WeekCase& c : kWeekCases) {
    SCOPED_TRACE(c.week_lines);
    const AlmanacRecord record = sample_record(c.prn, c.week);
    const AlmanacTable table = almanac_table_of(&record, 1);
    scripted_take_output();
    print_almanac_record(table, 0);
    const std::string text = scripted_take_output();
    EXPECT_EQ(text.rfind(c.first_line, 0), 0u) << text;
    // Stops the test here if the text is too short, as the unsigned subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(text.size(), std::string(c.week_lines).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.week_lines).size()), c.week_lines);
    EXPECT_EQ(count_of(text, "\n"), 14);
  }
}

// A key and the number of sleeps after which it can be read; 0 means it is waiting from the start.
struct QueuedKey {
  int key;
  int after_sleeps;
};
struct PagingCase {
  const char* name;
  int records;
  std::vector<QueuedKey> keys;
  int shown;
};

// Counts from 1 because a key at 0 would be there before the first prompt and be thrown away.
std::vector<QueuedKey> keys_one_per_second(int count, int key) {
  std::vector<QueuedKey> keys;
  for (int i = 1; i <= count; ++i) keys.push_back({key, i});
  return keys;
}

const PagingCase kPagingCases[] = {
    {"ESC at the first record goes back at once", 3, {{kKeyEscape, 1}}, 1},
    {"a key shows the next record, ESC goes back", 3, {{'x', 1}, {kKeyEscape, 2}}, 2},
    {"keys typed before the prompt are discarded", 3, {{'x', 0}, {'y', 0}, {kKeyEscape, 1}}, 1},
    {"a cursor key is not ESC", 3, {{kKeySpecial + 2, 1}, {kKeyEscape, 2}}, 2},
    {"after the last record any key goes back", 3, keys_one_per_second(3, 'n'), 3},
    {"a full table pages to its end", 32, keys_one_per_second(32, ' '), 32},
    {"ESC in the middle of a full table", 32, {{'n', 1}, {'n', 2}, {'n', 3}, {kKeyEscape, 4}}, 4},
};

TEST_F(AlmanacListingTest, PagesThroughRecordsWithKeys) {
  constexpr int kSentinel = 'S';
  for (const PagingCase& c : kPagingCases) {
    SCOPED_TRACE(c.name);
    // The fixture resets only once per test, so each case clears the keys and output of the one
    // before.
    scripted_reset();
    const AlmanacTable table = table_of(c.records);
    for (const QueuedKey& k : c.keys) scripted_push_key(k.key, k.after_sleeps);
    scripted_push_key(kSentinel, 1000);  // must not be read by the listing

    almanac_listing(table);

    const std::string out = scripted_take_output();
    EXPECT_EQ(out.find('\f'), 0u);
    // The screen is cleared once, before the first record, not between records.
    EXPECT_EQ(count_of(out, "\f"), 1);
    EXPECT_EQ(count_of(out, "SatId\t"), c.shown);
    EXPECT_EQ(count_of(out, kPrompt), c.shown);
    // Records in slot order, each followed by its prompt.
    size_t at = 0;
    for (int slot = 0; slot < c.shown; ++slot) {
      char sat_id[32];
      std::snprintf(sat_id, sizeof sat_id, "SatId\t%02d\n", slot + 1);
      // The search resumes at the previous prompt, so a record out of slot order is not found.
      at = out.find(sat_id, at);
      ASSERT_NE(at, std::string::npos) << sat_id;
      at = out.find(kPrompt, at);
      ASSERT_NE(at, std::string::npos);
    }
    EXPECT_EQ(out.size() - at, std::string(kPrompt).size());  // nothing after the last prompt
    // Getting the sentinel shows that the listing used up the case's own keys and took none beyond
    // them.
    EXPECT_EQ(read_key(), kSentinel);
  }
}

// With no key queued, the listing must stop at its first prompt, one record of three shown,
// instead of paging on or waiting.
TEST_F(AlmanacListingTest, EndOfInputEndsTheListing) {
  almanac_listing(table_of(3));
  EXPECT_EQ(count_of(scripted_take_output(), "SatId\t"), 1);
}

}  // namespace
