// The precise orbits of the generated SP3 files, and how well the program's
// almanac model predicts them.
#pragma once
#include <cstdint>
#include <vector>

#include "constellation.h"
#include "orbit/types.h"

namespace make_examples {

// "True" ECEF position (m) of a satellite tk seconds after its toa: the
// mean elements advanced by the secular J2 rates, the first-order J2
// short-period terms of a near-circular orbit (Kozai 1959) on radius,
// argument of latitude, node and inclination (a few hundred metres each),
// and the satellite's drift.
EcefPosition precise_position(const Satellite& s, double tk);

// Seconds from the satellite's toa to a count of GPS seconds since the GPS epoch.
double seconds_from_toa(const Satellite& s, int64_t gps_count);

// A span of SP3 epochs: the first as GPS seconds since the GPS epoch, the
// interval in seconds and the number of epochs.
struct EpochSpan {
  int64_t first;
  int interval;
  int epochs;
};

// GPS seconds since the GPS epoch of epoch k of the span.
int64_t epoch_count(const EpochSpan& span, int k);

// How well the program's almanac model predicts the precise orbits.
struct Agreement {
  int samples;
  double median_km;
  double largest_km;
  int16_t largest_prn;
  double first_age_days;
  double last_age_days;
};

// The 3-D differences, over every epoch of `span` and every satellite,
// between the program's almanac prediction (satellite_position) and the
// precise orbit.
Agreement compare_with_almanac(const std::vector<Satellite>& satellites, const EpochSpan& span);
// One line on standard output with the agreement's figures.
void print_agreement(const char* what, const Agreement& a);

}  // namespace make_examples
