// Geodetic latitude, longitude and height on the WGS-84 ellipsoid and
// earth-centred earth-fixed (ECEF) positions, both ways, with the one set of
// WGS-84 constants of orbit/constants.h.
#pragma once
#include "orbit/types.h"

// WGS-84 geodetic position (degrees, degrees, metres) to ECEF metres. A site
// at latitude 90 or -90 exactly lands a hair inside the pole on its own
// meridian (about 4e-10 m off the axis), so that its local frame is the
// limit of its meridian's frames from inside.
EcefPosition geodetic_to_ecef(const GeodeticPosition& position);

struct GeodeticConversion {
  // The passes used (1 or more) on convergence, 0 when the iteration gave up;
  // the figures below are set in both cases (after a give-up: the last estimate).
  int passes;
  double latitude;   // degrees
  double longitude;  // degrees
  double height;     // metres
};

// Converts x, y, z (metres) to latitude and longitude (degrees) and height
// (metres) by fixed-point iteration on the latitude. Points on the polar
// axis, in the equatorial plane or with a non-finite coordinate give 0
// passes.
GeodeticConversion ecef_to_geodetic(double x, double y, double z);
