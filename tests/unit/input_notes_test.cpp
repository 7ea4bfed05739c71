// The notes sink: the readers' and reports' notes go where the caller says,
// piece by piece in their channels and colours, and the console default
// stays as the screens always had it.
#include <gtest/gtest.h>

#include <string>

#include "input/almanac.h"
#include "input/notes.h"
#include "platform/console.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "sp3/sp3_reader.h"

namespace {

// At namespace scope so that the sink's lambdas, which capture nothing, can all append to it; one
// string also keeps the order of notes across channels.
std::string captured;

NoteSink capturing_sink() {
  return NoteSink{
      [](int colour) { captured += "[colour " + std::to_string(colour) + "]"; },
      [](const char* text) { captured += "[console]" + std::string(text); },
      [](const char* text) { captured += "[stdout]" + std::string(text); },
      [] { captured += "[bell]"; },
  };
}

// Sets a sink for one test and puts the one before back afterwards.
class NotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_reset();
    captured.clear();
    previous_ = set_note_sink(capturing_sink());
  }
  // Also undoes a sink that a test body sets itself, since previous_ still holds the one from
  // before SetUp.
  void TearDown() override { set_note_sink(previous_); }
  NoteSink previous_{};
};

const char kOneRecord[] =
    "ID: 7\nHealth: 0\nEccentricity: 0\nTime of App: 0\nOrbital Incl: 0\nRate of Right: 0\n"
    "SQRT(A): 0\nRight Ascen at: 0\nArgument of Perig: 0\nMean Anom: 0\nAf0(s): 0\n"
    "Af1(s/s): 0\nweek: 331\n";

TEST_F(NotesTest, AlmanacNotesGoToTheSinkAndNotToTheConsole) {
  // The size leaves out the literal's terminating null, so the reader sees only the record's text.
  TextFile* file = open_memory_file(kOneRecord, sizeof kOneRecord - 1);
  EXPECT_FALSE(failed(read_almanac(file, 2025)));
  close_text_file(file);
  EXPECT_EQ(find_almanac_index(9), -1);
  EXPECT_EQ(scripted_take_output(), "");
  // Week 331 read with the year 2025 becomes 331 + 2 * 1024 = 2379. The last line comes from the
  // failed search for satellite 9, not from the load.
  EXPECT_EQ(captured,
            "[console] translates to week 2379\n"
            "[colour 2][console]\r\nEnd of ALMANAC file reached - Output file =[colour 15]"
            "[console] GPS.TLE [stdout]with [console]1 [stdout]satellite(s).\n"
            "[stdout]Satellite 9 not found in Almanac!\n");
}

TEST_F(NotesTest, Sp3WarningGoesToTheSink) {
  // All three coordinates are zero, which must come back as invalid_data although PRN 5 is listed.
  const std::string text = "*  2025  8 11  0  0  0.0\nPG05 0.0 0.0 0.0\n";
  sp3_file = open_memory_file(text.data(), text.size());
  Sp3Epoch epoch;
  ASSERT_TRUE(next_sp3_epoch(&epoch));
  Sp3Position position;
  EXPECT_EQ(find_sp3_position(5, &position), Sp3PositionOutcome::invalid_data);
  close_sp3_file();
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(captured, "[bell][stdout]\nWARNING  --  PRN does not have valid data in SP3 file...\n");
}

TEST_F(NotesTest, AnEmptySinkDropsEveryNote) {
  set_note_sink(NoteSink{});
  TextFile* file = open_memory_file(kOneRecord, sizeof kOneRecord - 1);
  EXPECT_FALSE(failed(read_almanac(file, 2025)));
  close_text_file(file);
  // The record still has to load: dropping the notes must not change what the reader stores.
  EXPECT_EQ(almanac_table.count, 1);
  EXPECT_EQ(scripted_take_output(), "");
  EXPECT_EQ(captured, "");
}

TEST_F(NotesTest, TheConsoleSinkWritesAsTheScreensDo) {
  set_note_sink(console_note_sink());
  note_colour(kColourRed);
  note_console_printf("%d %s", 7, "a");
  note_bell();
  note_stdout_printf(" %3d|", 5);
  // Both channels reach the same scripted output in call order; "%3d" pads 5 to three columns
  // after the format's own blank. The colour leaves no text, so it is checked separately.
  EXPECT_EQ(scripted_take_output(), "7 a\a   5|");
  EXPECT_EQ(scripted_colour(), kColourRed);
}

}  // namespace
