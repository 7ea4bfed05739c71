// The accuracy run's geometry: the orbit frame of a position and an
// earth-fixed velocity, the frames of an SP3 track from its neighbouring
// positions, and the full week of a 10-bit week near a time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "accuracy/file_comparison.h"
#include "accuracy/orbit_frame.h"
#include "orbit/gps_time.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kOmega = kEarthRotationRate;
constexpr double kOrbitRadiusKm = 26560.0;
constexpr double kGmKm = 398600.4418;  // km^3/s^2
constexpr double kInclination = 55.0 * kPi / 180.0;
constexpr double kNode = 1.2;  // rad, inertial right ascension of the node

double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 scaled(const Vector3& a, double f) { return Vector3{a.x * f, a.y * f, a.z * f}; }

// A circular orbit, inertial: position (km) and velocity (km/s) at argument
// of latitude u, and the unit vectors radial, along-track, normal.
struct InertialState {
  Vector3 r, v, radial, along, normal;
};
InertialState circular_orbit(double u) {
  const double speed = std::sqrt(kGmKm / kOrbitRadiusKm);
  const double cn = std::cos(kNode), sn = std::sin(kNode);
  const double ci = std::cos(kInclination), si = std::sin(kInclination);
  const Vector3 p{cn, sn, 0.0};            // towards the node
  const Vector3 q{-sn * ci, cn * ci, si};  // 90 degrees on in the plane
  const Vector3 radial{p.x * std::cos(u) + q.x * std::sin(u), p.y * std::cos(u) + q.y * std::sin(u),
                       p.z * std::cos(u) + q.z * std::sin(u)};
  const Vector3 along{-p.x * std::sin(u) + q.x * std::cos(u),
                      -p.y * std::sin(u) + q.y * std::cos(u),
                      -p.z * std::sin(u) + q.z * std::cos(u)};
  const Vector3 normal{sn * si, -cn * si, ci};
  return {scaled(radial, kOrbitRadiusKm), scaled(along, speed), radial, along, normal};
}

// The same state seen from the rotating earth at time t (s): the position
// turned by -omega t about z, and the earth-fixed velocity v - omega x r.
void to_earth_fixed(const InertialState& s, double t, Vector3* r, Vector3* v) {
  const double c = std::cos(kOmega * t), n = std::sin(kOmega * t);
  const auto turn = [c, n](const Vector3& a) {
    return Vector3{c * a.x + n * a.y, -n * a.x + c * a.y, a.z};
  };
  const Vector3 v_rel{s.v.x + kOmega * s.r.y, s.v.y - kOmega * s.r.x, s.v.z};
  *r = turn(s.r);
  *v = turn(v_rel);
}

