// The live satellite display against the scripted platform: the screen of one
// refresh at a fixed clock instant, the almanac-age line, the keys that end
// the screen, and the polar-site failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/azimuth_elevation.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "screens/realtime_display.h"
#include "sky/sky_view.h"
#include "support/scripted_platform.h"
#include "support/screen_output.h"

namespace {

// Records 2 to 12 of a real almanac, YUMA file week 331 (full week 2379),
// toa 147456 s, in the order the file gives the fields; record 1 is the PRN 1
// fixture.
struct YumaValues {
  int prn;
  double eccentricity, toa, inclination, rate, sqrt_a, raan, perigee, mean_anomaly, af0, af1;
};
// clang-format off
const YumaValues kWeek2379[] = {
    {2, 0.1647996902E-001, 147456.0, 0.9653796499, -0.7714607059E-008, 5153.631836, 0.3262443076E+000, -0.947506152, 0.1207785166E+001, -0.1001358032E-003, 0.7275957614E-011},
    {3, 0.6433963776E-002, 147456.0, 0.9904146957, -0.7886042771E-008, 5153.684570, 0.1470332195E+001, 1.217888242, -0.2461067693E+001, 0.6856918335E-003, -0.3637978807E-011},
    {4, 0.3394126892E-002, 147456.0, 0.9687472171, -0.8080336578E-008, 5153.541504, 0.2544220612E+001, -2.938271290, 0.6139746868E+000, 0.5989074707E-003, 0.3637978807E-011},
    {5, 0.5798339844E-002, 147456.0, 0.9771541508, -0.7977475151E-008, 5153.549316, 0.1413230359E+001, 1.415926435, 0.1152840117E+001, -0.2174377441E-003, 0.0},
    {6, 0.3355026245E-002, 147456.0, 0.9885631330, -0.7474597061E-008, 5153.587402, 0.4345176600E+000, -0.678868890, -0.1052706300E+001, -0.4835128784E-003, -0.1455191523E-010},
    {7, 0.1981210709E-001, 147456.0, 0.9509446510, -0.7771752296E-008, 5153.655273, -0.2729211730E+001, -2.030981949, -0.1998283741E+001, -0.5912780762E-004, -0.3637978807E-011},
    {8, 0.1057910919E-001, 147456.0, 0.9464325903, -0.8274630386E-008, 5153.538086, -0.6771626362E+000, 0.460478862, 0.8275279570E+000, 0.5321502686E-003, 0.0},
    {9, 0.3369808197E-002, 147456.0, 0.9626891914, -0.8194627053E-008, 5153.607422, 0.2481433011E+001, 1.999210646, 0.1419943398E+001, 0.7228851318E-003, 0.7275957614E-011},
    {10, 0.1033353806E-001, 147456.0, 0.9899952478, -0.7897471819E-008, 5153.601074, 0.1467821125E+001, -2.320106993, 0.2866080192E+001, -0.5035400391E-003, -0.7275957614E-011},
    {11, 0.2040386200E-002, 147456.0, 0.9653436972, -0.7714607059E-008, 5153.663574, 0.4577711759E+000, -2.410915585, 0.1043076975E+000, -0.6484985352E-003, 0.1091393642E-010},
    {12, 0.8705615997E-002, 147456.0, 0.9595133718, -0.8091765626E-008, 5153.590332, -0.1612172238E+001, 1.518315159, -0.2692816762E+001, -0.5950927734E-003, 0.0},
};
// clang-format on
constexpr int16_t kAlmanacWeek = fixtures::kPrn01Week;
constexpr size_t kAlmanacRecordsUsed = 1 + std::size(kWeek2379);

AlmanacRecord make_record(const YumaValues& v, int16_t week) {
  AlmanacRecord r{};
  r.prn = static_cast<int16_t>(v.prn);
  r.week = week;
  r.eccentricity = v.eccentricity;
  r.toa = v.toa;
  r.inclination = v.inclination;
  r.right_ascension_rate = v.rate;
  r.sqrt_a = v.sqrt_a;
  r.right_ascension = v.raan;
  r.arg_of_perigee = v.perigee;
  r.mean_anomaly = v.mean_anomaly;
  r.af0 = v.af0;
  r.af1 = v.af1;
  return r;
}

// PRN 1 to 12 of the almanac, in order.
std::vector<AlmanacRecord> week2379_records() {
  std::vector<AlmanacRecord> records = {fixtures::prn01_week2379()};
  for (const YumaValues& v : kWeek2379) records.push_back(make_record(v, kAlmanacWeek));
  return records;
}

class RealtimeDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted_reset();
    use_table(week2379_records(), kAlmanacRecordsUsed);
    set_site(-105.27, 40.01, 1655.0, -6.0, 18);
  }

  // The first `count` records of week2379_records, or `records` as given, as
  // the session's table.
  void use_table(const std::vector<AlmanacRecord>& records, size_t count) {
    session_.almanac =
        almanac_table_of(records.data(), static_cast<int>(std::min(count, records.size())));
  }

  // The session's site read from a SITE.TXT of these values (exact: 17
  // digits each), its ECEF position set as the main screen sets it.
  void set_site(double longitude, double latitude, double altitude, double hours, int32_t gps_utc) {
    char text[256];
    std::snprintf(text, sizeof text, "test site\n%.17g\n%.17g\n%.17g\n%.17g\n%d\n", longitude,
                  latitude, altitude, hours, gps_utc);
    TextFile* file = open_memory_file(text, std::strlen(text));
    const SiteReading reading = read_site_stream(file);
    close_text_file(file);
    ASSERT_FALSE(failed(reading.failure)) << reading.failure.message;
    session_.site = reading.site;
    session_.site.ecef = geodetic_to_ecef(session_.site.position);
  }

  const SiteConfig& site() const { return session_.site; }
  const AlmanacTable& table() const { return session_.almanac; }

  Session session_;
};

