// Azimuth and elevation of a satellite seen from a site, both ECEF.
#pragma once
#include "orbit/types.h"

// Local east, north, up offset of the satellite from the site, metres.
struct EnuVector {
  double east;
  double north;
  double up;
};

struct AzimuthElevation {
  // 1 on success; 0 when the site lies on the polar axis, where east and
  // north are undefined: then every other field is 0.
  int status;
  double azimuth;          // radians, clockwise from north, [0, 2 pi)
  double elevation;        // radians above the plane normal to the site's geocentric direction
  EnuVector relative_enu;  // from the site to the satellite, metres
};

// Azimuth and elevation of the satellite at `satellite` as seen from `site`,
// in the frame of the site's geocentric direction, and the satellite's local
// east, north, up offset.
AzimuthElevation azimuth_elevation(const EcefPosition& satellite, const EcefPosition& site);
