// The command line through the real binary: numbers with leading zeros read
// as decimal (as the menu's prompts read them), an option given twice, names
// with control characters in the error lines, --help and --version into a
// full disk; and the calendar of SP3 epochs across 2100-02-28/03-01 in the
// report `gpsalm xyz` writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/session_steps.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::lines_of;
using e2e::TempDir;

CommandResult gpsalm(const std::string& dir, std::vector<std::string> args) {
  CommandOptions options;
  options.args = std::move(args);
  return e2e::run_command(dir, options);
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// ---------------------------------------------------------------- numbers

// A number with leading zeros does what the same number without them does:
// the same report bytes, the same output and notes. CLI11's own conversion
// read them as octal (xyz 012 exported PRN 10; --year 02026 resolved the
// weeks with 1046) and refused 08 with "Could not convert".
TEST(CommandLineE2e, LeadingZerosReadAsDecimal) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> same_as;
    const char* report;  // the file both append to; nullptr: standard output alone
    // clang-format off
  } cases[] = {
      {{"xyz", "012"}, {"xyz", "12"}, "DIFF_XYZ.CSV"},
      {{"xyz", "08", "031"}, {"xyz", "8", "31"}, "DIFF_XYZ.CSV"},
      {{"summary", "--year", "02026"}, {"summary", "--year", "2026"}, "SUMM_LLA.CSV"},
      {{"plan", "--at", "2026-12-24 12:00:00", "--hours", "1", "--mask", "010"},
       {"plan", "--at", "2026-12-24 12:00:00", "--hours", "1", "--mask", "10"}, nullptr},
      {{"plan", "--at", "2026-12-24 12:00:00", "--hours", "010"},
       {"plan", "--at", "2026-12-24 12:00:00", "--hours", "10"}, nullptr},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    TempDir with_zeros;
    TempDir without;
    ASSERT_TRUE(e2e::write_example_set(with_zeros) && e2e::write_example_set(without));
    const CommandResult r = gpsalm(with_zeros.path(), c.args);
    const CommandResult expected = gpsalm(without.path(), c.same_as);
    ASSERT_TRUE(expected.exited && expected.code == 0) << expected.describe();
    EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    if (c.report != nullptr) {
      const std::string report = with_zeros.read_file(c.report).value_or("(none)");
      EXPECT_EQ(report, without.read_file(c.report).value_or("(none)"));
      EXPECT_GT(lines_of(report).size(), 3u) << report;
    }
  }
  // What the reports say of themselves.
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const CommandResult xyz = gpsalm(dir.path(), {"xyz", "012"});
  EXPECT_TRUE(xyz.exited && xyz.code == 0) << xyz.describe();
  EXPECT_EQ(dir.read_file("DIFF_XYZ.CSV")
                .value_or("")
                .rfind("SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 12\n", 0),
            0u);
  const CommandResult summary = gpsalm(dir.path(), {"summary", "--year", "02026"});
  EXPECT_NE(summary.err.find("translates to week 2450\n"), std::string::npos) << summary.err;
  const CommandResult plan =
      gpsalm(dir.path(), {"plan", "--at", "2026-12-24 12:00:00", "--hours", "010"});
  EXPECT_EQ(lines_of(plan.out).size(), 1u + 10u * 6u) << plan.out;
}

// A value refused and an option given twice: one line of the program's own
// naming the option, exit code 2, no report touched.
TEST(CommandLineE2e, ARefusedNumberOrARepeatedOptionIsOneLineWithExitCodeTwo) {
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"xyz", "0x10"}, "gpsalm: PRN: '0x10' is not a PRN from 1 to 32"},
      {{"plan", "--mask", "070"},
       "gpsalm: --mask: '070' is not a whole number of degrees from 0 to 60"},
      {{"plan", "--mask", "10", "--mask", "20"}, "gpsalm: --mask: given more than once"},
      {{"xyz", "5", "--year", "2026", "--year", "2026"}, "gpsalm: --year: given more than once"},
      {{"accuracy", "-j", "2", "-j", "2", "ALMANAC.TXT", "sp3.txt"},
       "gpsalm: -j: given more than once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    const CommandResult r = gpsalm(dir.path(), c.args);
    EXPECT_TRUE(r.exited && r.code == 2) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(c.line) + "\n");
    EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt"}));
  }
}

