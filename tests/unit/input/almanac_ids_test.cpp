// Almanac IDs: each judged by its text as written; a record whose ID is no
// PRN (1-32, 193-202) or repeats a PRN is kept in the table as read (the
// listing) and named on the menu, but no screen, plan, report or command
// computes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "input/almanac.h"
#include "input/session.h"
#include "orbit/ecef_geodetic.h"
#include "screens/sky_plot.h"
#include "shell/main_menu.h"
#include "shell/sky_table.h"
#include "shell/start_warnings.h"
#include "shell/startup.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "support/sky_test_support.h"
#include "support/scripted_platform.h"
#include "support/reader_support.h"
#include "support/work_folder.h"

namespace {

const std::string kData = GPSALM_DATA_DIR;

struct IdCase {
  const char* text;  // the ID as written, white space trimmed
  int prn;           // what it stands for; 0: no PRN
};

TEST(AlmanacIds, AnIdIsAPrnOnlyAsAWholeNumberOfTheGpsOrQzssRange) {
  const IdCase cases[] = {
      {"1", 1},
      {"01", 1},
      {"32", 32},
      {"000000000000000000017", 17},  // leading zeros are no digits of the value
      {"193", 193},
      {"0202", 202},
      {"5 Health: 63", 5},  // a second keyword on the ID's line
      {"7\t(GPS)", 7},
      {"0", 0},
      {"00", 0},
      {"-4", 0},
      {"+4", 0},
      {"33", 0},
      {"192", 0},
      {"203", 0},
      {"99999", 0},       // read as 99999, stored as -31073
      {"4294967297", 0},  // stored as -1
      {"65540", 0},       // stored as 4: its low 16 bits are a good PRN
      {"17.9", 0},        // read as 17
      {"17,9", 0},
      {"17abc", 0},
      {"1e1", 0},
      {"0x1A", 0},
      {"", 0},
      {"abc", 0},
      {".5", 0},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(almanac_id_prn(c.text), c.prn) << '"' << c.text << '"';
  }
}

// A YUMA record with the ID `id` as written and the eccentricity `eccentricity`.
std::string yuma(const std::string& id, const std::string& eccentricity = "0.01") {
  return "ID: " + id + "\nHealth: 0\nEccentricity: " + eccentricity +
         "\nTime of App: 147456\nOrbital Incl: 0.96\nRate of Right: 0\nSQRT(A): 5153.6\n"
         "Right Ascen at: 0\nArgument of Perig: 0\nMean Anom: 0\nAf0(s): 0\nAf1(s/s): 0\n"
         "week: 331\n\n";
}

std::vector<int> prns_of(const AlmanacTable& table) {
  std::vector<int> prns;
  for (int slot = 0; slot < table.count; ++slot) prns.push_back(table.records[slot].prn);
  return prns;
}

// The IDs of the cases, a record of PRN 4 twice, and one whose ID is
// no PRN before the first good record of the PRN it reads as (17.9, 17).
const std::string kMixedIds = yuma("04") + yuma("99999") + yuma("4294967297") + yuma("4", "1.5") +
                              yuma("17.9") + yuma("17") + yuma("0") + yuma("-4") + yuma("193") +
                              yuma("\x1b[2J") + yuma("  32  ");

TEST(AlmanacIds, TheReaderKeepsEachIdAsWrittenAndEveryRecordStaysInTheTable) {
  const AlmanacRun run = read_almanac_text(kMixedIds);
  ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
  EXPECT_EQ(run.reading.id_texts,
            (std::vector<std::string>{"04", "99999", "4294967297", "4", "17.9", "17", "0", "-4",
                                      "193", "\x1b[2J", "32"}));
  // The values as read, wraps included: what the listing shows.
  EXPECT_EQ(prns_of(run.reading.table),
            (std::vector<int>{4, -31073, -1, 4, 17, 17, 0, -4, 193, 0, 32}));
}

TEST(AlmanacIds, OnlyTheFirstRecordOfEachGoodPrnIsUsed) {
  const AlmanacRun run = read_almanac_text(kMixedIds);
  ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
  const UsableAlmanac usable = usable_almanac(run.reading.table, run.reading.id_texts);
  EXPECT_EQ(prns_of(usable.table), (std::vector<int>{4, 17, 193, 32}));
  // The records used are those of slots 0, 5, 8 and 10, whole.
  EXPECT_EQ(usable.table.records[1].eccentricity, run.reading.table.records[5].eccentricity);
  EXPECT_EQ(usable.table.records[3].sqrt_a, run.reading.table.records[10].sqrt_a);
  const struct {
    int slot;
    AlmanacIdFault fault;
    const char* text;
    int first_slot;
  } want[] = {
      {1, AlmanacIdFault::not_a_prn, "99999", -1},
      {2, AlmanacIdFault::not_a_prn, "4294967297", -1},
      {3, AlmanacIdFault::repeated_prn, "4", 0},
      {4, AlmanacIdFault::not_a_prn, "17.9", -1},
      {6, AlmanacIdFault::not_a_prn, "0", -1},
      {7, AlmanacIdFault::not_a_prn, "-4", -1},
      {9, AlmanacIdFault::not_a_prn, "\x1b[2J", -1},
  };
  ASSERT_EQ(usable.findings.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(usable.findings[i].slot, want[i].slot);
    EXPECT_EQ(usable.findings[i].fault, want[i].fault);
    EXPECT_EQ(usable.findings[i].text, want[i].text);
    EXPECT_EQ(usable.findings[i].first_slot, want[i].first_slot);
  }
}

TEST(AlmanacIds, ATableMadeFromRecordsIsJudgedByItsValues) {
  AlmanacRecord records[4] = {};
  const int16_t prns[4] = {3, -31073, 3, 200};
  for (int i = 0; i < 4; ++i) records[i].prn = prns[i];
  const UsableAlmanac usable = usable_almanac(almanac_table_of(records, 4), {});
  EXPECT_EQ(prns_of(usable.table), (std::vector<int>{3, 200}));
  ASSERT_EQ(usable.findings.size(), 2u);
  EXPECT_EQ(usable.findings[0].text, "-31073");
  EXPECT_EQ(usable.findings[1].fault, AlmanacIdFault::repeated_prn);
}

TEST(AlmanacIds, TheMenuNamesEachRecordLeftOutByItsPlaceAndItsText) {
  const AlmanacRun run = read_almanac_text(kMixedIds);
  ASSERT_FALSE(failed(run.reading.failure)) << run.reading.failure.message;
  Session session;
  keep_almanac_reading(run.reading, &session);
  EXPECT_EQ(prns_of(session.almanac), (std::vector<int>{4, 17, 193, 32}));
  EXPECT_EQ(session.almanac_as_read.count, 11);
  // The second PRN 4's eccentricity of 1.5 is not named: the record is not used.
  EXPECT_EQ(start_warning_lines(session),
            (std::vector<std::string>{
                "ALMANAC.TXT record 2, ID \"99999\": not a PRN (1-32, 193-202), not used",
                "ALMANAC.TXT record 3, ID \"4294967297\": not a PRN (1-32, 193-202), not used",
                "ALMANAC.TXT record 4, ID \"4\": PRN 4 already read (record 1), not used",
                "ALMANAC.TXT record 5, ID \"17.9\": not a PRN (1-32, 193-202), not used",
                "ALMANAC.TXT record 7, ID \"0\": not a PRN (1-32, 193-202), not used",
                "ALMANAC.TXT record 8, ID \"-4\": not a PRN (1-32, 193-202), not used",
                "ALMANAC.TXT record 10, ID \"?[2J\": not a PRN (1-32, 193-202), not used",
            }));
  // An ID without a number is named once, as no PRN, not as a field read as 0.
  keep_almanac_reading(read_almanac_text(yuma("5") + yuma("PRN")).reading, &session);
  EXPECT_EQ(start_warning_lines(session),
            std::vector<std::string>{
                "ALMANAC.TXT record 2, ID \"PRN\": not a PRN (1-32, 193-202), not used"});
  keep_almanac_reading(read_almanac_text(yuma("5") + yuma("6")).reading, &session);
  EXPECT_TRUE(start_warning_lines(session).empty());
}

TEST(AlmanacIds, TheAccuracyRunLeavesTheSameRecordsOut) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gpsalm_ids_" + std::to_string(::getpid()));
  write_text(path.string(), yuma("4") + yuma("17.9") + yuma("04") + yuma("9"));
  AlmanacInput input;
  const Failure failure = read_almanac_input(path.string(), &input);
  std::filesystem::remove(path);
  ASSERT_FALSE(failed(failure)) << failure.message;
  ASSERT_EQ(input.records.size(), 2u);
  EXPECT_EQ(input.records[0].prn, 4);
  EXPECT_EQ(input.records[1].prn, 9);
  EXPECT_EQ(input.left_out, (std::vector<std::string>{"record 2 (ID \"17.9\", not a PRN)",
                                                      "record 3 (ID \"04\", PRN 4 already read)"}));
}

