// The commands for scripts, run as a script runs them (no terminal, standard
// input closed, /dev/null or a pipe that never delivers a key), against what
// menu keys 8 and 9 write for the same inputs in a pseudo-terminal: the same
// files byte for byte, the results on standard output, the notes on standard
// error, one line and an exit code for every way they fail; and GNU parallel
// running the summary over folders of real almanac and SP3 pairs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/held_sp3.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::first_lines;
using e2e::kLiveHeader;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::lines_of;
using e2e::Millis;
using e2e::StandardInput;
using e2e::TempDir;

const std::string kData = GPSALM_DATA_DIR;
const std::string kExamples = GPSALM_EXAMPLES_DIR;
// A key-8 run over a real pair, with room for a slow (sanitizer) build.
constexpr Millis kReportTimeout{30000};

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args,
                     StandardInput input = StandardInput::silent_pipe) {
  CommandOptions options;
  options.args = std::move(args);
  options.input = input;
  return e2e::run_command(dir.path(), options);
}

// What a command must never write: escape codes, bells, carriage returns.
void expect_plain(const CommandResult& r) {
  for (const std::string* text : {&r.out, &r.err}) {
    EXPECT_EQ(text->find_first_of("\x1b\a\r"), std::string::npos) << r.describe();
  }
}

// The example set; `earlier` stands in SUMM_LLA.CSV and DIFF_XYZ.CSV from an
// earlier run when not empty.
void write_examples(const TempDir& dir, const std::string& earlier = "") {
  ASSERT_TRUE(e2e::write_example_set(dir));
  if (!earlier.empty()) {
    ASSERT_TRUE(dir.write_file("SUMM_LLA.CSV", earlier));
    ASSERT_TRUE(dir.write_file("DIFF_XYZ.CSV", earlier));
  }
}

// An almanac and SP3 pair of tests/data with the example site.
struct Pair {
  const char* almanac;
  const char* sp3;
  const char* clock;  // the PC clock for key 8: the SP3 file's day
};
const Pair kPairA{"yuma_w2379_toa147456.txt", "sp3c_igs_w2379_day1_20250811.sp3",
                  "2025-08-11 12:00:00"};
const Pair kPairB{"yuma_w2086_toa503808_crlf.txt", "sp3c_igs_w2087_day2_20200107.sp3",
                  "2020-01-07 12:00:00"};
const Pair kPairC{"yuma_w1043_toa503808_crlf.txt", "sp3a_igs_w1043_day4_20000106.sp3",
                  "2000-01-06 12:00:00"};

bool write_pair(const std::string& folder, const Pair& pair) {
  auto copy = [&folder](const std::string& from, const std::string& to) {
    const std::string bytes = read_text(from);
    return !bytes.empty() && write_text(folder + "/" + to, bytes);
  };
  return copy(kData + "/" + pair.almanac, "ALMANAC.TXT") &&
         copy(kData + "/" + pair.sp3, "sp3.txt") && copy(kExamples + "/SITE.TXT", "SITE.TXT");
}

