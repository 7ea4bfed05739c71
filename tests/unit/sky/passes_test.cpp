// Passes above the mask and horizon: against a brute-force scan of every
// second of the same satellite (real almanac and synthetic paths), a pass
// across the start and across the end, a horizon splitting a pass in two,
// the look angles the screens see, failures, the order and the CSV rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/gps_time.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"
#include "sky/horizon.h"
#include "sky/passes.h"
#include "support/sky_test_support.h"

namespace {

const int64_t kMonday = calendar_seconds(2025, 8, 11, 12, 0, 0);
constexpr int64_t kDay = 86400;

// The passes a scan of every second of [start, end) finds, from the angles
// at each second (angles[i] at start + i); the shortest run above or below
// that touches neither end goes to *shortest_inner_run.
std::vector<SatellitePass> brute_passes(int16_t prn, const std::vector<LookAngles>& angles,
                                        int64_t start, double mask, const Horizon& horizon,
                                        int64_t* shortest_inner_run) {
  std::vector<SatellitePass> passes;
  const int64_t n = static_cast<int64_t>(angles.size());
  auto above = [&](int64_t i) {
    const LookAngles& a = angles[static_cast<size_t>(i)];
    return a.elevation_deg - mask_at(mask, horizon, a.azimuth_deg) > 0.0;
  };
  *shortest_inner_run = n;
  int64_t run_start = 0;
  for (int64_t i = 1; i <= n; ++i) {
    if (i < n && above(i) == above(run_start)) continue;
    if (run_start > 0 && i < n) *shortest_inner_run = std::min(*shortest_inner_run, i - run_start);
    if (above(run_start)) {
      SatellitePass pass{prn, std::nullopt, -1000.0, 0, std::nullopt};
      if (run_start > 0) {
        pass.rise = PassEdge{start + run_start, angles[static_cast<size_t>(run_start)].azimuth_deg};
      }
      if (i < n) pass.set = PassEdge{start + i, angles[static_cast<size_t>(i)].azimuth_deg};
      for (int64_t k = run_start; k < i; ++k) {
        if (angles[static_cast<size_t>(k)].elevation_deg > pass.max_elevation_deg) {
          pass.max_elevation_deg = angles[static_cast<size_t>(k)].elevation_deg;
          pass.max_at = start + k;
        }
      }
      passes.push_back(pass);
    }
    run_start = i;
  }
  return passes;
}

std::vector<LookAngles> every_second(const LookAnglesAt& look, int64_t start, int64_t end) {
  std::vector<LookAngles> angles;
  angles.reserve(static_cast<size_t>(end - start));
  for (int64_t t = start; t < end; ++t) angles.push_back(look(t).value());
  return angles;
}

void expect_edge(const std::optional<PassEdge>& got, const std::optional<PassEdge>& want,
                 const char* which) {
  ASSERT_EQ(got.has_value(), want.has_value()) << which;
  if (!want) return;
  EXPECT_EQ(got->clock, want->clock) << which << " " << plan_date(want->clock).text;
  // The same function at the same second.
  EXPECT_EQ(got->azimuth_deg, want->azimuth_deg) << which;
}

void expect_same_passes(const std::vector<SatellitePass>& got,
                        const std::vector<SatellitePass>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i));
    EXPECT_EQ(got[i].prn, want[i].prn);
    expect_edge(got[i].rise, want[i].rise, "rise");
    expect_edge(got[i].set, want[i].set, "set");
    EXPECT_EQ(got[i].max_at, want[i].max_at) << plan_date(want[i].max_at).text;
    EXPECT_EQ(got[i].max_elevation_deg, want[i].max_elevation_deg);
  }
}

// A synthetic satellite: elevation `peak` cos(2 pi (t - at) / period) + offset,
// azimuth turning at `turn` degrees a second from `azimuth0` at `at`.
LookAnglesAt synthetic(double at, double peak, double offset, double period, double azimuth0,
                       double turn) {
  return [=](int64_t t) {
    const double dt = static_cast<double>(t) - at;
    const double elevation = peak * std::cos(2.0 * std::numbers::pi * dt / period) + offset;
    double azimuth = std::fmod(azimuth0 + turn * dt, 360.0);
    if (azimuth < 0.0) azimuth += 360.0;
    return std::optional<LookAngles>(LookAngles{azimuth, elevation});
  };
}

class RealPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sky_test::load_almanac(&session_, sky_test::kAlmanac, 2025));
    sky_test::set_site(&session_, -105.27, 40.01, 1655.0, -6.0, 18);
  }
  Session session_;
  const AlmanacTable& almanac_table = session_.almanac;
  const SiteConfig& site = session_.site;
  LookAnglesAt look(int slot) const {
    return look_angles_from_clock(almanac_table.records[slot], site.ecef, site.local_to_utc_seconds,
                                  site.gps_utc_seconds);
  }
};

TEST_F(RealPasses, AgreeWithAScanOfEverySecond) {
  const Horizon wall = read_horizon_text("89.5 0\n90 60\n270 60\n270.5 0\n").horizon;
  // Two buildings, east and west, 60 degrees high and 20 wide: a pass behind
  // one of them splits.
  const Horizon buildings =
      read_horizon_text("255 0\n260 60\n280 60\n285 0\n75 0\n80 60\n100 60\n105 0\n").horizon;
  // Thirty-six points, a ridge line of trees and roofs up to 25 degrees.
  std::string ridge_file;
  for (int k = 0; k < 36; ++k) {
    ridge_file += std::to_string(10 * k) + " " +
                  std::to_string(5.0 + 20.0 * std::fabs(std::sin(k * 0.7))) + "\n";
  }
  const Horizon ridge = read_horizon_text(ridge_file).horizon;
  struct Setting {
    const char* name;
    double mask;
    const Horizon* horizon;
  };
  const Horizon none;
  const Setting settings[] = {{"mask 10", 10.0, &none},
                              {"mask 5, wall from 90 to 270", 5.0, &wall},
                              {"mask 10, two buildings", 10.0, &buildings},
                              {"mask 0, 36-point ridge", 0.0, &ridge}};
  // Starting at a second that is no whole minute of the clock.
  const int64_t start = kMonday + 17;
  const int64_t end = start + kDay;
  int passes_seen = 0;
  int split_by_horizon = 0;
  int compared = 0;
  int grazing = 0;
  for (int slot = 0; slot < almanac_table.count; ++slot) {
    const int16_t prn = almanac_table.records[slot].prn;
    const std::vector<LookAngles> angles = every_second(look(slot), start, end);
    for (const Setting& s : settings) {
      SCOPED_TRACE("PRN " + std::to_string(prn) + ", " + s.name);
      int64_t shortest = 0;
      const std::vector<SatellitePass> want =
          brute_passes(prn, angles, start, s.mask, *s.horizon, &shortest);
      const auto got = find_passes(prn, look(slot), s.mask, *s.horizon, start, end);
      ASSERT_TRUE(got.has_value());
      // Passing over the samples the satellite cannot climb to the mask by
      // changes nothing.
      const auto quick =
          find_almanac_passes(almanac_table.records[slot], site.ecef, site.local_to_utc_seconds,
                              site.gps_utc_seconds, s.mask, *s.horizon, start, end);
      ASSERT_TRUE(quick.has_value());
      expect_same_passes(*quick, *got);
      // The scan sees every pass and gap of a minute or more; a satellite
      // grazing an edge of the horizon can make a shorter one.
      if (shortest < kPassScanSeconds) {
        ++grazing;
        continue;
      }
      ++compared;
      expect_same_passes(*got, want);
      passes_seen += static_cast<int>(want.size());
      if (s.horizon == &buildings) {
        // Plain passes that hold more than one pass beside the buildings.
        int64_t plain_shortest = 0;
        for (const SatellitePass& plain :
             brute_passes(prn, angles, start, s.mask, none, &plain_shortest)) {
          const int64_t from = plain.rise ? plain.rise->clock : start;
          const int64_t to = plain.set ? plain.set->clock : end;
          const auto inside = std::count_if(want.begin(), want.end(), [&](const SatellitePass& p) {
            return p.max_at >= from && p.max_at < to;
          });
          if (inside > 1) ++split_by_horizon;
        }
      }
    }
  }
  EXPECT_LE(grazing, 5);
  EXPECT_GE(compared, 4 * almanac_table.count - 5);
  // Enough passes, and some of them split by the wall, to mean something.
  EXPECT_GT(passes_seen, 200);
  EXPECT_GT(split_by_horizon, 10);
}

