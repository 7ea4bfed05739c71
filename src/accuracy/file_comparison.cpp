// One SP3 file against every almanac, sample by sample.
#include "accuracy/file_comparison.h"

#include <algorithm>
#include <cmath>

#include "accuracy/orbit_frame.h"
#include "orbit/gps_time.h"

namespace {


// `record` lets compare_with_almanac cut the flat list of samples into one run per record.
struct Sample {
  size_t record;  // index into the almanac's records
  double age_days;
  SampleError error;
};

Vector3 track_position(const Sp3Track& track, size_t epoch) {
  return Vector3{track.x[epoch], track.y[epoch], track.z[epoch]};
}

// The exact median: the middle value, or the mean of the two middle ones.
double exact_median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const size_t middle = values.size() / 2;
  // The vector is taken by value because this reorders it. Afterwards nothing before `middle` is
  // greater than the value there, so the largest of that part is the lower middle value: 4, 1, 3,
  // 2 gives upper 3, lower 2 and median 2.5.
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
  return (lower + upper) / 2.0;
}

// The samples of one almanac against the file, records in table order and
// each record's samples in epoch order.
std::vector<Sample> almanac_samples(const Sp3Orbits& sp3, const AlmanacInput& almanac,
                                    const std::vector<std::vector<OrbitFrame>>& frames,
                                    const AccuracySettings& settings,
                                    std::vector<int32_t>* full_weeks) {
  std::vector<Sample> samples;
  full_weeks->assign(almanac.records.size(), 0);
  // front() below needs an epoch. `full_weeks` is sized before this return, with one entry per
  // record.
  if (sp3.epochs.empty()) return samples;
  for (size_t r = 0; r < almanac.records.size(); ++r) {
    // A copy, since its week is overwritten below while the almanac itself is const and read by
    // several workers at once.
    AlmanacRecord record = almanac.records[r];
    const auto track = std::find_if(sp3.tracks.begin(), sp3.tracks.end(),
                                    [&record](const Sp3Track& t) { return t.prn == record.prn; });
    // A satellite absent from the file gives no samples, and its entry in `full_weeks` stays 0.
    if (track == sp3.tracks.end()) continue;
    const size_t t = static_cast<size_t>(track - sp3.tracks.begin());
    // Resolved once per record, against the file's first epoch, so that all its samples are aged
    // from the same toa.
    const int32_t week = nearest_full_week(record.week, record.toa, sp3.epochs.front());
    (*full_weeks)[r] = week;
    // The position is computed with the same full week that the ages are counted from.
    record.week = static_cast<int16_t>(week);
    const double toa = static_cast<double>(week) * kSecondsPerWeek + record.toa;
    for (size_t k = 0; k < sp3.epochs.size(); ++k) {
      // Indexed by track and then epoch, the layout sp3_file_frames builds.
      const OrbitFrame& frame = frames[t][k];
      if (!frame.valid) continue;
      const double age = (static_cast<double>(sp3.epochs[k]) - toa) / kSecondsPerDayReal;
      // Written as a negated <= so that a NaN age is skipped as well; an age of exactly
      // max_age_days is kept.
      if (!(std::fabs(age) <= settings.max_age_days)) continue;
      const EcefPosition almanac_km = almanac_position_km(record, sp3.epochs[k]);
      const Vector3 error{almanac_km.x - track->x[k], almanac_km.y - track->y[k],
                          almanac_km.z - track->z[k]};
      const double distance = std::sqrt(error.x * error.x + error.y * error.y + error.z * error.z);
      // One infinite or NaN distance would spoil the medians and the row's sums, so the sample is
      // dropped before it is counted anywhere.
      if (!std::isfinite(distance)) continue;
      const FrameComponents parts = frame_components(frame, error);
      samples.push_back(
          Sample{r, age, SampleError{distance, parts.radial, parts.along, parts.cross}});
    }
  }
  return samples;
}

// The row of one record's samples [first, last).
SatellitePair pair_row(size_t almanac_index, const AlmanacRecord& record, int32_t week,
                       const std::vector<Sample>& samples, size_t first, size_t last) {
  // clang-format off
  SatellitePair row{almanac_index, record.prn, record.health, week, record.toa,
                    samples[first].age_days, samples[last - 1].age_days,
                    last - first, 0, 0, 0, 0, 0, 0, 0};
  // clang-format on
  std::vector<double> distances;
  distances.reserve(last - first);
  // Plain doubles will do here: one thread adds a row's samples, in epoch order, so the result
  // does not vary with the number of threads.
  double squares = 0.0, radial = 0.0, radial_squares = 0.0, along = 0.0, cross = 0.0;
  for (size_t s = first; s < last; ++s) {
    const SampleError& e = samples[s].error;
    distances.push_back(e.distance);
    squares += e.distance * e.distance;
    row.max_3d_km = std::max(row.max_3d_km, e.distance);
    radial += e.radial;
    radial_squares += e.radial * e.radial;
    along += e.along * e.along;
    cross += e.cross * e.cross;
  }
  // At least 1, because the caller's run holds the sample it starts from; the divisions below and
  // samples[last - 1] above rely on it.
  const double n = static_cast<double>(last - first);
  // Empties `distances`, so it has to follow the loop.
  row.median_3d_km = exact_median(std::move(distances));
  row.rms_3d_km = std::sqrt(squares / n);
  row.radial_mean_km = radial / n;
  row.radial_rms_km = std::sqrt(radial_squares / n);
  row.along_rms_km = std::sqrt(along / n);
  row.cross_rms_km = std::sqrt(cross / n);
  return row;
}

}  // namespace