// ---------------------------------------------------------------------------
// One refresh at a fixed instant: the time lines from hand-worked values, the
// rows from the orbit functions and from plain vector geometry.

struct InstantCase {
  const char* name;
  double longitude, latitude, hours;
  ClockReading clock;
  const char* title;
  const char* pc_time;
  const char* gps_line;
  const char* age_line;
};

// Local 12:00 at UTC-6 is 18:00 UTC, 18:00:18 GPS on Monday of week 2379
// (86400 + 64818 = 151218 s); the almanac's toa 147456 s is 3762 s = 0.04 d earlier.
const InstantCase kInstants[] = {
    {"Boulder",
     -105.27,
     40.01,
     -6.0,
     {2025, 8, 11, 12, 0, 0},
     "     GPS SV's above LON: -105.270000 LAT: 40.010000   - any Key to Quit",
     "PC Local Time = Mon Aug 11 12:00:00 2025",
     "GPS Week 2379           Secs 151218",
     "Almanac Epoch   0.04 days old"},
    {"Auckland, same instant",
     174.76,
     -36.85,
     12.0,
     {2025, 8, 12, 6, 0, 0},
     "     GPS SV's above LON: 174.760000 LAT: -36.850000   - any Key to Quit",
     "PC Local Time = Tue Aug 12 06:00:00 2025",
     "GPS Week 2379           Secs 151218",
     "Almanac Epoch   0.04 days old"},
    {"Kolkata, half-hour zone, same instant",
     88.36,
     22.57,
     5.5,
     {2025, 8, 11, 23, 30, 0},
     "     GPS SV's above LON: 88.360000 LAT: 22.570000   - any Key to Quit",
     "PC Local Time = Mon Aug 11 23:30:00 2025",
     "GPS Week 2379           Secs 151218",
     "Almanac Epoch   0.04 days old"},
    // Saturday evening local is already Sunday in UTC: 18 s into week 2379,
    // 147438 s = 1.71 d before the toa.
    {"week start",
     -105.27,
     40.01,
     -6.0,
     {2025, 8, 9, 18, 0, 0},
     "     GPS SV's above LON: -105.270000 LAT: 40.010000   - any Key to Quit",
     "PC Local Time = Sat Aug 09 18:00:00 2025",
     "GPS Week 2379           Secs     18",
     "Almanac Epoch   1.71 days in future"},
    {"last seconds of week 2378",
     -105.27,
     40.01,
     -6.0,
     {2025, 8, 9, 17, 59, 40},
     "     GPS SV's above LON: -105.270000 LAT: 40.010000   - any Key to Quit",
     "PC Local Time = Sat Aug 09 17:59:40 2025",
     "GPS Week 2378           Secs 604798",
     "Almanac Epoch   1.71 days in future"},
};