// Any key on a closing screen, then ESC at the menu.
void quit_from_menu(e2e::PtyProcess& p) {
  ASSERT_TRUE(e2e::press(p, "x", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Menu key 8 in a pseudo-terminal with the PC clock at `clock`: SUMM_LLA.CSV
// as it writes it, and the closing lines it shows.
struct Key8Run {
  std::string csv;
  std::string shown;
};
Key8Run run_key8(const TempDir& dir, const std::string& clock) {
  Key8Run run;
  e2e::RunOptions options;
  options.fake_time = clock;
  e2e::PtyProcess p(dir, options);
  EXPECT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const size_t from = p.mark();
  EXPECT_TRUE(e2e::press(p, "8", kSummaryClosing, kReportTimeout)) << p.dump();
  run.shown = p.transcript().substr(from);
  quit_from_menu(p);
  run.csv = dir.read_file("SUMM_LLA.CSV").value_or("(no SUMM_LLA.CSV)");
  return run;
}

// Menu key 9 in a pseudo-terminal for `prns` in turn: DIFF_XYZ.CSV as it writes it.
std::string run_key9(const TempDir& dir, const std::vector<std::string>& prns) {
  e2e::PtyProcess p(dir, e2e::example_clock());
  EXPECT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  EXPECT_TRUE(e2e::press(p, "9", kPrnPrompt));
  for (const std::string& prn : prns) {
    EXPECT_TRUE(e2e::press(p, prn + "\r", kPrnPrompt, kReportTimeout));
  }
  EXPECT_TRUE(e2e::press(p, "\r", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
  return dir.read_file("DIFF_XYZ.CSV").value_or("(no DIFF_XYZ.CSV)");
}

// ---------------------------------------------------------------- main paths

TEST(CommandsE2e, SummaryAppendsWhatKey8AppendsByteForByte) {
  const std::string earlier = "a line from an earlier run\n";
  TempDir key8_dir;
  write_examples(key8_dir, earlier);
  const Key8Run key8 = run_key8(key8_dir, "2026-12-24 12:00:00");

  // Every way standard input can be: the command reads none of it.
  for (StandardInput input :
       {StandardInput::silent_pipe, StandardInput::dev_null, StandardInput::closed}) {
    SCOPED_TRACE(static_cast<int>(input));
    TempDir dir;
    write_examples(dir, earlier);
    const CommandResult r = gpsalm(dir, {"summary"}, input);
    EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
    EXPECT_EQ(dir.read_file("SUMM_LLA.CSV").value_or(""), key8.csv);
    // The example almanac stays within the thresholds, as key 8 showed.
    EXPECT_EQ(key8.shown.find("Threshold"), std::string::npos) << key8.shown;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "translates to week 2450\n"
              "End of ALMANAC file reached - Output file = GPS.TLE with 31 satellite(s).\n");
    expect_plain(r);
    EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "DIFF_XYZ.CSV", "SITE.TXT",
                                                          "SUMM_LLA.CSV", "sp3.txt"}));
  }
  EXPECT_EQ(lines_of(key8.csv).size(), 1u + 6u + 31u);
}

TEST(CommandsE2e, SummaryReadsAnArchiveInItsOwnYearUnlessToldOtherwise) {
  // The almanac of 2000, file week 19, and its SP3 day; the PC clock in 2026.
  TempDir dir;
  ASSERT_TRUE(write_pair(dir.path(), kPairC));
  CommandOptions options;
  options.args = {"summary"};
  options.fake_time = "2026-06-01 12:00:00";
  const CommandResult own_year = e2e::run_command(dir.path(), options);
  EXPECT_TRUE(own_year.exited && own_year.code == 0) << own_year.describe();
  EXPECT_NE(own_year.err.find("translates to week 1043\n"), std::string::npos) << own_year.err;
  EXPECT_EQ(own_year.out, "");  // every satellite within the thresholds
  const size_t rows = lines_of(dir.read_file("SUMM_LLA.CSV").value_or("")).size();
  EXPECT_EQ(rows, 6u + 28u);

  // On the clock's year the weeks are 1024 weeks off: every satellite fails.
  options.args = {"summary", "--year", "2026"};
  const CommandResult clock_year = e2e::run_command(dir.path(), options);
  EXPECT_TRUE(clock_year.exited && clock_year.code == 0) << clock_year.describe();
  EXPECT_NE(clock_year.err.find("translates to week 2067\n"), std::string::npos) << clock_year.err;
  EXPECT_EQ(clock_year.out,
            " 28 Satellite(s) exceeded 7 day, Latitude  Threshold\n"
            " 28 Satellite(s) exceeded 7 day, Longitude Threshold\n");
  expect_plain(clock_year);
}

TEST(CommandsE2e, XyzAppendsWhatKey9AppendsForEachPrnInTurn) {
  TempDir key9_dir;
  write_examples(key9_dir, "earlier\n");
  const std::string key9 = run_key9(key9_dir, {"7", "12", "7"});

  for (StandardInput input : {StandardInput::silent_pipe, StandardInput::closed}) {
    SCOPED_TRACE(static_cast<int>(input));
    TempDir dir;
    write_examples(dir, "earlier\n");
    const CommandResult r = gpsalm(dir, {"xyz", "7", "12", "7"}, input);
    EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
    EXPECT_EQ(dir.read_file("DIFF_XYZ.CSV").value_or(""), key9);
    EXPECT_EQ(r.out, " 96 lines saved\n 96 lines saved\n 96 lines saved\n");
    expect_plain(r);
  }
  EXPECT_EQ(lines_of(key9).size(), 1u + 3u * (3u + 96u));
}

TEST(CommandsE2e, XyzSaysNothingForOneRowAndNotesAPrnTheAlmanacLacks) {
  // The example orbits cut after their first epoch.
  TempDir dir;
  write_examples(dir);
  std::string sp3 = dir.read_file("sp3.txt").value_or("");
  const size_t second_epoch = sp3.find("\n*", sp3.find("\n*") + 1);
  ASSERT_NE(second_epoch, std::string::npos);
  ASSERT_TRUE(dir.write_file("sp3.txt", sp3.substr(0, second_epoch + 1) + "EOF\n"));

  // PRN 21 is not in the example almanac: a note, nothing appended, on to the next.
  const CommandResult r = gpsalm(dir, {"xyz", "21", "7"});
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Satellite 21 not found in Almanac!\n"), std::string::npos) << r.err;
  const std::vector<std::string> lines = lines_of(dir.read_file("DIFF_XYZ.CSV").value_or(""));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "SP3 - Almanac Position difference in ECEF XYZ (in Km) for PRN 7");
  EXPECT_EQ(lines[3].rfind("Thu Dec 24 00:00:00 2026,", 0), 0u) << lines[3];
}

