// Menu key 9: the PRN prompt, the DIFF_XYZ.CSV blocks and the export cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "compressed_form.h"
#include "platform/keyboard.h"
#include "screens/xyz_screen.h"
#include "sp3/sp3_reader.h"
#include "sp3/xyz_export.h"
#include "support/sp3_test_support.h"
#include "support/scripted_platform.h"

namespace {

using sp3_test::Offset;
using sp3_test::ReportTest;

const std::string kIntro =
    "\f\n   Write to file XYZ diff (SP3 - Almanac) for individual SV\n\n"
    "\nData will be appended to the file DIFF_XYZ.CSV"
    "\n\nThis file uses \"commas\" as field separators, and so it can be"
    "\npulled directly into EXCEL by simply clicking on the file in Explorer.\n\n";
const std::string kPrompt =
    "To quit press <ENTER KEY> only\nPlease Input PRN of satellite you require > ";
const std::string kRefused = "\a\nNot Valid PRN !, please try again\n";
const std::string kNotInEpoch = "\aWARNING  --  PRN not found in following SP3 file...\n";

// The differences every generated position line carries, km.
const Offset kShift{0.512345, -1.234567, 0.004321};
std::optional<Offset> shifted(int16_t, int) { return kShift; }

// Header of a block for the test almanac (toa 0.707 days after the first epoch).
std::string block_header(int prn) {
  return "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN " + std::to_string(prn) +
         "\nAlmanac Epoch 0.707 days in future w.r.t Mon Aug 11 00:00:00 2025\n"
         "Date,X diff,Y diff,Z diff\n";
}

// The file descriptors this process holds open: a file the export left open
// shows as one more after it than before.
long open_descriptor_count() {
  return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                         std::filesystem::directory_iterator()));
}

// Checks the rows of a block: the epochs' date texts, then the differences.
void expect_rows(const std::vector<std::string>& lines, size_t first,
                 const std::vector<std::string>& dates, const Offset& shift) {
  ASSERT_EQ(lines.size(), first + dates.size());
  const std::regex row(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"
      "(,-?\\d+\\.\\d{6}){3}");
  for (size_t i = 0; i < dates.size(); ++i) {
    const std::string& line = lines[first + i];
    EXPECT_TRUE(std::regex_match(line, row)) << line;
    EXPECT_EQ(line.substr(0, line.find(',')), dates[i]);
    std::vector<double> values = sp3_test::numbers_of(line);
    ASSERT_EQ(values.size(), 4u);
    // The SP3 km values carry six decimals (rounding 5e-7) and the row prints
    // six (another 5e-7).
    EXPECT_NEAR(values[1], shift.dx, 1.1e-6) << line;
    EXPECT_NEAR(values[2], shift.dy, 1.1e-6) << line;
    EXPECT_NEAR(values[3], shift.dz, 1.1e-6) << line;
  }
}

std::vector<std::string> dates(int count, const char* seconds = "00") {
  std::vector<std::string> all;
  for (int i = 0; i < count; ++i) {
    sp3_test::EpochTime t = sp3_test::epoch_time(i);
    char text[40];
    std::snprintf(text, sizeof text, "Mon Aug 11 %02d:%02d:%s 2025", t.hour, t.minute, seconds);
    all.push_back(text);
  }
  return all;
}

TEST(XyzPrnAnswer, LeadingDecimalInteger) {
  const struct {
    const char* answer;
    int16_t prn;
    // clang-format off
  } cases[] = {
      {"7", 7},      {"7x", 7},   {" 7", 7},    {"\t07", 7},  {"+7", 7},      {"32", 32},
      {"0", 0},      {"33", 33},  {"-5", -5},   {"abc", 0},   {"x7", 0},      {"", 0},
      {"65543", 32767}, {"-70000", -32768}, {"99999999999999999999", 32767},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(parse_prn_answer(c.answer), c.prn) << c.answer;
}

class XyzExport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    set_almanac({sp3_test::test_record(3), sp3_test::test_record(7)});
  }
  std::vector<AlmanacRecord> records() const {
    return {table().records, table().records + table().count};
  }
  // Runs menu key 9 on the session with the answers; a key arrives only when
  // a wait needs it, so the key test of each cycle finds none waiting.
  Failure run_with_answers(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) scripted_push_answer(answer);
    scripted_push_key('x', 1);
    return run_xyz_difference(session_);
  }
  std::vector<std::string> report() const {
    return sp3_test::lines_of(sp3_test::read_text("DIFF_XYZ.CSV"));
  }
};