// Elevation and azimuth in degrees and range in km from the ECEF vectors
// directly, with the up axis through the earth's centre.
struct LookAngles {
  double azimuth, elevation, range_km;
};
LookAngles look_angles(const EcefPosition& sat, const EcefPosition& s) {
  const double d[3] = {sat.x - s.x, sat.y - s.y, sat.z - s.z};
  const double p = std::hypot(s.x, s.y);
  const double r = std::sqrt(p * p + s.z * s.z);
  const double east = (-s.y * d[0] + s.x * d[1]) / p;
  const double north = (-s.x * s.z * d[0] - s.y * s.z * d[1]) / (p * r) + p / r * d[2];
  const double up = (s.x * d[0] + s.y * d[1] + s.z * d[2]) / r;
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double azimuth = std::atan2(east, north) * 180.0 / std::numbers::pi;
  if (azimuth < 0.0) azimuth += 360.0;
  return {azimuth, std::asin(up / length) * 180.0 / std::numbers::pi, length / 1000.0};
}

TEST_F(RealtimeDisplayTest, RefreshAtFixedInstantShowsTimesAgeAndVisibleSatellites) {
  for (const InstantCase& c : kInstants) {
    SCOPED_TRACE(c.name);
    set_site(c.longitude, c.latitude, 0.0, c.hours, 18);
    scripted_take_output();
    ASSERT_TRUE(draw_realtime_refresh(session_, clock_seconds(c.clock)));
    const std::vector<std::string> frames = split_frames(scripted_take_output());
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<std::string> lines = split_lines(frames[0]);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], c.title);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], c.pc_time);
    EXPECT_EQ(lines[3], c.gps_line);
    EXPECT_EQ(lines[4], c.age_line);
    EXPECT_EQ(lines[5], "");

    // Expected rows from the orbit functions, at the GPS time the screen shows.
    const GpsTime gps =
        gps_time_from_clock(clock_seconds(c.clock), site().local_to_utc_seconds, 18);
    std::vector<std::string> expected;
    std::vector<LookAngles> geometry;
    for (int i = 0; i < table().count; ++i) {
      const AlmanacRecord& rec = table().records[i];
      const EcefPosition sat =
          satellite_position(rec, gps.seconds_of_week, static_cast<int16_t>(gps.week)).ecef;
      const AzimuthElevation look = azimuth_elevation(sat, site().ecef);
      ASSERT_EQ(look.status, 1);
      const double az = look.azimuth;
      const EnuVector& relative_enu = look.relative_enu;
      const double el_deg = look.elevation * 180.0 / 3.1415926535898;
      const LookAngles plain = look_angles(sat, site().ecef);
      // Satellites this close to the horizon could fall either side of it.
      ASSERT_GT(std::fabs(plain.elevation), 0.01) << "PRN " << rec.prn;
      EXPECT_EQ(el_deg > 0.0, plain.elevation > 0.0) << "PRN " << rec.prn;
      if (el_deg <= 0.0) continue;
      char row[128];
      std::snprintf(row, sizeof row, "%2d    %6.2f  %6.2f  %6.0f  %6.0f  %6.0f   %6.0f", rec.prn,
                    az * 180.0 / 3.1415926535898, el_deg, relative_enu.east / 1000.0,
                    relative_enu.north / 1000.0, relative_enu.up / 1000.0,
                    relative_enu.up / 1000.0 / std::sin(el_deg * 3.1415926535898 / 180.0));
      expected.push_back(row);
      geometry.push_back(plain);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), 12u);  // some satellites are below the horizon
    expected.back() += "  " + std::to_string(expected.size()) + " SV's";
    ASSERT_EQ(lines.size(), 7 + expected.size());
    EXPECT_EQ(lines[6], "PRN     Az      El          Rel XYZ (Km)      Range (Km)");
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(lines[7 + i], expected[i]);
      int prn = 0;
      double az = 0, el = 0, e = 0, n = 0, u = 0, range = 0;
      ASSERT_EQ(std::sscanf(lines[7 + i].c_str(), "%d %lf %lf %lf %lf %lf %lf", &prn, &az, &el, &e,
                            &n, &u, &range),
                7);
      // Angles are printed to 0.01 degree; the frames agree to far better.
      EXPECT_NEAR(az, geometry[i].azimuth, 0.006) << lines[7 + i];
      EXPECT_NEAR(el, geometry[i].elevation, 0.006) << lines[7 + i];
      // Kilometres are printed whole: 0.5 km each, and at most 0.87 km for
      // the length of three rounded components.
      EXPECT_NEAR(range, geometry[i].range_km, 0.51) << lines[7 + i];
      EXPECT_NEAR(std::sqrt(e * e + n * n + u * u), geometry[i].range_km, 0.9) << lines[7 + i];
    }
  }
}

