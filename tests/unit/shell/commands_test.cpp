// The commands for scripts without a process: their command line (what is
// run, and the one line and exit code 2 for what is not), `gpsalm plan`'s
// options, the one-line form of the readers' messages, and `gpsalm sky`
// against key 1's own refresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/notes.h"
#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "platform/text_file.h"
#include "screens/plan_screen.h"
#include "screens/realtime_display.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/sky_table.h"
#include "sp3/xyz_export.h"
#include "support/scripted_platform.h"

namespace {

ParsedCommandLine parse(std::vector<std::string> words) {
  words.insert(words.begin(), "gpsalm");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(words.size()), argv.data());
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

const std::string kDataDir = GPSALM_DATA_DIR;  // an existing directory for -C

// A command line refused with `line` (without its line feed) and exit code 2.
struct Refusal {
  std::vector<std::string> words;
  std::string line;
};

void expect_refused(const Refusal& c) {
  SCOPED_TRACE(joined(c.words));
  const ParsedCommandLine parsed = parse(c.words);
  EXPECT_FALSE(parsed.run);
  EXPECT_EQ(parsed.exit_code, kExitUsage);
  EXPECT_EQ(parsed.text, c.line + "\n");
}

void expect_reading(const ClockReading& got, const ClockReading& want) {
  EXPECT_EQ(got.year, want.year);
  EXPECT_EQ(got.month, want.month);
  EXPECT_EQ(got.day, want.day);
  EXPECT_EQ(got.hour, want.hour);
  EXPECT_EQ(got.minute, want.minute);
  EXPECT_EQ(got.second, want.second);
}

// Each command's options into the request; the fields of options a command
// does not take keep their defaults (sky's own mask, that of its CSV's
// masked column, is 0 without --mask).
TEST(CommandLineTest, ReadsEachCommandWithItsOptions) {
  struct Case {
    std::vector<std::string> words;
    CommandKind kind;
    std::string directory;
    int year;
    std::vector<int> prns;
    bool at_given;
    bool csv;
    int hours;
    int mask;
  };
  constexpr int kHours = kDefaultPlanHours;
  constexpr int kMask = kDefaultMaskDegrees;
  // clang-format off
  const Case cases[] = {
      {{"summary"}, CommandKind::summary, "", 0, {}, false, false, kHours, kMask},
      {{"summary", "-C", kDataDir, "--year", "2000"}, CommandKind::summary, kDataDir, 2000, {},
       false, false, kHours, kMask},
      {{"summary", "--year=2036"}, CommandKind::summary, "", 2036, {}, false, false, kHours, kMask},
      // PRNs keep their order and repeats; -C before or after them.
      {{"xyz", "12", "5", "12"}, CommandKind::xyz, "", 0, {12, 5, 12}, false, false, kHours, kMask},
      {{"xyz", "-C", kDataDir, "07", "32", "1"}, CommandKind::xyz, kDataDir, 0, {7, 32, 1}, false,
       false, kHours, kMask},
      {{"xyz", "5", "--year", "1999", "-C", kDataDir}, CommandKind::xyz, kDataDir, 1999, {5},
       false, false, kHours, kMask},
      {{"sky"}, CommandKind::sky, "", 0, {}, false, false, kHours, 0},
      {{"sky", "--csv", "-C", kDataDir}, CommandKind::sky, kDataDir, 0, {}, false, true, kHours, 0},
      {{"sky", "--at", "2024-02-29 23:59:59"}, CommandKind::sky, "", 0, {}, true, false, kHours,
       0},
      // plan: the start, the hours and the mask.
      {{"plan"}, CommandKind::plan, "", 0, {}, false, false, kHours, kMask},
      {{"plan", "--at", "2026-12-26 23:00:00"}, CommandKind::plan, "", 0, {}, true, false, kHours,
       kMask},
      {{"plan", "--hours", "1", "--mask", "0"}, CommandKind::plan, "", 0, {}, false, false, 1, 0},
      {{"plan", "--hours=168", "--mask=60", "-C", kDataDir}, CommandKind::plan, kDataDir, 0, {},
       false, false, 168, 60},
      {{"plan", "-C", kDataDir, "--mask", "07", "--at", "2024-02-29 00:10:00"}, CommandKind::plan,
       kDataDir, 0, {}, true, false, kHours, 7},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    ASSERT_TRUE(parsed.run) << parsed.text;
    EXPECT_EQ(parsed.request.kind, c.kind);
    EXPECT_EQ(parsed.request.directory, c.directory);
    EXPECT_EQ(parsed.request.year, c.year);
    EXPECT_EQ(parsed.request.prns, c.prns);
    EXPECT_EQ(parsed.request.at_given, c.at_given);
    EXPECT_EQ(parsed.request.csv, c.csv);
    EXPECT_EQ(parsed.request.hours, c.hours);
    EXPECT_EQ(parsed.request.mask, c.mask);
  }
  expect_reading(parse({"sky", "--at", "2024-02-29 23:59:58"}).request.at,
                 {2024, 2, 29, 23, 59, 58});
  expect_reading(parse({"plan", "--at", "2024-02-29 00:10:05"}).request.at,
                 {2024, 2, 29, 0, 10, 5});
}

TEST(CommandLineTest, ABadArgumentIsOneLineNamingItAndExitCodeTwo) {
  // clang-format off
  const Refusal cases[] = {
      {{"frobnicate"}, "gpsalm: unknown command 'frobnicate' (the commands are summary, xyz, sky, plan, passes and accuracy)"},
      {{"--frob"}, "gpsalm: unknown option '--frob' (before the command only -C, --almanac, --site, --sp3 and --horizon; the others come after it: summary, xyz, sky, plan, passes or accuracy)"},
      {{"--year", "2020", "summary"}, "gpsalm: unknown option '--year' (before the command only -C, --almanac, --site, --sp3 and --horizon; the others come after it: summary, xyz, sky, plan, passes or accuracy)"},
      {{"summary", "--frob"}, "gpsalm: The following argument was not expected: --frob"},
      {{"summary", "extra"}, "gpsalm: The following argument was not expected: extra"},
      {{"summary", "--year", "1998"}, "gpsalm: --year: '1998' is not a year from 1999 to 2036"},
      {{"summary", "--year", "2037"}, "gpsalm: --year: '2037' is not a year from 1999 to 2036"},
      {{"xyz", "1", "--year", "20x5"}, "gpsalm: --year: '20x5' is not a year from 1999 to 2036"},
      {{"summary", "-C", "/no/such/folder"}, "gpsalm: -C: Directory does not exist: /no/such/folder"},
      {{"xyz"}, "gpsalm: PRN is required"},
      {{"xyz", "5", "0"}, "gpsalm: PRN: '0' is not a PRN from 1 to 32"},
      {{"xyz", "33"}, "gpsalm: PRN: '33' is not a PRN from 1 to 32"},
      {{"xyz", "-5"}, "gpsalm: PRN: '-5' is not a PRN from 1 to 32"},
      // The menu takes "7x" as 7; an argument is taken whole or not at all.
      {{"xyz", "7x"}, "gpsalm: PRN: '7x' is not a PRN from 1 to 32"},
      {{"sky", "--at", "2025-02-29 12:00:00"},
       "gpsalm: --at: '2025-02-29 12:00:00' is not a time written 'YYYY-MM-DD HH:MM:SS'"},
      {{"sky", "--at", "2025-08-11"},
       "gpsalm: --at: '2025-08-11' is not a time written 'YYYY-MM-DD HH:MM:SS'"},
      {{"sky", "--at", "2040-01-01 00:00:00"}, "gpsalm: --at: year 2040 is outside 1999 to 2036"},
      {{"sky", "--year", "2025"}, "gpsalm: The following arguments were not expected: 2025 --year"},
  };
  // clang-format on
  for (const Refusal& c : cases) expect_refused(c);
  // A value left out: CLI11's own message, made one line.
  const ParsedCommandLine missing = parse({"summary", "--year"});
  EXPECT_EQ(missing.exit_code, kExitUsage);
  EXPECT_EQ(missing.text.find('\n'), missing.text.size() - 1) << missing.text;
  EXPECT_EQ(missing.text.rfind("gpsalm: --year", 0), 0u) << missing.text;
}

// ---------------------------------------------------------------- numbers

// A reader of numbers a user types: an option or argument of the command
// line, or a prompt of the menu. It gives the number it took, or nothing for
// a refusal.
struct NumberReader {
  const char* name;  // the option as its refusal names it; a prompt's name
  std::function<std::optional<double>(const std::string& text)> read;
};

// The command-line reader of the number written `text` + `suffix` after
// `before`: the value the request holds, or nothing after checking that the
// refusal is the program's one line naming the option and the text.
NumberReader option_reader(const char* name, const std::vector<std::string>& before,
                           const std::string& suffix, const std::vector<std::string>& after,
                           double (*value)(const CommandRequest&)) {
  return {name, [=](const std::string& text) -> std::optional<double> {
            std::vector<std::string> words = before;
            words.push_back(text + suffix);
            words.insert(words.end(), after.begin(), after.end());
            const ParsedCommandLine parsed = parse(words);
            if (parsed.run) return value(parsed.request);
            EXPECT_EQ(parsed.exit_code, kExitUsage);
            EXPECT_EQ(parsed.text.rfind("gpsalm: " + std::string(name) + ": '" + text + "'", 0), 0u)
                << parsed.text;
            EXPECT_EQ(parsed.text.find('\n'), parsed.text.size() - 1) << parsed.text;
            return std::nullopt;
          }};
}

// Every number a user gives, on the command line and at the menu's prompts,
// is decimal: leading zeros are allowed and change nothing; no octal (CLI11's
// own conversion reads "010" as 8 and refuses "08"), no hexadecimal. Each
// reader keeps its own range and form (the prompts take their own answers).
TEST(DecimalNumbersTest, EveryNumericOptionAndPromptReadsDecimal) {
  const NumberReader xyz_prn = option_reader("PRN", {"xyz"}, "", {}, [](const CommandRequest& r) {
    return r.prns.size() == 1 ? static_cast<double>(r.prns[0]) : -1.0;
  });
  const NumberReader summary_year =
      option_reader("--year", {"summary", "--year"}, "", {},
                    [](const CommandRequest& r) { return static_cast<double>(r.year); });
  const NumberReader xyz_year =
      option_reader("--year", {"xyz", "5", "--year"}, "", {},
                    [](const CommandRequest& r) { return static_cast<double>(r.year); });
  const NumberReader hours =
      option_reader("--hours", {"plan", "--hours"}, "", {},
                    [](const CommandRequest& r) { return static_cast<double>(r.hours); });
  const NumberReader mask =
      option_reader("--mask", {"plan", "--mask"}, "", {},
                    [](const CommandRequest& r) { return static_cast<double>(r.mask); });
  const NumberReader threads = option_reader(
      "-j", {"accuracy", "-j"}, "", {"a.txt"},
      [](const CommandRequest& r) { return static_cast<double>(r.accuracy.threads); });
  const NumberReader max_age =
      option_reader("--max-age", {"accuracy", "--max-age"}, "", {"a.txt"},
                    [](const CommandRequest& r) { return r.accuracy.max_age_days; });
  // The first of two edges.
  const NumberReader bins = option_reader(
      "--bins", {"accuracy", "--bins"}, ",500", {"a.txt"}, [](const CommandRequest& r) {
        return r.accuracy.edges.size() == 2 ? r.accuracy.edges[0] : -1e9;
      });
  const NumberReader mask_prompt{"key 3's mask prompt",
                                 [](const std::string& text) -> std::optional<double> {
                                   const int answer = parse_mask_answer(text.c_str());
                                   if (answer < 0) return std::nullopt;
                                   return answer;
                                 }};
  // Key 9 takes the PRN from 1 to 32 that the answer starts with.
  const NumberReader prn_prompt{"key 9's PRN prompt",
                                [](const std::string& text) -> std::optional<double> {
                                  const int answer = parse_prn_answer(text.c_str());
                                  if (answer < kFirstXyzPrn || answer > kLastXyzPrn) {
                                    return std::nullopt;
                                  }
                                  return answer;
                                }};
  const std::optional<double> refused;
  const struct {
    const NumberReader& reader;
    const char* text;
    std::optional<double> value;
    // clang-format off
  } cases[] = {
      {xyz_prn, "012", 12},        {xyz_prn, "031", 31},  {xyz_prn, "08", 8},
      {xyz_prn, "010", 10},        {xyz_prn, "0x10", refused}, {xyz_prn, "1e1", refused},
      {prn_prompt, "012", 12},     {prn_prompt, "031", 31},    {prn_prompt, "08", 8},
      {prn_prompt, "010", 10},     {prn_prompt, "0x10", refused},
      {summary_year, "02026", 2026}, {summary_year, "2026", 2026},
      {summary_year, "0x7E9", refused},  // 2025 in hexadecimal
      {summary_year, "03720", refused},  // 2000 in octal
      {xyz_year, "02026", 2026},   {xyz_year, "0001999", 1999},
      {hours, "010", 10},          {hours, "08", 8},           {hours, "024", 24},
      {hours, "0250", refused},    // 168 in octal
      {mask, "010", 10},           {mask, "08", 8},            {mask, "060", 60},
      {mask, "00", 0},             {mask, "070", refused},     {mask, "0x10", refused},
      {mask_prompt, "010", 10},    {mask_prompt, "08", 8},     {mask_prompt, "060", 60},
      {mask_prompt, "00", 0},      {mask_prompt, "070", refused}, {mask_prompt, "0x10", refused},
      {threads, "010", 10},        {threads, "08", 8},         {threads, "0256", 256},
      {threads, "0400", refused},  // 256 in octal
      {threads, "0x10", refused},
      {max_age, "010", 10},        {max_age, "08", 8},         {max_age, "010.5", 10.5},
      {max_age, "0x10", refused},  {max_age, "1e2", refused},
      {bins, "010", 10},           {bins, "-010", -10},        {bins, "08", 8},
      {bins, "0x10", refused},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader.name) + " '" + c.text + "'");
    EXPECT_EQ(c.reader.read(c.text), c.value);
  }
}