TEST_F(XyzExport, InvalidAnswersAreRefusedThenTheExportRunsAndTheCycleAsksAgain) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({"0", "33", "-5", "abc", "7x", ""})));
  EXPECT_EQ(scripted_take_output(), kIntro + kPrompt + kRefused + kPrompt + kRefused + kPrompt +
                                        kRefused + kPrompt + kRefused + kPrompt +
                                        " 3 lines saved\n\n" + kPrompt);
  std::vector<std::string> lines = report();
  EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV").rfind(block_header(7), 0), 0u);
  expect_rows(lines, 3, dates(3), kShift);
}

TEST_F(XyzExport, FullDayGivesHeaderAnd96Rows) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(96, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({" 7", ""})));
  EXPECT_EQ(scripted_take_output(), kIntro + kPrompt + " 96 lines saved\n\n" + kPrompt);
  expect_rows(report(), 3, dates(96), kShift);
}

TEST_F(XyzExport, OneRowShowsNoCount) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(1, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({"3", ""})));
  EXPECT_EQ(scripted_take_output(), kIntro + kPrompt + "\n" + kPrompt);
  EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV").rfind(block_header(3), 0), 0u);
  expect_rows(report(), 3, dates(1), kShift);
}

// An epoch without a valid position line of the PRN is skipped: the export
// goes on to the end of the file, and one warning after it says how many
// epochs were used and why the others were not.
TEST_F(XyzExport, EpochsWithoutAValidPositionAreSkippedAndCounted) {
  const Offset zeros{0, 0, 0, true};
  const Offset equal{1, 1, 1, true};
  const struct {
    const char* name;
    int epochs;
    std::function<std::optional<Offset>(int)> line;  // PRN 7's line at epoch i, or none
    std::vector<int> rows;                           // the epochs that give a row
    std::string warning;
    // clang-format off
  } cases[] = {
      {"missing from the third epoch", 5,
       [](int i) { return i == 2 ? std::nullopt : std::optional<Offset>(kShift); },
       {0, 1, 3, 4}, "\a\nWARNING  --  PRN 7: 4 of 5 epochs used, 1 not in SP3 file skipped\n"},
      {"missing from the last epoch", 5,
       [](int i) { return i == 4 ? std::nullopt : std::optional<Offset>(kShift); },
       {0, 1, 2, 3}, "\a\nWARNING  --  PRN 7: 4 of 5 epochs used, 1 not in SP3 file skipped\n"},
      {"invalid at the first epoch", 3,
       [&](int i) { return std::optional<Offset>(i == 0 ? equal : kShift); },
       {1, 2},
       "\a\nWARNING  --  PRN 7: 2 of 3 epochs used, 1 without valid data in SP3 file skipped\n"},
      {"zeros at the second epoch, missing from the fourth", 5,
       [&](int i) {
         if (i == 3) return std::optional<Offset>();
         return std::optional<Offset>(i == 1 ? zeros : kShift);
       },
       {0, 2, 4},
       "\a\nWARNING  --  PRN 7: 3 of 5 epochs used, 1 without valid data in SP3 file skipped, "
       "1 not in SP3 file skipped\n"},
      {"no valid position in any epoch", 3,
       [&](int i) { return i == 1 ? std::optional<Offset>() : std::optional<Offset>(zeros); },
       {}, "\a\nWARNING  --  PRN 7 does not have valid data in SP3 file...\n"},
      {"in no epoch at all", 3, [](int) { return std::optional<Offset>(); }, {}, kNotInEpoch},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("DIFF_XYZ.CSV");
    scripted_reset();
    sp3_test::write_text("sp3.txt",
                         sp3_test::make_sp3(c.epochs, records(), [&](int16_t prn, int i) {
                           return prn == 7 ? c.line(i) : std::optional<Offset>(kShift);
                         }));
    EXPECT_FALSE(failed(run_with_answers({"7", ""})));
    EXPECT_EQ(scripted_take_output(), kIntro + kPrompt + c.warning +
                                          xyz_saved_line(static_cast<double>(c.rows.size())) +
                                          "\n" + kPrompt);
    // The header is that of the file's first epoch, whatever became of it.
    EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV").rfind(block_header(7), 0), 0u);
    const std::vector<std::string> all = dates(c.epochs);
    std::vector<std::string> kept;
    for (int i : c.rows) kept.push_back(all[static_cast<size_t>(i)]);
    expect_rows(report(), 3, kept, kShift);
  }
}