TEST(OrbitFrame, AnErrorAlongEachAxisComesOutInThatComponentAlone) {
  const InertialState s = circular_orbit(0.7);
  Vector3 r{}, v{};
  to_earth_fixed(s, 0.0, &r, &v);
  const OrbitFrame frame = orbit_frame(r, v);
  ASSERT_TRUE(frame.valid);
  const struct {
    const char* name;
    Vector3 axis;
    double radial, along, cross;
  } cases[] = {
      {"radial", s.radial, 1.5, 0.0, 0.0},
      {"along", s.along, 0.0, 1.5, 0.0},
      {"cross", s.normal, 0.0, 0.0, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameComponents parts = frame_components(frame, scaled(c.axis, 1.5));
    // Unit vectors from a 26,560 km position and a 3.9 km/s velocity: a few
    // units in the 15th digit.
    EXPECT_NEAR(parts.radial, c.radial, 1e-12);
    EXPECT_NEAR(parts.along, c.along, 1e-12);
    EXPECT_NEAR(parts.cross, c.cross, 1e-12);
  }
}

TEST(OrbitFrame, TheEarthFixedVelocityAloneWouldTiltTheOrbitPlane) {
  const InertialState s = circular_orbit(0.7);
  Vector3 r{}, v{};
  to_earth_fixed(s, 0.0, &r, &v);
  // Taken as inertial, the earth-fixed velocity turns the plane by tens of
  // degrees: the frame must add omega x r itself.
  const OrbitFrame wrong = orbit_frame(r, Vector3{v.x + kOmega * r.y, v.y - kOmega * r.x, v.z});
  const OrbitFrame right = orbit_frame(r, v);
  EXPECT_GT(std::acos(std::min(1.0, dot(wrong.cross, s.normal))), 0.3);
  EXPECT_GT(dot(right.cross, s.normal), 1.0 - 1e-12);
}

TEST(OrbitFrame, NoFrameWithoutAPositionOrAcrossTheVelocity) {
  EXPECT_FALSE(orbit_frame(Vector3{0, 0, 0}, Vector3{1, 0, 0}).valid);
  // A satellite moving straight up along its own radius over the pole.
  EXPECT_FALSE(orbit_frame(Vector3{0, 0, 26560}, Vector3{0, 0, 3.9}).valid);
}

// A 15-minute track of the circular orbit in the earth-fixed frame, with
// the epoch `missing` (if any) written as invalid.
Sp3Track sampled_track(int epochs, int missing, std::vector<int64_t>* times,
                       std::vector<InertialState>* states) {
  Sp3Track track{5, {}, {}, {}, {}};
  const double period = 2.0 * kPi * std::sqrt(std::pow(kOrbitRadiusKm, 3) / kGmKm);
  for (int k = 0; k < epochs; ++k) {
    const double t = 900.0 * k;
    const InertialState s = circular_orbit(2.0 * kPi * t / period);
    Vector3 r{}, v{};
    to_earth_fixed(s, t, &r, &v);
    times->push_back(1000000000 + 900 * k);
    states->push_back(s);
    track.valid.push_back(k == missing ? kInvalidLine : kValidPosition);
    track.x.push_back(r.x);
    track.y.push_back(r.y);
    track.z.push_back(r.z);
  }
  return track;
}

TEST(TrackFrames, NeighbouringValidPositionsGiveTheOrbitPlane) {
  std::vector<int64_t> times;
  std::vector<InertialState> states;
  const Sp3Track track = sampled_track(8, 4, &times, &states);
  const std::vector<OrbitFrame> frames = track_frames(track, times);
  ASSERT_EQ(frames.size(), 8u);
  for (size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE(k);
    if (k == 4) {
      EXPECT_FALSE(frames[k].valid);
      continue;
    }
    ASSERT_TRUE(frames[k].valid);
    // The true normal turned into the earth-fixed frame of epoch k.
    const double t = 900.0 * static_cast<double>(k);
    const Vector3 n = states[k].normal;
    const Vector3 normal{std::cos(kOmega * t) * n.x + std::sin(kOmega * t) * n.y,
                         -std::sin(kOmega * t) * n.x + std::cos(kOmega * t) * n.y, n.z};
    // The earth-fixed chord plus omega_E x r: its Coriolis and centrifugal
    // terms tilt the plane by some 3 mrad with central differences over 30
    // minutes and 25 to 35 mrad with one-sided ones over 15 (of the
    // along-track error, 0.3 % and at most 4 % go into cross-track). A frame
    // without the earth's turn is 500 mrad off (the test above).
    const bool end = k == 0 || k + 1 == frames.size() || k == 3 || k == 5;
    EXPECT_GT(dot(frames[k].cross, normal), std::cos(end ? 40e-3 : 5e-3));
    EXPECT_NEAR(dot(frames[k].radial, normal), 0.0, 1e-12);  // radial is r itself
  }
}

TEST(TrackFrames, ASingleValidPositionHasNoFrame) {
  std::vector<int64_t> times;
  std::vector<InertialState> states;
  Sp3Track track = sampled_track(3, -1, &times, &states);
  track.valid[0] = kInvalidLine;
  track.valid[2] = kNoLine;
  for (const OrbitFrame& frame : track_frames(track, times)) EXPECT_FALSE(frame.valid);
}

// GPS seconds of a calendar instant.
int64_t gps_seconds(int year, int month, int day) {
  return calendar_seconds(year, month, day, 0, 0, 0) - gps_epoch_seconds();
}

TEST(NearestFullWeek, TheWeekThatPutsTheToaNearestTheFirstEpoch) {
  const struct {
    const char* name;
    int32_t file_week;
    double toa;
    int64_t first_epoch;
    int32_t full_week;
    // clang-format off
  } cases[] = {
      {"January 2019 almanac, January 2020 orbits", 1010, 405504, gps_seconds(2020, 1, 7), 2034},
      {"2019 almanac against orbits of 2000: 4 weeks off", 15, 319488, gps_seconds(2000, 1, 6),
       1039},
      {"an almanac of 2000 against its own day", 19, 503808, gps_seconds(2000, 1, 6), 1043},
      {"last week before the 2019 rollover, orbits just after", 1023, 589824,
       gps_seconds(2019, 4, 8), 2047},
      {"first week after the 2019 rollover, orbits just before", 0, 61440,
       gps_seconds(2019, 4, 5), 2048},
      {"the first rollover, 1999, from the week after", 1023, 0, gps_seconds(1999, 8, 23), 1023},
      {"no week before the GPS epoch", 1000, 0, gps_seconds(1980, 2, 1), 1000},
      {"a full week written in the file", 2379, 147456, gps_seconds(2025, 8, 11), 2379},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearest_full_week(c.file_week, c.toa, c.first_epoch), c.full_week);
  }
}

TEST(NearestFullWeek, HalfWayTakesTheEarlierWeek) {
  const int64_t rollover = int64_t{1024} * kSecondsPerWeek;
  const int64_t toa_week_0 = 100 * int64_t{kSecondsPerWeek};
  EXPECT_EQ(nearest_full_week(100, 0, toa_week_0 + rollover / 2), 100);
  EXPECT_EQ(nearest_full_week(100, 0, toa_week_0 + rollover / 2 + 1), 1124);
}

}  // namespace