// An option that takes one value, given twice: one line naming it, exit
// code 2, whichever the values (CLI11 says "At Most 1 required but received 2").
TEST(CommandLineTest, AnOptionGivenTwiceIsOneLineNamingIt) {
  const std::string twice = ": given more than once";
  const Refusal cases[] = {
      {{"summary", "--year", "2026", "--year", "2026"}, "gpsalm: --year" + twice},
      {{"summary", "--year=2000", "--year", "2001"}, "gpsalm: --year" + twice},
      {{"summary", "-C", kDataDir, "-C", kDataDir}, "gpsalm: -C" + twice},
      {{"xyz", "5", "--year", "2026", "7", "--year", "2027"}, "gpsalm: --year" + twice},
      {{"sky", "--at", "2026-12-24 12:00:00", "--at", "2026-12-24 13:00:00"},
       "gpsalm: --at" + twice},
      {{"plan", "--mask", "10", "--mask", "20"}, "gpsalm: --mask" + twice},
      {{"plan", "--hours", "1", "--mask", "5", "--hours", "2"}, "gpsalm: --hours" + twice},
      {{"plan", "-C", kDataDir, "-C", kDataDir}, "gpsalm: -C" + twice},
      {{"accuracy", "-j", "2", "-j", "3", "a.txt"}, "gpsalm: -j" + twice},
      {{"accuracy", "--max-age", "30", "--max-age", "40", "a.txt"}, "gpsalm: --max-age" + twice},
      {{"accuracy", "--bins", "-5,5", "--bins", "-7,7", "a.txt"}, "gpsalm: --bins" + twice},
      {{"accuracy", "--rows", "r.csv", "--rows", "s.csv", "a.txt"}, "gpsalm: --rows" + twice},
      {{"accuracy", "--histograms", "h", "--histograms", "h", "a"}, "gpsalm: --histograms" + twice},
      {{"accuracy", "-C", kDataDir, "-C", kDataDir, "a.txt"}, "gpsalm: -C" + twice},
      // A value refused is named first, as it would be alone.
      {{"plan", "--mask", "10", "--mask", "99"},
       "gpsalm: --mask: '99' is not a whole number of degrees from 0 to 60"},
  };
  for (const Refusal& c : cases) expect_refused(c);
  // PRNs and FILEs are many values; a flag given twice is the flag.
  EXPECT_EQ(parse({"xyz", "5", "5"}).request.prns, (std::vector<int>{5, 5}));
  EXPECT_TRUE(parse({"sky", "--csv", "--csv"}).run);
  EXPECT_EQ(parse({"accuracy", "a", "a"}).request.accuracy.files.size(), 2u);
}

