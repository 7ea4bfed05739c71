// The almanac file of either layout: a SEM file gives the reading a YUMA file
// of the same records gives (table, notes, findings, failures), told apart by
// content whatever the name; a SEM file's own findings (its record count, a
// record cut short) and the 32-record limit; the file named as given in every
// message; compressed almanacs, and one whose data ends at damage.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <vector>

#include "compressed_form.h"
#include "input/almanac.h"
#include "input/sem_almanac.h"
#include "orbit/satellite_position.h"
#include "screens/almanac_listing.h"
#include "support/scripted_platform.h"
#include "support/work_folder.h"

namespace {

using make_examples::Compression;

const std::string kDataDir = GPSALM_DATA_DIR;
const std::string kGenerator = GPSALM_MAKE_EXAMPLES;
const std::string kSem2026 = kDataDir + "/sem_w398_toa061440.al3";
const std::string kSem2007 = kDataDir + "/sem_w387_toa589824_30sats.al3";

// The YUMA field numbers the tests look at (almanac_field_name names them).
constexpr int kEccentricityField = 2;
constexpr int kSqrtAField = 6;

// What reading the almanac file `name` gave, and the notes it showed on the
// scripted console.
struct FileRun {
  AlmanacReading reading;
  std::string output;
};

FileRun read_named(const std::string& name, int16_t year) {
  scripted_reset();
  FileRun run;
  run.reading = read_almanac_file(year, console_note_sink(), name);
  run.output = scripted_take_output();
  return run;
}

// The same of `text` written to a file of that name first.
FileRun read_written(const std::string& name, const std::string& text, int16_t year = 2026) {
  write_text(name, text);
  return read_named(name, year);
}

std::string compressed(const std::string& text, Compression compression) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(make_examples::compressed_form(text, compression, &bytes, &error)) << error;
  return bytes;
}

