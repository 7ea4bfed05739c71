// Almanac records whose ID is no PRN (99999, 17.9) or a PRN read before (PRN 4
// twice), against the real program: named on the menu in red below the site
// block and on the commands' standard error, and used by none of the
// commands: each writes what it writes for the file without those records.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/command_runner.h"
#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"

namespace {

using e2e::kMenuLast;

const std::vector<std::string> kFindings = {
    "ALMANAC.TXT record 3, ID \"99999\": not a PRN (1-32, 193-202), not used",
    "ALMANAC.TXT record 6, ID \"17.9\": not a PRN (1-32, 193-202), not used",
    "ALMANAC.TXT record 32, ID \"04\": PRN 4 already read (record 4), not used",
};

// The example almanac's 31 records, each from its "********" line.
std::vector<std::string> example_records() {
  const std::string text = e2e::read_example("ALMANAC.TXT");
  std::vector<std::string> records;
  size_t start = text.find("********");
  while (start != std::string::npos) {
    const size_t next = text.find("\n********", start);
    const size_t end = (next == std::string::npos) ? text.size() : next + 1;
    records.push_back(text.substr(start, end - start));
    start = (next == std::string::npos) ? next : next + 1;
  }
  return records;
}

std::string with_id(std::string record, const std::string& id) {
  const size_t colon = record.find("ID:") + 3;
  record.replace(colon, record.find('\n', colon) - colon, "                         " + id);
  return record;
}

// The example almanac with record 3's ID 99999, record 6's 17.9 and PRN 4's
// record once more at the end (32 records).
std::string faulty_almanac() {
  std::vector<std::string> records = example_records();
  const std::string prn4 = records.at(3);
  records.at(2) = with_id(records.at(2), "99999");
  records.at(5) = with_id(records.at(5), "17.9");
  std::string text;
  for (const std::string& record : records) text += record;
  return text + "\n" + prn4;
}

// The example almanac without records 3 and 6: what the commands must use.
std::string usable_almanac() {
  const std::vector<std::string> records = example_records();
  std::string text;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i != 2 && i != 5) text += records[i];
  }
  return text;
}

bool write_folder(const e2e::TempDir& dir, const std::string& almanac) {
  return dir.write_file("ALMANAC.TXT", almanac) && dir.copy_in(e2e::kExampleDir + "/SITE.TXT") &&
         dir.copy_in(e2e::kExampleDir + "/sp3.txt");
}

TEST(AlmanacIdsE2e, TheMenuNamesTheRecordsLeftOutInRed) {
  e2e::TempDir dir;
  ASSERT_TRUE(write_folder(dir, faulty_almanac()));
  e2e::RunOptions options = e2e::example_clock();
  options.rows = 30;
  e2e::PtyProcess p(dir, options);
  ASSERT_TRUE(p.wait_for_text(kMenuLast)) << p.dump();
  const std::string screen = p.screen_text();
  const std::optional<e2e::ScreenPos> ecef = p.screen().find("Site ECEF XYZ:");
  ASSERT_TRUE(ecef.has_value()) << screen;
  EXPECT_EQ(p.screen_line(ecef->row + 1), "") << screen;
  for (size_t i = 0; i < kFindings.size(); ++i) {
    const int row = ecef->row + 2 + static_cast<int>(i);
    EXPECT_EQ(p.screen_line(row), kFindings[i]) << screen;
    EXPECT_EQ(p.colour_at(row, 0), e2e::kRed) << kFindings[i];
  }
  EXPECT_EQ(p.bell_count(), 1);
  // The reader's own note still counts every record read.
  EXPECT_NE(p.transcript().find("with 32 satellite(s)."), std::string::npos) << p.dump();
  p.send("\x1b");
  const e2e::ExitStatus status = p.wait_for_exit();
  EXPECT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, 0);
}

struct CommandCase {
  std::vector<std::string> args;
  std::vector<std::string> files;  // the reports it writes
};

TEST(AlmanacIdsE2e, TheCommandsUseOnlyTheUsableRecordsAndSaySo) {
  const CommandCase cases[] = {
      {{"sky", "--at", "2026-12-24 12:00:00"}, {}},
      {{"sky", "--at", "2026-12-24 12:00:00", "--csv"}, {}},
      {{"plan", "--at", "2026-12-24 12:00:00"}, {}},
      {{"summary"}, {"SUMM_LLA.CSV"}},
      {{"xyz", "4", "17"}, {"DIFF_XYZ.CSV"}},
      {{"accuracy", "ALMANAC.TXT", "sp3.txt"}, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    e2e::TempDir faulty;
    e2e::TempDir usable;
    ASSERT_TRUE(write_folder(faulty, faulty_almanac()));
    ASSERT_TRUE(write_folder(usable, usable_almanac()));
    e2e::CommandOptions options;
    options.args = c.args;
    const e2e::CommandResult from_faulty = e2e::run_command(faulty.path(), options);
    const e2e::CommandResult from_usable = e2e::run_command(usable.path(), options);
    ASSERT_EQ(from_faulty.code, 0) << from_faulty.describe();
    ASSERT_EQ(from_usable.code, 0) << from_usable.describe();
    EXPECT_EQ(from_faulty.out, from_usable.out);
    for (const std::string& file : c.files) {
      EXPECT_EQ(faulty.read_file(file), usable.read_file(file)) << file;
    }
    if (c.args.front() == "accuracy") {
      for (const char* line :
           {"gpsalm: ALMANAC.TXT: record 3 (ID \"99999\", not a PRN) gives no position, left out\n",
            "gpsalm: ALMANAC.TXT: record 6 (ID \"17.9\", not a PRN) gives no position, left out\n",
            "gpsalm: ALMANAC.TXT: record 32 (ID \"04\", PRN 4 already read) gives no position, "
            "left out\n"}) {
        EXPECT_NE(from_faulty.err.find(line), std::string::npos) << from_faulty.describe();
      }
      continue;
    }
    // The menu's lines, one each, after the reader's note.
    std::string block;
    for (const std::string& line : kFindings) block += line + "\n";
    EXPECT_NE(from_faulty.err.find("with 32 satellite(s).\n" + block), std::string::npos)
        << from_faulty.describe();
    // No record left out for its ID ("..., not used" after its reason).
    EXPECT_EQ(from_usable.err.find("), not used"), std::string::npos) << from_usable.describe();
  }
}

}  // namespace
