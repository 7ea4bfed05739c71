// The notes sink: the readers' and reports' notes go to the sink the caller
// passes, piece by piece in their channels and colours, and the console sink
// writes as the screens always had it.
#include <gtest/gtest.h>

#include <string>

#include "common/notes.h"
#include "input/almanac.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"
#include "support/scripted_platform.h"

namespace {

// A sink that writes every note into `captured_`, marked with its channel.
class NotesTest : public ::testing::Test {
 protected:
  void SetUp() override { scripted_reset(); }

  std::string captured_;
  // The lambdas hold `this` and append to one string, so the order of notes across channels is
  // kept and can be compared in a single text.
  const NoteSink sink_{
      [this](int colour) { captured_ += "[colour " + std::to_string(colour) + "]"; },
      [this](const char* text) { captured_ += "[console]" + std::string(text); },
      [this](const char* text) { captured_ += "[stdout]" + std::string(text); },
      [this] { captured_ += "[bell]"; },
  };
};

// Week 331 is a week number modulo 1024. With the year 2025 it resolves to 331 + 2 * 1024 = 2379,
// the week in the expected note.
const char kOneRecord[] =
    "ID: 7\nHealth: 0\nEccentricity: 0\nTime of App: 0\nOrbital Incl: 0\nRate of Right: 0\n"
    "SQRT(A): 0\nRight Ascen at: 0\nArgument of Perig: 0\nMean Anom: 0\nAf0(s): 0\n"
    "Af1(s/s): 0\nweek: 331\n";

TEST_F(NotesTest, AlmanacNotesGoToTheSinkAndNotToTheConsole) {
  // The size leaves out the null character that ends the array, so the reader sees only the text.
  TextFile* file = open_memory_file(kOneRecord, sizeof kOneRecord - 1);
  const AlmanacReading reading = read_almanac(file, 2025, sink_);
  EXPECT_FALSE(failed(reading.failure));
  close_text_file(file);
  // PRN 9 is not in the one-record table, which holds PRN 7; the search gives -1 and adds the last
  // expected note.
  EXPECT_EQ(find_almanac_index(reading.table, 9, sink_), -1);
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(captured_,
            "[console] translates to week 2379\n"
            "[colour 2][console]\r\nEnd of ALMANAC file reached - Output file =[colour 15]"
            "[console] GPS.TLE [stdout]with [console]1 [stdout]satellite(s).\n"
            "[stdout]Satellite 9 not found in Almanac!\n");
}

TEST_F(NotesTest, Sp3WarningGoesToTheSink) {
  // All three coordinates of PRN 5 are zero, which the reader takes as a satellite without valid
  // data, not as a position.
  const std::string text = "*  2025  8 11  0  0  0.0\nPG05 0.0 0.0 0.0\n";
  TextFile* file = open_memory_file(text.data(), text.size());
  Sp3Epoch epoch;
  // The epoch line is read first; the position search then goes on from there in the same file.
  ASSERT_TRUE(next_sp3_epoch(file, &epoch));
  Sp3Position position;
  EXPECT_EQ(find_sp3_position(file, 5, &position, sink_), Sp3PositionOutcome::invalid_data);
  close_text_file(file);
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(captured_,
            "[bell][stdout]\nWARNING  --  PRN does not have valid data in SP3 file...\n");
}

TEST_F(NotesTest, AnEmptySinkDropsEveryNote) {
  // No callable is set in this sink, so a note must be dropped without a call. The reading itself
  // must not depend on it: one record is still counted.
  const NoteSink empty{};
  TextFile* file = open_memory_file(kOneRecord, sizeof kOneRecord - 1);
  const AlmanacReading reading = read_almanac(file, 2025, empty);
  EXPECT_FALSE(failed(reading.failure));
  close_text_file(file);
  EXPECT_EQ(reading.table.count, 1);
  EXPECT_EQ(find_almanac_index(reading.table, 9, silent_note_sink()), -1);
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(captured_, "");
}

TEST_F(NotesTest, TheConsoleSinkWritesAsTheScreensDo) {
  const NoteSink console = console_note_sink();
  note_colour(console, kColourRed);
  note_console_printf(console, "%d %s", 7, "a");
  note_bell(console);
  note_stdout_printf(console, " %3d|", 5);
  // The text of both printf channels and the bell comes out in call order. The format's blank and
  // the width of three put three blanks before the 5; the colour is not part of the text and is
  // checked apart.
  EXPECT_EQ(scripted_take_output(), "7 a\a   5|");
  EXPECT_EQ(scripted_colour(), kColourRed);
}

}  // namespace
