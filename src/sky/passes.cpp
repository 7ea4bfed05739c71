// Passes of a satellite above the mask and horizon: a scan at one-minute
// steps, bisection to the second at each crossing, the highest point refined
// around the pass's best sample.
#include "sky/passes.h"

#include <algorithm>
#include <cmath>

#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/format_text.h"

namespace {

// The rate bound is exact for the model; this covers the rounding of the
// Kepler iteration and of the angles, with room to spare.
constexpr double kRateBoundSafety = 1.25;

// The satellite at one second: its angles and which side of the mask it is on.
struct Sample {
  int64_t clock;
  LookAngles angles;
  bool above;
};

// One satellite's search; `failed` once `look` has failed.
class PassFinder {
 public:
  PassFinder(int16_t prn, const LookAnglesAt& look, double mask_deg, const Horizon& horizon,
             double elevation_rate_bound)
      : prn_(prn),
        look_(look),
        mask_deg_(mask_deg),
        horizon_(horizon),
        rate_bound_(elevation_rate_bound) {}

  bool failed() const { return failed_; }

  // The satellite at `clock`; below the mask when `look` fails.
  Sample at(int64_t clock) {
    const std::optional<LookAngles> angles = failed_ ? std::nullopt : look_(clock);
    if (!angles) {
      failed_ = true;
      return Sample{clock, LookAngles{0.0, 0.0}, false};
    }
    return Sample{clock, *angles,
                  above_mask_at(mask_deg_, horizon_, angles->azimuth_deg, angles->elevation_deg)};
  }

  // The scan over [start, end), end > start.
  std::vector<SatellitePass> scan(int64_t start, int64_t end) {
    std::vector<SatellitePass> passes;
    const int64_t last = end - 1;
    Sample previous = at(start);
    if (previous.above) open(std::nullopt, previous);
    while (previous.clock < last && !failed_) {
      if (!previous.above) {
        previous = after_climb(previous, last);
        if (previous.clock >= last) break;
      }
      const Sample current =
          at(std::min(previous.clock + static_cast<int64_t>(kPassScanSeconds), last));
      if (current.above != previous.above) {
        const auto [before, after] = crossing(previous, current);
        if (after.above) {
          open(PassEdge{after.clock, after.angles.azimuth_deg}, after);
        } else {
          consider(before);
          passes.push_back(close(before.clock, PassEdge{after.clock, after.angles.azimuth_deg}));
        }
      }
      if (current.above) consider(current);
      previous = current;
    }
    if (previous.above && !failed_) passes.push_back(close(last, std::nullopt));
    return passes;
  }

 private:
  // The last scan sample, from `below` on, that the satellite cannot have
  // climbed above mask_deg by, at the elevation rate bound: below the mask
  // too, its angles unknown (a sample below the mask is only ever the start
  // of a rise's bisection). `below` itself without a bound; `last` when the
  // satellite cannot reach the mask before it.
  Sample after_climb(const Sample& below, int64_t last) const {
    if (!(rate_bound_ > 0.0)) return below;
    const double climb_seconds = (mask_deg_ - below.angles.elevation_deg) / rate_bound_;
    if (!(climb_seconds >= kPassScanSeconds)) return below;
    if (climb_seconds >= static_cast<double>(last - below.clock)) {
      return Sample{last, LookAngles{0.0, 0.0}, false};
    }
    const int64_t steps = static_cast<int64_t>(climb_seconds) / kPassScanSeconds;
    return Sample{below.clock + steps * kPassScanSeconds, LookAngles{0.0, 0.0}, false};
  }

  // The last second on `from`'s side and the first on `to`'s, between two
  // samples on either side of the mask, by bisection.
  std::pair<Sample, Sample> crossing(Sample from, Sample to) {
    while (to.clock - from.clock > 1 && !failed_) {
      const Sample middle = at(from.clock + (to.clock - from.clock) / 2);
      if (middle.above == from.above) {
        from = middle;
      } else {
        to = middle;
      }
    }
    return {from, to};
  }

  void open(std::optional<PassEdge> rise, const Sample& first) {
    pass_ = SatellitePass{prn_, rise, first.angles.elevation_deg, first.clock, std::nullopt};
    first_ = first.clock;
  }

  // A second of the open pass: the highest so far becomes the best.
  void consider(const Sample& sample) {
    if (sample.angles.elevation_deg > pass_.max_elevation_deg) {
      pass_.max_elevation_deg = sample.angles.elevation_deg;
      pass_.max_at = sample.clock;
    }
  }

  // The open pass, its last second above being `last_above`, with its
  // highest point refined to the second within a scan step of the best sample.
  SatellitePass close(int64_t last_above, std::optional<PassEdge> set) {
    pass_.set = set;
    int64_t low = std::max(first_, pass_.max_at - kPassScanSeconds);
    int64_t high = std::min(last_above, pass_.max_at + kPassScanSeconds);
    // Ternary search for the maximum of an elevation that rises, then falls.
    while (high - low > 2 && !failed_) {
      const int64_t third = (high - low) / 3;
      const Sample left = at(low + third);
      const Sample right = at(high - third);
      consider_earliest(left);
      consider_earliest(right);
      if (left.angles.elevation_deg < right.angles.elevation_deg) {
        low = left.clock + 1;
      } else {
        high = right.clock;
      }
    }
    for (int64_t clock = low; clock <= high && !failed_; ++clock) consider_earliest(at(clock));
    return pass_;
  }

