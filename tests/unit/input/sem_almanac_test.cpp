// The SEM almanac reader: recognised by its first lines, the real files
// read, every field in the YUMA units from its token, the findings (a count
// that differs, a record cut short), blank lines that do not count, and the
// round trip of YUMA files written out as SEM, position by position.
#include "input/sem_almanac.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "compressed_form.h"
#include "input/almanac.h"
#include "common/numbers.h"
#include "orbit/constants.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"
#include "support/reader_support.h"
#include "support/work_folder.h"

namespace {

const std::string kDataDir = GPSALM_DATA_DIR;
const std::string kGenerator = GPSALM_MAKE_EXAMPLES;
const std::string kSem2026 = kDataDir + "/sem_w398_toa061440.al3";
const std::string kSem2007 = kDataDir + "/sem_w387_toa589824_30sats.al3";

// The YUMA field numbers the tests look at (almanac_field_name names them).
constexpr int kIdField = 0;
constexpr int kEccentricityField = 2;
constexpr int kTimeOfAppField = 3;
constexpr int kInclinationField = 4;
constexpr int kSqrtAField = 6;
constexpr int kWeekField = 12;

SemAlmanac read_sem_file(TextFile* file) {
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return SemAlmanac{};
  SemAlmanac sem = read_sem_almanac(file);
  close_text_file(file);
  return sem;
}

SemAlmanac read_sem_text(const std::string& text) {
  return read_sem_file(open_memory_file(text.data(), text.size()));
}

SemAlmanac read_sem_path(const std::string& path) {
  return read_sem_file(open_text_file(path.c_str(), "r"));
}

// What is_sem_almanac says of the file's first characters, as a caller
// peeks them.
bool file_is_sem(const std::string& path) {
  TextFile* file = open_text_file(path.c_str(), "r");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return false;
  const TextPiece head = peek_text(file, kSemHeaderLength);
  const bool sem = is_sem_almanac(head.text, head.length);
  close_text_file(file);
  return sem;
}

// One SEM record's lines, its values as given.
std::string sem_record(const std::string& prn, const std::string& numbers) {
  return prn + "\n" + "61\n0\n" + numbers + "0\n9\n";
}

// The three lines of numbers of a made-up record.
const std::string kNumbers =
    " 1.0E-02  1.0E-02 -2.5E-09\n"
    " 5.153E+03 -5.0E-01  4.5E-02\n"
    "-7.5E-01  1.2E-04 -7.2E-12\n";

// A SEM file with `count` in line 1 and `records` made-up records, PRN 1 up.
std::string sem_file(int count, int records) {
  std::string text = std::to_string(count) + "  MADE UP\n 398 61440\n";
  for (int k = 1; k <= records; ++k) text += "\n" + sem_record(std::to_string(k), kNumbers);
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

void expect_same_records(const SemAlmanac& expected, const SemAlmanac& actual) {
  ASSERT_EQ(actual.records.size(), expected.records.size());
  for (size_t k = 0; k < expected.records.size(); ++k) {
    const AlmanacRecord& a = expected.records[k].record;
    const AlmanacRecord& b = actual.records[k].record;
    SCOPED_TRACE("record " + std::to_string(k));
    EXPECT_EQ(b.prn, a.prn);
    EXPECT_EQ(b.health, a.health);
    EXPECT_EQ(b.week, a.week);
    EXPECT_EQ(b.toa, a.toa);
    EXPECT_EQ(b.eccentricity, a.eccentricity);
    EXPECT_EQ(b.inclination, a.inclination);
    EXPECT_EQ(b.right_ascension_rate, a.right_ascension_rate);
    EXPECT_EQ(b.sqrt_a, a.sqrt_a);
    EXPECT_EQ(b.right_ascension, a.right_ascension);
    EXPECT_EQ(b.arg_of_perigee, a.arg_of_perigee);
    EXPECT_EQ(b.mean_anomaly, a.mean_anomaly);
    EXPECT_EQ(b.af0, a.af0);
    EXPECT_EQ(b.af1, a.af1);
    EXPECT_EQ(actual.records[k].texts, expected.records[k].texts);
  }
}

TEST(SemRecognition, TheFilesOfTestsDataByTheirContent) {
  // Every SEM file is one, no YUMA or SP3 file is: the file names are not
  // looked at.
  int sem_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
    const std::string name = entry.path().filename().string();
    if (name == "SOURCES.md") continue;
    SCOPED_TRACE(name);
    const bool sem = name.rfind("sem_", 0) == 0;
    sem_files += sem ? 1 : 0;
    EXPECT_EQ(file_is_sem(entry.path().string()), sem);
  }
  EXPECT_EQ(sem_files, 2);
}

TEST(SemRecognition, TheTwoHeaderLines) {
  const struct {
    const char* text;
    bool sem;
    // clang-format off
  } cases[] = {
      {"32  CURRENT.ALM\n 398 61440\n\n1\n", true},
      {"30\n387 589824\n", true},               // no title
      {"  7\tA TITLE\r\n\t1 405504.0\n", true},  // tabs; a carriage return is only white space
      {"32  CURRENT.ALM\n 398 61440", true},     // line 2 without its line feed
      {"32  CURRENT.ALM\n", false},              // no line 2
      {"32  CURRENT.ALM\n\n 398 61440\n", false},  // a blank line 2
      {"32  CURRENT.ALM\n 398\n", false},        // line 2 without the toa
      {"32  CURRENT.ALM\n 398 61440 12\n", false},  // three numbers
      {"32  CURRENT.ALM\n 398 abc\n", false},
      {"32  CURRENT.ALM\n-398 61440\n", false},
      {"32CURRENT.ALM\n 398 61440\n", false},  // no blank after the count
      {"\n32  CURRENT.ALM\n 398 61440\n", false},
      {"******** Week 398 almanac for PRN-01 ********\nID:  01\n", false},
      {"ID:                         01\nHealth:  000\n", false},
      {"", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    EXPECT_EQ(is_sem_almanac(text.data(), text.size()), c.sem);
    EXPECT_EQ(read_sem_text(text).recognised, c.sem);
  }
  // A line 1 of more than 189 characters comes in two pieces, and its rest
  // is line 2: recogniser and reader cut it the same way.
  const std::string long_title = "32 " + std::string(186, 'T') + "\n 398 61440\n";
  EXPECT_FALSE(is_sem_almanac(long_title.data(), long_title.size()));
  EXPECT_FALSE(read_sem_text(long_title).recognised);
}

TEST(SemReader, TheRealFiles) {
  const struct {
    std::string path;
    int records;
    int week;
    double toa;
    int absent_prn;              // 0: none
    std::vector<int> unhealthy;  // PRNs whose health is not 0
    double prn1_inclination_degrees;
  } cases[] = {
      {kSem2026, 32, 398, 61440.0, 0, {}, 54.75},
      {kSem2007, 30, 387, 589824.0, 15, {4}, 56.69},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const SemAlmanac sem = read_sem_path(c.path);
    ASSERT_TRUE(sem.recognised);
    EXPECT_EQ(sem.declared_count, c.records);
    EXPECT_EQ(sem.title, "CURRENT.ALM");
    EXPECT_EQ(sem.file_week, c.week);
    EXPECT_EQ(sem.toa, c.toa);
    EXPECT_TRUE(sem.findings.empty());
    ASSERT_EQ(static_cast<int>(sem.records.size()), c.records);
    std::vector<int> prns;
    std::vector<int> unhealthy;
    for (const SemRecord& record : sem.records) {
      const AlmanacRecord& r = record.record;
      SCOPED_TRACE("PRN " + std::to_string(r.prn));
      prns.push_back(r.prn);
      if (r.health != 0) unhealthy.push_back(r.prn);
      EXPECT_EQ(r.week, c.week);
      EXPECT_EQ(r.toa, c.toa);
      EXPECT_EQ(record.texts[kIdField], std::to_string(r.prn));
      EXPECT_EQ(record.texts[kWeekField], std::to_string(c.week));
      // Ranges of real GPS almanacs in radians: a value left in semicircles
      // or taken from the wrong token falls outside them.
      EXPECT_GT(r.eccentricity, 0.0);
      EXPECT_LT(r.eccentricity, 0.03);
      EXPECT_GT(r.inclination, 0.85);  // the oldest satellites of 2007: 51 degrees
      EXPECT_LT(r.inclination, 1.00);
      EXPECT_NEAR(r.sqrt_a, 5153.6, 2.5);  // m^(1/2): GPS orbits, 5151 to 5156
      EXPECT_GT(r.right_ascension_rate, -9.0e-9);
      EXPECT_LT(r.right_ascension_rate, -7.0e-9);
      EXPECT_LE(std::fabs(r.right_ascension), kPi);
      EXPECT_LE(std::fabs(r.arg_of_perigee), kPi);
      EXPECT_LE(std::fabs(r.mean_anomaly), kPi);
      EXPECT_LT(std::fabs(r.af0), 1.0e-3);
    }
    EXPECT_TRUE(std::is_sorted(prns.begin(), prns.end()));
    EXPECT_EQ(std::find(prns.begin(), prns.end(), c.absent_prn), prns.end());
    EXPECT_EQ(unhealthy, c.unhealthy);
    // The figure of tests/data/SOURCES.md, given to 0.01 degree.
    EXPECT_NEAR(radians_to_degrees(sem.records[0].record.inclination), c.prn1_inclination_degrees,
                0.005);
  }
  // The four-digit exponents of the 2007 file, PRN 1's eccentricity as written.
  const SemAlmanac sem = read_sem_path(kSem2007);
  ASSERT_FALSE(sem.records.empty());
  EXPECT_EQ(sem.records[0].texts[kEccentricityField], "0.67005157470703E-0002");
  EXPECT_EQ(sem.records[0].record.eccentricity, 0.0067005157470703);
}

TEST(SemReader, EveryFieldInItsUnitFromItsToken) {
  // Numbers that show each unit: semicircles times pi, the inclination from
  // 0.30 semicircles, the rest as written; four-digit exponents.
  const std::string text =
      "1 TITLE\n 1000 503808.5\n\n"
      "17\n61\n15\n"
      " 1.5E-0002  2.0E-0002 -2.5E-0009\n"
      " 5.153E+0003 -0.5E+0000  0.25E+0000\n"
      " 1.0E+0000  1.234E-0005 -7.0E-0012\n"
      "63\n9\n";
  const SemAlmanac sem = read_sem_text(text);
  ASSERT_TRUE(sem.recognised);
  ASSERT_EQ(sem.records.size(), 1u);
  const SemRecord& record = sem.records[0];
  const AlmanacRecord& r = record.record;
  EXPECT_EQ(r.prn, 17);
  EXPECT_EQ(r.health, 63);
  EXPECT_EQ(r.week, 1000);  // as written: the caller resolves it
  EXPECT_EQ(r.toa, 503808.5);
  EXPECT_EQ(r.eccentricity, 0.015);
  EXPECT_EQ(r.inclination, (0.30 + 0.02) * kPi);
  EXPECT_EQ(r.right_ascension_rate, -2.5e-9 * kPi);
  EXPECT_EQ(r.sqrt_a, 5153.0);
  EXPECT_EQ(r.right_ascension, -0.5 * kPi);
  EXPECT_EQ(r.arg_of_perigee, 0.25 * kPi);
  EXPECT_EQ(r.mean_anomaly, kPi);
  EXPECT_EQ(r.af0, 1.234e-5);
  EXPECT_EQ(r.af1, -7.0e-12);
  // clang-format off
  const std::array<std::string, kAlmanacFieldCount> texts = {
      "17",         "63",          "1.5E-0002",   "503808.5",   "2.0E-0002",
      "-2.5E-0009", "5.153E+0003", "-0.5E+0000", "0.25E+0000", "1.0E+0000",
      "1.234E-0005", "-7.0E-0012", "1000"};
  // clang-format on
  EXPECT_EQ(record.texts, texts);
  EXPECT_STREQ(almanac_field_name(kTimeOfAppField), "Time of App");
}

TEST(SemReader, AFieldWithoutANumberIsReadAsZeroAndKeepsItsText) {
  // Record 2's eccentricity and record 3's sqrt(A) hold no number.
  const std::string text = "3  MADE UP\n 398 61440\n\n" + sem_record("1", kNumbers) + "\n" +
                           sem_record("2",
                                      " nan  1.0E-02 -2.5E-09\n"
                                      " 5.153E+03 -5.0E-01  4.5E-02\n"
                                      "-7.5E-01  1.2E-04 -7.2E-12\n") +
                           "\n" +
                           sem_record("3",
                                      " 1.0E-02  1.0E-02 -2.5E-09\n"
                                      " abc -5.0E-01  4.5E-02\n"
                                      "-7.5E-01  1.2E-04 -7.2E-12\n");
  const SemAlmanac damaged = read_sem_text(text);
  const SemAlmanac intact = read_sem_text(sem_file(3, 3));
  ASSERT_EQ(damaged.records.size(), 3u);
  EXPECT_TRUE(damaged.findings.empty());
  EXPECT_EQ(damaged.records[0].texts, intact.records[0].texts);
  EXPECT_EQ(damaged.records[1].record.eccentricity, 0.0);
  EXPECT_EQ(damaged.records[1].texts[kEccentricityField], "nan");
  EXPECT_EQ(damaged.records[2].record.sqrt_a, 0.0);
  EXPECT_EQ(damaged.records[2].texts[kSqrtAField], "abc");
  // The tokens after them are where they were.
  EXPECT_EQ(damaged.records[1].record.inclination, intact.records[1].record.inclination);
  EXPECT_EQ(damaged.records[2].record.right_ascension, intact.records[2].record.right_ascension);
  EXPECT_EQ(damaged.records[2].record.mean_anomaly, intact.records[2].record.mean_anomaly);
  EXPECT_EQ(damaged.records[2].record.prn, 3);
}

TEST(SemReader, ACountThatDiffersIsAFindingAndTheRecordsPresentAreUsed) {
  const struct {
    int declared;
    int present;
  } cases[] = {{3, 2}, {1, 2}, {0, 1}, {32, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.declared) + " declared, " + std::to_string(c.present));
    const SemAlmanac sem = read_sem_text(sem_file(c.declared, c.present));
    ASSERT_TRUE(sem.recognised);
    EXPECT_EQ(sem.declared_count, c.declared);
    EXPECT_EQ(static_cast<int>(sem.records.size()), c.present);
    ASSERT_EQ(sem.findings.size(), 1u);
    EXPECT_EQ(sem.findings[0].kind, SemFindingKind::count_differs);
    EXPECT_EQ(sem.findings[0].declared, c.declared);
    EXPECT_EQ(sem.findings[0].present, c.present);
  }
  EXPECT_TRUE(read_sem_text(sem_file(2, 2)).findings.empty());
}

TEST(SemReader, BlankLinesBetweenRecordsDoNotCount) {
  const std::string original = read_text(kSem2026);
  const SemAlmanac expected = read_sem_text(original);
  ASSERT_EQ(expected.records.size(), 32u);
  // Without any blank line; with more of them, tabs and CRLF line ends; and
  // with the one-number lines (PRN, SVN, URA; health, configuration) joined.
  std::string without;
  std::string with_more;
  std::string joined;
  int line_number = 0;
  for (const std::string& line : lines_of(original)) {
    ++line_number;
    if (!line.empty()) without += line + "\n";
    with_more += (line.empty() ? "\t\r\n\r\n  \r\n" : "\t" + line + "\r\n");
    const bool one_number = line_number > 2 && line.find(' ') == std::string::npos;
    joined += line + (one_number ? " " : "\n");
  }
  for (const std::string* text : {&without, &with_more, &joined}) {
    SCOPED_TRACE(text->substr(0, 200));
    const SemAlmanac sem = read_sem_text(*text);
    ASSERT_TRUE(sem.recognised);
    EXPECT_TRUE(sem.findings.empty());
    expect_same_records(expected, sem);
  }
}

TEST(SemReader, ARecordCutShortAtTheEndIsAFindingAndNotUsed) {
  // The 2007 file, whose last record is PRN 31, cut after its PRN, inside
  // its second line of numbers, and before its configuration.
  const std::string original = read_text(kSem2007);
  const size_t last = original.rfind("\n31\n") + 1;
  ASSERT_NE(last, std::string::npos);
  const std::string last_record = original.substr(last);
  for (const std::string& cut :
       {std::string("31\n"),
        lines_of(last_record)[0] + "\n52\n0\n" + lines_of(last_record)[3] + "\n 0.515",
        last_record.substr(0, last_record.rfind("10"))}) {
    SCOPED_TRACE(cut);
    const SemAlmanac sem = read_sem_text(original.substr(0, last) + cut);
    ASSERT_EQ(sem.records.size(), 29u);
    EXPECT_EQ(sem.records.back().record.prn, 30);
    // The count of line 1 is right: the cut record is in the file.
    ASSERT_EQ(sem.findings.size(), 1u);
    EXPECT_EQ(sem.findings[0].kind, SemFindingKind::record_cut_short);
    EXPECT_EQ(sem.findings[0].prn, 31);
    EXPECT_EQ(sem.findings[0].prn_text, "31");
  }
  // Cut after one record less, the count differs instead.
  const SemAlmanac shorter = read_sem_text(original.substr(0, last));
  EXPECT_EQ(shorter.records.size(), 29u);
  ASSERT_EQ(shorter.findings.size(), 1u);
  EXPECT_EQ(shorter.findings[0].kind, SemFindingKind::count_differs);
}

TEST(SemReader, ReadingStopsAfterOneRecordMoreThanTheTableHolds) {
  const SemAlmanac sem = read_sem_text(sem_file(40, 40));
  EXPECT_EQ(static_cast<int>(sem.records.size()), kMaxAlmanacRecords + 1);
  EXPECT_TRUE(sem.findings.empty());
}

TEST(SemReader, ACompressedSemFileIsRecognisedAndRead) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(make_examples::compressed_form(read_text(kSem2007), make_examples::Compression::gzip,
                                             &bytes, &error))
      << error;
  TextFile* file = open_memory_file(bytes.data(), bytes.size());
  const TextPiece head = peek_text(file, kSemHeaderLength);
  EXPECT_TRUE(is_sem_almanac(head.text, head.length));
  const SemAlmanac sem = read_sem_file(file);
  expect_same_records(read_sem_path(kSem2007), sem);
}

