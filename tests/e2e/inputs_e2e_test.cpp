// Inputs as users download them, through the real program: SEM almanacs
// (key 7, the menu's findings, the commands), input files of any name for
// the interactive program and every command (--almanac, --site, --sp3
// before or after the command's name, -C DIR first, names with spaces, a
// missing file named as given), and compressed inputs: every form of a real
// SP3 pair gives the plain file's CSV, a damaged or cut gzip file keeps the
// rows before the damage, says so and fails the command.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "support/whole_files.h"

namespace {

using e2e::CommandOptions;
using e2e::CommandResult;
using e2e::kFatalPrompt;
using e2e::kListingPrompt;
using e2e::kMenuLine;
using e2e::kPrnPrompt;
using e2e::kSummaryClosing;
using e2e::lines_of;
using e2e::Millis;
using e2e::TempDir;

const std::string kData = GPSALM_DATA_DIR;
const std::string kGenerator = GPSALM_MAKE_EXAMPLES;
constexpr const char* kExampleDay = "2026-12-24 12:00:00";
// A key-8 run over a real pair, with room for a slow (sanitizer) build.
constexpr Millis kReportTimeout{30000};

// Pair A of tests/data: an almanac and the SP3 file of its day.
const std::string kPairAlmanac = kData + "/yuma_w2379_toa147456.txt";
const std::string kPairSp3 = kData + "/sp3c_igs_w2379_day1_20250811.sp3";
constexpr const char* kPairDay = "2025-08-11 12:00:00";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// make_examples with `arguments`; true when it succeeded.
bool generate(const std::string& arguments) {
  return std::system((quoted(kGenerator) + " " + arguments + " > /dev/null").c_str()) == 0;
}

// `source` compressed with `compression` as `name` in `dir`.
bool compress_into(const TempDir& dir, const std::string& compression, const std::string& source,
                   const std::string& name) {
  return generate("--compress " + compression + " " + quoted(source) + " " +
                  quoted(dir.file_path(name)));
}

// The YUMA file `source` written out as SEM as `name` in `dir`.
bool sem_into(const TempDir& dir, const std::string& source, const std::string& name) {
  return generate("--yuma-to-sem " + quoted(source) + " " + quoted(dir.file_path(name)));
}

CommandResult gpsalm(const TempDir& dir, std::vector<std::string> args,
                     const std::string& fake_time = "") {
  CommandOptions options;
  options.args = std::move(args);
  options.fake_time = fake_time;
  return e2e::run_command(dir.path(), options);
}

std::vector<std::string> joined(std::vector<std::string> words,
                                const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

e2e::RunOptions program(std::vector<std::string> args, const std::string& fake_time = kExampleDay) {
  e2e::RunOptions options;
  options.args = std::move(args);
  options.fake_time = fake_time;
  return options;
}

// The example set under other names in `dir`: the almanac as SEM, the site
// gzipped, the SP3 file in Unix compress form; the names have spaces.
const std::vector<std::string> kNamedInputs = {
    "--almanac", "current almanac.al3", "--site", "my site.txt.gz", "--sp3", "orbits 1.sp3.Z"};
bool write_named_examples(const TempDir& dir) {
  return sem_into(dir, e2e::kExampleDir + "/ALMANAC.TXT", "current almanac.al3") &&
         compress_into(dir, "gzip", e2e::kExampleDir + "/SITE.TXT", "my site.txt.gz") &&
         compress_into(dir, "compress", e2e::kExampleDir + "/sp3.txt", "orbits 1.sp3.Z");
}

// Menu key 8 in a pseudo-terminal started with `args`: what it appended.
std::string run_key8(const TempDir& dir, const std::vector<std::string>& args,
                     const std::string& fake_time, std::string* shown = nullptr) {
  e2e::PtyProcess p(dir, program(args, fake_time));
  EXPECT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  const size_t from = p.mark();
  EXPECT_TRUE(e2e::press(p, "8", kSummaryClosing, kReportTimeout)) << p.dump();
  if (shown != nullptr) *shown = p.transcript().substr(from);
  EXPECT_TRUE(e2e::press(p, "x", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
  return dir.read_file("SUMM_LLA.CSV").value_or("(no SUMM_LLA.CSV)");
}

// ---------------------------------------------------------------- SEM

TEST(InputsE2e, TheMenuListsASemAlmanacAndComparesItAsTheYumaFile) {
  TempDir plain;
  ASSERT_TRUE(e2e::write_example_set(plain));
  const std::string expected = run_key8(plain, {}, kExampleDay);
  TempDir dir;
  ASSERT_TRUE(write_named_examples(dir));
  e2e::PtyProcess p(dir, program(kNamedInputs));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  EXPECT_NE(p.screen_text().find("Site: Geodetic Observatory Wettzell"), std::string::npos)
      << p.dump();
  // Key 7: the first record of the SEM file, weeks resolved as YUMA's.
  ASSERT_TRUE(e2e::press(p, "7", kListingPrompt)) << p.dump();
  const std::string listing = p.screen_text();
  EXPECT_NE(listing.find("SatId   01"), std::string::npos) << listing;
  EXPECT_NE(listing.find("File Week       402"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Actual Week     2450"), std::string::npos) << listing;
  ASSERT_TRUE(e2e::press(p, "\x1b", kMenuLine));
  // Key 8 reads the compressed SP3 file and writes what the plain set gives.
  const size_t from = p.mark();
  ASSERT_TRUE(e2e::press(p, "8", kSummaryClosing, kReportTimeout)) << p.dump();
  EXPECT_EQ(p.transcript().find("WARNING", from), std::string::npos) << p.dump();
  ASSERT_TRUE(e2e::press(p, "x", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
  EXPECT_EQ(dir.read_file("SUMM_LLA.CSV").value_or(""), expected);
}

TEST(InputsE2e, RealSemFilesThroughTheCommands) {
  // The 2026 file on its own day (week 2446 began on 22 November 2026): the
  // sky and the plan; its notes on standard error.
  TempDir dir;
  ASSERT_TRUE(dir.copy_in(kData + "/sem_w398_toa061440.al3", "current.al3"));
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  const CommandResult sky =
      gpsalm(dir, {"sky", "--almanac", "current.al3", "--at", "2026-11-22 18:00:00", "--csv"});
  EXPECT_TRUE(sky.exited && sky.code == 0) << sky.describe();
  EXPECT_EQ(sky.err,
            "translates to week 2446\n"
            "End of ALMANAC file reached - Output file = GPS.TLE with 32 satellite(s).\n");
  EXPECT_EQ(sky.out.rfind("prn,azimuth_deg,elevation_deg,", 0), 0u) << sky.out;
  EXPECT_GT(lines_of(sky.out).size(), 5u);
  const CommandResult plan = gpsalm(
      dir, {"--almanac", "current.al3", "plan", "--at", "2026-11-22 18:00:00", "--hours", "1"});
  EXPECT_TRUE(plan.exited && plan.code == 0) << plan.describe();
  EXPECT_EQ(lines_of(plan.out).size(), 7u) << plan.out;
  // The 2007 file: 30 satellites, PRN 15 absent (week 1411 began on 21
  // January 2007).
  ASSERT_TRUE(dir.copy_in(kData + "/sem_w387_toa589824_30sats.al3", "old.al3"));
  const CommandResult old =
      gpsalm(dir, {"sky", "--almanac", "old.al3", "--at", "2007-01-27 12:00:00", "--csv"});
  EXPECT_TRUE(old.exited && old.code == 0) << old.describe();
  EXPECT_NE(old.err.find("translates to week 1411\n"), std::string::npos) << old.err;
  EXPECT_NE(old.err.find("with 30 satellite(s)."), std::string::npos) << old.err;
  for (const std::string& row : lines_of(old.out)) EXPECT_NE(row.rfind("15,", 0), 0u) << row;
}

TEST(InputsE2e, ASemFilesFindingsOnTheMenuAndOnStandardError) {
  // The 2007 file cut inside its last record (PRN 31), its count left at 30,
  // and one token without a number.
  std::string sem = read_text(kData + "/sem_w387_toa589824_30sats.al3");
  const std::string prn1_sqrt_a = " 0.51536845703125E+0004";
  const size_t first_sqrt_a = sem.find(prn1_sqrt_a);
  ASSERT_NE(first_sqrt_a, std::string::npos);
  sem.replace(first_sqrt_a, prn1_sqrt_a.size(), " x");
  const size_t last = sem.rfind("\n31\n") + 1;
  sem = sem.substr(0, last + 20);
  TempDir dir;
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", sem));
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  const std::vector<std::string> findings = {
      "ALMANAC.TXT PRN 1, SQRT(A) \"x\": no number, 0 used",
      "ALMANAC.TXT PRN 31: record cut short by the end of the file, not used",
  };
  e2e::RunOptions options = program({}, "2007-01-27 12:00:00");
  options.rows = 40;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  for (const std::string& line : findings) {
    EXPECT_NE(p.screen_text().find(line), std::string::npos) << line << "\n" << p.dump();
    EXPECT_EQ(p.colour_of_text(line), e2e::kRed) << line;
  }
  EXPECT_TRUE(e2e::quit_at_menu(p));
  // The count of line 1 counts the cut record: it is right. One record
  // fewer and it differs.
  const CommandResult sky = gpsalm(dir, {"sky", "--at", "2007-01-27 12:00:00"});
  EXPECT_TRUE(sky.exited && sky.code == 0) << sky.describe();
  EXPECT_EQ(lines_of(sky.err),
            (std::vector<std::string>{"translates to week 1411",
                                      "End of ALMANAC file reached - Output file = GPS.TLE with "
                                      "29 satellite(s).",
                                      findings[0], findings[1]}));
  ASSERT_TRUE(dir.write_file("ALMANAC.TXT", sem.substr(0, last)));
  const CommandResult fewer = gpsalm(dir, {"sky", "--at", "2007-01-27 12:00:00"});
  EXPECT_EQ(lines_of(fewer.err).back(), "ALMANAC.TXT line 1 says 30 records, the file holds 29");
}

// ---------------------------------------------------------------- any file name

TEST(InputsE2e, TheMenuTakesTheNamesAndMinusCFirst) {
  // The inputs in a folder of their own, named, the program started from
  // its parent: -C first, so the names are taken there and the reports
  // written there.
  TempDir parent;
  const std::string folder = "data set";
  ASSERT_EQ(std::system(("mkdir " + quoted(parent.file_path(folder))).c_str()), 0);
  TempDir scratch;
  ASSERT_TRUE(write_named_examples(scratch));
  for (const std::string& name : scratch.list_files()) {
    ASSERT_TRUE(parent.copy_in(scratch.file_path(name), folder + "/" + name));
  }
  e2e::PtyProcess p(parent, program(joined({"-C", folder}, kNamedInputs)));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt)) << p.dump();
  ASSERT_TRUE(e2e::press(p, "4\r", kPrnPrompt, kReportTimeout)) << p.dump();
  EXPECT_NE(p.transcript().find(" 96 lines saved"), std::string::npos) << p.dump();
  ASSERT_TRUE(e2e::press(p, "\r", kMenuLine));
  EXPECT_TRUE(e2e::quit_at_menu(p));
  EXPECT_EQ(parent.list_files(), std::vector<std::string>{folder});
  EXPECT_EQ(lines_of(parent.read_file(folder + "/DIFF_XYZ.CSV").value_or("")).size(), 3u + 96u);
}

TEST(InputsE2e, TheMenuNamesAMissingFileAsGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* key;  // pressed at the menu; null: the failure comes at start-up
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"almanac", {"--almanac", "no such.al3"}, nullptr,
       "< no such.al3 > File Not Found, Please see < _README_.TXT >"},
      {"site", {"--site", "/nowhere/site.txt"}, nullptr,
       "< /nowhere/site.txt > File Not Found, Please see < _README_.TXT >"},
      {"sp3, key 8", {"--sp3", "IGS final.sp3"}, "8",
       "< IGS final.sp3 > File Not Found, Please see < _README_.TXT >"},
      {"sp3, key 9", {"--sp3", "IGS final.sp3"}, "9",
       "< IGS final.sp3 > File Not Found, Please see < _README_.TXT >"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(e2e::write_example_set(dir));
    e2e::PtyProcess p(dir, program(c.args));
    if (c.key != nullptr) {
      ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
      p.send(c.key);
    }
    ASSERT_TRUE(p.wait_for_text(kFatalPrompt)) << p.dump();
    EXPECT_NE(p.screen_text().find(c.message), std::string::npos) << p.dump();
    EXPECT_EQ(p.colour_of_text(c.message), e2e::kRed);
    p.send("q");
    const e2e::ExitStatus status = p.wait_for_exit();
    EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
    EXPECT_TRUE(p.terminal_modes_restored()) << p.terminal_modes_difference();
  }
  // A folder -C cannot enter: one line, exit code 1, before any screen.
  TempDir dir;
  ASSERT_EQ(std::system(("mkdir -m 0 " + quoted(dir.file_path("locked"))).c_str()), 0);
  if (::geteuid() != 0) {
    const CommandResult r = gpsalm(dir, {"-C", "locked"});
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    EXPECT_EQ(r.err, "gpsalm: locked: Permission denied\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(InputsE2e, EveryCommandTakesTheNamesBeforeOrAfterItsName) {
  // The same example set with the fixed names and with others: each
  // command writes the same output and reports, the options before the
  // command's name or after it.
  const std::vector<std::vector<std::string>> commands = {
      {"summary"},
      {"xyz", "4", "12"},
      {"sky", "--at", "2026-12-24 12:00:00"},
      {"plan", "--at", "2026-12-24 12:00:00", "--hours", "2"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    TempDir plain;
    ASSERT_TRUE(e2e::write_example_set(plain));
    const CommandResult expected = gpsalm(plain, command, kExampleDay);
    ASSERT_TRUE(expected.exited && expected.code == 0) << expected.describe();
    for (bool before : {false, true}) {
      SCOPED_TRACE(before ? "before" : "after");
      TempDir dir;
      ASSERT_TRUE(write_named_examples(dir));
      const CommandResult r = gpsalm(
          dir, before ? joined(kNamedInputs, command) : joined(command, kNamedInputs), kExampleDay);
      EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
      EXPECT_EQ(r.out, expected.out);
      EXPECT_EQ(r.err, expected.err);
      for (const char* report : {"SUMM_LLA.CSV", "DIFF_XYZ.CSV"}) {
        EXPECT_EQ(dir.read_file(report), plain.read_file(report)) << report;
      }
    }
  }
}

TEST(InputsE2e, ACommandNamesAMissingFileAsGiven) {
  TempDir parent;
  TempDir dir;
  ASSERT_TRUE(e2e::write_example_set(dir));
  const struct {
    std::vector<std::string> args;
    std::string line;
    // clang-format off
  } cases[] = {
      {{"summary", "-C", dir.path(), "--sp3", "IGS final.sp3"},
       "gpsalm: " + dir.path() + "/IGS final.sp3: < IGS final.sp3 > File Not Found, Please see "
                                 "< _README_.TXT >"},
      {{"--almanac", "/nowhere/a.al3", "-C", dir.path(), "sky"},
       "gpsalm: /nowhere/a.al3: < /nowhere/a.al3 > File Not Found, Please see < _README_.TXT >"},
      {{"plan", "--site", "my\tsite", "-C", dir.path()},
       "gpsalm: " + dir.path() + "/my site: < my site > File Not Found, Please see < _README_.TXT >"},
      {{"xyz", "4", "--almanac", "a\nb", "-C", dir.path()},
       "gpsalm: " + dir.path() + "/a?b: < a?b > File Not Found, Please see < _README_.TXT >"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandResult r = gpsalm(parent, c.args, kExampleDay);
    EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines_of(r.err).back(), c.line);
    EXPECT_EQ(r.out, "");
  }
}

// ---------------------------------------------------------------- compressed files

TEST(InputsE2e, EveryCompressedFormOfARealPairGivesThePlainFilesCsv) {
  TempDir plain;
  ASSERT_TRUE(plain.copy_in(kPairAlmanac, "ALMANAC.TXT"));
  ASSERT_TRUE(plain.copy_in(kPairSp3, "sp3.txt"));
  ASSERT_TRUE(plain.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  const CommandResult summary = gpsalm(plain, {"summary"});
  const CommandResult xyz = gpsalm(plain, {"xyz", "5", "12"});
  ASSERT_TRUE(summary.exited && summary.code == 0) << summary.describe();
  ASSERT_TRUE(xyz.exited && xyz.code == 0) << xyz.describe();
  for (const char* compression : {"gzip", "compress", "bzip2", "xz"}) {
    // Named sp3.txt (the content tells) and by a name of its own.
    for (const std::string name : {"sp3.txt", "IGS0OPSFIN_20252230000_01D_15M_ORB.SP3.z"}) {
      SCOPED_TRACE(std::string(compression) + " as " + name);
      TempDir dir;
      ASSERT_TRUE(dir.copy_in(kPairAlmanac, "ALMANAC.TXT"));
      ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
      ASSERT_TRUE(compress_into(dir, compression, kPairSp3, name));
      const CommandResult s = gpsalm(dir, {"summary", "--sp3", name});
      const CommandResult x = gpsalm(dir, {"--sp3", name, "xyz", "5", "12"});
      EXPECT_TRUE(s.exited && s.code == 0) << s.describe();
      EXPECT_TRUE(x.exited && x.code == 0) << x.describe();
      EXPECT_EQ(s.out, summary.out);
      EXPECT_EQ(s.err, summary.err);
      EXPECT_EQ(x.out, xyz.out);
      EXPECT_EQ(x.err, xyz.err);
      EXPECT_TRUE(dir.read_file("SUMM_LLA.CSV") == plain.read_file("SUMM_LLA.CSV"));
      EXPECT_TRUE(dir.read_file("DIFF_XYZ.CSV") == plain.read_file("DIFF_XYZ.CSV"));
    }
  }
}

TEST(InputsE2e, ACompressedAlmanacAndSiteFileReadAsThePlainOnes) {
  TempDir plain;
  ASSERT_TRUE(e2e::write_example_set(plain));
  const std::vector<std::string> sky = {"sky", "--at", "2026-12-24 12:00:00"};
  const CommandResult expected = gpsalm(plain, sky);
  TempDir dir;
  ASSERT_TRUE(compress_into(dir, "bzip2", e2e::kExampleDir + "/ALMANAC.TXT", "ALMANAC.TXT"));
  ASSERT_TRUE(compress_into(dir, "xz", e2e::kExampleDir + "/SITE.TXT", "SITE.TXT"));
  const CommandResult r = gpsalm(dir, sky);
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err);
  // And on the menu.
  e2e::PtyProcess p(dir, program({}));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  EXPECT_NE(p.screen_text().find("Site: Geodetic Observatory Wettzell"), std::string::npos);
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// Pair A's SP3 file as gzip, cut at 60 %; and damaged: two gzip members,
// the first half of the text whole, the second with an invalid deflate
// block (its block type 3), as libarchive reports it.
struct Damaged {
  const char* name;
  const char* error;  // libarchive's report after "gzip data damaged or cut short: "
  int epochs_before;  // the epochs of the text before the damage, of 96
};
const Damaged kDamaged[] = {{"cut", "truncated gzip input", 58},
                            {"damaged", "gzip decompression failed", 48}};

bool write_damaged_sp3(const TempDir& dir, const std::string& how, const std::string& name) {
  const std::string text = read_text(kPairSp3);
  if (how == "cut") {
    if (!compress_into(dir, "gzip", kPairSp3, "whole.gz")) return false;
    const std::string bytes = dir.read_file("whole.gz").value_or("");
    return !bytes.empty() && std::remove(dir.file_path("whole.gz").c_str()) == 0 &&
           dir.write_file(name, bytes.substr(0, bytes.size() * 6 / 10));
  }
  const size_t half = text.size() / 2;
  if (!dir.write_file("a", text.substr(0, half)) || !dir.write_file("b", text.substr(half)) ||
      !compress_into(dir, "gzip", dir.file_path("a"), "a.gz") ||
      !compress_into(dir, "gzip", dir.file_path("b"), "b.gz")) {
    return false;
  }
  const std::string first = dir.read_file("a.gz").value_or("");
  std::string second = dir.read_file("b.gz").value_or("");
  for (const char* part : {"a", "b", "a.gz", "b.gz"}) std::remove(dir.file_path(part).c_str());
  // No flags in the header, so its deflate data starts at byte 10.
  if (first.empty() || second.size() < 11 || second[3] != 0) return false;
  second[10] = static_cast<char>(second[10] | 0x06);
  return dir.write_file(name, first + second);
}

// The rows of a DIFF_XYZ.CSV block: its lines after the three header lines.
std::vector<std::string> xyz_rows(const std::string& csv) {
  std::vector<std::string> lines = lines_of(csv);
  return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end())
                          : std::vector<std::string>{};
}

TEST(InputsE2e, ADamagedGzipFileKeepsTheRowsBeforeItSaysSoAndFailsTheCommand) {
  TempDir plain;
  ASSERT_TRUE(plain.copy_in(kPairAlmanac, "ALMANAC.TXT"));
  ASSERT_TRUE(plain.copy_in(kPairSp3, "sp3.txt"));
  ASSERT_TRUE(plain.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  ASSERT_TRUE(gpsalm(plain, {"xyz", "5"}).code == 0);
  const std::vector<std::string> all_rows = xyz_rows(*plain.read_file("DIFF_XYZ.CSV"));
  ASSERT_EQ(all_rows.size(), 96u);
  for (const Damaged& d : kDamaged) {
    SCOPED_TRACE(d.name);
    TempDir parent;
    TempDir dir;
    ASSERT_TRUE(dir.copy_in(kPairAlmanac, "ALMANAC.TXT"));
    ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
    ASSERT_TRUE(write_damaged_sp3(dir, d.name, "orbits.sp3.gz"));
    const std::string line =
        "gpsalm: " + dir.path() +
        "/orbits.sp3.gz: ended early: gzip data damaged or cut short: " + d.error;
    const CommandResult s = gpsalm(parent, {"summary", "-C", dir.path(), "--sp3", "orbits.sp3.gz"});
    EXPECT_TRUE(s.exited && s.code == 1) << s.describe();
    EXPECT_EQ(lines_of(s.err).back(), line) << s.err;
    // A row for each satellite, from the epochs before the damage.
    const std::vector<std::string> summary = lines_of(dir.read_file("SUMM_LLA.CSV").value_or(""));
    ASSERT_EQ(summary.size(), 6u + 31u);
    const int samples = std::atoi(summary[2].c_str());
    EXPECT_GT(samples, 0);
    EXPECT_LT(samples, d.epochs_before);  // less the block lost with the damage
    EXPECT_EQ(summary[2], std::to_string(samples) + " x 15 min samples per satellite");

    const CommandResult x =
        gpsalm(parent, {"xyz", "5", "-C", dir.path(), "--sp3", "orbits.sp3.gz"});
    EXPECT_TRUE(x.exited && x.code == 1) << x.describe();
    EXPECT_EQ(lines_of(x.err).back(), line) << x.err;
    const std::vector<std::string> rows = xyz_rows(*dir.read_file("DIFF_XYZ.CSV"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows, std::vector<std::string>(all_rows.begin(), all_rows.begin() + rows.size()));
    EXPECT_EQ(x.out, " " + std::to_string(rows.size()) + " lines saved\n");
  }
}

TEST(InputsE2e, KeysEightAndNineWarnAfterTheirOutputWhenTheSp3FileEndedEarly) {
  for (const Damaged& d : kDamaged) {
    SCOPED_TRACE(d.name);
    TempDir dir;
    ASSERT_TRUE(dir.copy_in(kPairAlmanac, "ALMANAC.TXT"));
    ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
    ASSERT_TRUE(write_damaged_sp3(dir, d.name, "sp3.txt"));
    const std::string warning =
        std::string("WARNING  --  sp3.txt ended early: gzip data damaged or cut short: ") + d.error;
    std::string shown;
    const std::string csv = run_key8(dir, {}, kPairDay, &shown);
    EXPECT_EQ(lines_of(csv).size(), 6u + 31u);
    const size_t at = shown.find(warning);
    EXPECT_NE(at, std::string::npos) << shown;
    EXPECT_LT(at, shown.find(kSummaryClosing)) << shown;

    e2e::PtyProcess p(dir, program({}, kPairDay));
    ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
    ASSERT_TRUE(e2e::press(p, "9", kPrnPrompt));
    const size_t from = p.mark();
    ASSERT_TRUE(e2e::press(p, "5\r", kPrnPrompt, kReportTimeout));
    const std::string after = p.transcript().substr(from);
    EXPECT_NE(after.find(" lines saved\n\n" + warning), std::string::npos) << after;
    ASSERT_TRUE(e2e::press(p, "\r", kMenuLine));
    EXPECT_TRUE(e2e::quit_at_menu(p));
  }
}

TEST(InputsE2e, ADamagedAlmanacIsSaidOnTheMenuAndFailsACommand) {
  // The example almanac with 40 comment lines of 2000 characters after it,
  // so that its records come in libarchive's first block, cut near its end.
  TempDir dir;
  std::string almanac = e2e::read_example("ALMANAC.TXT");
  for (int k = 0; k < 40; ++k) almanac += std::string(2000, '#') + "\n";
  ASSERT_TRUE(dir.write_file("long.txt", almanac));
  ASSERT_TRUE(compress_into(dir, "xz", dir.file_path("long.txt"), "almanac.xz"));
  const std::string bytes = *dir.read_file("almanac.xz");
  ASSERT_TRUE(dir.write_file("almanac.xz", bytes.substr(0, bytes.size() - 30)));
  ASSERT_TRUE(dir.copy_in(e2e::kExampleDir + "/SITE.TXT"));
  const std::string line = "almanac.xz ended early: xz data damaged or cut short";
  e2e::PtyProcess p(dir, program({"--almanac", "almanac.xz"}));
  ASSERT_TRUE(p.wait_for_text(kMenuLine)) << p.dump();
  EXPECT_NE(p.screen_text().find(line), std::string::npos) << p.dump();
  EXPECT_EQ(p.colour_of_text(line), e2e::kRed);
  EXPECT_TRUE(e2e::quit_at_menu(p));

  const CommandResult r = gpsalm(dir, {"sky", "--almanac", "almanac.xz", "--at", kExampleDay});
  EXPECT_TRUE(r.exited && r.code == 1) << r.describe();
  EXPECT_NE(r.out.find("11 SV's"), std::string::npos) << r.out;  // the table stands
  EXPECT_EQ(lines_of(r.err).back().rfind(
                "gpsalm: almanac.xz: ended early: xz data damaged or cut short", 0),
            0u)
      << r.err;
}

TEST(InputsE2e, AccuracyReadsSemAndCompressedFilesAndFailsOnDamage) {
  // The same pair under the same names, plain and as SEM and xz: the same
  // table, chart and rows.
  TempDir plain;
  ASSERT_TRUE(plain.copy_in(kPairAlmanac, "almanac"));
  ASSERT_TRUE(plain.copy_in(kPairSp3, "orbits"));
  const std::vector<std::string> run = {"accuracy", "--rows", "rows.csv", "almanac", "orbits"};
  const CommandResult expected = gpsalm(plain, run);
  ASSERT_TRUE(expected.exited && expected.code == 0) << expected.describe();
  TempDir dir;
  ASSERT_TRUE(sem_into(dir, kPairAlmanac, "sem"));
  ASSERT_TRUE(compress_into(dir, "gzip", dir.file_path("sem"), "almanac"));
  ASSERT_TRUE(compress_into(dir, "xz", kPairSp3, "orbits"));
  const CommandResult r = gpsalm(dir, run);
  EXPECT_TRUE(r.exited && r.code == 0) << r.describe();
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err);
  EXPECT_EQ(dir.read_file("rows.csv"), plain.read_file("rows.csv"));
  // A damaged SP3 file: its epochs before the damage are compared, the
  // damage is said, and the run fails.
  for (const Damaged& d : kDamaged) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(write_damaged_sp3(dir, d.name, "orbits"));
    const CommandResult damaged = gpsalm(dir, {"accuracy", "almanac", "orbits"});
    EXPECT_TRUE(damaged.exited && damaged.code == 1) << damaged.describe();
    EXPECT_EQ(lines_of(damaged.err),
              std::vector<std::string>{
                  std::string("gpsalm: orbits: ended early: gzip data damaged or cut short: ") +
                  d.error});
    EXPECT_NE(damaged.out.find("Median"), std::string::npos) << damaged.out;
  }
}

}  // namespace
