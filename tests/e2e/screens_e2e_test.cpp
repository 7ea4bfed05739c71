// The live display and the almanac listing of the real program in a
// pseudo-terminal: rows checked against the orbit functions for the instant on
// screen, the clock's zone, a real almanac against precise orbits, paging, and
// the processor time the live display takes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"
#include "e2e/session_steps.h"
#include "input/almanac.h"
#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "support/scripted_platform.h"
#include "support/whole_files.h"
#include "platform/text_file.h"
#include "shell/startup.h"

namespace {

using e2e::case_name;
using e2e::kListingPrompt;
using e2e::kLiveHeader;
using e2e::kLiveTitleStart;
using e2e::kMenuLine;
using e2e::kPcTime;
using e2e::Millis;

const std::string kDataDir = GPSALM_DATA_DIR;
const std::string kAlmanacFile = kDataDir + "/yuma_w2379_toa147456.txt";
const std::string kSp3File = kDataDir + "/sp3c_igs_w2379_day1_20250811.sp3";
// GPS minus UTC in 2025, seconds.
constexpr int32_t kGpsUtc = 18;

bool have_file(const std::string& path) { return std::ifstream(path).good(); }

struct SiteValues {
  const char* name;
  double longitude, latitude, altitude, hours;
};

std::string site_text(const SiteValues& s) {
  char text[256];
  std::snprintf(text, sizeof text, "%s\n%.6f\n%.6f\n%.2f\n%.2f\n%d\n", s.name, s.longitude,
                s.latitude, s.altitude, s.hours, kGpsUtc);
  return text;
}

// The almanac table as the program loads it, for a 2025 PC clock.
AlmanacTable load_almanac_table(const std::string& path) {
  scripted_reset();
  TextFile* file = open_text_file(path.c_str(), "r");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return AlmanacTable{};
  const AlmanacReading reading = read_almanac(file, 2025, silent_note_sink());
  close_text_file(file);
  EXPECT_FALSE(failed(reading.failure)) << path;
  return reading.table;
}

// The site of those values, its ECEF position set as the main screen sets it.
SiteConfig site_of(const SiteValues& s) {
  SiteConfig site{};
  site.position = GeodeticPosition{s.longitude, s.latitude, s.altitude};
  site.local_to_utc_hours = s.hours;
  site.local_to_utc_seconds = static_cast<int32_t>(s.hours * 3600.0);
  site.gps_utc_seconds = kGpsUtc;
  site.ecef = geodetic_to_ecef(site.position);
  return site;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One refresh of the live display as the transcript holds it.
struct Frame {
  std::vector<std::string> lines;  // title, empty, PC time, GPS time, age, empty, header, rows
  int64_t clock = 0;               // the PC time line as a calendar_seconds count
  GpsTime gps{};                   // the GPS line
};

int month_number(const std::string& name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    if (name == kMonths[m]) return m + 1;
  }
  return 0;
}

std::optional<Frame> parse_frame(const std::vector<std::string>& lines) {
  if (lines.size() < 7 || lines[6].rfind(kLiveHeader, 0) != 0) return std::nullopt;
  Frame f;
  f.lines = lines;
  char weekday[4] = {}, month[4] = {};
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  if (std::sscanf(lines[2].c_str(), "PC Local Time = %3s %3s %d %d:%d:%d %d", weekday, month, &day,
                  &hour, &minute, &second, &year) != 7) {
    return std::nullopt;
  }
  f.clock = calendar_seconds(year, month_number(month), day, hour, minute, second);
  long week = 0;
  if (std::sscanf(lines[3].c_str(), "GPS Week %ld Secs %lf", &week, &f.gps.seconds_of_week) != 2) {
    return std::nullopt;
  }
  f.gps.week = static_cast<int32_t>(week);
  return f;
}

// Every complete refresh in the transcript from `from` on, oldest first.
std::vector<Frame> frames_in(const std::string& transcript, size_t from = 0) {
  std::vector<Frame> frames;
  for (size_t at = transcript.find(kLiveTitleStart, from); at != std::string::npos;) {
    const size_t next = transcript.find(kLiveTitleStart, at + 1);
    std::vector<std::string> lines = split_lines(
        transcript.substr(at, next == std::string::npos ? std::string::npos : next - at));
    // A refresh ends with the count; anything after it belongs to what followed.
    size_t last = 6;
    while (last < lines.size() && lines[last].find(" SV's") == std::string::npos) ++last;
    if (last < lines.size()) {
      lines.resize(last + 1);
      if (std::optional<Frame> f = parse_frame(lines)) frames.push_back(*f);
    }
    at = next;
  }
  return frames;
}

// The rows and count the screen must show at `gps` for the table and site.
std::vector<std::string> expected_rows(const AlmanacTable& table, const SiteConfig& site,
                                       const GpsTime& gps) {
  std::vector<std::string> rows;
  for (int i = 0; i < table.count; ++i) {
    const AlmanacRecord& r = table.records[i];
    const EcefPosition sat =
        satellite_position(r, gps.seconds_of_week, static_cast<int16_t>(gps.week)).ecef;
    const AzimuthElevation angles = azimuth_elevation(sat, site.ecef);
    if (angles.status == 0) return {"azimuth_elevation failed"};
    const EnuVector& enu = angles.relative_enu;
    const double el_deg = radians_to_degrees(angles.elevation);
    if (el_deg <= 0.0) continue;
    char row[128];
    std::snprintf(row, sizeof row, "%2d    %6.2f  %6.2f  %6.0f  %6.0f  %6.0f   %6.0f", r.prn,
                  radians_to_degrees(angles.azimuth), el_deg, enu.east / 1000.0, enu.north / 1000.0,
                  enu.up / 1000.0, enu.up / 1000.0 / std::sin(degrees_to_radians(el_deg)));
    rows.push_back(row);
  }
  if (rows.empty()) return {std::string(kLiveHeader) + "  0 SV's"};
  rows.back() += "  " + std::to_string(rows.size()) + " SV's";
  return rows;
}

std::vector<std::string> shown_rows(const Frame& f) {
  if (f.lines.size() == 7) return {f.lines[6]};
  return std::vector<std::string>(f.lines.begin() + 7, f.lines.end());
}

// A program with ALMANAC.TXT and SITE.TXT in place, at its menu.
struct Session {
  e2e::TempDir dir;
  std::optional<e2e::PtyProcess> process;
};

::testing::AssertionResult start_at_menu(Session& s, const SiteValues& site_values,
                                         e2e::RunOptions options) {
  if (!s.dir.copy_in(kAlmanacFile, "ALMANAC.TXT") ||
      !s.dir.write_file("SITE.TXT", site_text(site_values))) {
    return ::testing::AssertionFailure() << "cannot set up " << s.dir.path();
  }
  s.process.emplace(s.dir, options);
  return s.process->wait_for_text(kMenuLine);
}

class ScreensE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(have_file(kAlmanacFile)) << kAlmanacFile;
    ASSERT_TRUE(have_file(kSp3File)) << kSp3File;
  }
};