// -C and the input files' names, before the command's name or after it, or
// alone for the interactive program.
TEST(CommandLineTest, InputOptionsBeforeOrAfterTheCommand) {
  struct Case {
    std::vector<std::string> words;
    bool interactive;
    CommandKind kind;  // when not interactive
    std::string directory;
    InputNames inputs;
  };
  const InputNames fixed;
  const InputNames given{"current.al3", "my site.txt", "/data/IGS0OPSFIN.SP3.gz", ""};
  const InputNames horizon{kAlmanacFileName, kSiteFileName, kSp3FileName, "roof horizon.txt"};
  const std::vector<std::string> given_words = {"--almanac", "current.al3", "--site", "my site.txt",
                                                "--sp3=/data/IGS0OPSFIN.SP3.gz"};
  auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  // clang-format off
  const Case cases[] = {
      {{"-C", kDataDir}, true, CommandKind::summary, kDataDir, fixed},
      {with({"-C", kDataDir}, given_words), true, CommandKind::summary, kDataDir, given},
      {{"--almanac", "current.al3"}, true, CommandKind::summary, "",
       InputNames{"current.al3", kSiteFileName, kSp3FileName, ""}},
      {{"--horizon", "roof horizon.txt"}, true, CommandKind::summary, "", horizon},
      {{"passes"}, false, CommandKind::passes, "", fixed},
      {{"--horizon", "roof horizon.txt", "passes"}, false, CommandKind::passes, "", horizon},
      {with({"plan"}, given_words), false, CommandKind::plan, "", given},
      {with(given_words, {"plan"}), false, CommandKind::plan, "", given},
      {{"--almanac", "current.al3", "plan", "--site", "my site.txt", "-C", kDataDir,
        "--sp3", "/data/IGS0OPSFIN.SP3.gz"},
       false, CommandKind::plan, kDataDir, given},
      {{"-C", kDataDir, "summary", "--year", "2020"}, false, CommandKind::summary, kDataDir,
       fixed},
      {with({"xyz", "5"}, given_words), false, CommandKind::xyz, "", given},
      {with(given_words, {"sky", "--csv"}), false, CommandKind::sky, "", given},
      {{"-C", kDataDir, "accuracy", "a.txt"}, false, CommandKind::accuracy, kDataDir, fixed},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    ASSERT_TRUE(parsed.run) << parsed.text;
    EXPECT_EQ(parsed.interactive, c.interactive);
    if (!c.interactive) {
      EXPECT_EQ(parsed.request.kind, c.kind);
    }
    EXPECT_EQ(parsed.request.directory, c.directory);
    EXPECT_EQ(parsed.request.inputs.almanac, c.inputs.almanac);
    EXPECT_EQ(parsed.request.inputs.site, c.inputs.site);
    EXPECT_EQ(parsed.request.inputs.sp3, c.inputs.sp3);
    EXPECT_EQ(parsed.request.inputs.horizon, c.inputs.horizon);
  }
  EXPECT_EQ(parse({"plan", "--year", "2020"}).exit_code, kExitUsage);

  const std::string twice = ": given more than once";
  // clang-format off
  const Refusal refusals[] = {
      // Before and after the command's name count as one.
      {{"--almanac", "a", "plan", "--almanac", "b"}, "gpsalm: --almanac" + twice},
      {{"-C", kDataDir, "summary", "-C", kDataDir}, "gpsalm: -C" + twice},
      {{"-C", kDataDir, "accuracy", "-C", kDataDir, "a.txt"}, "gpsalm: -C" + twice},
      {{"--sp3", "a", "--sp3", "b"}, "gpsalm: --sp3" + twice},
      {{"xyz", "5", "--site", "a", "--site", "b"}, "gpsalm: --site" + twice},
      {{"--horizon", "a", "plan", "--horizon", "b"}, "gpsalm: --horizon" + twice},
      {{"--almanac="}, "gpsalm: --almanac: 1 required FILE missing"},
      {{"sky", "--site", ""}, "gpsalm: --site: the file name is empty"},
      {{"-C", "/no/such/folder"}, "gpsalm: -C: Directory does not exist: /no/such/folder"},
      // accuracy reads its files as FILE... alone.
      {{"--almanac", "a.al3", "accuracy", "b.sp3"},
       "gpsalm: --almanac: not taken by accuracy, which reads the files given as FILE..."},
      {{"accuracy", "--sp3", "b.sp3", "a.al3"},
       "gpsalm: The following argument was not expected: --sp3"},
      {{"--almanac", "a", "frobnicate"}, "gpsalm: The following argument was not expected: frobnicate"},
  };
  // clang-format on
  for (const Refusal& c : refusals) expect_refused(c);
}

