// Dilution of precision of a set of satellites seen from one site.
#pragma once
#include "orbit/azimuth_elevation.h"

// The four figures, or none: `valid` is false with fewer than
// kDopMinimumSatellites lines of sight or a geometry too close to singular,
// and then every figure is 0.0.
struct DopFigures {
  bool valid;
  double gdop;  // geometric: position and receiver clock
  double pdop;  // position, three dimensions
  double hdop;  // horizontal: east and north
  double vdop;  // vertical
};

// Four unknowns (east, north, up, receiver clock) need four satellites.
inline constexpr int kDopMinimumSatellites = 4;
// G^T G with a reciprocal condition number (1-norm) below this counts as
// singular: its inverse would carry rounding noise, not geometry.
inline constexpr double kDopMinimumReciprocalCondition = 1e-12;
// A GDOP above this is no usable figure (a fix would be meaningless).
inline constexpr double kDopMaximumGdop = 100.0;

// Unit vector along `offset` (east, north, up, any length unit); all zero for
// a zero offset.
EnuVector unit_line_of_sight(const EnuVector& offset);

// DOP of `count` unit line-of-sight vectors from the site to the satellites,
// in the site's local east/north/up frame.
//
// The geometry matrix G has one row [-e, -n, -u, 1] per satellite (the
// partial derivatives of a pseudorange by the receiver's east, north, up
// position and its clock bias), Q = (G^T G)^-1, and
//   GDOP = sqrt(Q11 + Q22 + Q33 + Q44), PDOP = sqrt(Q11 + Q22 + Q33),
//   HDOP = sqrt(Q11 + Q22), VDOP = sqrt(Q33).
// (Kaplan and Hegarty, Understanding GPS/GNSS, section on DOP.) G^T G is
// inverted through its Cholesky factor. No figure (valid false) for fewer
// than 4 satellites, a non-positive pivot, a reciprocal condition number
// below kDopMinimumReciprocalCondition, a GDOP above kDopMaximumGdop, or any
// value that is not finite.
DopFigures dilution_of_precision(const EnuVector* lines_of_sight, int count);