const SiteValues kBoulder{"Boulder", -105.27, 40.01, 1655.0, 0.0};

// ---------------------------------------------------------------------------

// Three refreshes, the clock moved on a second before each of the last two:
// each shows the satellites of its own second.
TEST_F(ScreensE2eTest, LiveDisplayShowsTheSatellitesOfTheInstantOnScreen) {
  constexpr size_t kRefreshes = 3;
  Session s;
  e2e::FrozenClock clock("2025-08-11 12:00:00");
  e2e::RunOptions options;
  clock.apply(options);
  ASSERT_TRUE(start_at_menu(s, kBoulder, options));
  e2e::PtyProcess& p = *s.process;
  const size_t raw_start = p.raw_output().size();
  const size_t start = p.mark();
  p.send("1");
  for (size_t shown = 1; shown <= kRefreshes; ++shown) {
    ASSERT_TRUE(p.wait_until([&] { return frames_in(p.transcript(), start).size() >= shown; },
                             "refresh " + std::to_string(shown)))
        << p.dump();
    if (shown < kRefreshes) {
      ASSERT_TRUE(clock.tick());
    }
  }
  const size_t raw_end = p.raw_output().size();

  const AlmanacTable table = load_almanac_table(kAlmanacFile);
  const SiteConfig site = site_of(kBoulder);
  const std::vector<Frame> frames = frames_in(p.transcript(), start);
  ASSERT_EQ(frames.size(), kRefreshes) << "a refresh without a new second";
  const int64_t first_second = calendar_seconds(2025, 8, 11, 12, 0, 0);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE(f.lines[2]);
    EXPECT_EQ(f.lines[0],
              "     GPS SV's above LON: -105.270000 LAT: 40.010000   - any Key to Quit");
    EXPECT_EQ(f.clock, first_second + static_cast<int64_t>(i));
    // The GPS time is the PC time's own: UTC clock, 18 s ahead.
    const GpsTime gps = gps_time_from_clock(f.clock, 0, kGpsUtc);
    EXPECT_EQ(f.gps.week, 2379);
    EXPECT_EQ(f.gps.seconds_of_week, gps.seconds_of_week);
    EXPECT_EQ(shown_rows(f), expected_rows(table, site, gps));
  }
  // Refreshes are drawn over the old screen, never cleared first.
  EXPECT_EQ(p.raw_output().substr(raw_start, raw_end - raw_start).find("\x1b[2J"),
            std::string::npos);

  const size_t before_key = p.mark();
  p.send("x");
  ASSERT_TRUE(clock.tick());  // the key is seen after the next refresh
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), before_key));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