// Writes the YUMA file `path` out as SEM with make_examples into `sem_name`.
bool write_as_sem(const std::string& path, const std::string& sem_name) {
  const std::string command =
      "'" + kGenerator + "' --yuma-to-sem '" + path + "' '" + sem_name + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One SEM record's lines, PRN `prn`, its numbers as given.
std::string sem_record(const std::string& prn, const std::string& numbers) {
  return prn + "\n61\n0\n" + numbers + "0\n9\n";
}

const std::string kNumbers =
    " 1.0E-02  1.0E-02 -2.5E-09\n"
    " 5.153E+03 -5.0E-01  4.5E-02\n"
    "-7.5E-01  1.2E-04 -7.2E-12\n";

// A SEM file with `count` in line 1 and `records` made-up records, PRN 1 up,
// week 398, toa 61440; `between` stands between records.
std::string sem_file(int count, int records, const std::string& between = "\n") {
  std::string text = std::to_string(count) + "  MADE UP\n 398 61440\n";
  for (int k = 1; k <= records; ++k) text += between + sem_record(std::to_string(k), kNumbers);
  return text;
}

std::vector<int> prns_of(const AlmanacTable& table) {
  std::vector<int> prns;
  for (int slot = 0; slot < table.count; ++slot) prns.push_back(table.records[slot].prn);
  return prns;
}

// The end-of-file note as the scripted console shows it for `records`.
std::string end_of_file_note(int records) {
  return "\r\nEnd of ALMANAC file reached - Output file = GPS.TLE with " + std::to_string(records) +
         " satellite(s).\n";
}

class AlmanacFile : public WorkFolderTest {};

TEST_F(AlmanacFile, ASemFileGivesTheReadingOfTheYumaFileOfItsRecords) {
  // Real YUMA files written out as SEM: the same table, the same notes byte
  // for byte, the same positions, whatever the files are called.
  const struct {
    const char* file;
    int16_t year;
  } cases[] = {
      {"yuma_w2379_toa147456.txt", 2026},
      {"yuma_w1886_toa319488.txt", 2016},  // PRNs 13 and 32 unhealthy
      {"yuma_w1043_toa503808_crlf.txt", 2005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string yuma = kDataDir + "/" + c.file;
    ASSERT_TRUE(write_as_sem(yuma, "current.al3"));
    const FileRun from_yuma = read_named(yuma, c.year);
    const FileRun from_sem = read_named("current.al3", c.year);
    ASSERT_FALSE(failed(from_yuma.reading.failure));
    ASSERT_FALSE(failed(from_sem.reading.failure)) << from_sem.reading.failure.message;
    EXPECT_EQ(from_sem.output, from_yuma.output);
    EXPECT_NE(from_sem.output.find(end_of_file_note(from_yuma.reading.table.count)),
              std::string::npos)
        << from_sem.output;
    const AlmanacTable& a = from_yuma.reading.table;
    const AlmanacTable& b = from_sem.reading.table;
    ASSERT_EQ(b.count, a.count);
    EXPECT_EQ(from_sem.reading.records_started, from_yuma.reading.records_started);
    EXPECT_TRUE(from_sem.reading.findings.empty());
    EXPECT_TRUE(from_sem.reading.file_findings.empty());
    ASSERT_EQ(from_sem.reading.id_texts.size(), static_cast<size_t>(b.count));
    for (int slot = 0; slot < a.count; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      EXPECT_EQ(b.records[slot].prn, a.records[slot].prn);
      EXPECT_EQ(b.records[slot].health, a.records[slot].health);
      EXPECT_EQ(b.records[slot].week, a.records[slot].week);
      EXPECT_EQ(b.records[slot].toa, a.records[slot].toa);
      EXPECT_EQ(almanac_id_prn(from_sem.reading.id_texts[static_cast<size_t>(slot)]),
                a.records[slot].prn);
      const double t = a.records[slot].toa + 3600.0;
      const EcefPosition p = satellite_position(a.records[slot], t, a.records[slot].week).ecef;
      const EcefPosition q = satellite_position(b.records[slot], t, b.records[slot].week).ecef;
      // 1 mm: the SEM text keeps 15 digits; a unit slip is kilometres off.
      EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0, 1e-3);
    }
    // The usable records are chosen alike.
    const UsableAlmanac usable_yuma = usable_almanac(a, from_yuma.reading.id_texts);
    const UsableAlmanac usable_sem = usable_almanac(b, from_sem.reading.id_texts);
    EXPECT_EQ(prns_of(usable_sem.table), prns_of(usable_yuma.table));
  }
}

TEST_F(AlmanacFile, TheRealSemFilesAreReadAndListed) {
  const struct {
    std::string path;
    int16_t year;
    int records;
    int week;  // resolved
    int absent_prn;
  } cases[] = {
      {kSem2026, 2026, 32, 398 + 2048, 0},
      {kSem2007, 2007, 30, 387 + 1024, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FileRun run = read_named(c.path, c.year);
    ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
    EXPECT_EQ(run.output,
              " translates to week " + std::to_string(c.week) + "\n" + end_of_file_note(c.records));
    const AlmanacTable& table = run.reading.table;
    ASSERT_EQ(table.count, c.records);
    EXPECT_TRUE(run.reading.findings.empty());
    EXPECT_TRUE(run.reading.file_findings.empty());
    EXPECT_FALSE(failed(run.reading.damage));
    for (int slot = 0; slot < table.count; ++slot) {
      EXPECT_EQ(table.records[slot].week, c.week);
      EXPECT_NE(table.records[slot].prn, c.absent_prn);
    }
    EXPECT_EQ(usable_almanac(table, run.reading.id_texts).table.count, c.records);
  }
  // Key 7's first record of the 2007 file, from its tokens: PRN 1, the
  // eccentricity of its four-digit exponent, the toa and both weeks.
  const FileRun run = read_named(kSem2007, 2007);
  scripted_reset();
  scripted_push_key(kKeyEscape);
  almanac_listing(run.reading.table);
  const std::string shown = scripted_take_output();
  EXPECT_EQ(shown.rfind("\fSatId\t01\nEccent\t6.700516e-03\nToa\t5.898240e+05\nIncl\t", 0), 0u)
      << shown;
  EXPECT_NE(shown.find("File Week\t387\nActual Week\t1411\n\n"), std::string::npos) << shown;
  // PRN 4 keeps its health of 63 from the file.
  const AlmanacTable& table = run.reading.table;
  for (int slot = 0; slot < table.count; ++slot) {
    EXPECT_EQ(table.records[slot].health, table.records[slot].prn == 4 ? 63 : 0);
  }
}

TEST_F(AlmanacFile, TheLayoutIsToldByContentNotByName) {
  // A SEM file named as a YUMA file and a YUMA file named .al3.
  write_text("ALMANAC.TXT", read_text(kSem2026));
  write_text("yuma.al3", read_text(kDataDir + "/yuma_w2379_toa147456.txt"));
  EXPECT_EQ(read_named("ALMANAC.TXT", 2026).reading.table.count, 32);
  EXPECT_EQ(read_named("yuma.al3", 2026).reading.table.count, 31);
  // A text that is neither is refused as YUMA refuses it.
  const FileRun neither = read_written("ALMANAC.TXT", "just some words\n");
  EXPECT_EQ(neither.reading.failure.message, "Suspect < ALMANAC.TXT > not a YUMA file !");
}

TEST_F(AlmanacFile, SemFindingsOnTheFileAndItsTokens) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> prns;  // the records read
    std::vector<SemFindingKind> file_findings;
  };
  const std::string cut_record = "4\n61\n0\n 1.0E-02  1.0E-02 -2.5E-09\n 5.153E+03";
  // clang-format off
  const Case cases[] = {
      {"a count that differs", sem_file(5, 3), {1, 2, 3}, {SemFindingKind::count_differs}},
      {"no blank line between records", sem_file(3, 3, ""), {1, 2, 3}, {}},
      {"blank lines and tabs between records", sem_file(3, 3, "\n\t\n\r\n"), {1, 2, 3}, {}},
      {"a last record cut short", sem_file(4, 3) + "\n" + cut_record, {1, 2, 3},
       {SemFindingKind::record_cut_short}},
      {"cut short, and the count differs", sem_file(9, 3) + "\n" + cut_record, {1, 2, 3},
       {SemFindingKind::record_cut_short, SemFindingKind::count_differs}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileRun run = read_written("current.al3", c.text);
    ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
    EXPECT_EQ(prns_of(run.reading.table), c.prns);
    std::vector<SemFindingKind> kinds;
    for (const SemFinding& finding : run.reading.file_findings) kinds.push_back(finding.kind);
    EXPECT_EQ(kinds, c.file_findings);
    // The end-of-file note counts the records read, a cut one not among them.
    EXPECT_NE(run.output.find(end_of_file_note(3)), std::string::npos) << run.output;
  }
  const FileRun cut = read_written("current.al3", sem_file(4, 3) + "\n" + cut_record);
  ASSERT_EQ(cut.reading.file_findings.size(), 1u);
  EXPECT_EQ(cut.reading.file_findings[0].prn, 4);
  EXPECT_EQ(cut.reading.file_findings[0].prn_text, "4");

  // Tokens without a number are read as 0 and named by the YUMA fields.
  const std::string text = "2  MADE UP\n 398 61440\n\n" + sem_record("1", kNumbers) + "\n" +
                           sem_record("2",
                                      " nan  1.0E-02 -2.5E-09\n"
                                      " abc -5.0E-01  4.5E-02\n"
                                      "-7.5E-01  1.2E-04 -7.2E-12\n");
  const FileRun tokens = read_written("current.al3", text);
  ASSERT_FALSE(failed(tokens.reading.failure));
  ASSERT_EQ(tokens.reading.findings.size(), 2u);
  EXPECT_EQ(tokens.reading.findings[0].slot, 1);
  EXPECT_EQ(tokens.reading.findings[0].field, kEccentricityField);
  EXPECT_EQ(tokens.reading.findings[0].text, "nan");
  EXPECT_EQ(tokens.reading.findings[1].field, kSqrtAField);
  EXPECT_EQ(tokens.reading.findings[1].text, "abc");
  EXPECT_EQ(tokens.reading.table.records[1].eccentricity, 0.0);
  EXPECT_EQ(tokens.reading.table.records[1].sqrt_a, 0.0);
}

TEST_F(AlmanacFile, TheThirtyTwoRecordLimitCountsTheRecordsRead) {
  const FileRun full = read_written("current.al3", sem_file(32, 32));
  EXPECT_FALSE(failed(full.reading.failure));
  EXPECT_EQ(full.reading.table.count, 32);
  // A 33rd record fails as in YUMA, after the week note and without the
  // end-of-file note; the count in line 1 plays no part.
  for (int declared : {33, 32}) {
    const FileRun over = read_written("current.al3", sem_file(declared, 33));
    EXPECT_EQ(over.reading.failure.kind, FailureKind::fatal_error);
    EXPECT_EQ(over.reading.failure.message,
              "More than 32 Satellites in Almanac - somethings wrong !");
    EXPECT_EQ(over.output, " translates to week 2446\n");
  }
  // A 33rd record cut short is not read: the 32 stand, with the finding.
  const FileRun cut = read_written("current.al3", sem_file(33, 32) + "\n33\n61\n0\n");
  EXPECT_FALSE(failed(cut.reading.failure));
  EXPECT_EQ(cut.reading.table.count, 32);
  ASSERT_EQ(cut.reading.file_findings.size(), 1u);
  EXPECT_EQ(cut.reading.file_findings[0].kind, SemFindingKind::record_cut_short);
}

TEST_F(AlmanacFile, ASemFileWithoutAWholeRecordFails) {
  for (const std::string& text : {sem_file(3, 0), sem_file(1, 0) + "\n1\n61\n0\n"}) {
    SCOPED_TRACE(text);
    const FileRun run = read_written("current.al3", text);
    EXPECT_EQ(run.reading.failure.kind, FailureKind::fatal_error);
    EXPECT_EQ(run.reading.failure.file, "current.al3");
    EXPECT_EQ(run.reading.failure.message,
              "Suspect < current.al3 > SEM almanac holds no whole record !");
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(AlmanacFile, MessagesNameTheFileAsGiven) {
  struct Case {
    const char* name;   // as given
    const char* shown;  // as the messages show it
  };
  const Case cases[] = {
      {"ALMANAC.TXT", "ALMANAC.TXT"},
      {"current almanac.al3", "current almanac.al3"},
      {"odd\x1b]0;name", "odd?]0;name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const FileRun missing = read_named(c.name, 2026);
    EXPECT_EQ(missing.reading.failure.kind, FailureKind::fatal_error);
    EXPECT_EQ(missing.reading.failure.file, c.name);
    EXPECT_EQ(
        missing.reading.failure.message,
        std::string("\r\n< ") + c.shown + " > File Not Found, Please see < _README_.TXT >\r\n");
    const FileRun not_yuma = read_written(c.name, "nothing here\n");
    EXPECT_EQ(not_yuma.reading.failure.message,
              std::string("Suspect < ") + c.shown + " > not a YUMA file !");
    EXPECT_EQ(not_yuma.reading.failure.file, c.name);
  }
}

TEST_F(AlmanacFile, CompressedAlmanacsReadAsThePlainFiles) {
  const std::string yuma = read_text(kDataDir + "/yuma_w2379_toa147456.txt");
  const std::string sem = read_text(kSem2026);
  const FileRun plain_yuma = read_written("plain.txt", yuma);
  const FileRun plain_sem = read_written("plain.al3", sem);
  for (Compression compression : make_examples::kCompressions) {
    SCOPED_TRACE(make_examples::compression_name(compression));
    const FileRun packed_yuma = read_written("yuma.z", compressed(yuma, compression));
    const FileRun packed_sem = read_written("sem.z", compressed(sem, compression));
    EXPECT_EQ(packed_yuma.output, plain_yuma.output);
    EXPECT_EQ(prns_of(packed_yuma.reading.table), prns_of(plain_yuma.reading.table));
    EXPECT_EQ(packed_sem.output, plain_sem.output);
    EXPECT_EQ(prns_of(packed_sem.reading.table), prns_of(plain_sem.reading.table));
    EXPECT_FALSE(failed(packed_yuma.reading.damage));
    EXPECT_FALSE(failed(packed_sem.reading.damage));
  }
}

TEST_F(AlmanacFile, DamagedDataKeepsTheRecordsBeforeItAndSaysSo) {
  // A SEM file of 32 records with 4000 blank lines after each, some 130 KB
  // of text: libarchive hands it out in blocks of 64 KiB, so a gzip file cut
  // at three quarters gives the first block's records and then its error.
  const std::string text = sem_file(32, 32, std::string(4000, '\n'));
  const std::string bytes = compressed(text, Compression::gzip);
  const FileRun cut = read_written("current.al3.gz", bytes.substr(0, bytes.size() * 3 / 4));
  EXPECT_FALSE(failed(cut.reading.failure)) << cut.reading.failure.message;
  EXPECT_GT(cut.reading.table.count, 0);
  EXPECT_LT(cut.reading.table.count, 32);
  EXPECT_EQ(cut.reading.damage.kind, FailureKind::fatal_error);
  EXPECT_EQ(cut.reading.damage.file, "current.al3.gz");
  EXPECT_EQ(cut.reading.damage.message.rfind("ended early: gzip data damaged or cut short", 0), 0u)
      << cut.reading.damage.message;
  // The records it has are those of the whole file.
  const FileRun whole = read_written("whole.al3", text);
  for (int slot = 0; slot < cut.reading.table.count; ++slot) {
    EXPECT_EQ(cut.reading.table.records[slot].prn, whole.reading.table.records[slot].prn);
    EXPECT_EQ(cut.reading.table.records[slot].sqrt_a, whole.reading.table.records[slot].sqrt_a);
  }

  // A small YUMA file cut short loses its only block: the reader's failure
  // then says the data ended early too, on a line of its own.
  const std::string yuma =
      compressed(read_text(kDataDir + "/yuma_w2379_toa147456.txt"), Compression::gzip);
  const FileRun lost = read_written("a.gz", yuma.substr(0, yuma.size() / 2));
  EXPECT_EQ(lost.reading.failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(lost.reading.failure.message.rfind("Suspect < a.gz > not a YUMA file !\r\na.gz "
                                               "ended early: gzip data damaged or cut short",
                                               0),
            0u)
      << lost.reading.failure.message;
}

}  // namespace
