// The accuracy run's text: table, wrong-era list, chart, words, outliers, rows.
#include "accuracy/accuracy_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace {

// Longest line of the table and the chart, in characters.
constexpr int kLineWidth = 79;
// Cells of the chart per bin: as many as fit, two to six.
constexpr int kFewestCellsPerBin = 2;
constexpr int kMostCellsPerBin = 6;
// The chart's gutter: a label of five characters and " |".
constexpr int kGutter = 7;
constexpr double kMedianQuantile = 0.5;
constexpr double kPercentileQuantile = 0.95;

// The format attribute makes the compiler check the arguments from the second on against the
// format string. It sits on a separate declaration because GCC does not accept it in this place on
// a definition.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return {};
  // vsnprintf returns the length the whole text would have had, not what it stored, so the length
  // is held to the 511 characters that fit. Longer text is cut, which is why callers join file
  // names with + instead of formatting them here.
  return std::string(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

// A km figure in six characters or fewer: two decimals below 10, one below
// 100, none above.
std::string figure(double km) {
  const double size = std::fabs(km);
  // The limits are where rounding would add a digit, not the round numbers: 9.996 would print as
  // "10.00" with two decimals, so it takes the next form and prints "10.0". The size decides the
  // form, and the sign is still printed.
  if (size < 9.995) return printf_text("%.2f", km);
  if (size < 99.95) return printf_text("%.1f", km);
  if (size < 999999.5) return printf_text("%.0f", km);
  return printf_text("%.0e", km);
}

// A km figure of the line in words: two significant digits below 10.
std::string word_figure(double km) {
  // Limits follow the rounding as in figure(): 0.996 prints as "1.0" and 9.96 as "10".
  if (km < 0.995) return printf_text("%.2f", km);
  if (km < 9.95) return printf_text("%.1f", km);
  return printf_text("%.0f", km);
}

// Signed days with two decimals: "+3.17", "-0.71".
std::string days_text(double days) { return printf_text("%+.2f", days); }

// Shortest text that reads back as the same double.
std::string exact_number(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the string is built from the two pointers.
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

int label_width(const AccuracyTotals& totals) {
  // At 12 characters a table line takes 12 + 10 + 8 * 7 = 78 characters, so a label of 13 still
  // keeps it to 79.
  int width = 12;
  for (int b = 0; b < totals.bins.count(); ++b) {
    width = std::max(width, static_cast<int>(age_bin_label(totals.bins, b).size()));
  }
  return width;
}

// The first and last bin holding samples; first > last when none does.
void filled_range(const AccuracyTotals& totals, int* first, int* last) {
  *first = totals.bins.count();
  *last = -1;
  // Empty bins between two filled ones stay inside the range, so callers must still expect bins
  // without samples.
  for (int b = 0; b < totals.bins.count(); ++b) {
    if (totals.per_bin[static_cast<size_t>(b)].samples == 0) continue;
    *first = std::min(*first, b);
    *last = std::max(*last, b);
  }
}

// The lower bound of chart row `row` (1 at the bottom), km.
double row_floor_km(int row) {
  // Row 1 starts at 0.1 km, row 4 at 1 km and row 7 at 10 km. The cast keeps the division from
  // dropping the thirds of a decade.
  return kChartLowestKm * std::pow(10.0, static_cast<double>(row - 1) / kChartRowsPerDecade);
}

// The chart rows' labels: the decade each third row reaches.
std::string row_label(int row) {
  if (row % kChartRowsPerDecade != 0) return "";
  // The floor of the row above is this row's upper edge: row 3 is labelled "1" and row 15 "10000",
  // which just fills the five-character label.
  const double reach = row_floor_km(row + 1);
  return reach < 1.0 ? printf_text("%.1f", reach) : printf_text("%.0f", reach);
}

}  // namespace

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote gets a second one before it, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string accuracy_table(const AccuracyTotals& totals) {
  const int width = label_width(totals);
  std::string text =
      "Almanac minus SP3, km, by almanac age in days from toa (radial + is too high)\n";
  text += printf_text("%-*s %9s %6s %6s %6s %6s %6s %6s %6s %6s\n", width, "age, days", "samples",
                      "pairs", "median", "95%", "max", "radial", "r rms", "a rms", "c rms");
  for (int b = 0; b < totals.bins.count(); ++b) {
    const BinTotals& bin = totals.per_bin[static_cast<size_t>(b)];
    if (bin.samples == 0) continue;
    const BinFigures f = bin_figures(bin);
    const std::string pairs = totals.pairs_known ? std::to_string(f.pairs) : std::string("-");
    // Widths must match those of the header line above. The strings made by figure() live until
    // the whole statement ends, so their c_str() pointers stay valid during the call.
    text += printf_text("%-*s %9llu %6s %6s %6s %6s %6s %6s %6s %6s\n", width,
                        age_bin_label(totals.bins, b).c_str(),
                        static_cast<unsigned long long>(f.samples), pairs.c_str(),
                        figure(f.median).c_str(), figure(f.p95).c_str(), figure(f.max).c_str(),
                        figure(f.radial_mean).c_str(), figure(f.radial_rms).c_str(),
                        figure(f.along_rms).c_str(), figure(f.cross_rms).c_str());
  }
  if (totals.outside > 0) {
    text += printf_text("Outside the edges: %llu samples\n",
                        static_cast<unsigned long long>(totals.outside));
  }
  if (!totals.pairs_known) text += "Pairs: not known once the files' bins are added up (-)\n";
  return text;
}

std::string wrong_era_text(const AccuracyTotals& totals) {
  if (totals.wrong_era.empty()) return {};
  std::string text =
      printf_text("Not the same 1024-week era (median 3-D error above %.0f km), left out:\n",
                  kWrongEraMedianKm);
  for (const WrongEraPair& pair : totals.wrong_era) {
    text += "  " + pair.almanac + " with " + pair.sp3 + ": median " +
            printf_text("%.0f", pair.median_km) + " km\n";
  }
  return text;
}

std::string words_line(const AccuracyTotals& totals) {
  std::string line = "Within 3 days of toa: ";
  // Each half of the line checks its own histogram for samples before asking for a quantile, so
  // one can read "none" while the other has figures.
  if (totals.near_toa.total == 0) {
    line += "none";
  } else {
    line += "median " + word_figure(histogram_quantile(totals.near_toa, kMedianQuantile)) +
            " km, 95% under " +
            word_figure(histogram_quantile(totals.near_toa, kPercentileQuantile)) + " km";
  }
  line += "; 2-4 weeks: ";
  line += totals.weeks.total == 0
              ? std::string("none")
              : word_figure(histogram_quantile(totals.weeks, kMedianQuantile)) + " km";
  return line;
}

std::string accuracy_chart(const AccuracyTotals& totals) {
  int first = 0;
  int last = 0;
  filled_range(totals, &first, &last);
  // log10(10000 / 0.1) is 5 decades, giving 15 rows. Rounding instead of truncating keeps a result
  // such as 4.9999 from losing a decade.
  const int rows = kChartRowsPerDecade *
                   static_cast<int>(std::lround(std::log10(kChartHighestKm / kChartLowestKm)));
  std::vector<BinFigures> figures;
  for (int b = first; b <= last; ++b)
    figures.push_back(bin_figures(totals.per_bin[static_cast<size_t>(b)]));

  // 72 columns remain beside the gutter: 10 bins would get 7 cells and are held to 6, 20 bins get
  // 3. The max() avoids a division by zero when no bin holds samples.
  const int cells = std::clamp((kLineWidth - kGutter) / std::max(1, last - first + 1),
                               kFewestCellsPerBin, kMostCellsPerBin);
  std::string text = "Median (#) and 95th percentile (:) of the 3-D error by age, km, log scale\n";
  for (int row = rows; row >= 1; --row) {
    // A cell is filled when the figure reaches the middle of its row.
    const double middle = row_floor_km(row) * std::pow(10.0, 0.5 / kChartRowsPerDecade);
    std::string line = printf_text("%5s |", row_label(row).c_str());
    for (const BinFigures& f : figures) {
      char cell = ' ';
      // The median is tested first, so ':' shows only above the '#' bar. With a median of 1.1 km
      // and a 95th percentile of 2.9 km, rows 1 to 3 (middle of row 3: 0.68 km) get '#', row 4
      // (1.47 km) gets ':' and row 5 (3.16 km) stays blank.
      if (f.samples > 0 && f.median >= middle) {
        cell = '#';
      } else if (f.samples > 0 && f.p95 >= middle) {
        cell = ':';
      }
      line.append(static_cast<size_t>(cells), cell);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  // The axis with a tick at each labelled edge, and the edges below it.
  std::string axis = printf_text("%5.1f +", kChartLowestKm);
  std::string labels = printf_text("%-*s", kGutter - 1, "days");
  axis.append(static_cast<size_t>(cells) * figures.size(), '-');
  int free_from = 0;  // first column a label may start at
  // A range of n bins has n + 1 edges, hence last + 1. Without figures the loop ends before it
  // reads an edge, as first and last then name no bin.
  for (int b = first; b <= last + 1 && !figures.empty(); ++b) {
    // The first edge falls on the '+' that ends the gutter, and the last on the final character of
    // the axis.
    const int column = kGutter - 1 + (b - first) * cells;
    const std::string edge = age_edge_text(totals.bins.edges[static_cast<size_t>(b)]);
    // An edge whose label would touch the one before it or pass the line width gets neither label
    // nor tick. With two cells a bin, "10" at column 8 frees column 11 onwards, so the edge at
    // column 10 is passed over.
    if (column < free_from || column + static_cast<int>(edge.size()) > kLineWidth) continue;
    axis[static_cast<size_t>(column)] = '+';
    labels.resize(static_cast<size_t>(column), ' ');
    labels += edge;
    free_from = column + static_cast<int>(edge.size()) + 1;
  }
  text += axis + "\n" + labels + "\n";
  text += words_line(totals) + "\n";
  return text;
}

std::string outliers_text(const AccuracyTotals& totals, const std::vector<KeptPair>& pairs,
                          const std::vector<std::string>& almanac_names,
                          const std::vector<std::string>& sp3_names) {
  // One median per bin, in bin order, so that the index from age_bin_of finds it without computing
  // it again for each pair.
  std::vector<double> medians;
  for (const BinTotals& bin : totals.per_bin) medians.push_back(bin_figures(bin).median);
  std::string text;
  for (const KeptPair& pair : pairs) {
    const double middle = (static_cast<double>(pair.age_first_days) + pair.age_last_days) / 2.0;
    const int bin = age_bin_of(totals.bins, middle);
    if (bin < 0) continue;
    const double median = medians[static_cast<size_t>(bin)];
    // Written as a negation so that a NaN on either side also skips the pair. With a bin median of
    // 1.5 km, a pair is listed only above 15 km.
    if (!(pair.rms_3d_km > kOutlierFactor * median)) continue;
    // The heading waits for the first outlier, which leaves the text empty when there is none.
    if (text.empty()) {
      text = printf_text(
          "Outliers: 3-D RMS over %.0f times the median of the bin of the pair's "
          "middle age\n",
          kOutlierFactor);
    }
    text += "  " + almanac_names[pair.almanac] + " " + sp3_names[pair.sp3] +
            printf_text(" PRN %d health %03d ages ", pair.prn, pair.health) +
            days_text(pair.age_first_days) + " to " + days_text(pair.age_last_days) + " d: RMS " +
            figure(pair.rms_3d_km) + " km, bin median " + figure(median) + " km\n";
  }
  return text;
}

std::string accuracy_rows_header() {
  // These 16 names must stay in the order in which accuracy_rows writes its values.
  return "almanac,sp3,prn,health,toa_week,toa_seconds,age_first_days,age_last_days,samples,"
         "median_3d_km,rms_3d_km,max_3d_km,radial_mean_km,radial_rms_km,along_rms_km,"
         "cross_rms_km\n";
}

std::string accuracy_rows(const FileComparison& comparison,
                          const std::vector<AlmanacInput>& almanacs, const std::string& sp3_name) {
  std::string text;
  const std::string sp3 = csv_field(sp3_name);
  for (const SatellitePair& p : comparison.pairs) {
    // p.almanac is an index, so `almanacs` must be the list the comparison was made with. The toa
    // seconds are written exactly and read back as the same double, while ages and errors are
    // rounded to five and four decimals.
    text += csv_field(almanacs[p.almanac].name) + "," + sp3 +
            printf_text(",%d,%d,%d,", p.prn, p.health, p.toa_week) + exact_number(p.toa_seconds) +
            printf_text(",%.5f,%.5f,%llu,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", p.age_first_days,
                        p.age_last_days, static_cast<unsigned long long>(p.samples), p.median_3d_km,
                        p.rms_3d_km, p.max_3d_km, p.radial_mean_km, p.radial_rms_km, p.along_rms_km,
                        p.cross_rms_km);
  }
  return text;
}