TEST(CommandsE2e, SkyPrintsOneRefreshOfTheLiveTable) {
  TempDir dir;
  write_examples(dir);
  const CommandResult table = gpsalm(dir, {"sky", "--at", "2026-12-24 12:00:00"});
  EXPECT_TRUE(table.exited && table.code == 0) << table.describe();
  expect_plain(table);
  const std::vector<std::string> lines = lines_of(table.out);
  ASSERT_GE(lines.size(), 8u) << table.out;
  EXPECT_EQ(lines[0], "     GPS SV's above LON: 12.878900 LAT: 49.144200");
  EXPECT_EQ(lines[2], "PC Local Time = Thu Dec 24 12:00:00 2026");
  EXPECT_EQ(lines[3], "GPS Week 2450           Secs 388818");
  EXPECT_EQ(lines[4], "Almanac Epoch   0.19 days in future");
  EXPECT_EQ(lines[6], kLiveHeader);
  // The example's PRN 10 is unhealthy: key 1's line for it follows the count.
  EXPECT_EQ(lines.back(), "Unhealthy in the almanac: PRN 10") << table.out;
  const size_t listed = lines.size() - 8;
  const std::string count = "  " + std::to_string(listed) + " SV's";
  const std::string& count_line = lines[lines.size() - 2];
  EXPECT_EQ(count_line.substr(count_line.size() - count.size()), count) << table.out;

  const CommandResult csv = gpsalm(dir, {"sky", "--csv", "--at", "2026-12-24 12:00:00"});
  EXPECT_TRUE(csv.exited && csv.code == 0) << csv.describe();
  const std::vector<std::string> rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 1 + listed) << csv.out;
  EXPECT_EQ(rows[0], "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked");
  for (size_t i = 1; i < rows.size(); ++i) {
    // The same satellites in the same order.
    EXPECT_EQ(std::stoi(rows[i]), std::stoi(lines[6 + i])) << rows[i] << " / " << lines[6 + i];
    EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 8) << rows[i];
    const std::string tail = rows[i].substr(rows[i].rfind(',', rows[i].rfind(',') - 1));
    EXPECT_EQ(tail, std::stoi(rows[i]) == 10 ? ",63,0" : ",0,0") << rows[i];
  }
  EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt"}));
}

