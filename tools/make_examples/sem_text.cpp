// SEM text: the header, then each record's fourteen values on their lines.
#include "sem_text.h"

#include <cmath>

#include "orbit/constants.h"
#include "text_format.h"

namespace make_examples {
namespace {

// Writes almanac records as SEM text under one header, after checking that they can share it. The
// header's week and toa come from the first record, so a record that differs in either makes
// sem_text fail before anything is written. Angles are turned from radians into semicircles on the
// way out.
constexpr int kFileWeekModulus = 1024;     // the SEM header gives the week modulo 1024
// An inclination of 55 degrees is 0.305556 semicircles and is written as 0.005556.
constexpr double kInclinationBase = 0.30;  // semicircles, the offset's reference (IS-GPS-200)

// A value in semicircles from radians, by the program's pi.
double semicircles(double radians) { return radians / kPi; }

// The blank flag puts a space where a minus would stand, so signed and unsigned numbers line up.
std::string number(double value) { return printf_string("% .14E", value); }

std::string three(double a, double b, double c) {
  return number(a) + " " + number(b) + " " + number(c) + "\n";
}

}  // namespace

bool sem_text(const std::vector<AlmanacRecord>& records, const std::string& title,
              std::string* text, std::string* error) {
  // Cleared before the checks, so a failed call leaves an empty text.
  text->clear();
  if (records.empty()) {
    *error = "no records";
    return false;
  }
  const AlmanacRecord& first = records.front();
  for (const AlmanacRecord& r : records) {
    if (r.week != first.week || r.toa != first.toa) {
      *error = printf_string(
          "PRN %d has week %d and toa %.4f, PRN %d week %d and toa %.4f: one "
          "SEM header cannot hold both",
          r.prn, r.week, r.toa, first.prn, first.week, first.toa);
      return false;
    }
  }
  // A whole toa prints without decimals, 405504; 405504.5 would print as 405504.500000.
  const std::string toa = first.toa == std::floor(first.toa) ? printf_string("%.0f", first.toa)
                                                             : printf_string("%.6f", first.toa);
  *text = printf_string("%d  %s\n", static_cast<int>(records.size()), title.c_str());
  *text += printf_string(" %d %s\n", first.week % kFileWeekModulus, toa.c_str());
  // The zeros are fixed fields, not taken from the record; records keep their given order.
  for (const AlmanacRecord& r : records) {
    *text += printf_string("\n%d\n0\n0\n", r.prn);
    *text += three(r.eccentricity, semicircles(r.inclination) - kInclinationBase,
                   semicircles(r.right_ascension_rate));
    *text += three(r.sqrt_a, semicircles(r.right_ascension), semicircles(r.arg_of_perigee));
    *text += three(semicircles(r.mean_anomaly), r.af0, r.af1);
    *text += printf_string("%d\n0\n", r.health);
  }
  return true;
}

}  // namespace make_examples