TEST_F(XyzExport, PrnAbsentFromTheAlmanacAppendsNothing) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({"8", ""})));
  EXPECT_EQ(scripted_take_output(),
            kIntro + kPrompt + "Satellite 8 not found in Almanac!\n\n" + kPrompt);
  EXPECT_TRUE(sp3_test::file_exists("DIFF_XYZ.CSV"));
  EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV"), "");
}

TEST_F(XyzExport, FileWithoutEpochsAppendsNothingAndSaysSo) {
  sp3_test::write_text("sp3.txt", "#cP2025  8 11  0  0  0.00000000\nPG07 1.0 2.0 3.0\nEOF\n");
  sp3_test::write_text("DIFF_XYZ.CSV", "earlier\n");
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  EXPECT_EQ(scripted_take_output(),
            kIntro + kPrompt +
                "\a\nWARNING  --  sp3.txt holds no epoch line the program can read...\n\n" +
                kPrompt);
  EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV"), "earlier\n");
}

TEST_F(XyzExport, SamePrnTwiceAppendsTwoCompleteBlocks) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({"7", "7", ""})));
  EXPECT_EQ(scripted_take_output(),
            kIntro + kPrompt + " 2 lines saved\n\n" + kPrompt + " 2 lines saved\n\n" + kPrompt);
  std::string all = sp3_test::read_text("DIFF_XYZ.CSV");
  ASSERT_EQ(all.size() % 2, 0u);
  EXPECT_EQ(all.substr(0, all.size() / 2), all.substr(all.size() / 2));
  expect_rows(sp3_test::lines_of(all.substr(0, all.size() / 2)), 3, dates(2), kShift);
}

TEST_F(XyzExport, FractionalSecondsAreCutInTheTextAndTheTime) {
  // Positions are those of hh:mm:30 and the epoch lines say 30.5 s.
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records(), shifted, 30.5));
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  std::vector<std::string> lines = report();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Almanac Epoch 0.706 days in future w.r.t Mon Aug 11 00:00:30 2025");
  expect_rows(lines, 3, dates(2, "30"), kShift);
}

TEST_F(XyzExport, HeaderAgeIsThatOfTheFirstEpoch) {
  // The first epoch, Mon 00:00:00, is 86400 s into the week; a toa of 108000 s
  // lies 0.25 days after it.
  AlmanacRecord seven = sp3_test::test_record(7);
  seven.toa = 108000.0;
  set_almanac({seven});
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  std::vector<std::string> lines = report();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Almanac Epoch 0.250 days in future w.r.t Mon Aug 11 00:00:00 2025");
  expect_rows(lines, 3, dates(3), kShift);
}