// ---------------------------------------------------------------------------
// A real almanac with its PRN 4 record twice: the program started on it
// computes as it does on the file without the copy; the listing shows both.

class DuplicatedRecord : public WorkFolderTest {
 protected:
  // The real almanac of week 2379 (toa 319488 s), 31 records; at Wettzell on
  // 2025-08-13 08:50:00 UTC ten satellites stand above 10 degrees, PRN 4
  // among them: counted twice, its PDOP was 1.31 instead of 1.36.
  static constexpr ClockReading kInstant = {2025, 8, 13, 8, 50, 0};

  // Starts the program on the almanac, with PRN 4's record appended again
  // when `twice`, and the example site.
  static Session started(bool twice) {
    std::string almanac = read_text(kData + "/yuma_w2379_toa319488.txt");
    if (twice) {
      const size_t start = almanac.find("******** Week 331 almanac for PRN-04");
      const size_t end = almanac.find("\n********", start);
      almanac += "\n" + almanac.substr(start, end - start);
    }
    write_text("ALMANAC.TXT", almanac);
    write_text("SITE.TXT", read_text(std::string(GPSALM_EXAMPLES_DIR) + "/SITE.TXT"));
    scripted_reset();
    scripted_set_clock(kInstant);
    Session session = start_up();
    session.site.ecef = geodetic_to_ecef(session.site.position);  // as the main screen sets it
    (void)scripted_take_output();
    return session;
  }
};

