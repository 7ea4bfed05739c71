// SITE.TXT: six values, empty lines skipped, the name rule, the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/site.h"
#include "unit/reader_support.h"

namespace {

// Runs SITE.TXT texts, given as string literals, through read_site_stream and checks what the
// reader leaves behind. read_site_text hands the text to run_reader, which returns a ReaderRun
// with the failure and any output. The values read do not come back in that result: they stand in
// the global `site`, so a test looks at `site` after its run and before the next one. Two tests
// take another way: one calls read_site_file in an empty folder, and the last checks
// geodetic_to_ecef with no file at all.
ReaderRun read_site_text(const std::string& text) {
  return run_reader(text, [](TextFile* file) { return read_site_stream(file); });
}

const char kGoodSite[] =
    "Observatory roof ; site name\n"
    "7.5 ; longitude, degrees east\n"
    "-33.5 ; latitude, degrees north (south is negative)\n"
    "300.0 ; altitude, metres\n"
    "2.0 ; hours from UTC to the PC clock\n"
    "18 ; GPS minus UTC, seconds\n";

TEST(SiteReader, ReadsTheSixValues) {
  ReaderRun run = read_site_text(kGoodSite);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // The blank before the ';' belongs to the name: the reader cuts at the ';' and does not trim.
  EXPECT_STREQ(site.name, "Observatory roof ");
  EXPECT_EQ(site.position.longitude, 7.5);
  EXPECT_EQ(site.position.latitude, -33.5);
  EXPECT_EQ(site.position.altitude, 300.0);
  EXPECT_EQ(site.local_to_utc_hours, 2.0);
  // Derived from the hours, 2.0 * 3600 = 7200; the file has no line of its own for it.
  EXPECT_EQ(site.local_to_utc_seconds, 7200);
  EXPECT_EQ(site.gps_utc_seconds, 18);
  EXPECT_EQ(run.output, "");
}

TEST(SiteReader, SkipsEmptyLinesCrlfAndStopsAtCtrlZ) {
  ReaderRun run = read_site_text("\r\n\nname\r\n\n\n1.25\r\n2\n\n3\n4\n\r\n17\r\n\x1aGARBAGE");
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // The carriage return is dropped but the line feed stays, since this name line has no ';' to end
  // the name.
  EXPECT_STREQ(site.name, "name\n");
  EXPECT_EQ(site.position.longitude, 1.25);
  EXPECT_EQ(site.gps_utc_seconds, 17);
}

struct NameCase {
  const char* line;
  const char* name;
};

TEST(SiteReader, NameRule) {
  const std::string seventy(70, 'x');
  const NameCase cases[] = {
      {"Roof;comment\n", "Roof"},
      {"Roof\n", "Roof\n"},            // no ';': the line feed stays part of the name
      {";;Roof;c\n", ";;Roof"},        // leading ';' count as name text
      {";;;\n", ";;;\n"},              // no ';' after a character that is not ';'
      {"   \n", "   \n"},             // blanks are a value, not an empty line
      {"a;b;c\n", "a"},
  };
  for (const NameCase& c : cases) {
    // Five short number lines complete the file, so that a failure can only come from the name
    // line.
    std::string text = std::string(c.line) + "1\n2\n3\n4\n18\n";
    ReaderRun run = read_site_text(text);
    ASSERT_FALSE(failed(run.failure)) << c.line;
    EXPECT_STREQ(site.name, c.name) << "line: " << c.line;
  }
  // 70 letters and a blank stand before the ';', more than the 60 bytes a name keeps, so the cut
  // falls inside the letters.
  ReaderRun run = read_site_text(seventy + " ; comment\n1\n2\n3\n4\n18\n");
  ASSERT_FALSE(failed(run.failure));
  EXPECT_EQ(std::string(site.name), std::string(60, 'x'));
}

struct OffsetCase {
  const char* hours;
  int seconds;
};

TEST(SiteReader, OffsetHoursTruncateTowardZero) {
  // The product hours * 3600 loses its fraction: 0.3333 gives 1199.88 and so 1199, and -0.0001
  // gives -0.36 and so 0, not -1. "; 5" has no number before its ';' and counts as 0 hours.
  const OffsetCase cases[] = {{"5.75", 20700}, {"-3.5", -12600}, {"0.3333", 1199},
                              {"-0.0001", 0},  {"12", 43200},    {"; 5", 0}};
  for (const OffsetCase& c : cases) {
    ReaderRun run = read_site_text(std::string("n\n1\n2\n3\n") + c.hours + "\n18\n");
    ASSERT_FALSE(failed(run.failure)) << c.hours;
    EXPECT_EQ(site.local_to_utc_seconds, c.seconds) << c.hours;
  }
}

TEST(SiteReader, NumbersAreLeadingTextAndUnchecked) {
  ReaderRun run = read_site_text("n\n500 east\n;100\n1e3m\n  -2.5x\n18.9\n");
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // No range check: 500 degrees is taken as it stands, and the text after the number is ignored.
  EXPECT_EQ(site.position.longitude, 500.0);
  EXPECT_EQ(site.position.latitude, 0.0);  // a line starting with ';' is a value: 0
  EXPECT_EQ(site.position.altitude, 1000.0);
  EXPECT_EQ(site.local_to_utc_hours, -2.5);
  EXPECT_EQ(site.gps_utc_seconds, 18);  // a whole number: 18.9 gives 18
}

struct FatalCase {
  const char* text;
  const char* message;
};

TEST(SiteReader, Failures) {
  // The first seven texts end before a value, and the message names the first one lacking. The
  // last three have all six lines, but the last value reads as 0, whether written "0", as a word
  // or as blanks.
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
  for (const FatalCase& c : cases) {
    ReaderRun run = read_site_text(c.text);
    EXPECT_EQ(run.failure.kind, FailureKind::fatal_error) << c.text;
    EXPECT_EQ(run.failure.file, "SITE.TXT");
    EXPECT_EQ(run.failure.message, c.message) << c.text;
    EXPECT_EQ(run.output, "") << c.text;  // the site reader writes no notes
  }
}

TEST(SiteReader, NegativeGpsUtcAccepted) {
  ReaderRun run = read_site_text("n\n1\n2\n3\n4\n-5\n");
  ASSERT_FALSE(failed(run.failure));
  // Only a value of 0 is refused as suspect; a negative one passes.
  EXPECT_EQ(site.gps_utc_seconds, -5);
}

TEST(SiteReader, LongLinesComeInPieces) {
  // A 300-character name line is two values: the first 189 characters, then
  // the rest, which becomes the longitude (leading text "x..." gives 0).
  std::string text = std::string(300, 'x') + "\n7\n8\n9\n10\n";
  ReaderRun run = read_site_text(text);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  EXPECT_EQ(std::string(site.name), std::string(60, 'x'));
  EXPECT_EQ(site.position.longitude, 0.0);
  // The long line used up two values, so each later line moves down by one: 7 is the latitude, not
  // the longitude, and five lines fill all six values.
  EXPECT_EQ(site.position.latitude, 7.0);
  EXPECT_EQ(site.gps_utc_seconds, 10);
}

TEST(SiteReader, NameCutAtSixtyBytesKeepsUtf8CharactersWhole) {
  const std::string a59(59, 'a');
  struct Utf8Name {
    std::string line;
    std::string name;
  };
  // The limit is in bytes. 59 letters and a two-byte character make 61, so that character goes
  // whole; 58 letters and a three-byte one also make 61 and leave 58; 57 and three make exactly 60
  // and stay.
  const Utf8Name names[] = {
      {a59 + "\xc3\xa9x;c\n", a59},        // "é" across the 60th byte
      {a59 + "x\xc3\xa9;c\n", a59 + "x"},  // the 60th byte ends with the "x"
      {a59.substr(1) + "\xe2\x82\xac;c\n", a59.substr(1)},
      {a59.substr(2) + "\xe2\x82\xac;c\n", a59.substr(2) + "\xe2\x82\xac"},
      {"Z\xc3\xbcrich;c\n", "Z\xc3\xbcrich"},
      {a59 + "\xc3x;c\n", a59 + "\xc3"},  // not UTF-8 there: cut at 60 as before
  };
  for (const Utf8Name& c : names) {
    ReaderRun run = read_site_text(c.line + "1\n2\n3\n4\n18\n");
    ASSERT_FALSE(failed(run.failure));
    EXPECT_EQ(std::string(site.name), c.name) << c.line;
  }
}

TEST(SiteReader, MissingFile) {
  scripted_reset();
  char pattern[] = "/tmp/gpsalm_site_XXXXXX";
  // mkdtemp writes the folder's name over the X's, so `pattern` must be a writable array and names
  // the new folder from here on.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(pattern);
  const Failure failure = read_site_file();
  // The current folder belongs to the whole process, so it is put back before the temporary one is
  // removed and before anything is checked.
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(failure.file, "SITE.TXT");
  EXPECT_EQ(failure.message, "\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n");
}

TEST(GeodeticToEcef, Equator) {
  EcefPosition p = geodetic_to_ecef({0.0, 0.0, 0.0});
  // At latitude, longitude and height 0 the point lies on the x axis, at the ellipsoid's
  // equatorial radius. The sines are 0 and the cosines 1, so exact comparison holds.
  EXPECT_EQ(p.x, 6378137.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
}

}  // namespace
