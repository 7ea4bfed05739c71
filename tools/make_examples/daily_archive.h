// An archive for the accuracy benchmark: daily 15-minute SP3 files and
// weekly almanacs of the benchmark constellation, named as the public
// archives name them.
#pragma once
#include <string>
#include <vector>

#include "constellation.h"
#include "orbit/types.h"

namespace make_examples {

// The benchmark constellation (32 satellites) with its drift kept linear:
// over the weeks of an archive the quadratic term would grow to hundreds of
// kilometres, far beyond what a real satellite drifts from its almanac.
std::vector<Satellite> archive_constellation();

// The almanac of week kAlmanacWeek + `weeks` (toa at the same second of its
// week): each satellite's elements at that toa as a fitted almanac gives
// them, the mean anomaly, perigee, node and inclination carried along the
// precise orbit and its along-track drift absorbed, then quantised and
// rounded as the YUMA file prints them. Week 0 is the benchmark almanac
// less its drift.
std::vector<AlmanacRecord> weekly_almanac(const std::vector<Satellite>& satellites, int weeks);

// The IGS long name of a daily 15-minute final orbit file starting at GPS
// second `first` since the GPS epoch: "XMP0OPSFIN_YYYYDDD0000_01D_15M_ORB.SP3"
// (XMP: this generator, not an analysis centre).
std::string archive_sp3_name(int64_t first);
// The CelesTrak name of a YUMA almanac: "almanac.yuma.weekWWWW.TTTTTT.txt",
// WWWW the 10-bit week, TTTTTT the toa in seconds.
std::string archive_almanac_name(int full_week, double toa);

// Writes `days` daily SP3 files from Sunday of kAlmanacWeek on and `almanacs`
// weekly almanacs from kAlmanacWeek on into `directory` (created when
// missing). 0 on success, 1 after a message on standard error.
int write_archive(const std::string& directory, int days, int almanacs);

}  // namespace make_examples
