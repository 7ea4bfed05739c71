// Passes of a satellite above the mask and horizon: a scan at one-minute
// steps, bisection to the second at each crossing, the highest point refined
// around the pass's best sample.
#include "sky/passes.h"

#include <algorithm>
#include <cstdio>

#include "orbit/azimuth_elevation.h"
#include "orbit/constants.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "platform/format_text.h"

namespace {

// The satellite at one second: its angles and which side of the mask it is on.
struct Sample {
  int64_t clock;
  LookAngles angles;
  bool above;
};

// One satellite's search; `failed` once `look` has failed.
class PassFinder {
 public:
  PassFinder(int16_t prn, const LookAnglesAt& look, double mask_deg, const Horizon& horizon)
      : prn_(prn), look_(look), mask_deg_(mask_deg), horizon_(horizon) {}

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
  const EcefPosition position =
      satellite_position(record, gps.seconds_of_week, static_cast<int16_t>(gps.week));
  double azimuth = 0.0;
  double elevation = 0.0;
  if (azimuth_elevation(position, site_ecef, &azimuth, &elevation) == 0) return std::nullopt;
  return LookAngles{radians_to_degrees(azimuth), radians_to_degrees(elevation)};
}

LookAnglesAt look_angles_from_clock(const AlmanacRecord& record, const EcefPosition& site_ecef,
                                    int32_t local_to_utc_seconds, int32_t gps_utc_seconds) {
  return [record, site_ecef, local_to_utc_seconds, gps_utc_seconds](int64_t clock) {
    return almanac_look_angles(
        record, site_ecef, gps_time_from_clock(clock, local_to_utc_seconds, gps_utc_seconds));
  };
}

std::optional<std::vector<SatellitePass>> find_passes(int16_t prn, const LookAnglesAt& look,
                                                      double mask_deg, const Horizon& horizon,
                                                      int64_t start, int64_t end) {
  if (end <= start) return std::vector<SatellitePass>{};
  PassFinder finder(prn, look, mask_deg, horizon);
  std::vector<SatellitePass> passes = finder.scan(start, end);
  if (finder.failed()) return std::nullopt;
  return passes;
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
