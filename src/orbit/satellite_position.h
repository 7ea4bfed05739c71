// Satellite position from almanac elements (IS-GPS-200 almanac Keplerian model).
#pragma once
#include <cstdint>

#include "orbit/types.h"

// Passes of the Kepler iteration after which it stops with its latest
// estimate; a real orbit (e below 0.1) needs fewer than 15.
inline constexpr int kKeplerMaxPasses = 1000;

struct SatellitePosition {
  EcefPosition ecef;        // metres
  double almanac_age_days;  // time from the entry's reference epoch, days;
                            // negative when that epoch lies after the time asked for
};

// Age in days of the almanac entry `record` at the GPS time given by
// seconds of week and full week: the time from its reference epoch (its
// week and toa), negative when the reference epoch lies after that time.
double almanac_age_days_at(const AlmanacRecord& record, double seconds_of_week, int16_t week);

// ECEF position, metres, of the satellite of `record` at the GPS time given
// by seconds of week and full week, with the almanac's age at that time.
SatellitePosition satellite_position(const AlmanacRecord& record, double seconds_of_week,
                                     int16_t week);
