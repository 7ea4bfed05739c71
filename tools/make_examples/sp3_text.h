// The SP3-c text of the generated precise orbits.
#pragma once
#include <string>
#include <vector>

#include "constellation.h"
#include "precise_orbit.h"

namespace make_examples {

// The whole SP3 file: header, then per epoch its line and one position line
// per satellite (km, clock in microseconds), then EOF.
std::string sp3_text(const std::vector<Satellite>& satellites, const EpochSpan& span);

}  // namespace make_examples
