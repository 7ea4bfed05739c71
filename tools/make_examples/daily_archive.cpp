// The accuracy benchmark's archive: weekly almanacs carried along the
// precise orbits, and a day of 15-minute positions per SP3 file.
#include "daily_archive.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orbit/gps_time.h"
#include "precise_orbit.h"
#include "sp3_text.h"
#include "text_format.h"
#include "yuma_text.h"

namespace make_examples {
namespace {

// Carries one constellation forward into weekly almanacs and daily position files. write_archive
// fetches the satellites once and hands the same list to weekly_almanac and to sp3_text, so both
// sides start from the same rates and the same linear drift. The first file that cannot be written
// ends the run with 1, and the files written before it stay.
constexpr int kDayInterval = 900;  // s: 15-minute epochs
constexpr int kDayEpochs = 96;
constexpr double kSecondsPerWeekReal = 604800.0;
constexpr int kFileWeekModulus = 1024;

// An angle brought into (-pi, pi].
double wrapped(double radians) {
  // std::remainder gives [-pi, pi], so 1.5 pi becomes -0.5 pi; the next line moves the excluded
  // end, -pi, to +pi.
  double angle = std::remainder(radians, 2.0 * kPiExact);
  if (angle <= -kPiExact) angle += 2.0 * kPiExact;
  return angle;
}

}  // namespace

std::vector<Satellite> archive_constellation() {
  std::vector<Satellite> satellites = make_constellation(true);
  // weekly_almanac adds only the offset and the linear term, so a curvature left here would pull
  // the precise orbits away from the almanacs.
  for (Satellite& s : satellites) s.drift.along_m_day2 = 0.0;
  return satellites;
}

std::vector<AlmanacRecord> weekly_almanac(const std::vector<Satellite>& satellites, int weeks) {
  std::vector<AlmanacRecord> records;
  const double tk = weeks * kSecondsPerWeekReal;
  const double days = tk / kSecondsPerDay;
  for (const Satellite& s : satellites) {
    AlmanacRecord r = s.almanac;
    const double along = s.drift.along_m + s.drift.along_m_day * days;
    r.week = static_cast<int16_t>(kAlmanacWeek + weeks);
    // Metres along the track divided by the axis give radians: 1 km at 26,560 km is about 3.8e-5.
    r.mean_anomaly = as_printed(yuma_exponent(
        wrapped(s.almanac.mean_anomaly + s.rates.anomaly * tk + along / s.mean_axis)));
    r.arg_of_perigee =
        as_printed(perigee_text(wrapped(s.almanac.arg_of_perigee + s.rates.perigee * tk)));
    // The toa keeps its second of the week, so the node moves by whole weeks of node rate less
    // earth rotation; one week of rotation is 44.103 rad, seven turns and 0.120 rad.
    r.right_ascension = as_printed(
        yuma_exponent(wrapped(s.almanac.right_ascension + (s.rates.node - kEarthRotation) * tk)));
    r.inclination =
        as_printed(inclination_text(s.almanac.inclination + s.drift.inclination_rad_day * days));
    records.push_back(r);
  }
  return records;
}

std::string archive_sp3_name(int64_t first) {
  const int64_t count = first + gps_epoch_seconds();
  const CalendarFields date = calendar_fields(count);
  const int64_t year_start = calendar_seconds(static_cast<int>(date.year), 1, 1, 0, 0, 0);
  // January 1 is day 1, hence the + 1: 2026-12-20 begins 353 days after the year's start and gives
  // 354.
  const int day_of_year = static_cast<int>((count - year_start) / 86400) + 1;
  return printf_string("XMP0OPSFIN_%04d%03d%02d%02d_01D_15M_ORB.SP3", static_cast<int>(date.year),
                       day_of_year, date.hour, date.minute);
}

std::string archive_almanac_name(int full_week, double toa) {
  // Full week 2450 is written as 0402.
  return printf_string("almanac.yuma.week%04d.%06.0f.txt", full_week % kFileWeekModulus, toa);
}

int write_archive(const std::string& directory, int days, int almanacs) {
  if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "make_examples: cannot create %s: %s\n", directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const std::vector<Satellite> satellites = archive_constellation();
  for (int week = 0; week < almanacs; ++week) {
    const std::vector<AlmanacRecord> records = weekly_almanac(satellites, week);
    const std::string name = archive_almanac_name(kAlmanacWeek + week, kAlmanacToa);
    if (!write_file(directory + "/" + name, almanac_text(records))) return 1;
  }
  for (int day = 0; day < days; ++day) {
    // The sum needs 64 bits: day 9999 gives 2,345,673,600 s. 96 epochs of 900 s fill the day
    // exactly, so neighbouring files share no epoch.
    const EpochSpan span{
        static_cast<int64_t>(kAlmanacWeek) * kSecondsPerWeek + static_cast<int64_t>(day) * 86400,
        kDayInterval, kDayEpochs};
    if (!write_file(directory + "/" + archive_sp3_name(span.first), sp3_text(satellites, span))) {
      return 1;
    }
  }
  std::printf("%d daily SP3 files and %d weekly almanacs in %s\n", days, almanacs,
              directory.c_str());
  return 0;
}

}  // namespace make_examples
