// Satellite position from almanac elements (IS-GPS-200 almanac Keplerian model).
#pragma once
#include <cstdint>

#include "orbit/types.h"

// Age in days of the almanac entry at the time of the latest
// satellite_position call in this thread; negative when the entry's reference
// time lies after that time. 0.0 at the thread's start. One per thread, so
// that the accuracy run's worker threads may call satellite_position.
extern thread_local double almanac_age_days;

// Passes of the Kepler iteration after which it stops with its latest
// estimate; a real orbit (e below 0.1) needs fewer than 15.
inline constexpr int kKeplerMaxPasses = 1000;

// ECEF position, metres, of the satellite of `record` at the GPS time given by
// seconds of week and full week. Sets almanac_age_days.
EcefPosition satellite_position(const AlmanacRecord& record, double seconds_of_week, int16_t week);