std::vector<OrbitFrame> track_frames(const Sp3Track& track, const std::vector<int64_t>& epochs) {
  // One entry per epoch, invalid until filled, so that callers can index by epoch whatever the
  // track lacks.
  std::vector<OrbitFrame> frames(epochs.size(), OrbitFrame{false, {}, {}, {}});
  std::vector<size_t> valid;
  // Epochs beyond the end of track.valid count as having no position.
  for (size_t k = 0; k < epochs.size() && k < track.valid.size(); ++k) {
    if (track.valid[k] == kValidPosition) valid.push_back(k);
  }
  if (valid.size() < 2) return frames;
  for (size_t i = 0; i < valid.size(); ++i) {
    // The velocity comes from the neighbouring valid positions, across gaps if need be, and from
    // the point itself at either end. With valid epochs 0, 1 and 4, epoch 0 uses 0 and 1, epoch 1
    // uses 0 and 4, and epoch 4 uses 1 and 4.
    const size_t before = valid[i == 0 ? 0 : i - 1];
    const size_t after = valid[i + 1 == valid.size() ? i : i + 1];
    const double seconds = static_cast<double>(epochs[after] - epochs[before]);
    if (!(seconds > 0.0)) continue;  // epochs out of order or repeated: no velocity
    const Vector3 a = track_position(track, before);
    const Vector3 b = track_position(track, after);
    const Vector3 velocity{(b.x - a.x) / seconds, (b.y - a.y) / seconds, (b.z - a.z) / seconds};
    // Stored under the epoch's index, not under `i`, which counts valid positions only.
    frames[valid[i]] = orbit_frame(track_position(track, valid[i]), velocity);
  }
  return frames;
}

// Depends on the file alone, so it is computed once and shared by the comparisons with all
// almanacs.
FileFrames sp3_file_frames(const Sp3Orbits& sp3) {
  FileFrames frames;
  frames.reserve(sp3.tracks.size());
  for (const Sp3Track& track : sp3.tracks) frames.push_back(track_frames(track, sp3.epochs));
  return frames;
}

FileComparison compare_with_almanac(const Sp3Orbits& sp3, const FileFrames& frames,
                                    const AlmanacInput& almanac, size_t almanac_index,
                                    const AccuracySettings& settings) {
  FileComparison comparison;
  comparison.read = true;
  comparison.totals = empty_totals(settings.bins);
  std::vector<int32_t> full_weeks;
  const std::vector<Sample> samples = almanac_samples(sp3, almanac, frames, settings, &full_weeks);
  if (samples.empty()) return comparison;  // not a pair
  std::vector<double> distances;
  distances.reserve(samples.size());
  for (const Sample& s : samples) distances.push_back(s.error.distance);
  const double median = exact_median(std::move(distances));
  // The median is over all the almanac's samples in the file. Above the limit only the wrong-era
  // entry is returned: no sample reaches the bins, the accumulators or the rows. A median of
  // exactly 20,000 km still counts as a normal pair.
  if (median > kWrongEraMedianKm) {
    comparison.totals.wrong_era.push_back(WrongEraPair{almanac.name, sp3.name, median});
    return comparison;
  }
  // Flags and not counts: a satellite with 50 samples in one bin adds 1 to that bin's pairs.
  std::vector<uint8_t> in_bin(static_cast<size_t>(settings.bins.count()), 0);
  for (size_t first = 0; first < samples.size();) {
    size_t last = first;
    std::fill(in_bin.begin(), in_bin.end(), 0);
    // Relies on almanac_samples keeping each record's samples together: records 0, 0, 2 give the
    // runs [0, 2) and [2, 3). The first test is true for `first` itself, so every run moves on by
    // at least one.
    while (last < samples.size() && samples[last].record == samples[first].record) {
      add_aged_sample(&comparison.totals, samples[last].age_days, samples[last].error);
      const int bin = age_bin_of(settings.bins, samples[last].age_days);
      // Samples outside the bins set no flag, though their record still gets a row.
      if (bin >= 0) in_bin[static_cast<size_t>(bin)] = 1;
      ++last;
    }
    for (size_t b = 0; b < in_bin.size(); ++b) comparison.totals.per_bin[b].pairs += in_bin[b];
    const size_t r = samples[first].record;
    comparison.pairs.push_back(
        pair_row(almanac_index, almanac.records[r], full_weeks[r], samples, first, last));
    first = last;
  }
  return comparison;
}

void append_comparison(FileComparison* into, const FileComparison& part) {
  // Totals that were never set up may have no bins, and merge_totals would then drop those of
  // `part`; the first part is therefore taken whole.
  if (!into->read) {
    *into = part;
    return;
  }
  merge_totals(&into->totals, part.totals);
  // Rows keep the order of the calls, so parts must be appended in almanac order for a stable
  // result.
  into->pairs.insert(into->pairs.end(), part.pairs.begin(), part.pairs.end());
}

FileComparison compare_sp3_file(const Sp3Orbits& sp3, const std::vector<AlmanacInput>& almanacs,
                                const AccuracySettings& settings) {
  FileComparison comparison;
  comparison.read = true;
  // Sized bins and `read` set beforehand make every append a merge, even the first. Workers::take
  // starts the same way and appends in the same order, so both paths give the same comparison.
  comparison.totals = empty_totals(settings.bins);
  const FileFrames frames = sp3_file_frames(sp3);
  for (size_t a = 0; a < almanacs.size(); ++a) {
    append_comparison(&comparison, compare_with_almanac(sp3, frames, almanacs[a], a, settings));
  }
  return comparison;
}
