// SUMM_LLA.CSV: the header block for a run's first satellite and one row of
// 13 comma-separated fields per satellite (minutes of arc and km).
#include "sp3/lla_report.h"

#include <cmath>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "sp3/lla_summary.h"
#include "sp3/report_file.h"

namespace {

// The report gives latitude and longitude in minutes of arc.
constexpr double kArcMinutesPerDegree = 60.0;

bool write_header(TextFile* file) {
  const double age = lla_stats.age_at_first_epoch;
  return text_file_printf(file, "SP3 - Almanac Position difference in Sub Satellite LLA "
                                "(Latitude:Longitude:Altitude)\n") &&
         text_file_printf(file, "Almanac Epoch %.3f days ", std::fabs(age)) &&
         text_file_printf(file, "%s", age < 0.0 ? "in future w.r.t " : "old w.r.t. ") &&
         text_file_printf(file, "%s", lla_stats.epoch_text.text) &&
         text_file_printf(file, "%.0f x 15 min samples per satellite\n", lla_stats.sample_count) &&
         text_file_printf(file, "LAT and LON in units of minutes of arc (1/60th degree) : "
                                "ALTitude in Units of Km\n") &&
         text_file_printf(file, "AVG figures are based on the ABSOLUTE value of the difference\n") &&
         text_file_printf(file, "PRN,   LAT Min,   LAT AVG,   LAT Max,  LAT Width,"
                                "   LON Min,   LON AVG,   LON Max,  LON Width,"
                                "   ALT Min,   ALT AVG,   ALT Max,  ALT Width\n");
}

bool write_row(TextFile* file) {
  const double n = lla_stats.sample_count;
  const AxisStats& lat = lla_stats.latitude;
  const AxisStats& lon = lla_stats.longitude;
  const AxisStats& alt = lla_stats.altitude;
  const double k = kArcMinutesPerDegree;
  return text_file_printf(file, " %2d, %9.2f, %9.2f, %9.2f,  %9.2f,", current_prn, lat.min * k,
                          lat.abs_sum / n * k, lat.max * k, std::fabs(lat.max - lat.min) * k) &&
         text_file_printf(file, " %9.2f, %9.2f, %9.2f,  %9.2f,", lon.min * k, lon.abs_sum / n * k,
                          lon.max * k, std::fabs(lon.max - lon.min) * k) &&
         text_file_printf(file, " %9.2f, %9.2f, %9.2f, %9.2f\n", alt.min, alt.abs_sum / n,
                          alt.max, std::fabs(alt.max - alt.min));
}

}  // namespace

void write_lla_summary_row() {
  TextFile* file = open_text_file("SUMM_LLA.CSV", "a");
  if (file == nullptr) report_file_failed("\nCould not open SUMM_LLA.CSV, aborting program");
  bool written = true;
  if (lla_run.satellites_done == 0) {
    stdout_write("Data will be appended to the file SUMM_LLA.CSV");
    write_spreadsheet_note();
    written = write_header(file);
  }
  written = written && write_row(file);
  // Closed whatever happened: the flush may be where a full disk shows.
  if (!close_text_file(file)) written = false;
  if (!written) report_file_failed("\nCould not write SUMM_LLA.CSV, aborting program");
}