TEST(CommandsE2e, SkyWithoutAtShowsThePcClockNowAndResolvesWithItsYear) {
  TempDir dir;
  write_examples(dir);
  CommandOptions options;
  options.args = {"sky", "-C", dir.path()};
  options.fake_time = "2026-12-24 12:00:00";
  options.input = StandardInput::dev_null;
  const CommandResult r = e2e::run_command("/", options);
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_NE(r.out.find("\nPC Local Time = Thu Dec 24 12:00:"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("translates to week 2450\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Note:"), std::string::npos) << r.err;

  // A clock whose zone is not SITE.TXT's UTC: key 1's note, on standard error.
  options.tz = "Europe/Berlin";
  const CommandResult berlin = e2e::run_command("/", options);
  EXPECT_TRUE(berlin.exited && berlin.code == 0) << berlin.describe();
  EXPECT_NE(berlin.err.find("Note: the PC clock is now UTC+1.00, SITE.TXT says +0.00\n"),
            std::string::npos)
      << berlin.err;
  EXPECT_EQ(berlin.out.find("Note:"), std::string::npos) << berlin.out;

  // A PC clock outside the years the program works in is refused, as at start-up.
  options.fake_time = "2040-01-01 12:00:00";
  const CommandResult refused = e2e::run_command("/", options);
  EXPECT_TRUE(refused.exited && refused.code == 1) << refused.describe();
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "gpsalm: PC clock year 2040: PC Yr has been found to be out of the range the program "
            "works. Program only works when PC Yr > 1998 and < 2037.\n");
}

// The findings the menu shows in red below the site block go to standard
// error, one line each, before the command's work; the values stand, as on
// the menu, and the command ends as it would without them.
TEST(CommandsE2e, TheMenusStartUpFindingsGoToStandardError) {
  TempDir dir;
  write_examples(dir);
  std::string site = dir.read_file("SITE.TXT").value_or("");
  site.replace(site.find("49.1442"), 7, "1000");
  ASSERT_TRUE(dir.write_file("SITE.TXT", site));
  std::string almanac = dir.read_file("ALMANAC.TXT").value_or("");
  const size_t eccentricity = almanac.find("0.", almanac.find("Eccentricity:"));
  almanac.replace(eccentricity, almanac.find_first_of(" \r\n", eccentricity) - eccentricity, "nan");
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", almanac));
  const std::vector<std::string> findings = {
      "SITE.TXT line 3, LAT 1000: beyond +-90 degrees",
      "ALMANAC.TXT PRN 1, Eccentricity \"nan\": no number, 0 used"};
  // clang-format off
  const std::vector<std::vector<std::string>> commands = {
      {"summary"}, {"xyz", "5"}, {"sky", "--at", "2026-12-24 12:00:00"},
      {"plan", "--at", "2026-12-24 12:00:00", "--hours", "1"}};
  // clang-format on
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const CommandResult r = gpsalm(dir, command, StandardInput::dev_null);
    EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
    expect_plain(r);
    const std::vector<std::string> err = lines_of(r.err);
    const auto first = std::find(err.begin(), err.end(), findings.front());
    ASSERT_NE(first, err.end()) << r.err;
    ASSERT_LT(std::distance(err.begin(), first) + 1, static_cast<std::ptrdiff_t>(err.size()));
    EXPECT_EQ(*(first + 1), findings.back()) << r.err;
    for (const std::string& finding : findings) {
      EXPECT_EQ(r.out.find(finding), std::string::npos) << r.out;
    }
  }
}

