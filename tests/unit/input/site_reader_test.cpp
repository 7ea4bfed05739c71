// SITE.TXT: six values, empty lines skipped, the name rule, the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compressed_form.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "support/reader_support.h"
#include "support/work_folder.h"

namespace {

// What the site reader gave back for `text`, and what it wrote on the
// scripted console.
struct SiteRun {
  // The braces zero the fields, so a run whose reader never filled the site would still compare
  // against defined values.
  SiteConfig site{};
  std::vector<SiteFinding> findings;
  Failure failure;
  std::string output;
};

// Each call builds a new SiteRun, so nothing read for one text carries over into the result of the
// next.
SiteRun read_site(const std::string& text) {
  SiteRun run;
  // The lambda is the only place where the reader's result is visible, so it copies the site and
  // the findings out through the captured `run`. The failure takes the other way: it is returned
  // to run_reader and comes back in `notes` together with the console output. `run` must outlive
  // the call, which it does as a local of this function.
  ReaderRun notes = run_reader(text, [&run](TextFile* file) {
    SiteReading reading = read_site_stream(file);
    run.site = reading.site;
    run.findings = std::move(reading.findings);
    return reading.failure;
  });
  run.failure = std::move(notes.failure);
  run.output = std::move(notes.output);
  return run;
}

// The baseline of the tests below: six lines in the fixed order the reader expects, each with a
// comment after its ';'. It has to stay free of findings and failures, because several cases rely
// on it as the clean input.
const char kGoodSite[] =
    "Observatory roof ; site name\n"
    "7.5 ; longitude, degrees east\n"
    "-33.5 ; latitude, degrees north (south is negative)\n"
    "300.0 ; altitude, metres\n"
    "2.0 ; hours from UTC to the PC clock\n"
    "18 ; GPS minus UTC, seconds\n";

TEST(SiteReader, ReadsTheSixValues) {
  SiteRun run = read_site(kGoodSite);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // The name runs up to the first ';' and keeps the blank before it; nothing is trimmed.
  EXPECT_STREQ(run.site.name, "Observatory roof ");
  EXPECT_EQ(run.site.position.longitude, 7.5);
  EXPECT_EQ(run.site.position.latitude, -33.5);
  EXPECT_EQ(run.site.position.altitude, 300.0);
  EXPECT_EQ(run.site.local_to_utc_hours, 2.0);
  // The same offset in whole seconds: 2.0 h times 3600 gives 7200.
  EXPECT_EQ(run.site.local_to_utc_seconds, 7200);
  EXPECT_EQ(run.site.gps_utc_seconds, 18);
  EXPECT_EQ(run.output, "");
}

TEST(SiteReader, SkipsEmptyLinesCrlfAndStopsAtCtrlZ) {
  // Line by line this gives name, 1.25, 2, 3, 4 and 17, with the empty lines between them passed
  // over whether they end in LF or CRLF. The byte 0x1a ends the text, so GARBAGE is never seen.
  // The hex escape stops by itself before the 'G', which is not a hex digit; a letter from A to F
  // there would change the byte.
  SiteRun run = read_site("\r\n\nname\r\n\n\n1.25\r\n2\n\n3\n4\n\r\n17\r\n\x1aGARBAGE");
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // The carriage return is gone, but the line feed stays, as the line has no ';' to end the name.
  EXPECT_STREQ(run.site.name, "name\n");
  EXPECT_EQ(run.site.position.longitude, 1.25);
  EXPECT_EQ(run.site.gps_utc_seconds, 17);
}

struct NameCase {
  const char* line;
  const char* name;
};

TEST(SiteReader, NameRule) {
  const std::string seventy(70, 'x');
  // clang-format off
  const NameCase cases[] = {
      {"Roof;comment\n", "Roof"},
      {"Roof\n", "Roof\n"},            // no ';': the line feed stays part of the name
      {";;Roof;c\n", ";;Roof"},        // leading ';' count as name text
      {";;;\n", ";;;\n"},              // no ';' after a character that is not ';'
      {"   \n", "   \n"},             // blanks are a value, not an empty line
      {"a;b;c\n", "a"},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    // The five numbers after the name only complete the file. The last one must not be 0, since
    // that value is refused and the name could not be checked.
    std::string text = std::string(c.line) + "1\n2\n3\n4\n18\n";
    SiteRun run = read_site(text);
    ASSERT_FALSE(failed(run.failure)) << c.line;
    EXPECT_STREQ(run.site.name, c.name) << "line: " << c.line;
  }
  // Seventy characters before the ';' are more than the name holds: the first 60 are kept, and the
  // rest is dropped without a failure and without moving the values that follow.
  SiteRun run = read_site(seventy + " ; comment\n1\n2\n3\n4\n18\n");
  ASSERT_FALSE(failed(run.failure));
  EXPECT_EQ(std::string(run.site.name), std::string(60, 'x'));
}

struct OffsetCase {
  const char* hours;
  int seconds;
};

// The seconds are hours times 3600 with the fraction cut off: 0.3333 h is 1199.88 s and gives
// 1199, and -0.0001 h is -0.36 s and gives 0, where rounding down would give -1. The line "; 5"
// starts with no number, so it counts as 0 hours.
TEST(SiteReader, OffsetHoursTruncateTowardZero) {
  const OffsetCase cases[] = {{"5.75", 20700}, {"-3.5", -12600}, {"0.3333", 1199},
                              {"-0.0001", 0},  {"12", 43200},    {"; 5", 0}};
  for (const OffsetCase& c : cases) {
    SiteRun run = read_site(std::string("n\n1\n2\n3\n") + c.hours + "\n18\n");
    ASSERT_FALSE(failed(run.failure)) << c.hours;
    EXPECT_EQ(run.site.local_to_utc_seconds, c.seconds) << c.hours;
  }
}

TEST(SiteReader, NumbersAreLeadingTextAndUnchecked) {
  // Each line is read as far as it forms a number: "1e3m" gives 1000 and "  -2.5x" gives -2.5. A
  // longitude of 500 is no failure either; it only shows up among the findings.
  SiteRun run = read_site("n\n500 east\n;100\n1e3m\n  -2.5x\n18.9\n");
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  EXPECT_EQ(run.site.position.longitude, 500.0);
  EXPECT_EQ(run.site.position.latitude, 0.0);  // a line starting with ';' is a value: 0
  EXPECT_EQ(run.site.position.altitude, 1000.0);
  EXPECT_EQ(run.site.local_to_utc_hours, -2.5);
  EXPECT_EQ(run.site.gps_utc_seconds, 18);  // a whole number: 18.9 gives 18
}

struct FatalCase {
  const char* text;
  const char* message;
};

// The first cases grow by one line each, so the message names the first value that the text lacks.
// The last three have all six lines and fail on the value itself: "abc" and a line of blanks read
// as 0, just like a written 0, and get the same message.
TEST(SiteReader, Failures) {
  // clang-format off
  const FatalCase cases[] = {
      {"", "\r\nExpecting User name\r\n"},
      {"\n\n\n", "\r\nExpecting User name\r\n"},
      {"n\n", "\r\nExpecting User LON\r\n"},
      {"n\n1\n", "\r\nExpecting User LAT\r\n"},
      {"n\n1\n2\n", "\r\nExpecting User ALT\r\n"},
      {"n\n1\n2\n3\n", "\r\nExpecting User Local to UTC constant\r\n"},
      {"n\n1\n2\n3\n4\n", "\r\nExpecting User UTC to GPS constant\r\n"},
      {"n\n1\n2\n3\n4\n0\n", "\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n"},
      {"n\n1\n2\n3\n4\nabc\n", "\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n"},
      {"n\n1\n2\n3\n4\n   \n", "\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n"},
  };
  // clang-format on
  for (const FatalCase& c : cases) {
    SiteRun run = read_site(c.text);
    EXPECT_EQ(run.failure.kind, FailureKind::fatal_error) << c.text;
    EXPECT_EQ(run.failure.file, "SITE.TXT");
    EXPECT_EQ(run.failure.message, c.message) << c.text;
    EXPECT_EQ(run.output, "") << c.text;  // the site reader writes no notes
  }
}

TEST(SiteReader, NegativeGpsUtcAccepted) {
  // Only a zero is refused for this value, not a negative one.
  SiteRun run = read_site("n\n1\n2\n3\n4\n-5\n");
  ASSERT_FALSE(failed(run.failure));
  EXPECT_EQ(run.site.gps_utc_seconds, -5);
}

TEST(SiteReader, LongLinesComeInPieces) {
  // A 300-character name line is two values: the first 189 characters, then
  // the rest, which becomes the longitude (leading text "x..." gives 0).
  std::string text = std::string(300, 'x') + "\n7\n8\n9\n10\n";
  // The pieces are 189 and 111 characters, so four number lines complete the six values: 7 moves
  // to the latitude, 8 to the altitude, 9 to the hours and 10 to GPS minus UTC.
  SiteRun run = read_site(text);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  EXPECT_EQ(std::string(run.site.name), std::string(60, 'x'));
  EXPECT_EQ(run.site.position.longitude, 0.0);
  EXPECT_EQ(run.site.position.latitude, 7.0);
  EXPECT_EQ(run.site.gps_utc_seconds, 10);
}

// ------------------------------------------------------------ findings

struct Finding {
  SiteFindingKind kind;
  // Position of the value in the site file, counted from 0 for the name: 1 longitude, 2 latitude,
  // 3 altitude, 4 hours, 5 GPS minus UTC. For a long line it is the first value that took the
  // line's rest, not the one the line began with.
  int value;
  // Line of the file, from 1, with empty lines counted. It equals value + 1 only while no line is
  // empty or split.
  int line;
  // For no_number the whole line with its comment and blanks; for the other number findings only
  // the numeric part, without leading blanks; empty for a long line.
  std::string text;
  // The number the reader went on with, such as 12 for "12,8789".
  double used;
};

struct FindingCase {
  const char* what;
  std::string text;
  std::vector<Finding> findings;
};

constexpr SiteFindingKind kNoNumber = SiteFindingKind::no_number;
constexpr SiteFindingKind kRange = SiteFindingKind::out_of_range;
constexpr SiteFindingKind kComma = SiteFindingKind::comma_after_number;
constexpr SiteFindingKind kLongLine = SiteFindingKind::long_line;

// The example site, with one line replaced (1 to 6).
std::string good_site_with(int line, const std::string& replacement) {
  std::vector<std::string> lines = {"Observatory roof ; site name",
                                    "7.5 ; longitude",
                                    "-33.5 ; latitude",
                                    "300.0 ; altitude",
                                    "2.0 ; hours",
                                    "18 ; GPS minus UTC"};
  // `line` counts from 1, so anything outside 1 to 6 would index past the vector. The replacement
  // goes in without a line feed of its own, which keeps line numbers and values in step for the
  // expected findings.
  lines[static_cast<size_t>(line - 1)] = replacement;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The accepted ends are inclusive: 360 degrees of longitude, 90 of latitude, 24 hours and 100
// seconds, each with either sign. One line can give two findings, and their order counts: "1000,5"
// reports the comma first, then the range. GPS minus UTC is read as a whole number, so a line
// "666.0" is reported as "666", and "18.9,5" gives no comma finding because reading ends at the
// dot.
TEST(SiteReader, FindingsNameWhatWasTakenSilently) {
  const std::string wettzell = "12.8789\n49.1442\n666.0\n0.0\n18\n";
  const FindingCase cases[] = {
      {"the design's example", kGoodSite, {}},
      {"numbers with comments and signs", "n\n+7.5e0 east\n-0.5\n-11999.9\n-24\n-100 s\n", {}},
      {"range ends", "n\n-360\n90\n100000000\n24.0\n100\n", {}},
      {"no number", good_site_with(2, "abc"), {{kNoNumber, 1, 2, "abc", 0.0}}},
      {"nan and inf are no numbers",
       "n\nnan\ninf\n-\n. ; x\n18\n",
       {{kNoNumber, 1, 2, "nan", 0.0},
        {kNoNumber, 2, 3, "inf", 0.0},
        {kNoNumber, 3, 4, "-", 0.0},
        {kNoNumber, 4, 5, ". ; x", 0.0}}},
      {"a value line starting with ';'",
       good_site_with(3, ";100"),
       {{kNoNumber, 2, 3, ";100", 0.0}}},
      {"a line of blanks", good_site_with(4, "   "), {{kNoNumber, 3, 4, "   ", 0.0}}},
      {"line numbers count the empty lines",
       "\n\nn\n\nabc\n1\n2\n3\n18\n",
       {{kNoNumber, 1, 5, "abc", 0.0}}},
      {"beyond the ranges",
       "n\n-360.5\n90.001\n-12001\n24.01\n101\n",
       {{kRange, 1, 2, "-360.5", -360.5},
        {kRange, 2, 3, "90.001", 90.001},
        {kRange, 3, 4, "-12001", -12001.0},
        {kRange, 4, 5, "24.01", 24.01},
        {kRange, 5, 6, "101", 101.0}}},
      {"the tester's values",
       "n\n500\n1000 ; lat\n1e308\n1e20\n-101\n",
       {{kRange, 1, 2, "500", 500.0},
        {kRange, 2, 3, "1000", 1000.0},
        {kRange, 3, 4, "1e308", 1e308},
        {kRange, 4, 5, "1e20", 1e20},
        {kRange, 5, 6, "-101", -101.0}}},
      {"an altitude beyond 100,000 km",
       good_site_with(4, "  1.000001e8"),
       {{kRange, 3, 4, "1.000001e8", 1.000001e8}}},
      {"an overflow reads as infinite",
       good_site_with(2, "1e400"),
       {{kRange, 1, 2, "1e400", HUGE_VAL}}},
      {"decimal commas",
       "Wettzell\n12,8789\n 49,1442 ; lat\n666,0\n1,5\n18,9\n",
       {{kComma, 1, 2, "12,8789", 12.0},
        {kComma, 2, 3, "49,1442", 49.0},
        {kComma, 3, 4, "666,0", 666.0},
        {kComma, 4, 5, "1,5", 1.0},
        {kComma, 5, 6, "18,9", 18.0}}},
      {"a comma not followed by a digit", "n\n12, 5\n12,x\n12;,5\n0\n18.9,5\n", {}},
      {"a comma and a range",
       good_site_with(3, "1000,5"),
       {{kComma, 2, 3, "1000,5", 1000.0}, {kRange, 2, 3, "1000", 1000.0}}},
      {"a 189-character name with its line feed moves nothing",
       std::string(189, 'N') + "\n" + wettzell,
       {}},
      {"a 190-character name moves every value",
       std::string(190, 'N') + "\n7\n8\n9\n10\n",
       {{kLongLine, 1, 1, "", 0.0}}},
      {"a 400-character name: one finding for the line",
       std::string(400, 'N') + "\n" + wettzell,
       {{kLongLine, 1, 1, "", 0.0},
        {kRange, 4, 3, "49.1442", 49.1442},
        {kRange, 5, 4, "666", 666.0}}},
      {"a long comment on a number line",
       "n\n7.5 ; " + std::string(190, 'c') + "\n-33.5\n300\n2\n18\n",
       {{kLongLine, 2, 2, "", 0.0}, {kRange, 4, 4, "300", 300.0}}},
      {"a number at the start of a line's rest",
       std::string(189, 'N') + "12.5\n49\n600\n0\n18\n",
       {{kLongLine, 1, 1, "", 12.5}}},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    SiteRun run = read_site(c.text);
    ASSERT_FALSE(failed(run.failure)) << run.failure.message;
    // This has to be an ASSERT: the loop below indexes both lists by the same `i`. A mismatch ends
    // the whole test, so the cases after it do not run.
    ASSERT_EQ(run.findings.size(), c.findings.size());
    for (size_t i = 0; i < c.findings.size(); ++i) {
      const SiteFinding& got = run.findings[i];
      const Finding& want = c.findings[i];
      EXPECT_EQ(got.kind, want.kind) << i;
      EXPECT_EQ(got.value, want.value) << i;
      EXPECT_EQ(got.line, want.line) << i;
      EXPECT_EQ(got.text, want.text) << i;
      // Exact comparison works because the literal and the text denote the same decimal number;
      // for "1e400" both sides are infinite.
      EXPECT_EQ(got.used, want.used) << i;
    }
    EXPECT_EQ(run.output, "");  // findings are values: the reader writes nothing
  }
}

TEST(SiteReader, FindingsLeaveTheValuesAsRead) {
  // The tester's 400-character name: LON 0, LAT 0, a 49.14 h offset, GPS-UTC 666.
  SiteRun run = read_site(std::string(400, 'N') + "\n12.8789\n49.1442\n666.0\n0.0\n18\n");
  ASSERT_FALSE(failed(run.failure));
  EXPECT_EQ(run.site.position.longitude, 0.0);
  EXPECT_EQ(run.site.position.latitude, 0.0);
  EXPECT_EQ(run.site.position.altitude, 12.8789);
  EXPECT_EQ(run.site.local_to_utc_hours, 49.1442);
  EXPECT_EQ(run.site.gps_utc_seconds, 666);
  run = read_site("n\n12,8789\n1000\nabc\n1e20\n18\n");
  ASSERT_FALSE(failed(run.failure));
  EXPECT_EQ(run.site.position.longitude, 12.0);
  EXPECT_EQ(run.site.position.latitude, 1000.0);
  EXPECT_EQ(run.site.position.altitude, 0.0);
  EXPECT_EQ(run.site.local_to_utc_hours, 1e20);
  // 1e20 hours are 3.6e23 seconds, far more than an int holds, so the seconds stop at its largest
  // value while the hours keep what was read.
  EXPECT_EQ(run.site.local_to_utc_seconds, 2147483647);
}

TEST(SiteReader, FindingsStartAfreshAndGoWithAFailure) {
  SiteRun run = read_site("n\nabc\n2\n3\n4\n18\n");
  ASSERT_EQ(run.findings.size(), 1u);
  run = read_site(kGoodSite);
  EXPECT_TRUE(run.findings.empty());
  // The "abc" would be a finding in a file that loads, as in the first run above; with a failure
  // the list comes back empty.
  run = read_site("n\nabc\n2\n3\n4\n0\n");  // the utc2gps failure
  ASSERT_TRUE(failed(run.failure));
  EXPECT_TRUE(run.findings.empty());
  run = read_site("n\nabc\n");  // the file ends first
  ASSERT_TRUE(failed(run.failure));
  EXPECT_TRUE(run.findings.empty());
}

TEST(SiteReader, ExampleSiteHasNoFindings) {
  const std::string text = read_text(std::string(GPSALM_EXAMPLES_DIR) + "/SITE.TXT");
  // Checked first, so that an example file that could not be read shows up here and not as a
  // puzzling reader failure.
  ASSERT_FALSE(text.empty());
  SiteRun run = read_site(text);
  ASSERT_FALSE(failed(run.failure));
  EXPECT_TRUE(run.findings.empty());
}

TEST(SiteReader, NameCutAtSixtyBytesKeepsUtf8CharactersWhole) {
  const std::string a59(59, 'a');
  struct Utf8Name {
    std::string line;
    std::string name;
  };
  // The cut moves back only for a character that would be split. With 58 letters before it, the
  // three-byte sign would end at byte 61 and is dropped whole; with 57 it ends exactly at byte 60
  // and stays. In the last case 0xc3 is followed by a plain 'x', so there is no character to
  // protect and the byte is kept.
  const Utf8Name names[] = {
      {a59 + "\xc3\xa9x;c\n", a59},        // "é" across the 60th byte
      {a59 + "x\xc3\xa9;c\n", a59 + "x"},  // the 60th byte ends with the "x"
      {a59.substr(1) + "\xe2\x82\xac;c\n", a59.substr(1)},
      {a59.substr(2) + "\xe2\x82\xac;c\n", a59.substr(2) + "\xe2\x82\xac"},
      {"Z\xc3\xbcrich;c\n", "Z\xc3\xbcrich"},
      {a59 + "\xc3x;c\n", a59 + "\xc3"},  // not UTF-8 there: cut at 60 as before
  };
  for (const Utf8Name& c : names) {
    SiteRun run = read_site(c.line + "1\n2\n3\n4\n18\n");
    ASSERT_FALSE(failed(run.failure));
    EXPECT_EQ(std::string(run.site.name), c.name) << c.line;
  }
}

TEST(SiteReader, MissingFile) {
  scripted_reset();
  // mkdtemp writes the folder's real name over the X characters, so this must be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/gpsalm_site_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path old_dir = std::filesystem::current_path();
  // Without an argument the reader looks for SITE.TXT in the current folder. A new, empty folder
  // makes sure there is none; the old one is restored before the folder is removed and before the
  // results are checked.
  std::filesystem::current_path(pattern);
  const Failure failure = read_site_file().failure;
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(failure.file, "SITE.TXT");
  EXPECT_EQ(failure.message, "\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n");
}

class SiteFile : public WorkFolderTest {};

// Any name: the file is opened as given and its failures name it so, shown
// as file text.
TEST_F(SiteFile, TheFileByAnyNameIsNamedInItsFailures) {
  // The last name holds a line feed: the failure's `file` keeps it as given, while the message
  // shows a '?' in its place, so the name cannot break the message's line.
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"SITE.TXT", "SITE.TXT"}, {"my site.txt", "my site.txt"}, {"a\nb", "a?b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // This must come before the writes below, while no file of that name exists yet. The three
    // reads then go from no file to a short one to a complete one.
    const SiteReading missing = read_site_file(c.name);
    EXPECT_EQ(missing.failure.file, c.name);
    EXPECT_EQ(missing.failure.message, std::string("\r\n< ") + c.shown +
                                           " > File Not Found, Please see < _README_.TXT >\r\n");
    write_text(c.name, "roof\n1\n2\n");
    const SiteReading short_file = read_site_file(c.name);
    EXPECT_EQ(short_file.failure.file, c.name);
    EXPECT_EQ(short_file.failure.message, "\r\nExpecting User ALT\r\n");
    write_text(c.name, kGoodSite);
    const SiteReading good = read_site_file(c.name);
    EXPECT_FALSE(failed(good.failure));
    EXPECT_EQ(good.site.gps_utc_seconds, 18);
  }
}

TEST_F(SiteFile, CompressedSiteFilesAndTheirDamage) {
  for (make_examples::Compression compression : make_examples::kCompressions) {
    SCOPED_TRACE(make_examples::compression_name(compression));
    std::string bytes;
    std::string error;
    ASSERT_TRUE(make_examples::compressed_form(kGoodSite, compression, &bytes, &error)) << error;
    // Every compression is written under the same name, so the name cannot tell the reader which
    // one it is; the content has to.
    write_text("site.z", bytes);
    const SiteReading reading = read_site_file("site.z");
    EXPECT_FALSE(failed(reading.failure)) << reading.failure.message;
    // Damage to the compressed data is reported apart from the failure, so both are checked.
    EXPECT_FALSE(failed(reading.damage));
    EXPECT_EQ(std::string(reading.site.name), "Observatory roof ");
    EXPECT_EQ(reading.site.position.latitude, -33.5);
  }
  // Damage after the six values, in 100 KB of comment lines that are never
  // values: the values stand and the damage is found all the same.
  std::string bytes;
  std::string error;
  const std::string long_site = std::string(kGoodSite) + std::string(100000, ';') + "\n";
  ASSERT_TRUE(
      make_examples::compressed_form(long_site, make_examples::Compression::gzip, &bytes, &error));
  // The last four bytes of a gzip file hold the length of the text. Without them all the text
  // still unpacks, and the damage shows only to a reader that goes on to the very end after its
  // six values.
  write_text("site.gz", bytes.substr(0, bytes.size() - 4));
  const SiteReading cut_late = read_site_file("site.gz");
  EXPECT_FALSE(failed(cut_late.failure));
  EXPECT_EQ(cut_late.site.gps_utc_seconds, 18);
  EXPECT_EQ(cut_late.damage.file, "site.gz");
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free.
  EXPECT_EQ(cut_late.damage.message.rfind("ended early: gzip data damaged or cut short", 0), 0u)
      << cut_late.damage.message;
  // Cut before the values: the missing value's message, then the damage.
  ASSERT_TRUE(
      make_examples::compressed_form(kGoodSite, make_examples::Compression::gzip, &bytes, &error));
  // Half of so short a file gives not even the name line, so the first value is the one reported.
  // Here the failure's message carries both parts, the missing value and then the reason the text
  // ended.
  write_text("site.gz", bytes.substr(0, bytes.size() / 2));
  const SiteReading cut_early = read_site_file("site.gz");
  EXPECT_EQ(cut_early.failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(cut_early.failure.message.rfind("\r\nExpecting User name\r\n\r\nsite.gz ended early: "
                                            "gzip data damaged or cut short",
                                            0),
            0u)
      << cut_early.failure.message;
}

TEST(GeodeticToEcef, Equator) {
  EcefPosition p = geodetic_to_ecef({0.0, 0.0, 0.0});
  // On the equator at zero longitude and altitude, x is the WGS 84 semi-major axis in metres. The
  // sines of zero are exactly 0, so y and z can be compared without a tolerance.
  EXPECT_EQ(p.x, 6378137.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
}

}  // namespace