// ---------------------------------------------------------------------------
// The PC clock in a zone far from UTC: the screen shows local time, and the
// site's offset gives back the GPS time of the same instant.

struct ZoneCase {
  const char* name;
  const char* tz;
  double hours;
  const char* fake_start;  // local time at 2025-08-11 00:00:00 UTC
  int local_hour, local_minute;
};
const ZoneCase kZones[] = {
    {"Utc", "UTC", 0.0, "2025-08-11 00:00:00", 0, 0},
    {"Auckland", "Pacific/Auckland", 12.0, "2025-08-11 12:00:00", 12, 0},
    {"Kolkata", "Asia/Kolkata", 5.5, "2025-08-11 05:30:00", 5, 30},
};

class ScreensZoneE2e : public ScreensE2eTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ScreensZoneE2e, LocalTimeShownAndGpsTimeIndependentOfZone) {
  const ZoneCase& c = GetParam();
  Session s;
  e2e::RunOptions options;
  options.tz = c.tz;
  options.fake_time = c.fake_start;
  SiteValues values = kBoulder;
  values.hours = c.hours;
  ASSERT_TRUE(start_at_menu(s, values, options));
  e2e::PtyProcess& p = *s.process;
  const size_t start = p.mark();
  p.send("1");
  ASSERT_TRUE(p.wait_until([&] { return !frames_in(p.transcript(), start).empty(); }, "a refresh"));
  const Frame f = frames_in(p.transcript(), start).front();

  const int64_t fake_start = calendar_seconds(2025, 8, 11, c.local_hour, c.local_minute, 0);
  const int64_t elapsed = f.clock - fake_start;
  EXPECT_GE(elapsed, 0) << f.lines[2];
  EXPECT_LT(elapsed, 30) << f.lines[2];
  // Monday 00:00:00 UTC is 86400 s into week 2379; GPS is 18 s ahead.
  EXPECT_EQ(f.gps.week, 2379);
  EXPECT_EQ(f.gps.seconds_of_week, static_cast<double>(86400 + kGpsUtc + elapsed)) << f.lines[3];

  const AlmanacTable table = load_almanac_table(kAlmanacFile);
  const SiteConfig site = site_of(values);
  EXPECT_EQ(shown_rows(f),
            expected_rows(table, site,
                          gps_time_from_count(int64_t{2379} * 604800 + 86400 + kGpsUtc + elapsed)));
  p.send("\x1b");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), start));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensZoneE2e, ::testing::ValuesIn(kZones), case_name<ZoneCase>);

// ---------------------------------------------------------------------------
// A real almanac against the IGS precise orbits of the same day: at an SP3
// epoch, the satellites listed are those whose precise positions are above
// the site's horizon.