TEST_F(RealPasses, LookAnglesAreThoseOfTheSkyTheScreensSee) {
  for (const int64_t clock : {kMonday, kMonday + 3 * 3600 + 7, kMonday + 200000}) {
    const GpsTime gps = gps_time_from_clock(clock, site.local_to_utc_seconds, site.gps_utc_seconds);
    const SkyView view = compute_sky_view(almanac_table, site.ecef, gps, 0.0);
    ASSERT_TRUE(view.computed);
    ASSERT_GT(view.above_horizon, 5);
    for (int k = 0; k < view.above_horizon; ++k) {
      const SkySatellite& seen = view.satellites[k];
      const int slot = find_almanac_index(almanac_table, seen.prn, silent_note_sink());
      ASSERT_GE(slot, 0);
      const std::optional<LookAngles> angles = look(slot)(clock);
      ASSERT_TRUE(angles.has_value());
      EXPECT_EQ(angles->azimuth_deg, seen.azimuth_degrees) << seen.prn;
      EXPECT_EQ(angles->elevation_deg, seen.elevation_degrees) << seen.prn;
    }
  }
}

TEST_F(RealPasses, TheElevationRateBoundHolds) {
  for (int slot = 0; slot < almanac_table.count; ++slot) {
    const std::vector<LookAngles> angles = every_second(look(slot), kMonday, kMonday + kDay / 4);
    double fastest = 0.0;
    for (size_t i = 1; i < angles.size(); ++i) {
      fastest = std::max(fastest, std::fabs(angles[i].elevation_deg - angles[i - 1].elevation_deg));
    }
    const double bound = almanac_elevation_rate_bound(almanac_table.records[slot], site.ecef);
    // Below the bound with its safety factor of 1.25 taken off, yet not so
    // loose that it passes over little: a GPS satellite turns at most about
    // 0.01 degrees a second as seen from the ground.
    EXPECT_LT(fastest, bound / 1.25) << almanac_table.records[slot].prn;
    EXPECT_LT(bound, 0.03) << almanac_table.records[slot].prn;
  }
  // No bound from a record that gives no ellipse, or from a site as far out
  // as the orbit.
  AlmanacRecord record = almanac_table.records[0];
  EXPECT_GT(almanac_elevation_rate_bound(record, site.ecef), 0.0);
  EXPECT_EQ(almanac_elevation_rate_bound(record, EcefPosition{3e7, 0.0, 0.0}), 0.0);
  record.eccentricity = 1.5;
  EXPECT_EQ(almanac_elevation_rate_bound(record, site.ecef), 0.0);
  record = almanac_table.records[0];
  record.sqrt_a = 0.0;
  EXPECT_EQ(almanac_elevation_rate_bound(record, site.ecef), 0.0);
  record = almanac_table.records[0];
  record.right_ascension_rate = std::nan("");
  EXPECT_EQ(almanac_elevation_rate_bound(record, site.ecef), 0.0);
}

TEST_F(RealPasses, TakeAMinuteScanNotASecondOne) {
  int evaluations = 0;
  const LookAnglesAt inner = look(0);
  const LookAnglesAt counted = [&](int64_t t) {
    ++evaluations;
    return inner(t);
  };
  const auto passes =
      find_passes(almanac_table.records[0].prn, counted, 10.0, Horizon{}, kMonday, kMonday + kDay);
  ASSERT_TRUE(passes.has_value());
  ASSERT_FALSE(passes->empty());
  // 1441 samples, then some 6 bisection steps a crossing and a few dozen
  // for each highest point.
  EXPECT_LE(evaluations, 1441 + 60 * static_cast<int>(passes->size()));
  // With the rate bound, most samples below the mask are passed over.
  const int full_scan = evaluations;
  evaluations = 0;
  const auto quick =
      find_passes(almanac_table.records[0].prn, counted, 10.0, Horizon{}, kMonday, kMonday + kDay,
                  almanac_elevation_rate_bound(almanac_table.records[0], site.ecef));
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(quick->size(), passes->size());
  EXPECT_LT(evaluations, full_scan * 2 / 3);
}

TEST_F(RealPasses, ASiteOnThePolarAxisGivesNoPasses) {
  const LookAnglesAt polar =
      look_angles_from_clock(almanac_table.records[0], EcefPosition{0.0, 0.0, 6356752.3}, 0, 18);
  EXPECT_FALSE(polar(kMonday).has_value());
  EXPECT_FALSE(find_passes(1, polar, 10.0, Horizon{}, kMonday, kMonday + 3600).has_value());
}