TEST_F(RealtimeDisplayTest, NoSatelliteAboveHorizonPutsCountZeroOnHeaderLine) {
  // One satellite, the site on the far side of the earth from it.
  use_table(week2379_records(), 1);
  const int64_t clock = clock_seconds({2025, 8, 11, 12, 0, 0});
  const GpsTime gps = gps_time_from_clock(clock, site().local_to_utc_seconds, 18);
  const EcefPosition sat =
      satellite_position(table().records[0], gps.seconds_of_week, static_cast<int16_t>(gps.week))
          .ecef;
  const double lon = std::atan2(sat.y, sat.x) * 180.0 / std::numbers::pi;
  const double lat = std::atan2(sat.z, std::hypot(sat.x, sat.y)) * 180.0 / std::numbers::pi;
  set_site(lon > 0.0 ? lon - 180.0 : lon + 180.0, -lat, 0.0, -6.0, 18);
  scripted_take_output();

  ASSERT_TRUE(draw_realtime_refresh(session_, clock));
  const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6], "PRN     Az      El          Rel XYZ (Km)      Range (Km)  0 SV's");
}

// The horizon: a site placed on the x axis so that the satellite's up offset
// is exactly 0, or a chosen fraction of a degree either side of it.
struct HorizonCase {
  double elevation_degrees;
  bool listed;
};
const HorizonCase kHorizonCases[] = {{0.0, false}, {0.01, true}, {-0.01, false}, {0.5, true}};

TEST_F(RealtimeDisplayTest, OnlySatellitesStrictlyAboveHorizonAreListed) {
  use_table(week2379_records(), 1);
  const int64_t clock = clock_seconds({2025, 8, 11, 12, 0, 0});
  const GpsTime gps = gps_time_from_clock(clock, site().local_to_utc_seconds, 18);
  const EcefPosition sat =
      satellite_position(table().records[0], gps.seconds_of_week, static_cast<int16_t>(gps.week))
          .ecef;
  const double across = std::hypot(sat.y, sat.z);
  const double side = sat.x > 0.0 ? 1.0 : -1.0;
  for (const HorizonCase& c : kHorizonCases) {
    SCOPED_TRACE(c.elevation_degrees);
    const double up = across * std::tan(c.elevation_degrees * std::numbers::pi / 180.0);
    session_.site.ecef = EcefPosition{sat.x - side * up, 0.0, 0.0};
    scripted_take_output();
    ASSERT_TRUE(draw_realtime_refresh(session_, clock));
    const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
    if (!c.listed) {
      ASSERT_EQ(lines.size(), 7u);
      EXPECT_EQ(lines[6], "PRN     Az      El          Rel XYZ (Km)      Range (Km)  0 SV's");
      continue;
    }
    ASSERT_EQ(lines.size(), 8u);
    char elevation[16];
    std::snprintf(elevation, sizeof elevation, "  %6.2f  ", c.elevation_degrees);
    EXPECT_EQ(lines[7].find(elevation), 12u) << lines[7];
    EXPECT_EQ(lines[7].substr(lines[7].size() - 8), "  1 SV's");
  }
}

// ---------------------------------------------------------------------------
// The age line, from the last record of the table at the time shown.

struct AgeCase {
  double age_days;  // age of the last record at the displayed time
  const char* line;
};

const AgeCase kAges[] = {
    {1.5, "Almanac Epoch   1.50 days old"},
    {0.0, "Almanac Epoch   0.00 days old"},
    {-60.0 / 86400.0, "Almanac Epoch   0.00 days in future"},
    {7.0, "Almanac Epoch   7.00 days old"},
    {-7.0, "Almanac Epoch   7.00 days in future"},
    {8.0, "Almanac Epoch   8.00 days old    --> Almanac needs UPDATING <--"},
    {-7.5, "Almanac Epoch   7.50 days in future    --> Almanac needs UPDATING <--"},
    {7.0 + 60.0 / 86400.0, "Almanac Epoch   7.00 days old    --> Almanac needs UPDATING <--"},
    {123.25, "Almanac Epoch 123.25 days old    --> Almanac needs UPDATING <--"},
};