// Precise positions, metres, of the GPS satellites at the epoch line `epoch`.
std::map<int, EcefPosition> sp3_positions(const std::string& path, const std::string& epoch) {
  std::map<int, EcefPosition> positions;
  std::ifstream in(path);
  bool in_epoch = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*", 0) == 0) {
      if (in_epoch) break;
      in_epoch = line.rfind(epoch, 0) == 0;
    } else if (in_epoch && line.rfind("PG", 0) == 0) {
      int prn = 0;
      double x = 0, y = 0, z = 0;
      if (std::sscanf(line.c_str(), "PG%2d %lf %lf %lf", &prn, &x, &y, &z) == 4) {
        positions[prn] = EcefPosition{x * 1000.0, y * 1000.0, z * 1000.0};
      }
    }
  }
  return positions;
}

const SiteValues kPairSites[] = {
    {"Boulder", -105.27, 40.01, 1655.0, 0.0},
    {"Auckland", 174.76, -36.85, 20.0, 0.0},
    {"Quito", -78.47, -0.18, 2850.0, 0.0},
};

class ScreensPreciseE2e : public ScreensE2eTest,
                          public ::testing::WithParamInterface<SiteValues> {};

TEST_P(ScreensPreciseE2e, ListedSatellitesAreThoseAboveHorizonInPreciseOrbits) {
  const SiteValues& values = GetParam();
  // SP3 epochs are GPS time. The clock shows UTC, 18 s behind: 11:59:42 UTC
  // is the epoch 12:00:00 GPS, 129600 s into Monday of week 2379. The clock
  // stands on that second, so the display's first refresh is the epoch's.
  const std::map<int, EcefPosition> precise =
      sp3_positions(kSp3File, "*  2025  8 11 12  0  0.00000000");
  ASSERT_EQ(precise.size(), 31u);
  // The almanac predicts positions within a few km of the precise ones
  // (2.16 km at most for this pair), under 0.01 degree seen from the ground;
  // 0.05 degree leaves room for that.
  constexpr double kAngleTolerance = 0.05;
  Session s;
  e2e::FrozenClock clock("2025-08-11 11:59:42");
  e2e::RunOptions options;
  clock.apply(options);
  ASSERT_TRUE(start_at_menu(s, values, options));
  e2e::PtyProcess& p = *s.process;
  const size_t start = p.mark();
  p.send("1");
  ASSERT_TRUE(p.wait_until([&] { return !frames_in(p.transcript(), start).empty(); }, "a refresh"))
      << p.dump();
  const Frame at_epoch = frames_in(p.transcript(), start).front();
  ASSERT_EQ(at_epoch.gps.seconds_of_week, 129600.0) << at_epoch.lines[3];
  // (129600 - 147456) s = -0.21 d before the almanac's toa.
  EXPECT_EQ(at_epoch.lines[4], "Almanac Epoch   0.21 days in future");

  std::map<int, double> shown_elevation;
  for (const std::string& row : shown_rows(at_epoch)) {
    int prn = 0;
    double az = 0, el = 0;
    if (std::sscanf(row.c_str(), "%d %lf %lf", &prn, &az, &el) == 3) shown_elevation[prn] = el;
  }
  const SiteConfig site = site_of(values);
  int above = 0;
  for (const auto& [prn, position] : precise) {
    const AzimuthElevation angles = azimuth_elevation(position, site.ecef);
    ASSERT_EQ(angles.status, 1);
    const double el_deg = radians_to_degrees(angles.elevation);
    const bool listed = shown_elevation.count(prn) == 1;
    if (el_deg > kAngleTolerance) {
      ++above;
      EXPECT_TRUE(listed) << "PRN " << prn << " at " << el_deg << " degrees is missing";
      if (listed) {
        EXPECT_NEAR(shown_elevation[prn], el_deg, kAngleTolerance) << "PRN " << prn;
      }
    } else if (el_deg < -kAngleTolerance) {
      EXPECT_FALSE(listed) << "PRN " << prn << " at " << el_deg << " degrees is listed";
    }
  }
  EXPECT_GE(above, 6);  // a GPS sky always has several satellites up
  p.send("\x1b");
  ASSERT_TRUE(clock.tick());  // the key is seen after the next refresh
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), start));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensPreciseE2e, ::testing::ValuesIn(kPairSites),
                         case_name<SiteValues>);