// Words of the command line in a refusal are shown as the screen shows file
// text: a line break or an escape code cannot split the line or reach the
// terminal.
TEST(CommandLineTest, ARefusalShowsControlCharactersOfItsWordsAsQuestionMarks) {
  const Refusal cases[] = {
      {{"summary", "-C", "/no/such\nfolder"},
       "gpsalm: -C: Directory does not exist: /no/such?folder"},
      {{"fr\x1b]0;x\aob"},
       "gpsalm: unknown command 'fr?]0;x?ob' (the commands are summary, xyz, sky, plan, passes "
       "and accuracy)"},
      {{"xyz", "5\n6"}, "gpsalm: PRN: '5?6' is not a PRN from 1 to 32"},
      {{"plan", "--at", "2026-12-24\t12:00:00"},
       "gpsalm: --at: '2026-12-24 12:00:00' is not a time written 'YYYY-MM-DD HH:MM:SS'"},
  };
  for (const Refusal& c : cases) expect_refused(c);
}

TEST(CommandLineTest, HelpAndVersionGoToStandardOutputWithExitCodeZero) {
  // --version alone or after any command, its other arguments aside.
  // clang-format off
  const std::vector<std::vector<std::string>> version_lines = {
      {"--version"},         {"summary", "--version"}, {"xyz", "--version"},
      {"xyz", "5", "--version"}, {"sky", "--csv", "--version"}, {"plan", "--version"}};
  // clang-format on
  for (const std::vector<std::string>& line : version_lines) {
    SCOPED_TRACE(line.front());
    const ParsedCommandLine version = parse(line);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exit_code, kExitSuccess);
    EXPECT_EQ(version.text.rfind("gpsalm ", 0), 0u) << version.text;
    EXPECT_EQ(version.text.find('\n'), version.text.size() - 1);
  }

  const ParsedCommandLine program = parse({"--help"});
  EXPECT_EQ(program.exit_code, kExitSuccess);
  for (const char* text : {"Usage: gpsalm", "summary", "xyz", "sky", "With no command",
                           "--almanac FILE", "--site FILE", "--sp3 FILE", "-C DIR"}) {
    EXPECT_NE(program.text.find(text), std::string::npos) << text << "\n" << program.text;
  }
  // Each command's help says how the almanac's weeks resolve by default.
  for (const char* command : {"summary", "xyz"}) {
    const ParsedCommandLine help = parse({command, "--help"});
    EXPECT_EQ(help.exit_code, kExitSuccess);
    EXPECT_NE(help.text.find(std::string("Usage: gpsalm ") + command), std::string::npos);
    EXPECT_NE(help.text.find("(default: the year of sp3.txt's\n"), std::string::npos) << help.text;
    EXPECT_NE(help.text.find("-C DIR"), std::string::npos);
  }
  const ParsedCommandLine sky = parse({"sky", "-h"});
  EXPECT_NE(sky.text.find("--at 'YYYY-MM-DD HH:MM:SS'"), std::string::npos) << sky.text;
  EXPECT_NE(sky.text.find("--csv"), std::string::npos);
}