TEST_F(DuplicatedRecord, CountedOnceInKeys1To3AndTheirDop) {
  const Session twice = started(true);
  const Session once = started(false);
  ASSERT_EQ(twice.almanac_as_read.count, 32);
  ASSERT_EQ(twice.almanac.count, 31);
  EXPECT_EQ(twice.warnings, std::vector<std::string>{
                                "ALMANAC.TXT record 32, ID \"04\": PRN 4 already read (record 4), "
                                "not used"});
  const int64_t clock = clock_seconds(kInstant);

  // Key 1 (and `gpsalm sky`): the same table.
  const SkyTable table = compute_sky_table(twice, clock);
  ASSERT_TRUE(table.view.computed);
  int fours = 0;
  for (int i = 0; i < table.view.above_horizon; ++i) {
    fours += (table.view.satellites[i].prn == 4) ? 1 : 0;
  }
  EXPECT_EQ(fours, 1);
  EXPECT_EQ(sky_table_text(table), sky_table_text(compute_sky_table(once, clock)));

  // Key 2: the same counts and DOP.
  std::vector<std::string> plots[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(draw_sky_plot_refresh(i == 0 ? twice : once, clock, 10, 80, 24, false));
    const std::vector<std::string> frames = sky_test::split_frames(scripted_take_output());
    ASSERT_EQ(frames.size(), 1u);
    plots[i] = sky_test::split_lines(frames[0]);
  }
  EXPECT_EQ(plots[0], plots[1]);
  EXPECT_EQ(sky_test::value_after(plots[0], "Above mask:"), "10");
  EXPECT_EQ(sky_test::value_after(plots[0], "PDOP"), "1.36");

  // Key 3 (and `gpsalm plan`): the same rows, PRN 4 once at the instant.
  VisibilityPlan plans[2];
  ASSERT_TRUE(
      compute_visibility_plan(twice.almanac, twice.site, clock, 10, kPlanDaySteps, &plans[0]));
  ASSERT_TRUE(
      compute_visibility_plan(once.almanac, once.site, clock, 10, kPlanDaySteps, &plans[1]));
  EXPECT_EQ(plan_csv_lines(plans[0]), plan_csv_lines(plans[1]));
  EXPECT_EQ(plan_csv_lines(plans[0]).at(1),
            "2025-08-13 08:50:00,10,1.36,0.79,1.10,1.50,1 2 3 4 8 17 19 22 28 32\n");
}

TEST_F(DuplicatedRecord, TheListingShowsBothRecords) {
  Session session = started(true);
  // Key 7, then a key for each of the 32 records: back at the menu.
  scripted_push_key('7', 1);
  for (int i = 0; i < 32; ++i) scripted_push_key(' ', 2 + i);
  EXPECT_TRUE(main_menu_pass(&session));
  const std::string listing = scripted_take_output();
  size_t fours = 0;
  for (size_t at = listing.find("SatId\t04\n"); at != std::string::npos;
       at = listing.find("SatId\t04\n", at + 1)) {
    ++fours;
  }
  EXPECT_EQ(fours, 2u) << listing;
  EXPECT_NE(listing.find("SatId\t32\n"), std::string::npos);
}

}  // namespace
