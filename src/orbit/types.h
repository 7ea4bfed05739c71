// Records shared across the program: positions, GPS time, an almanac entry.
#pragma once
#include <cstdint>

// Geodetic position on the WGS-84 ellipsoid.
struct GeodeticPosition {
  double longitude;  // degrees, east positive
  double latitude;   // degrees, north positive
  double altitude;   // metres above the ellipsoid
};

// Earth-centred earth-fixed position, metres.
struct EcefPosition {
  double x;
  double y;
  double z;
};

// GPS time: full week since 1980-01-06 00:00:00 (no 1024-week rollover) and
// seconds into that week.
struct GpsTime {
  int32_t week;
  double seconds_of_week;
};

// One satellite's YUMA almanac entry, values exactly as the file gives them.
struct AlmanacRecord {
  int16_t prn;
  int16_t week;                 // full GPS week, after week resolution
  double af1;                   // s/s
  double af0;                   // s
  double mean_anomaly;          // rad
  double arg_of_perigee;        // rad
  double right_ascension;       // rad, at the almanac week
  double sqrt_a;                // m^(1/2)
  double right_ascension_rate;  // rad/s
  double inclination;           // rad
  double toa;                   // s into the almanac week
  double eccentricity;
  int16_t health;
};