TEST(Passes, APassAcrossTheStartAndOneAcrossTheEnd) {
  // Peaks 6.5 hours apart, above the mask of 10 for 2 h 50 min each.
  const double peak_at = static_cast<double>(kMonday) + 3600.3;
  const LookAnglesAt look = synthetic(peak_at, 50.0, 0.0, 23400.0, 30.0, 0.01);
  // From an hour after the first peak to half an hour after the second.
  const int64_t start = kMonday + 2 * 3600;
  const int64_t end = kMonday + 8 * 3600;
  const auto passes = find_passes(7, look, 10.0, Horizon{}, start, end);
  ASSERT_TRUE(passes.has_value());
  ASSERT_EQ(passes->size(), 2u);
  const SatellitePass& first = (*passes)[0];
  const SatellitePass& second = (*passes)[1];
  EXPECT_FALSE(first.rise.has_value());
  ASSERT_TRUE(first.set.has_value());
  EXPECT_TRUE(second.rise.has_value());
  EXPECT_FALSE(second.set.has_value());
  // The first peak lies before the start: the highest point is the start.
  EXPECT_EQ(first.max_at, start);
  EXPECT_EQ(second.max_at, kMonday + 3600 + 23400);
  // cos(2 pi t / 23400) = 0.2 at t = 5100.1 s from the peak at 3600.3 s:
  // the set is the first second past it.
  EXPECT_EQ(first.set->clock, kMonday + 8701);
  int64_t shortest = 0;
  expect_same_passes(
      *passes, brute_passes(7, every_second(look, start, end), start, 10.0, Horizon{}, &shortest));
  // A pass above the mask for the whole plan has neither.
  const auto whole = find_passes(7, look, 10.0, Horizon{}, kMonday + 3000, kMonday + 4000);
  ASSERT_TRUE(whole.has_value());
  ASSERT_EQ(whole->size(), 1u);
  EXPECT_FALSE((*whole)[0].rise.has_value());
  EXPECT_FALSE((*whole)[0].set.has_value());
  EXPECT_EQ((*whole)[0].max_at, kMonday + 3600);
}

TEST(Passes, TheLastSecondOfThePlanIsItsEnd) {
  // Above the mask from kMonday + 100 to kMonday + 199.
  const LookAnglesAt look = [](int64_t t) {
    const bool up = t >= kMonday + 100 && t < kMonday + 200;
    return std::optional<LookAngles>(LookAngles{10.0, up ? 20.0 : -5.0});
  };
  struct EndCase {
    int64_t end;
    bool set;
  };
  for (const EndCase c : {EndCase{kMonday + 199, false}, EndCase{kMonday + 200, false},
                          EndCase{kMonday + 201, true}, EndCase{kMonday + 5000, true}}) {
    SCOPED_TRACE(c.end - kMonday);
    const auto passes = find_passes(3, look, 10.0, Horizon{}, kMonday, c.end);
    ASSERT_TRUE(passes.has_value());
    ASSERT_EQ(passes->size(), 1u);
    ASSERT_TRUE((*passes)[0].rise.has_value());
    EXPECT_EQ((*passes)[0].rise->clock, kMonday + 100);
    ASSERT_EQ((*passes)[0].set.has_value(), c.set);
    if (c.set) {
      EXPECT_EQ((*passes)[0].set->clock, kMonday + 200);
    }
  }
  // No seconds, no passes; one second above is a pass without rise or set.
  EXPECT_TRUE(find_passes(3, look, 10.0, Horizon{}, kMonday + 150, kMonday + 150)->empty());
  EXPECT_TRUE(find_passes(3, look, 10.0, Horizon{}, kMonday + 150, kMonday + 10)->empty());
  const auto one = find_passes(3, look, 10.0, Horizon{}, kMonday + 150, kMonday + 151);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_FALSE((*one)[0].rise || (*one)[0].set);
  EXPECT_EQ((*one)[0].max_at, kMonday + 150);
}

TEST(Passes, AHorizonSplitsAPassInTwo) {
  // Across the sky from azimuth 0 to 180 in 5400 s, up to 25 degrees.
  const LookAnglesAt look =
      synthetic(static_cast<double>(kMonday) + 2700.0, 25.0, 0.0, 10800.0, 90.0, 180.0 / 5400.0);
  const Horizon wall = read_horizon_text("79 0\n80 60\n100 60\n101 0\n").horizon;
  const int64_t start = kMonday - 600;
  const int64_t end = kMonday + 6000;
  const auto open = find_passes(9, look, 5.0, Horizon{}, start, end);
  ASSERT_TRUE(open.has_value());
  ASSERT_EQ(open->size(), 1u);
  const auto split = find_passes(9, look, 5.0, wall, start, end);
  ASSERT_TRUE(split.has_value());
  ASSERT_EQ(split->size(), 2u);
  const SatellitePass& before = (*split)[0];
  const SatellitePass& after = (*split)[1];
  EXPECT_EQ(before.rise->clock, (*open)[0].rise->clock);
  EXPECT_EQ(after.set->clock, (*open)[0].set->clock);
  // Hidden where the wall stands above the satellite's 24.x degrees.
  EXPECT_GT(before.set->azimuth_deg, 79.0);
  EXPECT_LT(before.set->azimuth_deg, 80.0);
  EXPECT_GT(after.rise->azimuth_deg, 100.0);
  EXPECT_LT(after.rise->azimuth_deg, 101.0);
  // Each part has its own highest point: by the wall, not the pass's top.
  EXPECT_EQ(before.max_at, before.set->clock - 1);
  EXPECT_EQ(after.max_at, after.rise->clock);
  EXPECT_EQ((*open)[0].max_at, kMonday + 2700);
  int64_t shortest = 0;
  expect_same_passes(*split,
                     brute_passes(9, every_second(look, start, end), start, 5.0, wall, &shortest));
}

