// The program's constants of angle, time, length and the earth, each once,
// with its unit and where it comes from.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------- angles

// Pi as the program stores it, 14 significant digits, and its multiples. They
// stand everywhere in place of an exact pi, so printed angles match to the digit.
inline constexpr double kPi = 3.1415926535898;
inline constexpr double kHalfPi = 1.5707963267949;
inline constexpr double kThreeHalfPi = 4.7123889803847;
inline constexpr double kTwoPi = 6.2831853071796;

// Degrees to radians: multiply by pi first, then divide by 180.
inline double degrees_to_radians(double degrees) { return degrees * kPi / 180.0; }
// Radians to degrees: multiply by 180 first, then divide by pi.
inline double radians_to_degrees(double radians) { return radians * 180.0 / kPi; }

// ---------------------------------------------------------------- time

inline constexpr int64_t kSecondsPerMinute = 60;
inline constexpr int64_t kSecondsPerHour = 3600;
inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr int32_t kSecondsPerWeek = 604800;
// The same as doubles, for the arithmetic on seconds of week and ages.
inline constexpr double kSecondsPerHourReal = 3600.0;
inline constexpr double kSecondsPerDayReal = 86400.0;
inline constexpr double kSecondsPerWeekReal = 604800.0;
// Weeks a GPS week number counts before it rolls over in a 10-bit field
// (the YUMA and SEM almanacs' file week).
inline constexpr int kWeeksPerRollover = 1024;

// ---------------------------------------------------------------- lengths

inline constexpr double kMetresPerKilometre = 1000.0;

// ---------------------------------------------------------------- the earth

// WGS-84 ellipsoid (NIMA TR8350.2): semi-major axis a, m, and flattening f,
// the double nearest 1/298.257223563; e^2 = 2f - f^2 follows from them.
inline constexpr double kWgs84SemiMajorAxis = 6378137.0;
inline constexpr double kWgs84Flattening = 0.003352810664747481;
inline constexpr double kWgs84EccentricitySquared =
    2.0 * kWgs84Flattening - kWgs84Flattening * kWgs84Flattening;

// GM of the earth, m^3/s^2 (IS-GPS-200), for the mean motion sqrt(GM / A^3).
inline constexpr double kEarthGravitationalConstant = 398600500000000.0;
// The earth's rotation rate omega_e, rad/s (IS-GPS-200).
inline constexpr double kEarthRotationRate = 7.2921151467e-05;

// ---------------------------------------------------------------- the almanac

// An almanac whose reference time is further than this from the time shown,
// either way, is due for an update (key 1's warning, the plan's note). Days.
inline constexpr double kAlmanacUpdateDays = 7.0;
