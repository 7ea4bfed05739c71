// SUMM_LLA.CSV: the header block for a run's first satellite and one row of
// 13 comma-separated fields per satellite (minutes of arc and km).
#include "sp3/lla_report.h"

#include <cmath>

#include "platform/text_file.h"

namespace {

// The report gives latitude and longitude in minutes of arc.
constexpr double kArcMinutesPerDegree = 60.0;

// The && chain stops at the first print that fails, so false can leave part of the block in the
// file. No line break is printed after the epoch text; the samples count starts the third line
// only because that text brings its own.
bool write_header(TextFile* file, const LlaDifferenceStats& stats, const std::string& interval) {
  // The sign picks the wording and the magnitude is printed: -2.5 gives "2.500 days in future
  // w.r.t ", while 0 counts as old.
  const double age = stats.age_at_first_epoch;
  return text_file_printf(file,
                          "SP3 - Almanac Position difference in Sub Satellite LLA "
                          "(Latitude:Longitude:Altitude)\n") &&
         text_file_printf(file, "Almanac Epoch %.3f days ", std::fabs(age)) &&
         text_file_printf(file, "%s", age < 0.0 ? "in future w.r.t " : "old w.r.t. ") &&
         text_file_printf(file, "%s", stats.epoch_text.text) &&
         text_file_printf(file, "%.0f x %s samples per satellite\n", stats.sample_count,
                          interval.c_str()) &&
         text_file_printf(file,
                          "LAT and LON in units of minutes of arc (1/60th degree) : "
                          "ALTitude in Units of Km\n") &&
         text_file_printf(file,
                          "AVG figures are based on the ABSOLUTE value of the difference\n") &&
         text_file_printf(file,
                          "PRN,   LAT Min,   LAT AVG,   LAT Max,  LAT Width,"
                          "   LON Min,   LON AVG,   LON Max,  LON Width,"
                          "   ALT Min,   ALT AVG,   ALT Max,  ALT Width\n");
}

// Needs at least one sample, which report_scans checks first; with none, the averages would be 0/0
// and the start values of 1e69 would be printed. Latitude differences of -0.02 and 0.05 degrees
// give min -1.20, average 2.10, max 3.00 and width 4.20; altitude stays in km, unscaled.
bool write_row(TextFile* file, int16_t prn, const LlaDifferenceStats& stats) {
  const double n = stats.sample_count;
  const AxisStats& lat = stats.latitude;
  const AxisStats& lon = stats.longitude;
  const AxisStats& alt = stats.altitude;
  const double k = kArcMinutesPerDegree;
  return text_file_printf(file, " %2d, %9.2f, %9.2f, %9.2f,  %9.2f,", prn, lat.min * k,
                          lat.abs_sum / n * k, lat.max * k, std::fabs(lat.max - lat.min) * k) &&
         text_file_printf(file, " %9.2f, %9.2f, %9.2f,  %9.2f,", lon.min * k, lon.abs_sum / n * k,
                          lon.max * k, std::fabs(lon.max - lon.min) * k) &&
         text_file_printf(file, " %9.2f, %9.2f, %9.2f, %9.2f\n", alt.min, alt.abs_sum / n, alt.max,
                          std::fabs(alt.max - alt.min));
}

}  // namespace

// Opens, appends and closes on each call, so rows of earlier satellites are already handed over
// when a later one fails. Takes no lock itself: report_scans holds it around the calls.
Failure write_lla_summary_row(int16_t prn, const LlaDifferenceStats& stats, bool first_of_run,
                              const std::function<void()>& block_started,
                              const std::string& sample_interval) {
  TextFile* file = open_text_file(kLlaReportName, "a");
  if (file == nullptr) {
    return report_open_failure(kLlaReportName);
  }
  bool written = true;
  if (first_of_run) {
    if (block_started) block_started();
    written = write_header(file, stats, sample_interval);
  }
  // A failed header skips the row and keeps the failure.
  written = written && write_row(file, prn, stats);
  // Closed whatever happened: the flush may be where a full disk shows.
  if (!close_text_file(file)) written = false;
  // Nothing is rolled back, so a partial header or row may remain in the file.
  if (!written) {
    return report_write_failure(kLlaReportName);
  }
  return {};
}