// ---------------------------------------------------------------- names

// A folder or file name from the command line with a line break or an escape
// code in it: the error line shows it as the screen shows file text, one line,
// nothing raw reaches the terminal.
TEST(CommandLineE2e, ControlCharactersInNamesShowAsQuestionMarksOnOneLine) {
  const std::string not_found = "< SITE.TXT > File Not Found, Please see < _README_.TXT >";
  const struct {
    const char* folder;  // made in the test's folder, with ALMANAC.TXT and sp3.txt only
    const char* shown;
  } folders[] = {{"d\nx", "d?x"}, {"d\x1b[2Jx", "d?[2Jx"}, {"d\rx\t", "d?x "}};
  for (const auto& f : folders) {
    for (const char* command : {"summary", "sky"}) {
      SCOPED_TRACE(std::string(command) + " " + f.shown);
      TempDir dir;
      const std::string folder = dir.file_path(f.folder);
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      for (const char* input : {"ALMANAC.TXT", "sp3.txt"}) {
        const std::string name = std::string(f.folder) + "/" + input;
        ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/" + input, name));
      }
      const CommandResult r = gpsalm(dir.path(), {command, "-C", f.folder});
      EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
      EXPECT_EQ(r.out, "");
      ASSERT_FALSE(r.err.empty());
      EXPECT_EQ(lines_of(r.err).back(),
                "gpsalm: " + std::string(f.shown) + "/SITE.TXT: " + not_found)
          << r.err;
      // The readers' two notes, then the failure: no piece of a split line.
      EXPECT_EQ(lines_of(r.err).size(), 3u) << r.err;
      EXPECT_EQ(r.err.find_first_of("\x1b\r\t"), std::string::npos) << r.describe();
    }
  }

  // The same for a folder that does not exist and for accuracy's files.
  TempDir dir;
  const CommandResult missing = gpsalm(dir.path(), {"summary", "-C", "no\nsuch"});
  EXPECT_TRUE(missing.exited && missing.code == 2) << missing.describe();
  EXPECT_EQ(missing.err, "gpsalm: -C: Directory does not exist: no?such\n");
  const CommandResult accuracy = gpsalm(dir.path(), {"accuracy", "a\nb.txt"});
  EXPECT_TRUE(accuracy.exited && accuracy.code == 1) << accuracy.describe();
  ASSERT_FALSE(accuracy.err.empty());
  EXPECT_EQ(lines_of(accuracy.err).front(), "gpsalm: a?b.txt: cannot be read (skipped)")
      << accuracy.err;
  for (const std::string& line : lines_of(accuracy.err)) {
    EXPECT_EQ(line.rfind("gpsalm: ", 0), 0u) << accuracy.err;
  }
}

// ---------------------------------------------------------------- full disk

// --help and --version are results like the commands': into a full disk they
// end with exit code 1 and the commands' line, not with 0 and nothing.
TEST(CommandLineE2e, HelpAndVersionIntoAFullDiskEndWithExitCodeOne) {
  // clang-format off
  const std::vector<std::vector<std::string>> lines = {
      {"--help"},           {"--version"},
      {"summary", "--help"}, {"xyz", "5", "--version"},
      {"plan", "-h"},       {"sky", "--csv", "--version"},
      {"accuracy", "--help"},
  };
  // clang-format on
  TempDir dir;
  for (const std::vector<std::string>& words : lines) {
    SCOPED_TRACE(joined(words));
    CommandOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "exec \"$0\" \"$@\" >/dev/full", GPSALM_BINARY};
    options.args.insert(options.args.end(), words.begin(), words.end());
    const CommandResult r = e2e::run_command(dir.path(), options);
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.err, "gpsalm: standard output: No space left on device\n");
    // Into a file that takes it, the same words say their text and end with 0.
    const CommandResult written = gpsalm(dir.path(), words);
    EXPECT_TRUE(written.exited && written.code == 0) << written.describe();
    EXPECT_FALSE(written.out.empty());
    EXPECT_EQ(written.err, "");
  }
}

