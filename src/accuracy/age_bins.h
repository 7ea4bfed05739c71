// Age bins of the accuracy table: half-open intervals [a, b) of the
// almanac's age in days (epoch minus toa, signed).
#pragma once
#include <string>
#include <vector>

// The edges the table uses unless --bins says otherwise, days.
std::vector<double> default_age_edges();

// The largest age the default edges reach, days; with a --max-age above it
// the default bins gain (-inf, -400) and [400, inf).
inline constexpr double kDefaultEdgeReachDays = 400.0;
// Most edges --bins takes: one chart column per bin must fit 80 columns.
inline constexpr int kMaxAgeEdges = 37;

struct AgeBins {
  // Strictly increasing; the first may be -infinity and the last +infinity.
  std::vector<double> edges;

  int count() const { return static_cast<int>(edges.size()) - 1; }
};

// The default bins for `max_age_days`: the default edges, with the two
// unbounded bins when max_age_days is above kDefaultEdgeReachDays.
AgeBins default_age_bins(double max_age_days);

// The bin [edges[i], edges[i + 1]) holding `age_days`; -1 when it lies
// outside the first and last edge (or is not a number).
int age_bin_of(const AgeBins& bins, double age_days);

// "[-400, -240)", "[0, 1)", "[400, inf)", "(-inf, -400)": the bin's label.
std::string age_bin_label(const AgeBins& bins, int bin);

// An edge as the table and the histogram file write it: the shortest text
// that reads back as the same double ("-400", "0.5", "inf", "-inf").
std::string age_edge_text(double edge);

// Reads --bins: comma-separated decimal numbers, strictly increasing, from 2
// to kMaxAgeEdges of them. False with a message naming the fault.
bool parse_age_edges(const std::string& text, std::vector<double>* edges, std::string* error);

// True when every edge of `coarse` is an edge of `fine`: the bins of fine
// then add up to those of coarse exactly.
bool edges_coarsen(const std::vector<double>& fine, const std::vector<double>& coarse);
