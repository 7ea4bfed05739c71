// The SP3 reader: epoch lines, position lines by satellite identifier, the
// invalid-data warning, lines read in 189-character pieces, the epoch lines
// the reports take, and a satellite's scan to the end of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/notes.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"
#include "support/scripted_platform.h"

namespace {

const std::string kFixtures = std::string(GPSALM_FIXTURES_DIR) + "/sp3/";
const std::string kWarning = "\a\nWARNING  --  PRN does not have valid data in SP3 file...\n";

const char* outcome_name(Sp3PositionOutcome outcome) {
  switch (outcome) {
    case Sp3PositionOutcome::found: return "found";
    case Sp3PositionOutcome::epoch_ended: return "epoch_ended";
    case Sp3PositionOutcome::end_of_file: return "end_of_file";
    case Sp3PositionOutcome::invalid_data: return "invalid_data";
  }
  return "?";
}

// Reads `file` for `prn` epoch by epoch as the reports do, but goes on after
// every outcome: one entry per epoch, "hh:mm outcome" and, when found, the
// PRN and X, Y, Z; for invalid data the record as left ("0 0 0 0" when zeroed).
// The warnings go to the scripted console.
std::vector<std::string> trace_open_file(TextFile* file, int16_t prn) {
  std::vector<std::string> entries;
  Sp3Epoch epoch;
  while (next_sp3_epoch(file, &epoch)) {
    Sp3Position position{99, 9.0, 9.0, 9.0};
    Sp3PositionOutcome outcome = find_sp3_position(file, prn, &position, console_note_sink());
    char text[160];
    std::snprintf(text, sizeof text, "%02d:%02d %s", epoch.hour, epoch.minute,
                  outcome_name(outcome));
    std::string entry = text;
    if (outcome == Sp3PositionOutcome::found || outcome == Sp3PositionOutcome::invalid_data) {
      std::snprintf(text, sizeof text, " %d %.6f %.6f %.6f", position.prn, position.x, position.y,
                    position.z);
      entry += text;
    }
    entries.push_back(entry);
  }
  return entries;
}

struct Trace {
  std::vector<std::string> entries;
  std::string output;
};

Trace trace_fixture(const std::string& name, int16_t prn) {
  scripted_reset();
  TextFile* file = open_text_file((kFixtures + name).c_str(), "r");
  EXPECT_NE(file, nullptr) << name;
  Trace trace;
  if (file != nullptr) {
    trace.entries = trace_open_file(file, prn);
    close_text_file(file);
  }
  trace.output = scripted_take_output();
  return trace;
}

Trace trace_text(const std::string& text, int16_t prn) {
  scripted_reset();
  TextFile* file = open_memory_file(text.data(), text.size());
  Trace trace;
  trace.entries = trace_open_file(file, prn);
  close_text_file(file);
  trace.output = scripted_take_output();
  return trace;
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct PrnCase {
  const char* line;
  int prn;
};

TEST(Sp3LinePrn, NumericAndGpsIdentifiersNameTheSatelliteOtherSystemsNone) {
  const PrnCase cases[] = {
      {"P  5  -1234.5 20000.25 15000.125", 5},
      {"P05  -1234.5 20000.25 15000.125", 5},
      {"P 5  -1234.5 20000.25 15000.125", 5},
      {"P 12   7433.442899", 12},
      {"P1 1.0 2.0 3.0", 1},
      {"PG05 -15432.123456  21098.765432", 5},
      {"PG32  1.0 2.0 3.0", 32},
      {"PG 7  1.0 2.0 3.0", 7},
      // Other systems' satellites with the same number never name a GPS PRN.
      {"PR05  1.0 2.0 3.0", -1},
      {"PE05  1.0 2.0 3.0", -1},
      {"PC05  1.0 2.0 3.0", -1},
      {"PJ05  1.0 2.0 3.0", -1},
      {"PI05  1.0 2.0 3.0", -1},
      {"PS05  1.0 2.0 3.0", -1},
      {"PL05  1.0 2.0 3.0", -1},
      {"Pg05  1.0 2.0 3.0", -1},
      // Not a position line, or no satellite number.
      {"V  5  1.0 2.0 3.0", -1},
      {"*  2025  8 11  0  0  0.00000000", -1},
      {"EP  5", -1},
      {"P", -1},
      {"PG", -1},
      {"P  \n", -1},
      {"P-5 1.0 2.0 3.0", -1},
      {"", -1},
  };
  for (const PrnCase& c : cases) EXPECT_EQ(sp3_line_prn(c.line), c.prn) << '"' << c.line << '"';
}

TEST(Sp3Reader, NumericIdentifiersFoundMissingAndInvalid) {
  // PRN 5: valid at 00:00, missing at 00:15 (the search consumes the 00:30
  // epoch line, so the next epoch search finds none), all zeros at 00:30.
  Trace five = trace_fixture("sp3a_numeric_ids.sp3", 5);
  EXPECT_EQ(five.entries,
            (std::vector<std::string>{"00:00 found 5 -1234.500000 20000.250000 15000.125000",
                                      "00:15 epoch_ended"}));
  EXPECT_EQ(five.output, "");

  // PRN 12 in every epoch, passing over velocity lines and other satellites;
  // two equal coordinates and a third different one are valid.
  Trace twelve = trace_fixture("sp3a_numeric_ids.sp3", 12);
  EXPECT_EQ(twelve.entries,
            (std::vector<std::string>{"00:00 found 12 7433.442899 -22926.895920 11096.844746",
                                      "00:15 found 12 7000.000000 -23000.000000 11000.000000",
                                      "00:30 found 12 7777.000000 7777.000000 11111.000000"}));
  EXPECT_EQ(twelve.output, "");

  // A satellite the file never lists: each search runs into the next epoch
  // line, and the last one into the end of the file.
  Trace absent = trace_fixture("sp3a_numeric_ids.sp3", 7);
  EXPECT_EQ(absent.entries, (std::vector<std::string>{"00:00 epoch_ended", "00:30 end_of_file"}));
}

TEST(Sp3Reader, AllZeroCoordinatesAreInvalidWithTheWarning) {
  scripted_reset();
  TextFile* file = open_text_file((kFixtures + "sp3a_numeric_ids.sp3").c_str(), "r");
  ASSERT_NE(file, nullptr);
  const NoteSink notes = console_note_sink();
  Sp3Epoch epoch;
  Sp3Position position;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(next_sp3_epoch(file, &epoch));
  EXPECT_EQ(epoch.minute, 30);
  EXPECT_EQ(find_sp3_position(file, 5, &position, notes), Sp3PositionOutcome::invalid_data);
  EXPECT_EQ(scripted_take_output(), kWarning);
  // The search stopped at the zero line: PRN 12 follows in the same epoch.
  EXPECT_EQ(find_sp3_position(file, 12, &position, notes), Sp3PositionOutcome::found);
  EXPECT_EQ(position.x, 7777.0);
  close_text_file(file);
}

TEST(Sp3Reader, GpsLetterMatchesAndOtherSystemsArePassedOverWithCrLf) {
  Trace five = trace_fixture("sp3d_mixed_systems_crlf.sp3", 5);
  // 00:00: PR05 before PG05 is not taken. 00:15: three equal values.
  EXPECT_EQ(five.entries,
            (std::vector<std::string>{"00:00 found 5 -15432.123456 21098.765432 -123.456789",
                                      "00:15 invalid_data 5 5.500000 5.500000 5.500000"}));
  EXPECT_EQ(five.output, kWarning);

  // PG07 in the first epoch; in the second only PR07 carries the number 7.
  Trace seven = trace_fixture("sp3d_mixed_systems_crlf.sp3", 7);
  EXPECT_EQ(seven.entries,
            (std::vector<std::string>{"00:00 found 7 1000.000000 2000.000000 3000.000000",
                                      "00:15 end_of_file"}));
}

TEST(Sp3Reader, EpochFieldsAndFractionalSeconds) {
  scripted_reset();
  TextFile* file = open_text_file((kFixtures + "sp3c_fractional_seconds.sp3").c_str(), "r");
  ASSERT_NE(file, nullptr);
  Sp3Epoch epoch;
  ASSERT_TRUE(next_sp3_epoch(file, &epoch));
  EXPECT_EQ(epoch.year, 2001);
  EXPECT_EQ(epoch.month, 5);
  EXPECT_EQ(epoch.day, 20);
  EXPECT_EQ(epoch.hour, 0);
  EXPECT_EQ(epoch.minute, 0);
  EXPECT_EQ(epoch.seconds, 59.99999999);
  ASSERT_TRUE(next_sp3_epoch(file, &epoch));
  EXPECT_EQ(epoch.minute, 15);
  EXPECT_EQ(epoch.seconds, 30.5);
  EXPECT_FALSE(next_sp3_epoch(file, &epoch));
  close_text_file(file);
}

TEST(Sp3Reader, TruncatedLinesAreNeitherEpochsNorValidPositions) {
  // The cut-off epoch lines before 00:15 are passed over; each position line
  // with a missing or non-decimal field is invalid, and its record is zeroed
  // instead of keeping the coordinates of the line before.
  Trace five = trace_fixture("sp3c_truncated_lines.sp3", 5);
  EXPECT_EQ(five.entries,
            (std::vector<std::string>{"00:00 found 5 10000.000000 20000.000000 15000.000000",
                                      "00:15 invalid_data 0 0.000000 0.000000 0.000000",
                                      "00:30 invalid_data 0 0.000000 0.000000 0.000000",
                                      "00:45 invalid_data 0 0.000000 0.000000 0.000000",
                                      "01:00 invalid_data 0 0.000000 0.000000 0.000000"}));
  EXPECT_EQ(five.output, repeat(kWarning, 4));
}

TEST(Sp3Reader, LongLinesArriveInPiecesClassifiedByTheirFirstCharacter) {
  Trace five = trace_fixture("sp3c_long_lines.sp3", 5);
  // 00:00: the second piece of the long comment begins with "PG05" and is
  // taken as the position line. 00:15: a padded line's data sit in its first
  // piece. 00:30: the second piece of a long comment begins with a star and
  // ends the epoch; the position line after it is then passed over.
  EXPECT_EQ(five.entries,
            (std::vector<std::string>{"00:00 found 5 1.000000 2.000000 3.000000",
                                      "00:15 found 5 10001.000000 20001.000000 15001.000000",
                                      "00:30 epoch_ended"}));
  EXPECT_EQ(five.output, "");
}

TEST(Sp3Reader, PiecesEndAfterExactly189Characters) {
  // A position line glued to the end of a long comment is seen only when the
  // comment fills a piece exactly.
  const struct {
    size_t comment_length;
    std::vector<std::string> entries;
  } cases[] = {
      {189, {"00:00 found 5 1.000000 2.000000 3.000000"}},
      {188, {"00:00 end_of_file"}},
      {190, {"00:00 end_of_file"}},
  };
  for (const auto& c : cases) {
    std::string text =
        "*  2025  8 11  0  0  0.0\n" + std::string(c.comment_length, '/') + "PG05 1.0 2.0 3.0\n";
    EXPECT_EQ(trace_text(text, 5).entries, c.entries) << c.comment_length;
  }
}

struct TextCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
};

TEST(Sp3Reader, SmallFiles) {
  // clang-format off
  const TextCase cases[] = {
      {"no epoch line at all", "#cP2025\nPG05 1.0 2.0 3.0\nEOF\n", {}},
      {"empty file", "", {}},
      {"last line without a line end, Ctrl-Z ends the file",
       "*  2025  8 11  0  0  0.0\nPG05 1.0 2.0 3.5\x1a*  2025  8 11  0 15  0.0\nPG05 1 2 4",
       {"00:00 found 5 1.000000 2.000000 3.500000"}},
      {"no line end after the position line", "*  2025  8 11  0  0  0.0\nPG05 4.0 5.0 6.0",
       {"00:00 found 5 4.000000 5.000000 6.000000"}},
      {"epoch line with extra fields and no line end", "*  2025  8 11  0  0  0.0 extra",
       {"00:00 end_of_file"}},
      {"comment lines between epoch and position",
       "*  2025  8 11  0  0  0.0\n/* note\nV  5 1 1 1\nPG06 1 2 3\nEP  5\nPG05 7 8 9\n",
       {"00:00 found 5 7.000000 8.000000 9.000000"}},
  };
  // clang-format on
  for (const TextCase& c : cases) {
    Trace trace = trace_text(c.text, 5);
    EXPECT_EQ(trace.entries, c.entries) << c.name;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Epoch lines the reports take, and a satellite's scan to the end of the file

namespace {

Sp3Epoch epoch_at(int year, int month, int day, int hour, int minute, double seconds) {
  return Sp3Epoch{static_cast<int16_t>(year),   static_cast<int16_t>(month),
                  static_cast<int16_t>(day),    static_cast<int16_t>(hour),
                  static_cast<int16_t>(minute), seconds};
}

TextPiece piece_of(const std::string& text) { return TextPiece{text.data(), text.size()}; }

TEST(Sp3EpochLines, OnlyARealDateAndTimeIsAnEpoch) {
  const struct {
    Sp3Epoch epoch;
    bool real;
    // clang-format off
  } cases[] = {
      {epoch_at(2025, 8, 11, 0, 0, 0.0), true},
      {epoch_at(2025, 12, 31, 23, 59, 59.99999999), true},
      {epoch_at(2016, 12, 31, 23, 59, 60.5), true},  // a leap second
      {epoch_at(2000, 2, 29, 0, 0, 0.0), true},       // 2000 is a leap year
      {epoch_at(2024, 2, 29, 12, 0, 0.0), true},
      {epoch_at(2026, 13, 24, 0, 0, 0.0), false},  // the 2027-01-24
      {epoch_at(2026, 12, 32, 0, 0, 0.0), false},  // and 2027-01-01
      {epoch_at(2026, 0, 10, 0, 0, 0.0), false},
      {epoch_at(2026, 4, 31, 0, 0, 0.0), false},
      {epoch_at(2026, 4, 0, 0, 0, 0.0), false},
      {epoch_at(2100, 2, 29, 0, 0, 0.0), false},  // 2100 is not
      {epoch_at(2025, 2, 29, 0, 0, 0.0), false},
      {epoch_at(2025, 8, 11, 24, 0, 0.0), false},
      {epoch_at(2025, 8, 11, -1, 0, 0.0), false},
      {epoch_at(2025, 8, 11, 0, 60, 0.0), false},
      {epoch_at(2025, 8, 11, 0, -5, 0.0), false},
      {epoch_at(2025, 8, 11, 0, 0, 61.0), false},
      {epoch_at(2025, 8, 11, 0, 0, -0.5), false},
      {epoch_at(2025, 8, 11, 0, 0, std::nan("")), false},
      {epoch_at(32767, 32767, 32767, 0, 0, 0.0), false},  // fields held at their ceiling
  };
  // clang-format on
  for (const auto& c : cases) {
    const Sp3Epoch& e = c.epoch;
    SCOPED_TRACE(std::to_string(e.year) + "-" + std::to_string(e.month) + "-" +
                 std::to_string(e.day) + " " + std::to_string(e.hour) + ":" +
                 std::to_string(e.minute) + ":" + std::to_string(e.seconds));
    EXPECT_EQ(sp3_epoch_is_real(e), c.real);
    Sp3EpochHistory history;
    EXPECT_EQ(judge_sp3_epoch(e, &history),
              c.real ? Sp3EpochLine::epoch : Sp3EpochLine::not_a_date);
    EXPECT_EQ(history.any, c.real) << "only an epoch taken becomes the one before";
  }
}

TEST(Sp3EpochLines, AnEpochRepeatingTheOneTakenBeforeIsReadOnce) {
  // The lines of a file in order, and what each is.
  const struct {
    const char* line;
    Sp3EpochLine kind;
  } lines[] = {
      {"*  2025  8 11  0  0  0.00000000", Sp3EpochLine::epoch},
      {"*  2025  8 11  0  0  0.00000000", Sp3EpochLine::repeated},
      {"*  2025  8 11  0  0  0.00000000\n", Sp3EpochLine::repeated},
      {"*  2025  8 11  0 15  0.00000000", Sp3EpochLine::epoch},
      // A line that is no epoch between two of the same time: still a repeat.
      {"*  2025 13 11  0 15  0.00000000", Sp3EpochLine::not_a_date},
      {"*  2025  8 11", Sp3EpochLine::unreadable},
      {"*  2025  8 11  0 15  0.00000000", Sp3EpochLine::repeated},
      // Another second, or its fraction, is another time.
      {"*  2025  8 11  0 15  0.50000000", Sp3EpochLine::epoch},
      {"*  2025  8 11  0 15  1.00000000", Sp3EpochLine::epoch},
      // Back in time is not a repeat of the epoch before.
      {"*  2025  8 11  0  0  0.00000000", Sp3EpochLine::epoch},
  };
  Sp3EpochHistory history;
  int index = 0;
  for (const auto& l : lines) {
    SCOPED_TRACE(std::to_string(index++) + ": " + l.line);
    const std::string text = l.line;
    Sp3Epoch epoch{};
    EXPECT_EQ(read_sp3_epoch_line(piece_of(text), &history, &epoch), l.kind);
  }
}

TEST(Sp3EpochLines, LinesAreCountedAcrossTheirPieces) {
  // A 400-character comment arrives in three pieces, all of line 2.
  const std::string text = "#cP2025\n" + std::string(400, '/') + "\n*  2025\nPG05\nlast";
  TextFile* file = open_memory_file(text.data(), text.size());
  Sp3LineCount count;
  std::vector<int64_t> numbers;
  TextPiece piece{};
  while (read_line_piece(file, &piece)) numbers.push_back(count_sp3_line(&count, piece));
  close_text_file(file);
  EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 2, 2, 3, 4, 5}));
}

TEST(Sp3EpochLines, TheProblemNamesTheLineAndShowsItsTextAsTheScreenDoes) {
  const struct {
    Sp3EpochLine kind;
    std::string line;
    std::string problem;
    // clang-format off
  } cases[] = {
      {Sp3EpochLine::not_a_date, "*  2026 13 24  0  0  0.00000000  \n",
       "line 52: '*  2026 13 24  0  0  0.00000000' is not a real date and time (epoch skipped)"},
      {Sp3EpochLine::repeated, "*  2025  8 11  0 15  0.00000000\n",
       "line 52: '*  2025  8 11  0 15  0.00000000' repeats the epoch before it (read once)"},
      // Control characters and broken UTF-8 as '?', a TAB as a blank.
      {Sp3EpochLine::not_a_date, "*  2026 12 32\t0 0 0.0 \x1b]0;x\x07\xff\n",
       "line 52: '*  2026 12 32 0 0 0.0 ?]0;x?" "?' is not a real date and time (epoch skipped)"},
      {Sp3EpochLine::epoch, "*  2025  8 11  0 15  0.00000000\n", ""},
      {Sp3EpochLine::unreadable, "*  2025\n", ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sp3_epoch_line_problem(c.kind, 52, piece_of(c.line)), c.problem);
    scripted_reset();
    note_sp3_epoch_line(c.kind, 52, piece_of(c.line), console_note_sink());
    const char* label = c.kind == Sp3EpochLine::repeated ? "NOTE" : "WARNING";
    EXPECT_EQ(
        scripted_take_output(),
        c.problem.empty() ? "" : "\a\n" + std::string(label) + "  --  sp3.txt " + c.problem + "\n");
  }
}

TEST(Sp3EpochTallies, OneWarningSaysHowManyEpochsWereUsedAndWhyNotTheOthers) {
  const struct {
    Sp3EpochTally tally;
    bool absent_from_file;
    const char* warning;
    // clang-format off
  } cases[] = {
      {{96, 0, 0}, false, ""},
      {{0, 0, 0}, false, ""},  // no epoch at all: the file's own warning says so
      {{95, 1, 0}, false,
       "\a\nWARNING  --  PRN 5: 95 of 96 epochs used, 1 without valid data in SP3 file skipped\n"},
      {{95, 0, 1}, false, "\a\nWARNING  --  PRN 5: 95 of 96 epochs used, 1 not in SP3 file skipped\n"},
      {{58, 30, 8}, false,
       "\a\nWARNING  --  PRN 5: 58 of 96 epochs used, 30 without valid data in SP3 file skipped, "
       "8 not in SP3 file skipped\n"},
      {{0, 96, 0}, false, "\a\nWARNING  --  PRN 5 does not have valid data in SP3 file...\n"},
      {{0, 2, 94}, false, "\a\nWARNING  --  PRN 5 does not have valid data in SP3 file...\n"},
      {{0, 0, 96}, true, ""},  // each report names it in its own words
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tally.used) + " " + std::to_string(c.tally.invalid) + " " +
                 std::to_string(c.tally.absent));
    EXPECT_EQ(sp3_prn_absent_from_file(c.tally), c.absent_from_file);
    scripted_reset();
    warn_skipped_sp3_epochs(5, c.tally, console_note_sink());
    EXPECT_EQ(scripted_take_output(), c.warning);
  }
}