TEST(CommandLineTest, ClockTextIsARealDateAndTime) {
  const struct {
    const char* text;
    bool accepted;
    // clang-format off
  } cases[] = {
      {"2025-08-11 12:00:00", true},
      {"1999-01-01 00:00:00", true},
      {"2036-12-31 23:59:59", true},
      {"2024-02-29 00:00:00", true},   // leap year
      {"2000-02-29 00:00:00", true},   // divisible by 400
      {"2100-02-29 00:00:00", false},  // divisible by 100 only
      {"1900-02-29 00:00:00", false},  // divisible by 100 only
      {"2100-02-28 23:59:59", true},
      {"2100-03-01 00:00:00", true},
      {"2400-02-29 00:00:00", true},   // divisible by 400
      {"2025-02-29 00:00:00", false},
      {"2025-04-31 00:00:00", false},
      {"2025-13-01 00:00:00", false},
      {"2025-00-10 00:00:00", false},
      {"2025-08-00 00:00:00", false},
      {"2025-08-11 24:00:00", false},
      {"2025-08-11 12:60:00", false},
      {"2025-08-11 12:00:60", false},
      {"2025-8-11 12:00:00", false},
      {"2025-08-11T12:00:00", false},
      {"2025-08-11 12:00:00 ", false},
      {"2025-08-11 12:00", false},
      {"+025-08-11 12:00:00", false},
      {"", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    ClockReading reading{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(parse_clock_text(c.text, &reading), c.accepted) << c.text;
    if (!c.accepted) {
      EXPECT_EQ(reading.year, 1) << c.text;
    }
  }
}

// ---------------------------------------------------------------- plan

TEST(PlanCommandLineTest, AValueItCannotTakeIsOneLineAndExitCodeTwo) {
  const std::string hours = " is not a whole number of hours from 1 to 168";
  const std::string mask = " is not a whole number of degrees from 0 to 60";
  // clang-format off
  const Refusal cases[] = {
      {{"plan", "--hours", "0"}, "gpsalm: --hours: '0'" + hours},
      {{"plan", "--hours", "169"}, "gpsalm: --hours: '169'" + hours},
      {{"plan", "--hours", "-3"}, "gpsalm: --hours: '-3'" + hours},
      {{"plan", "--hours", "1.5"}, "gpsalm: --hours: '1.5'" + hours},
      {{"plan", "--hours", "24h"}, "gpsalm: --hours: '24h'" + hours},
      {{"plan", "--mask", "61"}, "gpsalm: --mask: '61'" + mask},
      {{"plan", "--mask", "-1"}, "gpsalm: --mask: '-1'" + mask},
      {{"plan", "--mask", "7.5"}, "gpsalm: --mask: '7.5'" + mask},
      {{"plan", "--at", "2025-02-29 12:00:00"},
       "gpsalm: --at: '2025-02-29 12:00:00' is not a time written 'YYYY-MM-DD HH:MM:SS'"},
      {{"plan", "--at", "1998-12-31 23:59:59"}, "gpsalm: --at: year 1998 is outside 1999 to 2036"},
      {{"plan", "--csv"}, "gpsalm: The following argument was not expected: --csv"},
      {{"plan", "-C", "/no/such/folder"}, "gpsalm: -C: Directory does not exist: /no/such/folder"},
      {{"plans"}, "gpsalm: unknown command 'plans' (the commands are summary, xyz, sky, plan, passes and accuracy)"},
  };
  // clang-format on
  for (const Refusal& c : cases) expect_refused(c);
}

TEST(PlanCommandLineTest, HelpNamesEveryOption) {
  const ParsedCommandLine help = parse({"plan", "--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_code, kExitSuccess);
  for (const char* text : {"Usage: gpsalm plan", "--at 'YYYY-MM-DD HH:MM:SS'", "--hours N",
                           "--mask DEG", "-C DIR", "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs"}) {
    EXPECT_NE(help.text.find(text), std::string::npos) << text << "\n" << help.text;
  }
  EXPECT_NE(parse({"--help"}).text.find("plan"), std::string::npos);
}

TEST(CommandFailureTest, TheScreenMessageBecomesOneLineNamingTheFile) {
  const struct {
    const char* file;
    const char* message;
    const char* directory;
    const char* line;
  } cases[] = {
      {"ALMANAC.TXT", "\r\n< ALMANAC.TXT > File Not Found, Please see < _README_.TXT >\r\n", "",
       "gpsalm: ALMANAC.TXT: < ALMANAC.TXT > File Not Found, Please see < _README_.TXT >"},
      {"SITE.TXT", "\r\nExpecting User LAT\r\n", "/data/d1",
       "gpsalm: /data/d1/SITE.TXT: Expecting User LAT"},
      {"SITE.TXT", "\r\nExpecting User LAT\r\n", "/data/d1/",
       "gpsalm: /data/d1/SITE.TXT: Expecting User LAT"},
      {"ALMANAC.TXT",
       "Could not find <:> with <week> in ALMANAC FILE\r\nPerhaps the ALMANAC File is corrupted "
       "!!\r\n\r\n",
       "",
       "gpsalm: ALMANAC.TXT: Could not find <:> with <week> in ALMANAC FILE; Perhaps the ALMANAC "
       "File is corrupted !!"},
      {"SUMM_LLA.CSV", "\nCould not write SUMM_LLA.CSV, aborting program", "d",
       "gpsalm: d/SUMM_LLA.CSV: Could not write SUMM_LLA.CSV, aborting program"},
      {"ALMANAC.TXT", "\r\nNO < week > keyword found for PRN 100% ...", "",
       "gpsalm: ALMANAC.TXT: NO < week > keyword found for PRN 100% ..."},
      {"", "standard output: No space left on device", "d",
       "gpsalm: standard output: No space left on device"},
      // -C's folder and the message as the screen shows file text.
      {"SITE.TXT", "\r\nExpecting User LAT\r\n", "d\nx",
       "gpsalm: d?x/SITE.TXT: Expecting User LAT"},
      {"SITE.TXT", "\r\nExpecting User LAT\r\n", "d\x1b[2J\tx/",
       "gpsalm: d?[2J x/SITE.TXT: Expecting User LAT"},
      {"sp3.txt", "\r\nbad \x1b[31m line\r\n", "", "gpsalm: sp3.txt: bad ?[31m line"},
      // A file given by name: relative ones under -C's folder, absolute ones as given.
      {"my site.txt", "\r\nExpecting User LAT\r\n", "/data/d1",
       "gpsalm: /data/d1/my site.txt: Expecting User LAT"},
      {"/srv/gps/site.txt", "\r\nExpecting User LAT\r\n", "/data/d1",
       "gpsalm: /srv/gps/site.txt: Expecting User LAT"},
      {"orbits\n.sp3.gz", "ended early: gzip data damaged or cut short: truncated gzip input", "",
       "gpsalm: orbits?.sp3.gz: ended early: gzip data damaged or cut short: truncated gzip "
       "input"},
  };
  for (const auto& c : cases) {
    const Failure failure = make_failure(FailureKind::fatal_error, c.file, c.message);
    EXPECT_EQ(failure_line(failure, c.directory), c.line);
  }
}

// ---------------------------------------------------------------- sky

// The example almanac and site, read by the readers into the session, the
// site's ECEF set.
class SkyTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_reset();
    TextFile* almanac = open_text_file(GPSALM_EXAMPLES_DIR "/ALMANAC.TXT", "r");
    ASSERT_NE(almanac, nullptr);
    AlmanacReading reading = read_almanac(almanac, 2026, console_note_sink());
    close_text_file(almanac);
    ASSERT_FALSE(failed(reading.failure));
    session_.almanac = reading.table;
    session_.almanac_findings = reading.findings;
    TextFile* site_file = open_text_file(GPSALM_EXAMPLES_DIR "/SITE.TXT", "r");
    ASSERT_NE(site_file, nullptr);
    SiteReading site = read_site_stream(site_file);
    close_text_file(site_file);
    ASSERT_FALSE(failed(site.failure));
    session_.site = site.site;
    session_.site_findings = site.findings;
    session_.site.ecef = geodetic_to_ecef(session_.site.position);
    scripted_take_output();
  }

  Session session_;
};

// Key 1's refresh of `session` at `clock` as the scripted platform records
// it, without the frame's mark.
std::string key1_refresh(const Session& session, int64_t clock, bool* drawn) {
  scripted_take_output();
  *drawn = draw_realtime_refresh(session, clock);
  std::string shown = scripted_take_output();
  if (!shown.empty() && shown[0] == '\f') shown.erase(0, 1);
  return shown;
}

TEST_F(SkyTableTest, TextIsKey1sRefreshWithoutTheKeyHint) {
  // The example almanac's toa is 2026-12-24 16:38:24 GPS: its day, half a
  // day before, just inside and outside the 7-day warning, and a year on.
  const int64_t clocks[] = {
      calendar_seconds(2026, 12, 24, 12, 0, 0),  calendar_seconds(2026, 12, 24, 4, 17, 31),
      calendar_seconds(2026, 12, 31, 16, 37, 0), calendar_seconds(2027, 1, 1, 0, 0, 0),
      calendar_seconds(2026, 12, 16, 8, 0, 0),   calendar_seconds(2027, 12, 24, 12, 0, 0),
  };
  for (int64_t clock : clocks) {
    SCOPED_TRACE(calendar_text(clock).text);
    bool drawn = false;
    std::string expected = key1_refresh(session_, clock, &drawn);
    ASSERT_TRUE(drawn);
    const std::string hint = "   - any Key to Quit";
    const size_t at = expected.find(hint);
    ASSERT_NE(at, std::string::npos) << expected;
    expected.erase(at, hint.size());
    const SkyTable table = compute_sky_table(session_, clock);
    ASSERT_TRUE(table.view.computed);
    EXPECT_EQ(sky_table_text(table), expected + "\n");
  }
}

// The rows of a text or a CSV table, as numbers: prn, azimuth, elevation,
// east, north, up, range.
std::vector<std::vector<double>> table_rows(const std::string& text, const char* format) {
  std::vector<std::vector<double>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    int prn = 0;
    std::vector<double> v(6);
    if (std::sscanf(text.substr(start, end - start).c_str(), format, &prn, &v[0], &v[1], &v[2],
                    &v[3], &v[4], &v[5]) == 7) {
      v.insert(v.begin(), prn);
      rows.push_back(v);
    }
    start = end + 1;
  }
  return rows;
}

TEST_F(SkyTableTest, CsvRowsAreTheTextRowsWithMoreDecimals) {
  const SkyTable table = compute_sky_table(session_, calendar_seconds(2026, 12, 24, 12, 0, 0));
  const auto listed = static_cast<size_t>(table.view.above_horizon);
  ASSERT_GT(listed, 4u);
  const std::string csv = sky_table_csv(table);
  ASSERT_EQ(
      csv.rfind("prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked\n", 0),
      0u)
      << csv;
  const auto from_csv = table_rows(csv, "%d,%lf,%lf,%lf,%lf,%lf,%lf");
  const auto from_text = table_rows(sky_table_text(table), "%d %lf %lf %lf %lf %lf %lf");
  ASSERT_EQ(from_csv.size(), listed);
  ASSERT_EQ(from_text.size(), listed);
  // The text rounds angles to 0.01 degree and distances to 1 km, the CSV to
  // 0.0001 degree and 0.001 km: the two differ by at most the sum of half of each.
  const double tolerance[7] = {0.0, 0.00505, 0.00505, 0.5005, 0.5005, 0.5005, 0.5005};
  for (size_t row = 0; row < from_csv.size(); ++row) {
    for (size_t column = 0; column < 7; ++column) {
      EXPECT_NEAR(from_csv[row][column], from_text[row][column], tolerance[column])
          << "row " << row << ", column " << column;
    }
  }
}

// The health column is the almanac's number (the example's PRN 10 has 63);
// masked, with no mask and no horizon, is 0 for every satellite above the
// horizon, and with a mask 1 exactly for those at or below it.
TEST_F(SkyTableTest, CsvHealthIsTheAlmanacsAndMaskedFollowsTheMask) {
  const int64_t clock = calendar_seconds(2026, 12, 24, 12, 0, 0);
  for (const int mask : {0, 10, 40}) {
    SCOPED_TRACE("mask " + std::to_string(mask));
    SkyMask sky_mask;
    sky_mask.elevation_deg = mask;
    const SkyTable table = compute_sky_table(session_, clock, sky_mask);
    const std::string csv = sky_table_csv(table);
    std::map<int, int16_t> health;
    for (int i = 0; i < session_.almanac.count; ++i) {
      health[session_.almanac.records[i].prn] = session_.almanac.records[i].health;
    }
    ASSERT_EQ(health.at(10), 63);
    int rows = 0;
    int masked_rows = 0;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      int prn = 0;
      double azimuth = 0.0;
      double elevation = 0.0;
      int row_health = -1;
      int masked = -1;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%*f,%*f,%*f,%*f,%d,%d", &prn, &azimuth,
                            &elevation, &row_health, &masked),
                5)
          << line;
      ++rows;
      EXPECT_EQ(row_health, health.at(prn)) << line;
      EXPECT_EQ(masked, elevation <= mask ? 1 : 0) << line;
      masked_rows += masked;
    }
    EXPECT_EQ(rows, table.view.above_horizon);
    if (mask == 10) {
      EXPECT_EQ(masked_rows, 4);  // 10, 17, 27 and 28, as the sky plot's golden file lists them
    }
  }
}