TEST(CommandsE2e, SkyOnATerminalLeavesItsModesAlone) {
  TempDir dir;
  write_examples(dir);
  e2e::RunOptions options;
  options.args = {"sky", "--at", "2026-12-24 12:00:00"};
  e2e::PtyProcess p(dir, options);
  const e2e::ExitStatus s = p.wait_for_exit();
  EXPECT_TRUE(s.finished && s.exited && s.code == 0) << s.describe() << p.dump();
  EXPECT_NE(p.transcript().find("PRN     Az      El"), std::string::npos) << p.dump();
  EXPECT_EQ(p.raw_output().find('\x1b'), std::string::npos) << p.dump();
  EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
}

TEST(CommandsE2e, HelpAndVersion) {
  TempDir dir;
  const CommandResult help = gpsalm(dir, {"--help"});
  EXPECT_TRUE(help.exited && help.code == 0) << help.describe();
  EXPECT_NE(help.out.find("Usage: gpsalm"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const CommandResult summary_help = gpsalm(dir, {"summary", "--help"});
  EXPECT_NE(summary_help.out.find("first epoch"), std::string::npos) << summary_help.out;
  const CommandResult version = gpsalm(dir, {"--version"});
  EXPECT_TRUE(version.exited && version.code == 0) << version.describe();
  EXPECT_EQ(version.out.rfind("gpsalm ", 0), 0u);
  EXPECT_EQ(lines_of(version.out).size(), 1u);
}

// ---------------------------------------------------------------- failures

TEST(CommandsE2e, ABadArgumentIsOneLineNamingItWithExitCodeTwo) {
  const struct {
    std::vector<std::string> args;
    const char* named;
    // clang-format off
  } cases[] = {
      {{"frobnicate"}, "'frobnicate'"},
      {{"summary", "--frob"}, "--frob"},
      {{"xyz", "5", "33"}, "'33'"},
      {{"xyz"}, "PRN"},
      {{"sky", "--at", "noon"}, "'noon'"},
      {{"summary", "--year", "1998"}, "'1998'"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    TempDir dir;
    write_examples(dir);
    const CommandResult r = gpsalm(dir, c.args);
    EXPECT_TRUE(r.exited && r.code == 2) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.describe();
    EXPECT_EQ(r.err.rfind("gpsalm: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(dir.list_files(), (std::vector<std::string>{"ALMANAC.TXT", "SITE.TXT", "sp3.txt"}));
  }
}

TEST(CommandsE2e, AnInputTheProgramRefusesIsOneLineNamingTheFileWithExitCodeOne) {
  const std::string not_found = " File Not Found, Please see < _README_.TXT >";
  std::string corrupted = read_text(kExamples + "/ALMANAC.TXT");
  const size_t week = corrupted.find("week:");
  ASSERT_NE(week, std::string::npos);
  corrupted.replace(week, 5, "week ");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* remove;   // an input file taken away, or nullptr
    const char* replace;  // an input file given new content, or nullptr
    std::string content;
    std::string line;  // the last line of standard error; "DIR" stands for -C's folder
    // clang-format off
  } cases[] = {
      {"summary, no almanac", {"summary"}, "ALMANAC.TXT", nullptr, "",
       "gpsalm: ALMANAC.TXT: < ALMANAC.TXT >" + not_found},
      {"xyz, no site", {"xyz", "7"}, "SITE.TXT", nullptr, "",
       "gpsalm: SITE.TXT: < SITE.TXT >" + not_found},
      {"sky, no site, -C", {"sky", "-C", "DIR"}, "SITE.TXT", nullptr, "",
       "gpsalm: DIR/SITE.TXT: < SITE.TXT >" + not_found},
      {"summary, no sp3", {"summary"}, "sp3.txt", nullptr, "",
       "gpsalm: sp3.txt: < sp3.txt >" + not_found},
      {"summary, no sp3, --year", {"summary", "--year", "2026", "-C", "DIR"}, "sp3.txt", nullptr,
       "", "gpsalm: DIR/sp3.txt: < sp3.txt >" + not_found},
      {"xyz, no sp3", {"xyz", "7", "--year", "2026"}, "sp3.txt", nullptr, "",
       "gpsalm: sp3.txt: < sp3.txt >" + not_found},
      {"summary, corrupted almanac", {"summary"}, nullptr, "ALMANAC.TXT", corrupted,
       "gpsalm: ALMANAC.TXT: Could not find <:> with <week> in ALMANAC FILE; Perhaps the ALMANAC "
       "File is corrupted !!"},
      {"sky, not a YUMA file", {"sky"}, nullptr, "ALMANAC.TXT", "no almanac here\n",
       "gpsalm: ALMANAC.TXT: Suspect < ALMANAC.TXT > not a YUMA file !"},
      {"xyz, site without GPS-UTC", {"xyz", "7"}, nullptr, "SITE.TXT",
       "Here\n1.0\n2.0\n3.0\n0.0\n0\n",
       "gpsalm: SITE.TXT: Suspect Faulty USER File, \"utc2gps\" Value was detected as 0"},
      {"summary, sp3 of 1992", {"summary"}, nullptr, "sp3.txt",
       read_text(kData + "/sp3_noversion_sio_w649_19920615.sp3"),
       "gpsalm: sp3.txt: first epoch in 1992, a year the almanac's weeks cannot be resolved in "
       "(1999 to 2036); give --year"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_examples(dir);
    if (c.remove != nullptr) {
      ASSERT_EQ(unlink(dir.file_path(c.remove).c_str()), 0);
    }
    if (c.replace != nullptr) {
      ASSERT_TRUE(dir.write_file(c.replace, c.content));
    }
    std::vector<std::string> args = c.args;
    std::string line = c.line;
    for (std::string& arg : args) {
      if (arg == "DIR") arg = dir.path();
    }
    if (line.find("DIR/") != std::string::npos) line.replace(line.find("DIR/"), 3, dir.path());
    const CommandResult r = gpsalm(dir, args);  // input open and silent: no key wait
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> err = lines_of(r.err);
    ASSERT_FALSE(err.empty()) << r.describe();
    EXPECT_EQ(err.back(), line);
    // The notes before it are the readers' own, one failure line only.
    EXPECT_EQ(std::count_if(err.begin(), err.end(),
                            [](const std::string& l) { return l.rfind("gpsalm:", 0) == 0; }),
              1)
        << r.err;
    expect_plain(r);
    EXPECT_FALSE(dir.exists("SUMM_LLA.CSV"));
    EXPECT_FALSE(dir.exists("DIFF_XYZ.CSV"));
  }
}

// A report file in the way: a folder in its place (it cannot be opened) or
// /dev/full (it cannot be written). Tests run as root, so modes would not do.
TEST(CommandsE2e, AReportFileThatCannotBeOpenedOrWrittenEndsWithExitCodeOne) {
  const struct {
    std::vector<std::string> args;
    const char* file;
    bool directory;  // a folder in the file's place; else a link to /dev/full
    const char* line;
    // clang-format off
  } cases[] = {
      {{"summary"}, "SUMM_LLA.CSV", true,
       "gpsalm: SUMM_LLA.CSV: Could not open SUMM_LLA.CSV, aborting program"},
      {{"summary"}, "SUMM_LLA.CSV", false,
       "gpsalm: SUMM_LLA.CSV: Could not write SUMM_LLA.CSV, aborting program"},
      {{"xyz", "7", "12"}, "DIFF_XYZ.CSV", true,
       "gpsalm: DIFF_XYZ.CSV: Could not open DIFF_XYZ.CSV, aborting program"},
      {{"xyz", "7", "12"}, "DIFF_XYZ.CSV", false,
       "gpsalm: DIFF_XYZ.CSV: Could not write DIFF_XYZ.CSV, aborting program"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.directory ? " a folder" : " /dev/full"));
    TempDir dir;
    write_examples(dir);
    if (c.directory) {
      ASSERT_EQ(mkdir(dir.file_path(c.file).c_str(), 0755), 0);
    } else {
      ASSERT_EQ(symlink("/dev/full", dir.file_path(c.file).c_str()), 0);
    }
    const CommandResult r = gpsalm(dir, c.args);
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines_of(r.err).back(), c.line);
  }
}

// Results that cannot be written (standard output on a full disk) end the
// command with exit code 1 and say so.
TEST(CommandsE2e, StandardOutputThatCannotBeWrittenEndsWithExitCodeOne) {
  TempDir dir;
  write_examples(dir);
  CommandOptions options;
  options.program = "/bin/sh";
  options.args = {
      "-c", "exec \"$0\" \"$@\" >/dev/full", GPSALM_BINARY, "sky", "--at", "2026-12-24 12:00:00"};
  const CommandResult r = e2e::run_command(dir.path(), options);
  EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(lines_of(r.err).back(), "gpsalm: standard output: No space left on device");
}

// A disk that fills part-way (a file-size limit set by the shell, SIGXFSZ left
// as it comes): the rows before stay whole, the run ends with 1.
TEST(CommandsE2e, ReportRowsWrittenBeforeTheDiskFilledAreKept) {
  const struct {
    std::vector<std::string> args;
    const char* file;
    int blocks;  // ulimit -f, 512-byte blocks
    const char* line;
    const char* out;  // standard output before the failure
    // clang-format off
  } cases[] = {
      // The header block and some ten rows of 13 fields.
      {{"summary"}, "SUMM_LLA.CSV", 4,
       "gpsalm: SUMM_LLA.CSV: Could not write SUMM_LLA.CSV, aborting program", ""},
      // PRN 7's whole block (about 5 kB), then part of PRN 12's.
      {{"xyz", "7", "12"}, "DIFF_XYZ.CSV", 14,
       "gpsalm: DIFF_XYZ.CSV: Could not write DIFF_XYZ.CSV, aborting program",
       " 96 lines saved\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir complete_dir;
    write_examples(complete_dir);
    const CommandResult complete = gpsalm(complete_dir, c.args);
    ASSERT_TRUE(complete.exited && complete.code == 0) << complete.describe();
    const std::string whole = complete_dir.read_file(c.file).value_or("");

    TempDir dir;
    write_examples(dir);
    CommandOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "ulimit -f " + std::to_string(c.blocks) + "; exec \"$0\" \"$@\"",
                    GPSALM_BINARY};
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    const CommandResult r = e2e::run_command(dir.path(), options);
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.out, c.out);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines_of(r.err).back(), c.line);
    const std::string kept = dir.read_file(c.file).value_or("");
    // Whole lines of the complete run, from its start, and more than a header.
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_LT(kept.size(), whole.size());
    EXPECT_GT(lines_of(kept).size(), c.args[0] == "summary" ? 7u : 3u + 96u) << kept;
  }
}

// ---------------------------------------------------------------- signals

// A command caught half-way through sp3.txt (a FIFO held after half of its
// epochs), with no terminal on its streams, and a signal sent: a terminating
// one ends it by that signal (a shell shows 128 + N) with only whole lines
// added to its report; one it was started with ignored (nohup, `trap ''`)
// leaves it to finish as a full run.
TEST(CommandsE2e, ASignalDuringACommandEndsItByTheSignalWithWholeLines) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    int signal;
    bool ignored;       // the shell starts the command with it ignored
    size_t held_lines;  // the report's lines by the hold
    // clang-format off
  } cases[] = {
      // The summary reads the whole file before its first row.
      {"summary, SIGTERM", {"summary", "--year", "2026"}, "SUMM_LLA.CSV", SIGTERM, false, 0},
      // The block's three header lines and a row per epoch read.
      {"xyz, SIGINT", {"xyz", "5", "--year", "2026"}, "DIFF_XYZ.CSV", SIGINT, false,
       3 + e2e::kHeldEpochs},
      {"summary, SIGTERM ignored", {"summary", "--year", "2026"}, "SUMM_LLA.CSV", SIGTERM, true, 0},
      {"xyz, SIGHUP ignored", {"xyz", "5", "--year", "2026"}, "DIFF_XYZ.CSV", SIGHUP, true, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_examples(dir);
    const CommandResult complete = gpsalm(dir, c.args);
    ASSERT_TRUE(complete.exited && complete.code == 0) << complete.describe();
    const std::string full = dir.read_file(c.file).value_or("");
    ASSERT_FALSE(full.empty());

    const std::unique_ptr<e2e::HeldFifo> sp3 = e2e::hold_example_sp3(dir);
    e2e::RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-c",
                    std::string(c.ignored ? "trap '' " + std::to_string(c.signal) + "; " : "") +
                        "exec \"$0\" \"$@\" </dev/null >out.txt 2>err.txt",
                    GPSALM_BINARY};
    options.args.insert(options.args.end(), c.args.begin(), c.args.end());
    e2e::PtyProcess p(dir, options);
    ASSERT_TRUE(e2e::wait_for_hold(p, *sp3)) << p.dump();
    p.send_signal(c.signal);
    // An ignored signal is dropped as it is sent: the rest of the file
    // follows it.
    if (c.ignored) sp3->release();
    const e2e::ExitStatus s = p.wait_for_exit();
    ASSERT_TRUE(s.finished) << p.dump();
    const std::string out = dir.read_file("out.txt").value_or("?");
    const std::string err = dir.read_file("err.txt").value_or("?");
    EXPECT_EQ(err.find_first_of("\x1b\a\r"), std::string::npos) << err;
    EXPECT_EQ(out.find_first_of("\x1b\a\r"), std::string::npos) << out;
    const std::string text = dir.read_file(c.file).value_or("");
    ASSERT_EQ(text.compare(0, full.size(), full), 0) << "the complete run's lines changed";
    if (c.ignored) {
      EXPECT_TRUE(s.exited && s.code == 0) << s.describe();
      EXPECT_EQ(text, full + full);
      EXPECT_EQ(out, complete.out);
    } else {
      EXPECT_TRUE(s.ended_by_signal(c.signal)) << s.describe();
      EXPECT_EQ(out, "");
      // The first lines of the complete run, whole.
      EXPECT_EQ(text.substr(full.size()), first_lines(full, c.held_lines));
    }
  }
}

