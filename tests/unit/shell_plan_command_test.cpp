// `gpsalm plan`'s command line: its options read into a request, and the one
// line and exit code 2 for a value it cannot take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

// Builds the argument array the way main() receives it: the program name first, then the words,
// then a null pointer that the count leaves out. For {"plan", "--mask", "0"} the count is 4 and
// the array holds five pointers. `words` is taken by value, so adding the name leaves the caller's
// list as it was.
ParsedCommandLine parse(std::vector<std::string> words) {
  // This insert has to come before the loop below: it moves the strings, and pointers already
  // taken from c_str() could then dangle.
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

// The build must define GPSALM_DATA_DIR as a string literal. The folder has to exist, because -C
// refuses a missing one, as the "/no/such/folder" case below shows.
const std::string kDataDir = GPSALM_DATA_DIR;  // an existing directory for -C

TEST(PlanCommandLineTest, ReadsTheStartTheHoursAndTheMask) {
  struct Case {
    std::vector<std::string> words;
    bool at_given;
    int hours;
    int mask;
    std::string directory;
  };
  // The cases cover the defaults (24 hours, 10 degrees), both ends of --mask and --hours,
  // "--hours=168" beside "--hours 1", options in another order, and a leading zero: "07" gives 7.
  const Case cases[] = {
      {{"plan"}, false, 24, 10, ""},
      {{"plan", "--at", "2026-12-26 23:00:00"}, true, 24, 10, ""},
      {{"plan", "--hours", "1", "--mask", "0"}, false, 1, 0, ""},
      {{"plan", "--hours=168", "--mask=60", "-C", kDataDir}, false, 168, 60, kDataDir},
      {{"plan", "-C", kDataDir, "--mask", "07", "--at", "2024-02-29 00:10:00"}, true, 24, 7,
       kDataDir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    // An assertion that stops here, since the request means something only when the line was
    // accepted; the refusal text is printed with it.
    ASSERT_TRUE(parsed.run) << parsed.text;
    EXPECT_EQ(parsed.request.kind, CommandKind::plan);
    EXPECT_EQ(parsed.request.at_given, c.at_given);
    EXPECT_EQ(parsed.request.hours, c.hours);
    EXPECT_EQ(parsed.request.mask, c.mask);
    EXPECT_EQ(parsed.request.directory, c.directory);
  }
  // The table checks only that a time was given, so its six parts are compared here, on a leap
  // day.
  const ClockReading at = parse({"plan", "--at", "2024-02-29 00:10:05"}).request.at;
  EXPECT_EQ(at.year, 2024);
  EXPECT_EQ(at.month, 2);
  EXPECT_EQ(at.day, 29);
  EXPECT_EQ(at.hour, 0);
  EXPECT_EQ(at.minute, 10);
  EXPECT_EQ(at.second, 5);
}

TEST(PlanCommandLineTest, AValueItCannotTakeIsOneLineAndExitCodeTwo) {
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  const std::string hours = " is not a whole number of hours from 1 to 168";
  const std::string mask = " is not a whole number of degrees from 0 to 60";
  // Numbers just past each limit (0 and 169, -1 and 61) are refused, and so is text that only
  // begins with a number, such as "24h" or "1.5". 2025 has no 29 February, so that text is no time
  // at all, while 1998 is well formed and gets the message about the year instead.
  const Case cases[] = {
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
      {{"plans"}, "gpsalm: unknown command 'plans' (the commands are summary, xyz, sky and plan)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exit_code, kExitUsage);
    // The whole text is compared, so a usage block or a second line after the message would fail.
    EXPECT_EQ(parsed.text, c.line + "\n");
  }
}

TEST(PlanCommandLineTest, HelpNamesEveryOption) {
  const ParsedCommandLine help = parse({"plan", "--help"});
  // Help also leaves `run` false, so a caller has to look at the exit code to tell it from a
  // refused line.
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_code, kExitSuccess);
  for (const char* text : {"Usage: gpsalm plan", "--at 'YYYY-MM-DD HH:MM:SS'", "--hours N",
                           "--mask DEG", "-C DIR", "Date,Satellites,PDOP,HDOP,VDOP,GDOP,PRNs"}) {
    EXPECT_NE(help.text.find(text), std::string::npos) << text << "\n" << help.text;
  }
  EXPECT_NE(parse({"--help"}).text.find("plan"), std::string::npos);
}

}  // namespace