TEST_F(SkyTableTest, ASiteOnThePolarAxisFailsAtTheFirstRecordAsKey1Does) {
  session_.site.ecef = EcefPosition{0.0, 0.0, 6356752.0};
  const int64_t clock = calendar_seconds(2026, 12, 24, 12, 0, 0);
  const SkyTable table = compute_sky_table(session_, clock);
  EXPECT_FALSE(table.view.computed);
  EXPECT_EQ(table.view.above_horizon, 0);
  EXPECT_EQ(table.view.failed_prn, session_.almanac.records[0].prn);
  bool drawn = true;
  const std::string shown = key1_refresh(session_, clock, &drawn);
  EXPECT_FALSE(drawn);
  char failure[64];
  std::snprintf(failure, sizeof failure, "Sat AzEl failed for PRN %2d", table.view.failed_prn);
  EXPECT_NE(shown.find(failure), std::string::npos) << shown;
}

}  // namespace

namespace {

TEST(AccuracyCommandLineTest, ReadsItsOptionsAndFilesIntoTheRequest) {
  const ParsedCommandLine parsed =
      parse({"accuracy", "-j", "3", "--max-age", "30.5", "--bins", "-5,0,5", "--rows", "r.csv",
             "--histograms", "h.csv", "a.txt", "b.sp3"});
  ASSERT_TRUE(parsed.run) << parsed.text;
  EXPECT_EQ(parsed.request.kind, CommandKind::accuracy);
  const AccuracyRequest& a = parsed.request.accuracy;
  EXPECT_FALSE(a.merge);
  EXPECT_EQ(a.threads, 3);
  EXPECT_EQ(a.max_age_days, 30.5);
  EXPECT_EQ(a.edges, (std::vector<double>{-5, 0, 5}));
  EXPECT_EQ(a.rows, "r.csv");
  EXPECT_EQ(a.histograms, "h.csv");
  EXPECT_EQ(a.files, (std::vector<std::string>{"a.txt", "b.sp3"}));
  // The defaults: the machine's cores, 400 days, the default edges.
  const AccuracyRequest plain = parse({"accuracy", "a.txt"}).request.accuracy;
  EXPECT_EQ(plain.threads, 0);
  EXPECT_EQ(plain.max_age_days, 0.0);
  EXPECT_TRUE(plain.edges.empty());
  const ParsedCommandLine merge = parse({"accuracy", "--merge", "--bins", "-7,7", "h.csv"});
  ASSERT_TRUE(merge.run) << merge.text;
  EXPECT_TRUE(merge.request.accuracy.merge);
}

}  // namespace