TEST_F(XyzExport, OtherSystemsLinesWithTheSameNumberArePassedOver) {
  std::string text = sp3_test::make_sp3(2, records(), shifted);
  // A GLONASS and a Galileo satellite 07 listed before GPS 07 in every epoch.
  for (size_t at = text.find("PG07"); at != std::string::npos; at = text.find("PG07", at + 140)) {
    text.insert(at,
                "PR07  10000.000000  10000.000000  10000.000000  1.0\n"
                "PE07  20000.000000  20000.000000  20000.000000  1.0\n");
  }
  sp3_test::write_text("sp3.txt", text);
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  expect_rows(report(), 3, dates(2), kShift);
}

TEST_F(XyzExport, AlmanacRecordWithoutAPositionIsNamedOnceAndItsRowsWritten) {
  // Written from the good records; then PRN 7's eccentricity is made one
  // that gives no position (beyond 1, or not a number).
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(3, records(), shifted));
  for (double eccentricity : {1.5, std::nan("")}) {
    SCOPED_TRACE(eccentricity);
    std::remove("DIFF_XYZ.CSV");
    AlmanacRecord seven = sp3_test::test_record(7);
    seven.eccentricity = eccentricity;
    set_almanac({sp3_test::test_record(3), seven});
    scripted_reset();
    EXPECT_FALSE(failed(run_with_answers({"7", ""})));
    EXPECT_EQ(scripted_take_output(),
              kIntro + kPrompt +
                  "\a\nWARNING  --  Almanac record of PRN 7 cannot be turned into a position"
                  " (Eccentricity)...\n" +
                  " 3 lines saved\n\n" + kPrompt);
    const std::vector<std::string> lines = report();
    ASSERT_EQ(lines.size(), 3u + 3u);
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_NE(lines[i].find("nan"), std::string::npos);
  }
}

TEST_F(XyzExport, KeyWaitingOrEmptyAnswerReturnsAtOnce) {
  // A waiting key: sp3.txt (absent here) is not even opened.
  scripted_push_key('x');
  EXPECT_FALSE(failed(run_xyz_difference(session_)));
  EXPECT_EQ(scripted_take_output(), kIntro);
  discard_waiting_keys();  // the menu would drop the key

  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(2, records(), shifted));
  EXPECT_FALSE(failed(run_with_answers({""})));
  EXPECT_EQ(scripted_take_output(), kIntro + kPrompt);
  EXPECT_FALSE(sp3_test::file_exists("DIFF_XYZ.CSV"));
}

TEST_F(XyzExport, MissingSp3FileComesBackBeforeThePrompt) {
  const Failure failure = run_with_answers({"7"});
  EXPECT_EQ(failure.kind, FailureKind::fatal_error);
  EXPECT_EQ(failure.file, "sp3.txt");
  EXPECT_EQ(failure.message, "\r\n< sp3.txt > File Not Found, Please see < _README_.TXT >\r\n");
  EXPECT_EQ(scripted_take_output(), kIntro);  // the screen is the caller's to show
}

TEST_F(XyzExport, ReportFileFailuresEndTheScreenWithEveryFileClosed) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(96, records(), shifted));
  std::filesystem::create_directory("DIFF_XYZ.CSV");
  const long descriptors = open_descriptor_count();
  Failure failure = run_with_answers({"7"});
  EXPECT_EQ(failure.kind, FailureKind::report_file);
  EXPECT_EQ(failure.file, "DIFF_XYZ.CSV");
  EXPECT_EQ(failure.message, "\nCould not open DIFF_XYZ.CSV, aborting program");
  EXPECT_EQ(scripted_take_output(), kIntro + kPrompt);
  EXPECT_EQ(open_descriptor_count(), descriptors);  // sp3.txt closed

  // /dev/full: the first write, the header block's, fails; a long and a
  // one-epoch export alike.
  std::filesystem::remove("DIFF_XYZ.CSV");
  std::filesystem::create_symlink("/dev/full", "DIFF_XYZ.CSV");
  for (int epochs : {96, 1}) {
    sp3_test::write_text("sp3.txt", sp3_test::make_sp3(epochs, records(), shifted));
    failure = run_with_answers({"7"});
    EXPECT_EQ(failure.kind, FailureKind::report_file) << epochs;
    EXPECT_EQ(failure.message, "\nCould not write DIFF_XYZ.CSV, aborting program") << epochs;
    EXPECT_EQ(scripted_take_output(), kIntro + kPrompt) << epochs;
    EXPECT_EQ(open_descriptor_count(), descriptors) << epochs;  // sp3.txt and the report closed
  }
}

