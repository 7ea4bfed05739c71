// Angle, unit and earth constants shared by the orbit code, the readers, the
// screens and the reports.
#pragma once

// Pi as the program stores it, 14 significant digits, and its multiples. They
// stand everywhere in place of an exact pi, so printed angles match to the digit.
inline constexpr double kPi = 3.1415926535898;
inline constexpr double kHalfPi = 1.5707963267949;
inline constexpr double kThreeHalfPi = 4.7123889803847;
inline constexpr double kTwoPi = 6.2831853071796;

inline constexpr double kMetresPerKilometre = 1000.0;

// GM of the earth, m^3/s^2 (IS-GPS-200), for the mean motion sqrt(GM / A^3).
inline constexpr double kEarthGravitationalConstant = 398600500000000.0;

// Degrees to radians: multiply by pi first, then divide by 180.
inline double degrees_to_radians(double degrees) { return degrees * kPi / 180.0; }
// Radians to degrees: multiply by 180 first, then divide by pi.
inline double radians_to_degrees(double radians) { return radians * 180.0 / kPi; }