// ---------------------------------------------------------------- the round trip

class SemRoundTrip : public WorkFolderTest {};

// Writes the YUMA file `path` out as SEM with make_examples into `sem_name`.
bool write_as_sem(const std::string& path, const std::string& sem_name) {
  const std::string command =
      "'" + kGenerator + "' --yuma-to-sem '" + path + "' '" + sem_name + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double distance_m(const EcefPosition& a, const EcefPosition& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The largest distance between the positions of `a` and `b` (same elements
// but for their units' round trip) at every minute of the day of a's toa.
double largest_difference_m(const AlmanacRecord& a, const AlmanacRecord& b) {
  constexpr double kDay = 86400.0;
  constexpr double kMinute = 60.0;
  const double day_start = std::floor(a.toa / kDay) * kDay;
  double largest = 0.0;
  for (double t = day_start; t <= day_start + kDay; t += kMinute) {
    largest = std::max(largest, distance_m(satellite_position(a, t, a.week).ecef,
                                           satellite_position(b, t, b.week).ecef));
  }
  return largest;
}

TEST_F(SemRoundTrip, TheYumaFilesPositionsToAMillimetreAllDay) {
  const struct {
    const char* file;
    int16_t year;  // a PC year that resolves the file's week to its true one
  } cases[] = {
      {"yuma_w2379_toa147456.txt", 2026},
      {"yuma_w1886_toa319488.txt", 2016},       // PRNs 13 and 32 unhealthy
      {"yuma_w2016_toa405504_crlf.txt", 2018},  // file week 992
      {"yuma_w1043_toa503808_crlf.txt", 2005},  // the variant labels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string yuma = kDataDir + "/" + c.file;
    ASSERT_TRUE(write_as_sem(yuma, "almanac.al3"));
    ASSERT_TRUE(file_is_sem("almanac.al3"));
    const SemAlmanac sem = read_sem_path("almanac.al3");
    ASSERT_TRUE(sem.recognised);
    EXPECT_TRUE(sem.findings.empty());
    const AlmanacReading reading = load_almanac_from(yuma, c.year);
    ASSERT_FALSE(failed(reading.failure));
    const AlmanacTable& almanac_table = reading.table;
    ASSERT_EQ(static_cast<int>(sem.records.size()), almanac_table.count);
    EXPECT_EQ(sem.declared_count, almanac_table.count);
    double largest_m = 0.0;
    double largest_wrong_m = 0.0;
    for (int k = 0; k < almanac_table.count; ++k) {
      const AlmanacRecord& from_yuma = almanac_table.records[k];
      AlmanacRecord from_sem = sem.records[static_cast<size_t>(k)].record;
      SCOPED_TRACE("PRN " + std::to_string(from_yuma.prn));
      EXPECT_EQ(from_sem.prn, from_yuma.prn);
      EXPECT_EQ(from_sem.health, from_yuma.health);
      EXPECT_EQ(from_sem.toa, from_yuma.toa);
      from_sem.week = resolve_week(static_cast<int16_t>(from_sem.week % 1024), c.year);
      EXPECT_EQ(from_sem.week, from_yuma.week);
      largest_m = std::max(largest_m, largest_difference_m(from_yuma, from_sem));
      // A reader that added 0.30 pi to the offset left in semicircles.
      AlmanacRecord wrong = from_sem;
      const std::string& offset = sem.records[static_cast<size_t>(k)].texts[kInclinationField];
      wrong.inclination = 0.30 * kPi + leading_double(offset.c_str());
      largest_wrong_m = std::max(largest_wrong_m, largest_difference_m(from_yuma, wrong));
    }
    // 1 mm: the SEM text keeps 15 significant digits, some 1e-7 m of the
    // orbit; a unit slip is kilometres off.
    EXPECT_LT(largest_m, 1e-3);
    // The wrong inclination puts satellites hundreds of km off, far beyond it.
    EXPECT_GT(largest_wrong_m, 100e3);
  }
}

}  // namespace
