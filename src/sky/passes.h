// Passes of one satellite over the site: the intervals in which it stands
// above the elevation mask and the site's horizon, with their rise, highest
// point and set, found to the second; and their rows for `gpsalm passes`.
//
// Times are PC-clock counts (calendar_seconds of the clock's fields, whole
// seconds), as the plan's steps are; look_angles_from_clock turns them into
// GPS time with the site's two offsets.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orbit/types.h"
#include "sky/horizon.h"

// Step of the scan for rises and sets, seconds. A pass, or a gap between two
// passes, shorter than this may be missed.
inline constexpr int kPassScanSeconds = 60;

struct LookAngles {
  double azimuth_deg;    // clockwise from north, [0, 360)
  double elevation_deg;  // above the site's horizontal plane
};

// The satellite's angles at a PC-clock count; nullopt when they cannot be
// computed (a site on the polar axis).
using LookAnglesAt = std::function<std::optional<LookAngles>(int64_t clock)>;

// The angles of the satellite of `record` from the site at `site_ecef`
// (metres) at GPS time `gps`: satellite_position, then azimuth_elevation, in
// degrees. nullopt when azimuth_elevation fails. The one place the passes
// call the orbit functions.
std::optional<LookAngles> almanac_look_angles(const AlmanacRecord& record,
                                              const EcefPosition& site_ecef, const GpsTime& gps);

// almanac_look_angles as a function of the PC clock: the count turned into
// GPS time with gps_time_from_clock(clock, local_to_utc_seconds,
// gps_utc_seconds), as every screen does. The record is copied.
LookAnglesAt look_angles_from_clock(const AlmanacRecord& record, const EcefPosition& site_ecef,
                                    int32_t local_to_utc_seconds, int32_t gps_utc_seconds);

// A rise or a set: the PC-clock second and the azimuth there, degrees.
struct PassEdge {
  int64_t clock;
  double azimuth_deg;
};

struct SatellitePass {
  int16_t prn;
  // The first second above the mask and horizon; none for a pass already in
  // progress at the start.
  std::optional<PassEdge> rise;
  // The highest elevation of the pass, degrees, and its second (the earliest
  // such second found).
  double max_elevation_deg;
  int64_t max_at;
  // The first second no longer above them; none for a pass still in
  // progress at the last second before the end.
  std::optional<PassEdge> set;
};

// An upper bound on how fast the elevation of the satellite of `record`
// seen from `site_ecef` can change, degrees a second, from the almanac
// model's orbit: the fastest earth-fixed speed (Kepler speed at perigee plus
// the turning of the node, earth rotation included, at apogee) over the
// shortest possible range (perigee radius less the site's). 0 (no bound)
// when the record or the site gives none: no ellipse, a site as far out as
// the perigee, values that are not finite.
double almanac_elevation_rate_bound(const AlmanacRecord& record, const EcefPosition& site_ecef);

// The passes of the satellite `prn` whose angles `look` gives, within the
// seconds [start, end) of the PC clock, in time order. Above means a margin
// elevation - mask_at(mask_deg, horizon, azimuth) above 0. The angles are
// taken every kPassScanSeconds from `start` and at end - 1; between two
// samples on either side of the mask, bisection finds the first second on
// the new side; the highest elevation is refined to the second around the
// pass's highest sample (the elevation taken to rise and fall once within a
// minute of it). With `elevation_rate_bound` (degrees a second, above 0),
// samples at which the elevation cannot yet have climbed to mask_deg from
// the last one are passed over: the passes are those of the full scan, from
// fewer angles. nullopt when `look` fails at any time asked. No passes when
// end <= start.
std::optional<std::vector<SatellitePass>> find_passes(int16_t prn, const LookAnglesAt& look,
                                                      double mask_deg, const Horizon& horizon,
                                                      int64_t start, int64_t end,
                                                      double elevation_rate_bound = 0.0);

// find_passes of the satellite of `record` from the site at `site_ecef`,
// with look_angles_from_clock and almanac_elevation_rate_bound.
std::optional<std::vector<SatellitePass>> find_almanac_passes(
    const AlmanacRecord& record, const EcefPosition& site_ecef, int32_t local_to_utc_seconds,
    int32_t gps_utc_seconds, double mask_deg, const Horizon& horizon, int64_t start, int64_t end);

// The order of `gpsalm passes`: the passes in progress at the start first,
// by PRN, then the others by rise time, a tie by PRN. Stable.
void sort_passes(std::vector<SatellitePass>* passes);

// "prn,rise,rise_azimuth_deg,max_elevation_deg,max_at,set,set_azimuth_deg\n".
std::string passes_csv_header();
// One row, for example "5,2025-08-11 12:03:17,131.25,62.80,2025-08-11 13:41:09,,\n":
// times as PLAN.CSV writes its dates ("YYYY-MM-DD HH:MM:SS" of the PC
// clock), angles in degrees to 0.01 as key 1 shows them, the rise or set
// fields empty when there is none.
std::string passes_csv_row(const SatellitePass& pass);