TEST_F(RealtimeDisplayTest, AgeLineComesFromLastRecord) {
  const int64_t clock = clock_seconds({2025, 8, 13, 9, 30, 0});
  const GpsTime gps = gps_time_from_clock(clock, site().local_to_utc_seconds, 18);
  const int64_t now = int64_t{gps.week} * 604800 + static_cast<int64_t>(gps.seconds_of_week);
  // The first record is 100 days old: a screen that took its age would show that.
  std::vector<AlmanacRecord> records = week2379_records();
  records[0].week = static_cast<int16_t>(gps.week - 15);
  for (const AgeCase& c : kAges) {
    SCOPED_TRACE(c.line);
    const int64_t reference = now - static_cast<int64_t>(std::llround(c.age_days * 86400.0));
    records[2].week = static_cast<int16_t>(reference / 604800);
    records[2].toa = static_cast<double>(reference % 604800);
    use_table(records, 3);
    scripted_take_output();
    ASSERT_TRUE(draw_realtime_refresh(session_, clock));
    const std::vector<std::string> lines = split_lines(split_frames(scripted_take_output()).at(0));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], c.line);
  }
}

// ---------------------------------------------------------------------------
// The screen's loop: one refresh per clock second, ended by a key.

struct QueuedKey {
  int key;
  int after_sleeps;
};
struct KeyCase {
  const char* name;
  std::vector<QueuedKey> keys;
  int refreshes;
};

const KeyCase kKeyCases[] = {
    {"a key ends the screen after the refresh that follows it", {{'x', 1}}, 2},
    {"keys typed before entry are discarded", {{'a', 0}, {kKeyEscape, 0}, {'c', 2}}, 3},
    {"several keys in one second end it once, all consumed", {{'a', 3}, {'b', 3}, {'c', 3}}, 4},
    {"a cursor key ends it too", {{kKeySpecial + 1, 1}}, 2},
};

TEST_F(RealtimeDisplayTest, RefreshesEverySecondUntilAKey) {
  constexpr int kSentinel = 'S';
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    scripted_reset();
    for (const QueuedKey& k : c.keys) scripted_push_key(k.key, k.after_sleeps);
    scripted_push_key(kSentinel, 1000);  // must still be queued afterwards

    run_realtime_display(session_);

    const std::vector<std::string> frames = split_frames(scripted_take_output());
    ASSERT_EQ(static_cast<int>(frames.size()), c.refreshes);
    // One sleep between refreshes, each refresh one second later than the last.
    EXPECT_EQ(scripted_sleep_count(), c.refreshes - 1);
    for (int i = 0; i < c.refreshes; ++i) {
      char pc_time[64];
      std::snprintf(pc_time, sizeof pc_time, "PC Local Time = Mon Aug 11 12:00:%02d 2025", i);
      EXPECT_EQ(split_lines(frames[i]).at(2), pc_time);
      EXPECT_NE(frames[i].find(" SV's"), std::string::npos);
    }
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key(), kSentinel);
  }
}

TEST_F(RealtimeDisplayTest, EndOfInputEndsAfterOneRefresh) {
  run_realtime_display(session_);
  EXPECT_EQ(split_frames(scripted_take_output()).size(), 1u);
  EXPECT_EQ(scripted_sleep_count(), 0);
}

// ---------------------------------------------------------------------------
// A site on the earth's axis: the failure text after the header, one key.

TEST_F(RealtimeDisplayTest, PolarSiteShowsFailureAndConsumesOneKey) {
  set_site(0.0, 90.0, 0.0, -6.0, 18);
  session_.site.ecef = EcefPosition{0.0, 0.0, 6356752.314};
  scripted_push_key('a', 0);  // typed before entry: discarded
  scripted_push_key('b', 1);  // the key that answers the prompt
  scripted_push_key('c', 1);  // left for the menu

  run_realtime_display(session_);

  const std::vector<std::string> frames = split_frames(scripted_take_output());
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<std::string> lines = split_lines(frames[0]);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "     GPS SV's above LON: 0.000000 LAT: 90.000000   - any Key to Quit");
  EXPECT_EQ(lines[6], "PRN     Az      El          Rel XYZ (Km)      Range (Km)");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "Sat AzEl failed for PRN  1");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "Press any key to continue...");
  EXPECT_EQ(read_key(), 'c');
}

}  // namespace