// ---------------------------------------------------------------- calendar

// SP3 epochs six hours apart across 2100-02-28/03-01 (2100 is no leap year),
// the example's orbit lines under each: DIFF_XYZ.CSV's dates are the
// Gregorian ones, and the almanac's age at each first epoch grows by exactly
// the epoch spacing across the day boundary.
TEST(CommandLineE2e, XyzDatesAndAgesFollowTheGregorianCalendarAcross2100) {
  const std::string example = e2e::read_example("sp3.txt");
  const size_t first_epoch = example.find("\n*") + 1;
  const size_t second_epoch = example.find("\n*", first_epoch) + 1;
  ASSERT_GT(second_epoch, first_epoch);
  const std::string header = example.substr(0, first_epoch);
  const size_t records = example.find('\n', first_epoch) + 1;
  const std::string positions = example.substr(records, second_epoch - records);
  ASSERT_NE(positions.find("PG05"), std::string::npos);

  const struct {
    const char* epoch_line;
    const char* date;
  } epochs[] = {
      {"*  2100  2 28 12  0  0.00000000\n", "Sun Feb 28 12:00:00 2100"},
      {"*  2100  2 28 18  0  0.00000000\n", "Sun Feb 28 18:00:00 2100"},
      {"*  2100  3  1  0  0  0.00000000\n", "Mon Mar 01 00:00:00 2100"},
      {"*  2100  3  1  6  0  0.00000000\n", "Mon Mar 01 06:00:00 2100"},
  };
  constexpr double kSpacingDays = 0.25;
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  // One run from each epoch on: each block's header gives the age at its first.
  std::vector<double> ages;
  for (size_t from = 0; from < std::size(epochs); ++from) {
    SCOPED_TRACE(epochs[from].date);
    std::string sp3 = header;
    for (size_t i = from; i < std::size(epochs); ++i) sp3 += epochs[i].epoch_line + positions;
    ASSERT_TRUE(dir.write_file("sp3.txt", sp3 + "EOF\n"));
    const size_t before = lines_of(dir.read_file("DIFF_XYZ.CSV").value_or("")).size();
    const CommandResult r = gpsalm(dir.path(), {"xyz", "--year", "2026", "5"});
    ASSERT_TRUE(r.exited && r.code == 0) << r.describe();
    const std::vector<std::string> lines = lines_of(dir.read_file("DIFF_XYZ.CSV").value_or(""));
    ASSERT_EQ(lines.size(), before + 3 + (std::size(epochs) - from));
    const std::string& age_line = lines[before + 1];
    const std::string old = " days old w.r.t. ";
    const size_t at = age_line.find(old);
    ASSERT_NE(at, std::string::npos) << age_line;
    EXPECT_EQ(age_line.substr(at + old.size()), epochs[from].date);
    ages.push_back(std::strtod(age_line.c_str() + std::string("Almanac Epoch ").size(), nullptr));
    for (size_t i = from; i < std::size(epochs); ++i) {
      const std::string& row = lines[before + 3 + (i - from)];
      EXPECT_EQ(row.substr(0, row.find(',')), epochs[i].date) << row;
    }
  }
  for (size_t i = 1; i < ages.size(); ++i) {
    // Ages written to 0.001 day, quarter days apart: their texts differ by
    // exactly 0.25; reading them back as doubles adds no more than 1e-9.
    EXPECT_NEAR(ages[i] - ages[i - 1], kSpacingDays, 1e-9) << epochs[i].date;
  }
}

}  // namespace
