// Age bins: the default edges, the bin of an age, labels, and --bins.
#include "accuracy/age_bins.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Reads one decimal number filling all of [begin, end); false otherwise.
bool whole_text_number(const char* begin, const char* end, double* value) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // Refuses an empty or blank piece, such as the middle one of "1,,2".
  if (begin == end) return false;
  const char* start = begin;
  if (*start == '+') ++start;  // from_chars takes '-' but not '+'
  // The fixed format takes no exponent: "1e3" stops at the 'e', short of the end, and is refused.
  // "inf" does parse, and is turned away by isfinite.
  const auto [stop, error] = std::from_chars(start, end, *value, std::chars_format::fixed);
  return error == std::errc() && stop == end && std::isfinite(*value);
}

}  // namespace

std::vector<double> default_age_edges() {
  std::vector<double> edges = {-400, -240, -120, -60, -30, -14};
  // One edge per day, 15 in all, makes 27 edges and 26 bins with the six on each side.
  for (int day = -7; day <= 7; ++day) edges.push_back(day);
  for (double edge : {14.0, 30.0, 60.0, 120.0, 240.0, 400.0}) edges.push_back(edge);
  return edges;
}

AgeBins default_age_bins(double max_age_days) {
  AgeBins bins{default_age_edges()};
  // At exactly 400 the bins stay bounded, and since the last one is half-open a sample aged 400.0
  // is then outside.
  if (max_age_days > kDefaultEdgeReachDays) {
    bins.edges.insert(bins.edges.begin(), -kInfinity);
    bins.edges.push_back(kInfinity);
  }
  return bins;
}

int age_bin_of(const AgeBins& bins, double age_days) {
  // NaN must be caught here, because both comparisons below are false for it.
  if (bins.edges.size() < 2 || std::isnan(age_days)) return -1;
  if (age_days < bins.edges.front() || age_days >= bins.edges.back()) return -1;
  // Finds the first edge greater than the age, so an age equal to an edge goes to the bin starting
  // there: with edges 0, 1, 2 and age 1 it points at index 2, giving bin 1, [1, 2).
  const auto above = std::upper_bound(bins.edges.begin(), bins.edges.end(), age_days);
  return static_cast<int>(above - bins.edges.begin()) - 1;
}

std::string age_edge_text(double edge) {
  if (std::isinf(edge)) return edge < 0 ? "-inf" : "inf";
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, edge);
  if (error != std::errc()) return "?";
  return std::string(text, end);
}

std::string age_bin_label(const AgeBins& bins, int bin) {
  // `bin` must be from 0 to count() - 1; the -1 of age_bin_of is not checked for and would index
  // out of range.
  const double low = bins.edges[static_cast<size_t>(bin)];
  const double high = bins.edges[static_cast<size_t>(bin) + 1];
  std::string label(std::isinf(low) ? "(" : "[");
  label += age_edge_text(low);
  label += ", ";
  label += age_edge_text(high);
  label += ')';
  return label;
}

bool parse_age_edges(const std::string& text, std::vector<double>* edges, std::string* error) {
  std::vector<double> read;
  size_t start = 0;
  for (;;) {
    // After the last comma find returns npos, which min turns into the end of the text; that ends
    // the loop below.
    const size_t comma = std::min(text.find(',', start), text.size());
    double value = 0.0;
    if (!whole_text_number(text.data() + start, text.data() + comma, &value)) {
      *error = std::string("'").append(text, start, comma - start) + "' is not a number of days";
      return false;
    }
    // Equal edges are refused too, as they would make an empty bin.
    if (!read.empty() && !(value > read.back())) {
      *error = "the edges must increase ('" + text.substr(start, comma - start) + "' after '" +
               age_edge_text(read.back()) + "')";
      return false;
    }
    read.push_back(value);
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // `*edges` is assigned only after this last check, so a failed call leaves it untouched.
  if (read.size() < 2 || static_cast<int>(read.size()) > kMaxAgeEdges) {
    *error = "'" + text + "' gives " + std::to_string(read.size()) + " edges, not 2 to " +
             std::to_string(kMaxAgeEdges);
    return false;
  }
  *edges = read;
  return true;
}

bool edges_coarsen(const std::vector<double>& fine, const std::vector<double>& coarse) {
  // Edges are compared as exact doubles, so 0.1 matches only the same double.
  return std::all_of(coarse.begin(), coarse.end(), [&fine](double edge) {
    return std::find(fine.begin(), fine.end(), edge) != fine.end();
  });
}
