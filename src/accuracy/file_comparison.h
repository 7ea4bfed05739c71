// One SP3 file against every almanac: each sample's error in the orbit frame,
// folded into the file's totals, and a summary row per satellite-pair.
//
// A sample is one SP3 epoch of one satellite of the almanac found in the SP3
// file with a valid position there: the almanac's position at the epoch
// minus the SP3 position (so a positive radial error is an almanac orbit
// too high), as 3-D distance and in the frame of orbit_frame, whose velocity
// is the central difference of the satellite's neighbouring valid SP3
// positions (one-sided at its first and last), plus omega_E x r. A
// satellite with a single valid position has no frame and gives no sample.
// The age is the epoch minus the almanac's toa, days, signed; the almanac's
// 10-bit week is resolved to the full week that puts its toa nearest the
// SP3 file's first epoch. Samples more than max_age_days from the toa are
// left out; an almanac with no sample left is not a pair with the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "accuracy/accuracy_inputs.h"
#include "accuracy/accuracy_totals.h"
#include "accuracy/age_bins.h"
#include "accuracy/orbit_frame.h"

struct AccuracySettings {
  AgeBins bins;
  double max_age_days;
};

// The run's default --max-age, days.
inline constexpr double kDefaultMaxAgeDays = 400.0;

// One almanac satellite against one SP3 file: a row of --rows.
struct SatellitePair {
  size_t almanac;  // index into the run's almanacs
  int16_t prn;
  int16_t health;
  int32_t toa_week;  // full week, resolved against the SP3 file
  double toa_seconds;
  double age_first_days;
  double age_last_days;
  uint64_t samples;
  double median_3d_km;  // exact, of the pair's own samples
  double rms_3d_km;
  double max_3d_km;
  double radial_mean_km;
  double radial_rms_km;
  double along_rms_km;
  double cross_rms_km;
};

struct FileComparison {
  bool read = false;                 // false: the SP3 file could not be read
  AccuracyTotals totals;             // with the wrong-era pairs of this file
  std::vector<SatellitePair> pairs;  // almanacs in their order, each in its table's order
  std::vector<std::string> notes;    // the SP3 file's epoch lines passed over (Sp3Orbits::notes)
};

// The comparison of one SP3 file with every almanac. A pure function of its
// inputs: the same file gives the same figures on any thread.
FileComparison compare_sp3_file(const Sp3Orbits& sp3, const std::vector<AlmanacInput>& almanacs,
                                const AccuracySettings& settings);

// The same in parts: the frames of every track of the file once, then each
// almanac (its index `almanac` among the run's) on its own; the parts,
// appended in almanac order, make compare_sp3_file's comparison.
using FileFrames = std::vector<std::vector<OrbitFrame>>;
FileFrames sp3_file_frames(const Sp3Orbits& sp3);
FileComparison compare_with_almanac(const Sp3Orbits& sp3, const FileFrames& frames,
                                    const AlmanacInput& almanac, size_t almanac_index,
                                    const AccuracySettings& settings);
// Appends the part `part` (the next almanac's) to `into`.
void append_comparison(FileComparison* into, const FileComparison& part);

// The frame of each valid position of `track`, for `epochs` (seconds since
// the GPS epoch): invalid where the track has no valid position or a single
// one.
std::vector<OrbitFrame> track_frames(const Sp3Track& track, const std::vector<int64_t>& epochs);