// An export for a script: open, export, close; the rows, the count and the
// saved line as the screen has them, the warnings on the note sink.
TEST_F(XyzExport, ExportOnItsOwnGivesTheScreensBlockAndCount) {
  sp3_test::write_text("sp3.txt", sp3_test::make_sp3(5, records(), [](int16_t prn, int i) {
                         if (prn == 7 && i == 3) return std::optional<Offset>();
                         return std::optional<Offset>(kShift);
                       }));
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  const std::string screen_block = sp3_test::read_text("DIFF_XYZ.CSV");
  scripted_take_output();
  std::filesystem::remove("DIFF_XYZ.CSV");

  const Sp3Opening sp3 = open_sp3_file();
  ASSERT_FALSE(failed(sp3.failure));
  const XyzExportResult result = export_xyz_differences(table(), sp3.file, 7, console_note_sink());
  close_text_file(sp3.file);
  EXPECT_FALSE(failed(result.failure));
  EXPECT_EQ(sp3_test::read_text("DIFF_XYZ.CSV"), screen_block);
  EXPECT_EQ(result.rows_written, 4.0);
  EXPECT_EQ(xyz_saved_line(result.rows_written), " 4 lines saved\n");
  EXPECT_EQ(scripted_take_output(),
            "\a\nWARNING  --  PRN 7: 4 of 5 epochs used, 1 not in SP3 file skipped\n");
}

TEST(XyzSavedLine, OnlyForMoreThanOneRow) {
  EXPECT_EQ(xyz_saved_line(0.0), "");
  EXPECT_EQ(xyz_saved_line(1.0), "");
  EXPECT_EQ(xyz_saved_line(2.0), " 2 lines saved\n");
  EXPECT_EQ(xyz_saved_line(2016.0), " 2016 lines saved\n");
}

// A gzip file cut short: key 9 writes the rows of the epochs before the
// damage, says how many, then warns; the SP3 file is named as given.
TEST_F(XyzExport, ADamagedCompressedFileKeepsTheRowsBeforeItAndWarnsAfterThem) {
  // 96 epochs of 32 satellites, some 220 KB of text, several of
  // libarchive's blocks of 64 KiB.
  std::vector<AlmanacRecord> all;
  for (int16_t prn = 1; prn <= 32; ++prn) all.push_back(sp3_test::test_record(prn));
  set_almanac(all);
  const std::string text = sp3_test::make_sp3(96, records(), shifted);
  std::string bytes;
  std::string error;
  ASSERT_TRUE(
      make_examples::compressed_form(text, make_examples::Compression::gzip, &bytes, &error))
      << error;
  session_.inputs.sp3 = "orbits.sp3.gz";
  sp3_test::write_text("orbits.sp3.gz", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(failed(run_with_answers({"7", ""})));
  const std::string shown = scripted_take_output();
  const std::vector<std::string> lines = report();
  ASSERT_GT(lines.size(), 4u);
  const int rows = static_cast<int>(lines.size()) - 3;
  EXPECT_LT(rows, 96);
  expect_rows(lines, 3, dates(rows), kShift);
  const std::string expected_start = kIntro + kPrompt + " " + std::to_string(rows) +
                                     " lines saved\n\a\nWARNING  --  orbits.sp3.gz ended early: "
                                     "gzip data damaged or cut short";
  EXPECT_EQ(shown.rfind(expected_start, 0), 0u) << shown;
  EXPECT_EQ(shown.rfind("\n\n" + kPrompt), shown.size() - kPrompt.size() - 2) << shown;
}

}  // namespace