// Reads `text` for `prn` with a satellite's scan, as key 9 does: one entry
// per epoch taken, "hh:mm outcome"; the notes go to the scripted console.
Trace scan_text(const std::string& text, int16_t prn) {
  scripted_reset();
  TextFile* file = open_memory_file(text.data(), text.size());
  Sp3Scan scan;
  scan.file = file;
  Trace trace;
  Sp3Epoch epoch;
  while (next_scan_epoch(&scan, &epoch, console_note_sink())) {
    Sp3Position position{99, 9.0, 9.0, 9.0};
    const Sp3PositionOutcome outcome = find_scan_position(&scan, prn, &position);
    char entry[64];
    std::snprintf(entry, sizeof entry, "%02d:%02d %s", epoch.hour, epoch.minute,
                  outcome_name(outcome));
    trace.entries.push_back(entry);
    if (outcome != Sp3PositionOutcome::found) {
      EXPECT_EQ(position.x, 0.0) << "the position is zeroed first";
    }
  }
  close_text_file(file);
  trace.output = scripted_take_output();
  return trace;
}

TEST(Sp3Scan, EveryEpochToTheEndOfTheFileWhateverItsPositionLine) {
  // The fixture's PRN 5: valid, missing (the search meets the next epoch
  // line, which the scan then takes), all zeros; PRN 7 in no epoch.
  const std::string fixture = [] {
    TextFile* file = open_text_file((kFixtures + "sp3a_numeric_ids.sp3").c_str(), "r");
    std::string text;
    TextPiece piece{};
    while (read_line_piece(file, &piece)) text.append(piece.text, piece.length);
    close_text_file(file);
    return text;
  }();
  Trace five = scan_text(fixture, 5);
  EXPECT_EQ(five.entries,
            (std::vector<std::string>{"00:00 found", "00:15 epoch_ended", "00:30 invalid_data"}));
  EXPECT_EQ(five.output, "") << "the scan itself says nothing of a position";
  EXPECT_EQ(
      scan_text(fixture, 7).entries,
      (std::vector<std::string>{"00:00 epoch_ended", "00:15 epoch_ended", "00:30 end_of_file"}));

  // Epoch lines that are not taken: said with their line numbers, their
  // position lines not read; the held epoch line of a search is judged too.
  const std::string text =
      "#cP2025\n"
      "*  2025  8 11  0  0  0.0\nPG05 1 2 3\n"   // lines 2-3
      "*  2025  8 11  0  0  0.0\nPG05 4 5 6\n"   // 4-5: a repeat
      "*  2025 13 11  0 15  0.0\nPG05 7 8 9\n"   // 6-7: month 13
      "*  2025  8 11  0 30  0.0\nPG06 1 2 3\n"   // 8-9: PRN 5 missing
      "*  2025  8 11 24 45  0.0\nPG05 1 2 3\n"   // 10-11: 24:45
      "*  2025  8 11  0 45  0.0\nPG05 1 2 3\n";  // 12-13
  Trace trace = scan_text(text, 5);
  EXPECT_EQ(trace.entries,
            (std::vector<std::string>{"00:00 found", "00:30 epoch_ended", "00:45 found"}));
  EXPECT_EQ(trace.output,
            "\a\nNOTE  --  sp3.txt line 4: '*  2025  8 11  0  0  0.0' repeats the epoch before it "
            "(read once)\n"
            "\a\nWARNING  --  sp3.txt line 6: '*  2025 13 11  0 15  0.0' is not a real date and "
            "time (epoch skipped)\n"
            "\a\nWARNING  --  sp3.txt line 10: '*  2025  8 11 24 45  0.0' is not a real date and "
            "time (epoch skipped)\n");
}

TEST(Sp3Reader, NextEpochPassesOverAnEpochLineThatIsNoRealDate) {
  const std::string text = "*  2026 13 24  0  0  0.0\nPG05 1 2 3\n*  2026 12 24  0 15  0.0\n";
  TextFile* file = open_memory_file(text.data(), text.size());
  Sp3Epoch epoch;
  ASSERT_TRUE(next_sp3_epoch(file, &epoch));
  EXPECT_EQ(epoch.month, 12);
  EXPECT_EQ(epoch.minute, 15);
  EXPECT_FALSE(next_sp3_epoch(file, &epoch));
  close_text_file(file);
}

}  // namespace