TEST(Passes, AFailedLookGivesNone) {
  const LookAnglesAt good = synthetic(static_cast<double>(kMonday), 40.0, 0.0, 20000.0, 0.0, 0.0);
  const LookAnglesAt failing = [&](int64_t t) {
    return t < kMonday + 5000 ? good(t) : std::nullopt;
  };
  EXPECT_FALSE(find_passes(1, failing, 10.0, Horizon{}, kMonday, kMonday + 7200).has_value());
  EXPECT_TRUE(find_passes(1, failing, 10.0, Horizon{}, kMonday, kMonday + 4000).has_value());
}

SatellitePass pass_of(int prn, std::optional<int64_t> rise, int64_t max_at,
                      std::optional<int64_t> set) {
  SatellitePass pass{static_cast<int16_t>(prn), std::nullopt, 45.0, max_at, std::nullopt};
  if (rise) pass.rise = PassEdge{*rise, 100.0};
  if (set) pass.set = PassEdge{*set, 200.0};
  return pass;
}

TEST(Passes, OrderOfTheCommand) {
  std::vector<SatellitePass> passes = {
      pass_of(12, kMonday + 500, kMonday + 900, kMonday + 1200),
      pass_of(9, std::nullopt, kMonday + 10, kMonday + 300),
      pass_of(3, kMonday + 500, kMonday + 800, std::nullopt),
      pass_of(5, kMonday + 100, kMonday + 150, kMonday + 200),
      pass_of(2, std::nullopt, kMonday + 10, std::nullopt),
      pass_of(5, kMonday + 2000, kMonday + 2100, kMonday + 2500),
  };
  sort_passes(&passes);
  std::vector<std::pair<int, int64_t>> order;
  for (const SatellitePass& p : passes) order.emplace_back(p.prn, p.max_at - kMonday);
  const std::vector<std::pair<int, int64_t>> want = {{2, 10},  {9, 10},   {5, 150},
                                                     {3, 800}, {12, 900}, {5, 2100}};
  EXPECT_EQ(order, want);
}

TEST(Passes, CsvRows) {
  EXPECT_EQ(passes_csv_header(),
            "prn,rise,rise_azimuth_deg,max_elevation_deg,max_at,set,set_azimuth_deg\n");
  const int64_t rise = calendar_seconds(2025, 12, 31, 23, 58, 7);
  SatellitePass pass{5, PassEdge{rise, 131.254}, 62.796, rise + 5942, PassEdge{rise + 9000, 0.004}};
  EXPECT_EQ(passes_csv_row(pass),
            "5,2025-12-31 23:58:07,131.25,62.80,2026-01-01 01:37:09,2026-01-01 02:28:07,0.00\n");
  pass.rise.reset();
  EXPECT_EQ(passes_csv_row(pass), "5,,,62.80,2026-01-01 01:37:09,2026-01-01 02:28:07,0.00\n");
  pass.set.reset();
  pass.prn = 31;
  EXPECT_EQ(passes_csv_row(pass), "31,,,62.80,2026-01-01 01:37:09,,\n");
  // Times as PLAN.CSV writes its dates, a leap day included.
  const int64_t leap = calendar_seconds(2028, 2, 29, 0, 0, 59);
  pass = SatellitePass{1, PassEdge{leap, 1.0}, 10.0, leap + 1, PassEdge{leap + 86400, 2.0}};
  const std::string row = passes_csv_row(pass);
  EXPECT_EQ(row, std::string("1,") + plan_date(leap).text + ",1.00,10.00," +
                     plan_date(leap + 1).text + "," + plan_date(leap + 86400).text + ",2.00\n");
  EXPECT_NE(row.find("2028-03-01 00:00:59"), std::string::npos);
}

}  // namespace