// ---------------------------------------------------------------------------
// The almanac listing: a key per record, ESC back at once, the prompt erased.

struct PagingCase {
  const char* name;
  int keys_before_esc;  // non-ESC keys; -1: no ESC, page to the end
  int shown;
};
const PagingCase kPaging[] = {
    {"EscAtTheFirstRecord", 0, 1},
    {"EscAtTheFourthRecord", 3, 4},
    {"PagedToTheEndOfThe31Records", -1, 31},
};

class ScreensPagingE2e : public ScreensE2eTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ScreensPagingE2e, ListingPagesWithKeysAndEscGoesBack) {
  const PagingCase& c = GetParam();
  Session s;
  e2e::RunOptions options;
  options.fake_time = "2025-08-11 12:00:00";
  ASSERT_TRUE(start_at_menu(s, kBoulder, options));
  e2e::PtyProcess& p = *s.process;
  const size_t start = p.mark();
  p.send("7");
  const int keys = c.keys_before_esc < 0 ? 31 : c.keys_before_esc + 1;
  for (int k = 0; k < keys; ++k) {
    ASSERT_TRUE(p.wait_until(
        [&] { return p.count_in_output(kListingPrompt, start) == size_t(k + 1); }, "the prompt"));
    if (k == 1) {
      // The first record's prompt was erased: the second record's text took its line.
      EXPECT_EQ(p.screen_text().find(kListingPrompt), p.screen_text().rfind(kListingPrompt));
      EXPECT_NE(p.screen_text().find("SatId   02"), std::string::npos) << p.dump();
    }
    const size_t before = p.mark();
    p.send(k == c.keys_before_esc ? "\x1b" : "n");
    if (k + 1 == keys) {
      ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), before));
    }
  }
  EXPECT_EQ(p.count_in_output(kListingPrompt, start), size_t(c.shown));
  EXPECT_EQ(p.count_in_output("Actual Week", start), size_t(c.shown));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensPagingE2e, ::testing::ValuesIn(kPaging),
                         case_name<PagingCase>);

// ---------------------------------------------------------------------------
// The live display sleeps between refreshes: over a 10 s window it uses well
// under 1 % of one processor core (a display that spun would use all of it).
// Real clock, no libfaketime in the process; the mark is the share of the
// window's time, whatever number of refreshes a busy machine lets through.

// utime + stime of a process, seconds.
double cpu_seconds(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(ScreensCpuTest, LiveDisplayUsesUnderOnePercentOfACore) {
  ASSERT_TRUE(have_file(kAlmanacFile)) << kAlmanacFile;
  constexpr double kWindowSeconds = 10.0;
  Session s;
  ASSERT_TRUE(start_at_menu(s, kBoulder, e2e::RunOptions{}));
  e2e::PtyProcess& p = *s.process;
  ASSERT_TRUE(e2e::press(p, "1", " SV's"));
  const size_t window_start = p.mark();
  const double cpu_before = cpu_seconds(p.pid());
  p.read_for(Millis{static_cast<int>(kWindowSeconds * 1000)});
  const double cpu_used = cpu_seconds(p.pid()) - cpu_before;
  const size_t refreshes = p.count_in_output(kPcTime, window_start);

  const double share = cpu_used / kWindowSeconds;
  std::printf(
      "live display: %.3f s of processor time in %.0f s (%.3f %% of one core), %zu refreshes\n",
      cpu_used, kWindowSeconds, 100.0 * share, refreshes);
  RecordProperty("cpu_seconds", std::to_string(cpu_used));
  EXPECT_LT(share, 0.01);
  EXPECT_GE(refreshes, 1u) << "the display stopped refreshing";
  p.send("\x1b");
  ASSERT_TRUE(p.wait_for_output(kMenuLine, e2e::default_timeout(), window_start));
  EXPECT_TRUE(e2e::quit_at_menu(p));
}

}  // namespace
