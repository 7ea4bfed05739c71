// One satellite at one SP3 epoch: the almanac's and the file's positions as
// latitude, longitude and altitude.
#include "sp3/lla_epoch.h"

#include <cmath>
#include <cstdio>

#include "input/almanac_fields.h"
#include "orbit/constants.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "sp3/almanac_warnings.h"

namespace {

// Latitude and longitude (degrees) and altitude (km) of an ECEF position given
// in km. False when the conversion gave up; the point holds its last estimate.
bool geodetic_of_km(double x, double y, double z, LlaPoint* point) {
  const GeodeticConversion geodetic =
      ecef_to_geodetic(x * kMetresPerKilometre, y * kMetresPerKilometre, z * kMetresPerKilometre);
  point->latitude = geodetic.latitude;
  point->longitude = geodetic.longitude;
  point->altitude = geodetic.height / kMetresPerKilometre;
  return geodetic.passes != 0;
}

}  // namespace

void report_no_convergence(int64_t epoch_seconds, const NoteSink& notes) {
  note_bell(notes);
  note_stdout(notes, "Vector to Geodetic conversion - did NOT converge at time -");
  note_stdout_printf(notes, "%s\n\n - SP3 May be faulty, please use another !!!",
                     calendar_text(epoch_seconds).text);
}

void note_prn_not_in_sp3(int16_t prn, const NoteSink& notes) {
  note_bell(notes);
  note_stdout_printf(notes, "\nNOTE  --  PRN %d not found in SP3 file...\n", prn);
}

bool almanac_epoch_lla(const AlmanacRecord& record, const GpsTime& time, int64_t epoch_seconds,
                       LlaPoint* point, double* age_days, const NoteSink& notes) {
  const SatellitePosition position =
      satellite_position(record, time.seconds_of_week, static_cast<int16_t>(time.week));
  *age_days = position.almanac_age_days;
  const EcefPosition& ecef = position.ecef;
  const bool converged = geodetic_of_km(ecef.x / kMetresPerKilometre, ecef.y / kMetresPerKilometre,
                                        ecef.z / kMetresPerKilometre, point);
  if (converged) return true;
  // Elements that give no position, or none that can be converted, are the
  // almanac's fault, not the SP3 file's.
  if (!finite_position(ecef) || unusable_almanac_field(record) != nullptr) {
    warn_almanac_gives_no_position(record, notes);
  } else {
    report_no_convergence(epoch_seconds, notes);
  }
  return false;
}

bool sp3_epoch_lla(const Sp3Position& position, int64_t epoch_seconds, LlaPoint* point,
                   const NoteSink& notes) {
  if (geodetic_of_km(position.x, position.y, position.z, point)) return true;
  report_no_convergence(epoch_seconds, notes);
  return false;
}

std::string sample_interval_label(const Sp3Epoch* first, const Sp3Epoch* second) {
  // The label of 15-minute files, and of files whose interval is not known.
  constexpr const char* kFifteenMinutes = "15 min";
  if (first == nullptr || second == nullptr) return kFifteenMinutes;
  const auto minute_start = [](const Sp3Epoch& e) {
    return calendar_seconds(e.year, e.month, e.day, e.hour, e.minute, 0);
  };
  const double seconds = static_cast<double>(minute_start(*second) - minute_start(*first)) +
                         (second->seconds - first->seconds);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return kFifteenMinutes;
  char label[64];
  if (seconds == std::floor(seconds) && std::fmod(seconds, 60.0) == 0.0 &&
      seconds / 60.0 <= 2147483647.0) {
    std::snprintf(label, sizeof label, "%d min", static_cast<int>(seconds / 60.0));
  } else {
    std::snprintf(label, sizeof label, "%g s", seconds);
  }
  return label;
}
