// The YUMA reader: keyword search, values, week rule, record cap, and the
// failures it gives back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "orbit/satellite_position.h"
#include "support/whole_files.h"
#include "support/reader_support.h"

namespace {

// Builds one record with its thirteen fields in the order the reader looks for them. Only the PRN,
// the week and the eccentricity vary; the other values belong to PRN 1 of the fixture almanac. The
// eccentricity is passed as text, so a test can write any spelling of it. The default week 331
// becomes 2379 on a 2025 clock: 331 + 2048.
std::string yuma_record(int prn, int week = 331, const char* eccentricity = "0.6356239319E-003") {
  std::ostringstream out;
  out << "******** Week " << week << " almanac for PRN-" << prn << " ********\n"
      << "ID:                         " << prn << "\n"
      << "Health:                     000\n"
      << "Eccentricity:               " << eccentricity << "\n"
      << "Time of Applicability(s):  147456.0000\n"
      << "Orbital Inclination(rad):   0.9594115059\n"
      << "Rate of Right Ascen(r/s):  -0.7771752296E-008\n"
      << "SQRT(A)  (m 1/2):           5153.668457\n"
      << "Right Ascen at Week(rad):   0.4896960275E+000\n"
      << "Argument of Perigee(rad):   0.097133641\n"
      << "Mean Anom(rad):            -0.3807159803E+000\n"
      << "Af0(s):                     0.3318786621E-003\n"
      << "Af1(s/s):                   0.7275957614E-011\n"
      << "week:                        " << week << "\n\n";
  return out.str();
}

// The records carry PRN 1 to `count` in order, so slot i holds PRN i + 1. A count of 0 gives an
// empty text.
std::string yuma_records(int count) {
  std::string text;
  for (int prn = 1; prn <= count; ++prn) text += yuma_record(prn);
  return text;
}

// What one reading of `text` gave back, and the notes it wrote.
struct Loaded {
  AlmanacTable table;
  std::vector<AlmanacFinding> findings;
  // Counts each record whose ID was found, even one that then stops the reading: the record cap
  // test sees 33 here, though 32 is the most that load.
  int16_t records_started;
  Failure failure;
  std::string output;  // on the scripted console: '\a' is the bell
};

// `year` stands for the clock's year, which decides how a short week number is widened, so a test
// gets the same weeks whatever the real date is. The findings, failure and output are moved out of
// the run, which is dropped on return.
Loaded load_text(const std::string& text, int year = 2025) {
  AlmanacRun run = read_almanac_text(text, static_cast<int16_t>(year));
  return Loaded{run.reading.table, std::move(run.reading.findings), run.reading.records_started,
                std::move(run.reading.failure), std::move(run.output)};
}

// The reader leaves the file to its caller: `text` read from a file on disk,
// true when the file's descriptor is still open once read_almanac returned,
// whether it read to the end or stopped on a failure.
bool reader_leaves_the_file_open(const std::string& text) {
  // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/gpsalm_almanac_XXXXXX";
  const int out = mkstemp(path);
  if (out < 0) return false;
  // A short write counts as a failure too: the file is then not opened, and the result is false,
  // just as if the reader had closed it.
  const bool written = write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(out);
  TextFile* file = written ? open_text_file(path, "r") : nullptr;
  bool open = false;
  if (file != nullptr) {
    // The number is kept before the reading, because `file` could not be asked for it afterwards
    // if the reader had closed it.
    const int descriptor = file->fd;
    read_almanac(file, 2025, silent_note_sink());
    // F_GETFD only queries the descriptor and gives -1 for one that is closed. It has to run
    // before close_text_file below, which would make the answer false every time.
    open = descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1;
    close_text_file(file);
  }
  unlink(path);
  return open;
}

// The doubles are compared with EXPECT_EQ, with no tolerance: each value read must be the very
// double the fixture holds, so a parser that loses the last bit fails here.
TEST(AlmanacReader, ReadsEveryFieldAsWritten) {
  Loaded run = load_text(yuma_record(1));
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  ASSERT_EQ(run.table.count, 1);
  const AlmanacRecord& r = run.table.records[0];
  // The text above is PRN 1 of the week-2379 almanac: every value exactly as written.
  const AlmanacRecord want = fixtures::prn01_week2379();
  EXPECT_EQ(r.prn, want.prn);
  EXPECT_EQ(r.health, want.health);
  EXPECT_EQ(r.eccentricity, want.eccentricity);
  EXPECT_EQ(r.toa, want.toa);
  EXPECT_EQ(r.inclination, want.inclination);
  EXPECT_EQ(r.right_ascension_rate, want.right_ascension_rate);
  EXPECT_EQ(r.sqrt_a, want.sqrt_a);
  EXPECT_EQ(r.right_ascension, want.right_ascension);
  EXPECT_EQ(r.arg_of_perigee, want.arg_of_perigee);
  EXPECT_EQ(r.mean_anomaly, want.mean_anomaly);
  EXPECT_EQ(r.af0, want.af0);
  EXPECT_EQ(r.af1, want.af1);
  EXPECT_EQ(r.week, want.week);
  // The reading is over: the file is still the caller's, to close.
  EXPECT_TRUE(reader_leaves_the_file_open(yuma_record(1)));
  // The whole output is compared, which pins the order too: the week note comes while the record
  // is read, the end note after the last one.
  EXPECT_EQ(run.output,
            " translates to week 2379\n"
            "\r\nEnd of ALMANAC file reached - Output file = GPS.TLE with 1 satellite(s).\n");
}

TEST(AlmanacReader, WeekNoteOnlyForTheFirstRecord) {
  Loaded run = load_text(yuma_records(3));
  ASSERT_EQ(run.table.count, 3);
  // Position 0 means that the output starts with the note, with nothing written before it.
  EXPECT_EQ(run.output.find(" translates to week 2379\n"), 0u);
  // The first "translates" begins at index 1, after the space, so a search from index 5 passes it
  // and could only hit a second note.
  EXPECT_EQ(run.output.find("translates", 5), std::string::npos);
  EXPECT_NE(run.output.find("with 3 satellite(s).\n"), std::string::npos);
}

// One row of the week rule: the week as the file writes it, the clock's year, and the week the
// table must then hold.
struct WeekCase {
  int file_week;
  int year;
  int full_week;
};

// From 500 up the rows show other turning points: 500 stays 500 in 1999 and becomes 1524 (+1024)
// in 2000; 992 becomes 2016 (+1024) in 2019 and 3040 (+2048) in 2020. A week already written in
// full, such as 2278 in 2024, is left alone, and -5 is treated like any week below 500: -5 + 2048
// = 2043.
TEST(AlmanacReader, WeekRule) {
  // Below 500 a week is w + 1024 up to 2009 and w + 2048 from 2010 to 2036: no
  // almanac of 1980-1989 is meant on a clock of 1999-2036.
  const WeekCase cases[] = {
      {230, 2024, 2278}, {2278, 2024, 2278}, {1000, 1999, 1000}, {300, 2005, 1324},
      {100, 2030, 2148}, {499, 2009, 1523},  {499, 2010, 2547},  {499, 2028, 2547},
      {499, 2029, 2547}, {331, 2028, 2379},  {331, 2029, 2379},  {0, 2036, 2048},
      {499, 2036, 2547}, {500, 1999, 500},   {500, 2000, 1524},  {992, 2019, 2016},
      {992, 2020, 3040}, {500, 2036, 2548},  {-5, 2025, 2043},
  };
  for (const WeekCase& c : cases) {
    Loaded run = load_text(yuma_record(7, c.file_week), c.year);
    ASSERT_EQ(run.table.count, 1) << run.output;
    EXPECT_EQ(run.table.records[0].week, c.full_week)
        << "file week " << c.file_week << " in " << c.year;
  }
}

TEST(AlmanacReader, KeywordsMatchInAnyCaseAndPlace) {
  std::string text = yuma_record(3);
  text.replace(text.find("ID:"), 3, "id:");
  // The search is case-sensitive and includes the colon and spaces, so it passes over "Week 331"
  // in the heading and hits the record's last line. Four letters are replaced by four, which
  // leaves the colon in place.
  text.replace(text.find("week:      "), 4, "WEEK");
  // The junk before the keyword shows that it need not start its line.
  text.replace(text.find("Health:"), 7, "  xx HEALTH:");
  Loaded run = load_text(text);
  ASSERT_EQ(run.table.count, 1) << run.output;
  EXPECT_EQ(run.table.records[0].prn, 3);
  EXPECT_EQ(run.table.records[0].week, 2379);
}

// The rest of the text has no other Health line, so the record loads only if the search goes on in
// the same line after the ID's value. A reader that took a new line for each keyword would miss
// it.
TEST(AlmanacReader, TwoKeywordsOnOneLineAreBothFound) {
  std::string text =
      "ID: 5 Health: 63\n" + yuma_record(9).substr(yuma_record(9).find("Eccentricity"));
  Loaded run = load_text(text);
  ASSERT_EQ(run.table.count, 1) << run.output;
  EXPECT_EQ(run.table.records[0].prn, 5);
  EXPECT_EQ(run.table.records[0].health, 63);
}

// Three records in the text give two in the table. The search for a keyword runs forward only and
// does not stop at the next record's heading, so the two halves of different satellites are joined
// without a failure.
TEST(AlmanacReader, MissingKeywordTakesTheNextRecordsValues) {
  // Record 1 lacks its eccentricity: slot 0 takes record 2's values from the
  // eccentricity on, and record 2's ID line is passed over.
  std::string first = yuma_record(1);
  // Removes the whole line with its line end, as the count runs from the keyword to the start of
  // the next line.
  first.erase(first.find("Eccentricity:"), first.find("Time of") - first.find("Eccentricity:"));
  Loaded run = load_text(first + yuma_record(2, 331, "0.5E-002") + yuma_record(3));
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  ASSERT_EQ(run.table.count, 2);
  EXPECT_EQ(run.table.records[0].prn, 1);
  // Record 2 was given its own eccentricity, 0.5E-002, so this value can only have come from
  // there.
  EXPECT_EQ(run.table.records[0].eccentricity, 0.5E-002);
  EXPECT_EQ(run.table.records[1].prn, 3);
}

// The value must stand on its keyword's line. The number alone on the next line holds no keyword
// and is passed over, so the field is read as 0 and the record still loads.
TEST(AlmanacReader, ValueOnTheNextLineIsNotSeen) {
  std::string text = yuma_record(4);
  text.replace(text.find("SQRT(A)  (m 1/2):           5153.668457"), 39,
               "SQRT(A)  (m 1/2):\n5153.668457");
  Loaded run = load_text(text);
  ASSERT_EQ(run.table.count, 1) << run.output;
  EXPECT_EQ(run.table.records[0].sqrt_a, 0.0);
}

// PRN and health keep the low 16 bits of the number read, with no failure for one out of range.
// 65537 is 65536 + 1, so it is stored as 1. -70000 has the low bits 61072, which as a signed
// 16-bit number is 61072 - 65536 = -4464.
TEST(AlmanacReader, SixteenBitStorage) {
  std::string text = yuma_record(1);
  text.replace(text.find("ID:                         1"), 30, "ID: 65537");
  text.replace(text.find("Health:                     000"), 31, "Health: -70000");
  Loaded run = load_text(text);
  ASSERT_EQ(run.table.count, 1) << run.output;
  EXPECT_EQ(run.table.records[0].prn, 1);
  EXPECT_EQ(run.table.records[0].health, static_cast<int16_t>(-70000 & 0xFFFF));
}

// The cap is inclusive: a full table of 32 is no failure. Together with the next test this fixes
// the limit from both sides.
TEST(AlmanacReader, ThirtyTwoRecordsLoad) {
  Loaded run = load_text(yuma_records(32));
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  EXPECT_EQ(run.table.count, 32);
  EXPECT_EQ(run.records_started, 32);
}

// A text far beyond the cap shows that the reading ends at the first record too many and does not
// run on to the end.
TEST(AlmanacReader, ThirtyThirdRecordIsFatal) {
  Loaded run = load_text(yuma_records(1000));
  EXPECT_EQ(run.failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(run.failure.file, "ALMANAC.TXT");
  EXPECT_EQ(run.failure.message, "More than 32 Satellites in Almanac - somethings wrong !");
  // The record over the cap is counted as started before it is refused.
  EXPECT_EQ(run.records_started, 33);
  // Stopped at the 33rd "ID:": only the first record's week note came before.
  EXPECT_EQ(run.output, " translates to week 2379\n");
}

// One text that cannot be loaded, with the failure's message and what was already on the console
// by then. The two are checked apart, since the notes are written during the reading while the
// message is handed back to the caller.
struct FatalCase {
  std::string text;
  std::string message;
  std::string notes;  // written before the failure came back
};

const std::string kNoIdNote = "\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n";
const std::string kWeekNote = " translates to week 2379\n";
// The count includes a record that was begun but not finished: a text with just an ID and a health
// gives end_note(1).
std::string end_note(int records) {
  return "\r\nEnd of ALMANAC file reached - Output file = GPS.TLE with " + std::to_string(records) +
         " satellite(s).\n";
}

// Two groups of failures. Without a single "ID:" the text is refused as not YUMA. Once an ID was
// found, running out of text names the missing keyword and the PRN of the unfinished record. The
// week note shows up only in the truncated case, where record 1 was complete; in the other
// unfinished records the week, the last field, was never reached.
TEST(AlmanacReader, FatalPaths) {
  std::string truncated = yuma_record(1) + yuma_record(12);
  // rfind takes the last match, which is in record 12, so record 1 stays whole and the cut falls
  // in the middle of the second record.
  truncated.erase(truncated.rfind("Right Ascen at"));
  // clang-format off
  const FatalCase cases[] = {
      {"", "Suspect < ALMANAC.TXT > not a YUMA file !", kNoIdNote},
      {"just text\n", "Suspect < ALMANAC.TXT > not a YUMA file !", kNoIdNote},
      {"#cP2025  8 11  0  0  0.00000000      96 ORBIT IGb20 HLM  IGS\n* 2025 8 11 0 0 0\n",
       "Suspect < ALMANAC.TXT > not a YUMA file !", kNoIdNote},
      {"ID: 4\nHealth: 0\n", "\r\nNO < Eccentricity: > keyword found for PRN 4 ...", end_note(1)},
      {truncated, "\r\nNO < Right Ascen at > keyword found for PRN 12 ...",
       kWeekNote + end_note(2)},
      {"ID: 7\n" + yuma_record(8).substr(yuma_record(8).find("Health")).erase(
           yuma_record(8).substr(yuma_record(8).find("Health")).find("week")),
       "\r\nNO < week > keyword found for PRN 7 ...", end_note(1)},
  };
  // clang-format on
  for (const FatalCase& c : cases) {
    Loaded run = load_text(c.text);
    EXPECT_EQ(run.failure.kind, FailureKind::fatal_error) << c.message;
    EXPECT_EQ(run.failure.file, "ALMANAC.TXT");
    EXPECT_EQ(run.failure.message, c.message);
    EXPECT_EQ(run.output, c.notes) << c.message;
    // A second reading, from a real file: a failure must not close the caller's file any more than
    // a complete reading does.
    EXPECT_TRUE(reader_leaves_the_file_open(c.text)) << c.message;
  }
}

// A keyword found without its colon stops the reading at once, with a failure kind of its own.
// That differs from a missing keyword, where the search goes on through the text that follows.
TEST(AlmanacReader, KeywordWithoutColonIsCorrupted) {
  std::string text = yuma_record(2);
  // The colon gives way to a space, so the line keeps its length and the keyword itself is still
  // found.
  text.replace(text.find("Mean Anom(rad):"), 15, "Mean Anom(rad) ");
  Loaded run = load_text(text);
  EXPECT_EQ(run.failure.kind, FailureKind::corrupted_almanac);
  EXPECT_EQ(run.failure.file, "ALMANAC.TXT");
  EXPECT_EQ(run.failure.message,
            "Could not find <:> with <Mean Anom> in ALMANAC FILE"
            "\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
  EXPECT_EQ(run.output, "");  // stopped before the week note
}

// read_almanac_file takes no path and looks for ALMANAC.TXT in the current directory. The test
// therefore moves into a new, empty one, where the file cannot exist.
TEST(AlmanacReader, MissingFile) {
  // Drops what earlier tests left on the console, so that the last check sees this reading's
  // output alone.
  scripted_reset();
  char pattern[] = "/tmp/gpsalm_almanac_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(pattern);
  const Failure failure = read_almanac_file(2025, console_note_sink()).failure;
  // Back to the old directory before the temporary one is removed and before any check, so that
  // later tests do not run in a directory that is gone.
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(failure.file, "ALMANAC.TXT");
  EXPECT_EQ(failure.message, "\r\n< ALMANAC.TXT > File Not Found, Please see < _README_.TXT >\r\n");
  EXPECT_EQ(scripted_take_output(), "");
}

// Covers text in the DOS manner: lines ending in CR LF, and a Ctrl-Z (0x1a) as the end of the
// text. Record 3 comes after the Ctrl-Z and must not be read, which leaves 2 records.
TEST(AlmanacReader, CrlfAndCtrlZ) {
  std::string text = yuma_records(2);
  std::string crlf;
  for (char c : text) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  crlf += "\x1a" + yuma_record(3);
  Loaded run = load_text(crlf);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  EXPECT_EQ(run.table.count, 2);
  EXPECT_EQ(run.table.records[1].prn, 2);
}

TEST(AlmanacReader, KeywordSplitAcrossPiecesIsNotFound) {
  // "Mean Anom" straddles the 189-character boundary of a long line: the
  // first piece ends with "Mean A", so the value comes from later lines.
  std::string text = yuma_record(5);
  // First puts a line of 183 spaces before the Mean Anom line. The next step removes its line end,
  // so that spaces and keyword form one long line.
  text.replace(text.find("Mean Anom(rad):"), 0, std::string(183, ' ') + "\n");
  std::string padded = text;
  // Swaps 184 characters, the spaces and the line end, for the spaces alone. The keyword now
  // starts after 183 characters, and 183 + 6 = 189, so the first piece holds just "Mean A" of it.
  padded.replace(padded.find(std::string(183, ' ') + "\nMean"), 184, std::string(183, ' '));
  Loaded run = load_text(padded + yuma_record(6));
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  // Record 5 takes its mean anomaly, clock terms and week from record 6. Nothing with an ID is
  // left after that, so the reading ends normally with one record.
  EXPECT_EQ(run.table.count, 1);  // record 6 lent its Mean Anom and the rest
}

TEST(FindAlmanacIndex, FirstMatchOrMessage) {
  // PRN 5 is there twice, in slots 0 and 2, so that the lookup has to choose: the first slot wins.
  const AlmanacTable table = load_text(yuma_record(5) + yuma_record(9) + yuma_record(5)).table;
  const NoteSink notes = console_note_sink();
  EXPECT_EQ(find_almanac_index(table, 5, notes), 0);
  EXPECT_EQ(find_almanac_index(table, 9, notes), 1);
  EXPECT_EQ(find_almanac_index(table, 12, notes), -1);
  // Only the failed lookup writes a message; the two that found their satellite leave the console
  // empty.
  EXPECT_EQ(scripted_take_output(), "Satellite 12 not found in Almanac!\n");
}

TEST(FindNocase, Table) {
  // The result points into the searched text at the match, so it keeps that text's own case and
  // runs to its end.
  EXPECT_STREQ(find_nocase("xxWeEk: 1", "week"), "WeEk: 1");
  EXPECT_EQ(find_nocase("wee", "week"), nullptr);
  EXPECT_STREQ(find_nocase("a[B", "A[b"), "a[B");
  // '[' (0x5B) and '{' (0x7B) differ by 0x20, just as a capital and its small letter do. Folding
  // by that bit alone, without testing for a letter, would make these two match.
  EXPECT_EQ(find_nocase("a{b", "A[B"), nullptr);  // only letters fold
  EXPECT_EQ(find_nocase("", "x"), nullptr);
}

// The real almanacs load with their satellite counts and full weeks.
struct RealAlmanac {
  const char* file;
  // The year the clock is set to for this file, not a value from the file. It has to suit the
  // week: the files of week 1043 are read as in 2005, for instance.
  int year;
  int count;
  int week;
  int first_prn;
};

TEST(AlmanacReader, RealFiles) {
  const std::string dir = GPSALM_DATA_DIR;
  const RealAlmanac cases[] = {
      {"yuma_w2379_toa147456.txt", 2026, 31, 2379, 1},
      {"yuma_w2379_toa319488.txt", 2026, 31, 2379, 1},
      {"yuma_w2086_toa503808_crlf.txt", 2026, 31, 2086, 1},
      {"yuma_w1043_toa503808_crlf.txt", 2005, 28, 1043, 1},
      {"yuma_w1043_toa589824_crlf.txt", 2005, 28, 1043, 1},
      {"yuma_w2156_toa061440.txt", 2026, 31, 2156, 1},
      {"yuma_w2063_toa319488.txt", 2026, 31, 2063, 1},
      {"yuma_w2309_toa589824_noprn01.txt", 2026, 31, 2309, 2},
      {"yuma_w2156_2sats_noheader.txt", 2026, 2, 2156, 1},
      {"yuma_w2016_toa405504_crlf.txt", 2018, 31, 2016, 1},
      {"yuma_w1886_toa319488.txt", 2016, 31, 1886, 1},
      {"yuma_w1886_prn01_no_eccentricity.txt", 2016, 30, 1886, 1},
      {"yuma_qzss_w2039_4sats_prn193to199.txt", 2019, 4, 2039, 193},
  };
  for (const RealAlmanac& c : cases) {
    const std::string text = read_text(dir + "/" + c.file);
    // Stops here with the file's name when there is no text, as an empty one would otherwise fail
    // below as not being a YUMA file.
    ASSERT_FALSE(text.empty()) << c.file;
    Loaded run = load_text(text, c.year);
    ASSERT_FALSE(failed(run.failure)) << c.file << "\n" << run.failure.message;
    EXPECT_EQ(run.table.count, c.count) << c.file;
    EXPECT_EQ(run.table.records[0].week, c.week) << c.file;
    EXPECT_EQ(run.table.records[0].prn, c.first_prn) << c.file;
    // A rough floor to show that the field was read at all: GPS orbits have a value near 5153, and
    // a field without a number would give 0.
    EXPECT_GT(run.table.records[0].sqrt_a, 5000.0) << c.file;
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(run.findings.empty()) << c.file << ": " << run.findings.front().text;
  }
}

// The file ends inside its last record, so the failure names that record's PRN and the end note
// counts it along with the 30 complete ones.
TEST(AlmanacReader, RealTruncatedFileStopsOnTheMissingKeyword) {
  const std::string path = std::string(GPSALM_DATA_DIR) + "/yuma_w2063_truncated_lastrecord.txt";
  const std::string text = read_text(path);
  ASSERT_FALSE(text.empty()) << path;
  Loaded run = load_text(text, 2026);
  EXPECT_EQ(run.failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(run.failure.message, "\r\nNO < Right Ascen at > keyword found for PRN 32 ...");
  EXPECT_EQ(run.output, " translates to week 2063\n" + end_note(31));  // PRN 32 is its 31st record
}

// ------------------------------------------------------------ fields without a number

// `text` with the value of the first line starting with `keyword` (the text
// after its ':', to the line's end) replaced by `value`.
std::string with_value(std::string text, const std::string& keyword, const std::string& value) {
  // Takes the first colon after the keyword. The search is case-sensitive, so "week" passes over
  // the "Week" in a record's heading.
  const size_t colon = text.find(':', text.find(keyword));
  // The count stops short of the line end, so the line structure survives even when `value` is
  // empty.
  text.replace(colon + 1, text.find('\n', colon) - colon - 1, value);
  return text;
}

// Puts all thirteen fields in one value, in the reader's field order, so that two records compare
// with a single EXPECT_EQ. A field left out here would go unchecked in every test that uses it.
// The comparison is by ==, so a record holding a NaN is not even equal to itself.
auto record_fields(const AlmanacRecord& r) {
  return std::tuple(r.prn, r.health, r.eccentricity, r.toa, r.inclination, r.right_ascension_rate,
                    r.sqrt_a, r.right_ascension, r.arg_of_perigee, r.mean_anomaly, r.af0, r.af1,
                    r.week);
}

// One field's text and what the reader must make of it. A `field` of -1 means that the text starts
// with a number and nothing is noted.
struct NoNumberCase {
  const char* keyword;  // starts the line whose value is replaced
  const char* value;    // the text after the ':'
  int field;            // the field noted (0 ID ... 12 week); -1: none
  const char* text;     // the text noted
};

// A field counts as a number when its start can be read as one, and what follows is ignored: "1e"
// and "0x1p3" pass. "nan" and "inf" do not. Whole-number fields are stricter about the point: ".5"
// is fine for Af1 but noted for the ID, while "1.9" is accepted there. The noted text loses the
// blanks at both ends, tabs included, but keeps those inside, as in "- 5" and "NaN (rad)".
TEST(AlmanacFindings, AFieldWithoutANumberIsNotedAndReadAsZero) {
  const NoNumberCase cases[] = {
      {"Eccentricity:", "   nan", 2, "nan"},
      {"Mean Anom", "  abc", 9, "abc"},
      {"Orbital Incl", "", 4, ""},
      {"Orbital Incl", " \t \x0b", 4, ""},
      {"SQRT(A)", " inf", 6, "inf"},
      {"Time of App", " - 5", 3, "- 5"},
      {"Rate of Right", " .e-8", 5, ".e-8"},
      {"Right Ascen at", " 0x1p3", -1, ""},  // "0" is a number: the x ends it
      {"Argument of Perig", "\tNaN (rad)\t", 8, "NaN (rad)"},
      {"Af0(s)", " \x1b[2J", 10, "\x1b[2J"},  // kept as in the file; the screen shows it safe
      {"Af1(s/s)", " +", 11, "+"},
      {"Af1(s/s)", " 1e", -1, ""},
      {"Af1(s/s)", " .5", -1, ""},
      {"ID:", " PRN", 0, "PRN"},
      {"ID:", " .5", 0, ".5"},  // a whole field: no digit before the point
      {"ID:", " 1.9", -1, ""},
      {"Health:", "  x1  ", 1, "x1"},
      {"Health:", " -0", -1, ""},
      {"week:", " n/a", 12, "n/a"},
      {"week:", " 0331", -1, ""},
  };
  for (const NoNumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " \"" + c.value + "\"");
    // The same record with a 0 there: what the file without a number must give.
    Loaded zero = load_text(with_value(yuma_record(6), c.keyword, " 0"));
    // Comparing with a reading of 0 rather than with a literal 0 matters for the week, which the
    // week rule turns into 2048 on a 2025 clock.
    ASSERT_EQ(zero.table.count, 1) << zero.output;
    const AlmanacRecord with_zero = zero.table.records[0];
    Loaded run = load_text(with_value(yuma_record(6), c.keyword, c.value));
    ASSERT_FALSE(failed(run.failure)) << run.failure.message;
    ASSERT_EQ(run.table.count, 1) << run.output;
    // These cases check only that nothing was noted. The stored value is not compared with the
    // zero record, since several of them hold other numbers.
    if (c.field < 0) {
      EXPECT_TRUE(run.findings.empty()) << run.findings.front().text;
      continue;
    }
    EXPECT_EQ(record_fields(run.table.records[0]), record_fields(with_zero));
    ASSERT_EQ(run.findings.size(), 1u);
    EXPECT_EQ(run.findings[0].slot, 0);
    EXPECT_EQ(run.findings[0].field, c.field);
    EXPECT_EQ(run.findings[0].text, c.text);
  }
}

TEST(AlmanacFindings, EveryFieldOfEveryRecordInOrder) {
  // Record 2 has no number in any field, record 3 in two; 1 and 4 are whole.
  std::string blank = yuma_record(2);
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    // Each field gets a text with its own number, " x0" to " x12", so a finding that was filed
    // under the wrong field shows up in the text check below.
    blank = with_value(blank, almanac_field_name(field), " x" + std::to_string(field));
  }
  const std::string third =
      with_value(with_value(yuma_record(3), "week:", " ?"), "Eccentricity:", " nan");
  Loaded run = load_text(yuma_record(1) + blank + third + yuma_record(4));
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  ASSERT_EQ(run.table.count, 4);
  // Thirteen from record 2 and two from record 3; the whole records add none.
  ASSERT_EQ(run.findings.size(), 15u);
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const AlmanacFinding& finding = run.findings[static_cast<size_t>(field)];
    EXPECT_EQ(finding.slot, 1);
    EXPECT_EQ(finding.field, field);
    EXPECT_EQ(finding.text, "x" + std::to_string(field));
  }
  // The 2048 is the week: the 0 read for it still goes through the week rule, as 0 + 2048.
  EXPECT_EQ(record_fields(run.table.records[1]),
            record_fields(AlmanacRecord{0, 2048, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Record 3 had its week changed before its eccentricity, yet field 2 comes before field 12: the
  // findings follow the order of the reading.
  EXPECT_EQ(run.findings[13].slot, 2);
  EXPECT_EQ(run.findings[13].field, 2);
  EXPECT_EQ(run.findings[14].slot, 2);
  EXPECT_EQ(run.findings[14].field, 12);
  EXPECT_EQ(run.table.records[3].prn, 4);

  // A second reading starts afresh; a table made by hand holds just its records.
  EXPECT_TRUE(load_text(yuma_records(2)).findings.empty());
  const Loaded again = load_text(third);
  ASSERT_EQ(again.findings.size(), 2u);
  const AlmanacRecord kept = again.table.records[0];
  // Builds a table without any text, from a pointer to the first record and a count.
  const AlmanacTable by_hand = almanac_table_of(&kept, 1);
  ASSERT_EQ(by_hand.count, 1);
  EXPECT_EQ(record_fields(by_hand.records[0]), record_fields(kept));
}

TEST(AlmanacFindings, FieldNamesAreTheKeywords) {
  const char* const names[] = {"ID",          "Health",         "Eccentricity",
                               "Time of App", "Orbital Incl",   "Rate of Right",
                               "SQRT(A)",     "Right Ascen at", "Argument of Perig",
                               "Mean Anom",   "Af0(s)",         "Af1(s/s)",
                               "week"};
  // Checked before the loop, which would otherwise run past the end of `names` if a field were
  // added.
  ASSERT_EQ(std::size(names), static_cast<size_t>(kAlmanacFieldCount));
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    EXPECT_STREQ(almanac_field_name(field), names[field]);
  }
  // A number outside the fields, on either side, gives an empty string and not a null pointer, so
  // callers can print the result as it is.
  EXPECT_STREQ(almanac_field_name(-1), "");
  EXPECT_STREQ(almanac_field_name(kAlmanacFieldCount), "");
}

// ------------------------------------------------------------ unusable fields

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One double field of a usable record set to one value, and what both checks must say. The pointer
// to member lets a single table cover all the floating-point fields; PRN, health and week have
// other types and cannot be listed.
struct ProblemCase {
  const char* what;
  double AlmanacRecord::*member;
  double value;
  const char* field;  // nullptr: no problem
  // Compared only when `field` is set; the rows without a problem fill it with P{}.
  AlmanacProblem problem;
  bool keeps_position;  // unusable_almanac_field still finds no field
};

// The rows close in on the limits from both sides: 9.9e99 is accepted and 1e100 in size is too
// large. An eccentricity of 1e308 is reported as out of its range, not as too large. For SQRT(A)
// the sixth power matters, the semi-major axis cubed: 1e-60 gives 1e-360, which a double rounds to
// 0, so dividing by it is infinite; 1e-40 gives 1e-240, which still fits.
TEST(AlmanacRecordProblems, EachFieldTestedAlone) {
  using P = AlmanacProblem;
  const ProblemCase cases[] = {
      {"the real record", &AlmanacRecord::eccentricity, 0.6356239319E-003, nullptr, P{}, true},
      {"a circle", &AlmanacRecord::eccentricity, 0.0, nullptr, P{}, true},
      {"an eccentricity just below 1", &AlmanacRecord::eccentricity, 0.999999, nullptr, P{}, true},
      {"an eccentricity of 1", &AlmanacRecord::eccentricity, 1.0, "Eccentricity", P::not_in_0_to_1,
       false},
      {"an eccentricity of 1.5", &AlmanacRecord::eccentricity, 1.5, "Eccentricity",
       P::not_in_0_to_1, false},
      {"a negative eccentricity", &AlmanacRecord::eccentricity, -0.01, "Eccentricity",
       P::not_in_0_to_1, false},
      {"an eccentricity of 1e308", &AlmanacRecord::eccentricity, 1e308, "Eccentricity",
       P::not_in_0_to_1, false},
      {"an eccentricity not a number", &AlmanacRecord::eccentricity, kNaN, "Eccentricity",
       P::not_a_number, false},
      {"SQRT(A) 0", &AlmanacRecord::sqrt_a, 0.0, "SQRT(A)", P::not_positive, false},
      {"SQRT(A) negative", &AlmanacRecord::sqrt_a, -5153.6, "SQRT(A)", P::not_positive, false},
      {"SQRT(A) 1e308", &AlmanacRecord::sqrt_a, 1e308, "SQRT(A)", P::too_large, false},
      {"SQRT(A) so small that the mean motion is infinite", &AlmanacRecord::sqrt_a, 1e-60,
       "SQRT(A)", P::too_small, false},
      {"SQRT(A) small but with a finite mean motion", &AlmanacRecord::sqrt_a, 1e-40, nullptr, P{},
       true},
      {"a time of applicability infinite", &AlmanacRecord::toa, kInf, "Time of App", P::infinite,
       false},
      {"a time of applicability minus infinite", &AlmanacRecord::toa, -kInf, "Time of App",
       P::infinite, false},
      {"a time of applicability not a number", &AlmanacRecord::toa, kNaN, "Time of App",
       P::not_a_number, false},
      {"a rate of 1e308", &AlmanacRecord::right_ascension_rate, 1e308, "Rate of Right",
       P::too_large, false},
      {"a rate just below the limit", &AlmanacRecord::right_ascension_rate, 9.9e99, nullptr, P{},
       true},
      {"an inclination infinite", &AlmanacRecord::inclination, kInf, "Orbital Incl", P::infinite,
       false},
      {"a right ascension of -1e100", &AlmanacRecord::right_ascension, -1e100, "Right Ascen at",
       P::too_large, false},
      {"a perigee not a number", &AlmanacRecord::arg_of_perigee, kNaN, "Argument of Perig",
       P::not_a_number, false},
      {"a mean anomaly of 1e308", &AlmanacRecord::mean_anomaly, 1e308, "Mean Anom", P::too_large,
       false},
      {"Af0 not a number: no orbit term", &AlmanacRecord::af0, kNaN, "Af0(s)", P::not_a_number,
       true},
      {"Af1 infinite: no orbit term", &AlmanacRecord::af1, kInf, "Af1(s/s)", P::infinite, true},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    AlmanacRecord record = fixtures::prn01_week2379();
    // Everything else stays as in the fixture, so exactly one problem can be expected below.
    record.*c.member = c.value;
    const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
    if (c.field == nullptr) {
      EXPECT_TRUE(problems.empty()) << problems.front().field;
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_STREQ(almanac_field_name(problems[0].field), c.field);
      EXPECT_EQ(problems[0].problem, c.problem);
      // A NaN is not equal to anything, itself included, so it needs a test of its own.
      EXPECT_TRUE(problems[0].value == c.value ||
                  (std::isnan(c.value) && std::isnan(problems[0].value)));
    }
    // Looks only at the fields that the position depends on. A bad Af0 or Af1 is listed among the
    // problems above but gives no field here.
    const char* unusable = unusable_almanac_field(record);
    if (c.keeps_position) {
      EXPECT_EQ(unusable, nullptr) << unusable;
    } else {
      EXPECT_STREQ(unusable, c.field);
    }
  }
}

TEST(AlmanacRecordProblems, EveryFieldInTheReadersOrder) {
  // An eccentricity of 0 is a valid circle and the angles and times may be 0, but SQRT(A) has to
  // be positive.
  AlmanacRecord record{};  // all zero: SQRT(A) 0 is the only problem
  std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].field, kFieldSqrtA);

  // Spoils all ten floating-point fields at once. The order of this list plays no part in the
  // result, which must follow the reader's order.
  for (double AlmanacRecord::*member :
       {&AlmanacRecord::eccentricity, &AlmanacRecord::toa, &AlmanacRecord::inclination,
        &AlmanacRecord::right_ascension_rate, &AlmanacRecord::sqrt_a,
        &AlmanacRecord::right_ascension, &AlmanacRecord::arg_of_perigee,
        &AlmanacRecord::mean_anomaly, &AlmanacRecord::af0, &AlmanacRecord::af1}) {
    record.*member = kNaN;
  }
  problems = almanac_record_problems(record);
  const char* const order[] = {
      "Eccentricity",   "Time of App",       "Orbital Incl", "Rate of Right", "SQRT(A)",
      "Right Ascen at", "Argument of Perig", "Mean Anom",    "Af0(s)",        "Af1(s/s)"};
  ASSERT_EQ(problems.size(), std::size(order));
  for (size_t i = 0; i < problems.size(); ++i) {
    EXPECT_STREQ(almanac_field_name(problems[i].field), order[i]);
    EXPECT_EQ(problems[i].problem, AlmanacProblem::not_a_number);
  }
  // With several bad fields the first in the reader's order is named.
  EXPECT_STREQ(unusable_almanac_field(record), "Eccentricity");
}

// Ties the limits to their purpose: whatever unusable_almanac_field accepts must be computable. If
// a limit is loosened, an extreme just inside it belongs in this table.
TEST(AlmanacRecordProblems, ARecordWithoutAnUnusableFieldGivesAFinitePosition) {
  // The extremes the tests allow, at times from 1980 to 2036 and beyond:
  // every position stays finite, so a non-finite one always has its field.
  struct Extreme {
    double AlmanacRecord::*member;
    double value;
  };
  const Extreme extremes[] = {
      {&AlmanacRecord::eccentricity, 0.999999},
      {&AlmanacRecord::sqrt_a, 1e-40},
      {&AlmanacRecord::sqrt_a, 9.9e99},
      {&AlmanacRecord::toa, -9.9e99},
      {&AlmanacRecord::toa, 9.9e99},
      {&AlmanacRecord::right_ascension_rate, 9.9e99},
      {&AlmanacRecord::mean_anomaly, -9.9e99},
      {&AlmanacRecord::inclination, 9.9e99},
      {&AlmanacRecord::right_ascension, 9.9e99},
      {&AlmanacRecord::arg_of_perigee, 9.9e99},
  };
  for (const Extreme& e : extremes) {
    AlmanacRecord record = fixtures::prn01_week2379();
    record.*e.member = e.value;
    // Without this the row would prove nothing, as a refused value is allowed to give a position
    // that is not finite.
    ASSERT_EQ(unusable_almanac_field(record), nullptr) << e.value;
    // Week 0 is the start of GPS time in 1980, 2379 the record's own week, and 32767 the largest a
    // 16-bit week can hold. The time 302400 s is the middle of a week of 604800 s.
    for (int16_t week : {int16_t{0}, int16_t{2379}, int16_t{2900}, int16_t{32767}}) {
      const EcefPosition p = satellite_position(record, 302400.0, week).ecef;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
          << e.value << " week " << week;
    }
  }
}

TEST(AlmanacRecordProblems, TheReaderLoadsTheValuesUnchanged) {
  // The findings are the shell's to show: the table keeps what the file says.
  std::string text = yuma_record(3, 331, "1.5");
  text.replace(text.find("5153.668457"), 11, "-5153.6");
  // 1e999 is beyond the range of a double and is read as infinity. It still counts as a number, so
  // the reading goes on.
  text.replace(text.find("147456.0000"), 11, "1e999");
  Loaded run = load_text(text);
  ASSERT_FALSE(failed(run.failure)) << run.failure.message;
  ASSERT_EQ(run.table.count, 1);
  const AlmanacRecord& r = run.table.records[0];
  EXPECT_EQ(r.eccentricity, 1.5);
  EXPECT_EQ(r.sqrt_a, -5153.6);
  EXPECT_TRUE(std::isinf(r.toa));
  const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(r);
  // The problems come back in field order, whatever the order of the edits above.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].field, kFieldEccentricity);
  EXPECT_EQ(problems[1].field, kFieldToa);
  EXPECT_EQ(problems[2].field, kFieldSqrtA);
}

}  // namespace