// ---------------------------------------------------------------- scaling

// GNU parallel runs the summary over an archive of daily folders; each folder
// gets the SUMM_LLA.CSV that key 8 writes for its pair with the PC clock on
// its SP3 day.
TEST(CommandsE2e, GnuParallelOverThreeFoldersGivesWhatKey8Gives) {
  const Pair pairs[] = {kPairA, kPairB, kPairC};
  const char* const folders[] = {"2025-08-11", "2020-01-07", "2000-01-06"};
  TempDir archive;
  std::vector<std::string> key8;
  for (size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(folders[i]);
    TempDir key8_dir;
    ASSERT_TRUE(write_pair(key8_dir.path(), pairs[i]));
    key8.push_back(run_key8(key8_dir, pairs[i].clock).csv);
    const std::string folder = archive.file_path(folders[i]);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(write_pair(folder, pairs[i]));
  }

  CommandOptions options;
  options.program = "parallel";
  options.args = {"--will-cite", "--halt", "never", GPSALM_BINARY, "summary", "-C", "{}", ":::"};
  options.args.insert(options.args.end(), std::begin(folders), std::end(folders));
  const CommandResult r = e2e::run_command(archive.path(), options);
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  for (size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(folders[i]);
    const std::optional<std::string> csv =
        archive.read_file(std::string(folders[i]) + "/SUMM_LLA.CSV");
    ASSERT_TRUE(csv.has_value());
    EXPECT_EQ(*csv, key8[i]);
    EXPECT_GT(lines_of(*csv).size(), 6u + 27u);
  }
}

}  // namespace