  // As consider, an equal elevation at an earlier second taking the place.
  void consider_earliest(const Sample& sample) {
    if (sample.angles.elevation_deg > pass_.max_elevation_deg ||
        (sample.angles.elevation_deg == pass_.max_elevation_deg && sample.clock < pass_.max_at)) {
      pass_.max_elevation_deg = sample.angles.elevation_deg;
      pass_.max_at = sample.clock;
    }
  }

  int16_t prn_;
  const LookAnglesAt& look_;
  double mask_deg_;
  const Horizon& horizon_;
  double rate_bound_;  // degrees a second; 0 for none
  bool failed_ = false;
  SatellitePass pass_{};  // the pass open now
  int64_t first_ = 0;     // its first second within the search
};

// "YYYY-MM-DD HH:MM:SS" of a PC-clock count, as PLAN.CSV writes its dates.
std::string clock_text(int64_t clock) {
  const CalendarFields date = calendar_fields(clock);
  return format_text("%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year), date.month,
                     date.day, date.hour, date.minute, date.second);
}

std::string edge_fields(const std::optional<PassEdge>& edge) {
  if (!edge) return ",";
  return clock_text(edge->clock) + format_text(",%.2f", edge->azimuth_deg);
}

}  // namespace

std::optional<LookAngles> almanac_look_angles(const AlmanacRecord& record,
                                              const EcefPosition& site_ecef, const GpsTime& gps) {
  const SatellitePosition position =
      satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week));
  const AzimuthElevation angles = azimuth_elevation(position.ecef, site_ecef);
  if (angles.status == 0) return std::nullopt;
  return LookAngles{radians_to_degrees(angles.azimuth), radians_to_degrees(angles.elevation)};
}

LookAnglesAt look_angles_from_clock(const AlmanacRecord& record, const EcefPosition& site_ecef,
                                    int32_t local_to_utc_seconds, int32_t gps_utc_seconds) {
  return [record, site_ecef, local_to_utc_seconds, gps_utc_seconds](int64_t clock) {
    return almanac_look_angles(record, site_ecef,
                               gps_time_from_clock(clock, local_to_utc_seconds, gps_utc_seconds));
  };
}

double almanac_elevation_rate_bound(const AlmanacRecord& record, const EcefPosition& site_ecef) {
  const double e = record.eccentricity;
  const double a = record.sqrt_a * record.sqrt_a;
  if (!(e >= 0.0 && e < 1.0) || !(a > 0.0)) return 0.0;
  // Kepler speed at perigee, m/s; the node's turn, rad/s, at the apogee radius.
  const double perigee_speed = std::sqrt(kEarthGravitationalConstant / a * (1.0 + e) / (1.0 - e));
  const double node_rate = std::fabs(record.right_ascension_rate - kEarthRotationRate);
  const double fastest = perigee_speed + node_rate * a * (1.0 + e);
  const double site_radius =
      std::sqrt(site_ecef.x * site_ecef.x + site_ecef.y * site_ecef.y + site_ecef.z * site_ecef.z);
  const double nearest = a * (1.0 - e) - site_radius;
  const double bound = kRateBoundSafety * radians_to_degrees(fastest / nearest);
  if (!(nearest > 0.0) || !std::isfinite(bound)) return 0.0;
  return bound;
}

std::optional<std::vector<SatellitePass>> find_passes(int16_t prn, const LookAnglesAt& look,
                                                      double mask_deg, const Horizon& horizon,
                                                      int64_t start, int64_t end,
                                                      double elevation_rate_bound) {
  if (end <= start) return std::vector<SatellitePass>{};
  PassFinder finder(prn, look, mask_deg, horizon, elevation_rate_bound);
  std::vector<SatellitePass> passes = finder.scan(start, end);
  if (finder.failed()) return std::nullopt;
  return passes;
}

std::optional<std::vector<SatellitePass>> find_almanac_passes(
    const AlmanacRecord& record, const EcefPosition& site_ecef, int32_t local_to_utc_seconds,
    int32_t gps_utc_seconds, double mask_deg, const Horizon& horizon, int64_t start, int64_t end) {
  return find_passes(
      record.prn, look_angles_from_clock(record, site_ecef, local_to_utc_seconds, gps_utc_seconds),
      mask_deg, horizon, start, end, almanac_elevation_rate_bound(record, site_ecef));
}

void sort_passes(std::vector<SatellitePass>* passes) {
  std::stable_sort(passes->begin(), passes->end(),
                   [](const SatellitePass& a, const SatellitePass& b) {
                     if (a.rise.has_value() != b.rise.has_value()) return !a.rise.has_value();
                     if (a.rise && a.rise->clock != b.rise->clock) {
                       return a.rise->clock < b.rise->clock;
                     }
                     return a.prn < b.prn;
                   });
}

std::string passes_csv_header() {
  return "prn,rise,rise_azimuth_deg,max_elevation_deg,max_at,set,set_azimuth_deg\n";
}

std::string passes_csv_row(const SatellitePass& pass) {
  return format_text("%d,", pass.prn) + edge_fields(pass.rise) +
         format_text(",%.2f,", pass.max_elevation_deg) + clock_text(pass.max_at) + "," +
         edge_fields(pass.set) + "\n";
}
