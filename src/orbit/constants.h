// Angle and unit constants shared by the orbit code, the screens and the reports.
#pragma once

// Pi as the program stores it, 14 significant digits, and its multiples. They
// stand everywhere in place of an exact pi, so printed angles match to the digit.
inline constexpr double kPi = 3.1415926535898;
inline constexpr double kHalfPi = 1.5707963267949;
inline constexpr double kThreeHalfPi = 4.7123889803847;
inline constexpr double kTwoPi = 6.2831853071796;

inline constexpr double kMetresPerKilometre = 1000.0;

// Degrees to radians: multiply by pi first, then divide by 180.
inline double degrees_to_radians(double degrees) { return degrees * kPi / 180.0; }
// Radians to degrees: multiply by 180 first, then divide by pi.
inline double radians_to_degrees(double radians) { return radians * 180.0 / kPi; }
