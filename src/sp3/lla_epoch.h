// One satellite at one SP3 epoch, as key 8 computes it: both positions as
// latitude, longitude and altitude, and the messages when one cannot be.
#pragma once
#include <cstdint>
#include <string>

#include "common/notes.h"
#include "orbit/types.h"
#include "sp3/lla_stats.h"
#include "sp3/sp3_reader.h"

// The almanac's point of `record` at `time` (the epoch's, calendar_seconds
// `epoch_seconds`), with the almanac's age at that time in *age_days. False
// after its message on `notes` when the conversion to latitude and longitude
// gave up: the almanac record's PRN and field when the record gives no finite
// position or has an unusable field (unusable_almanac_field), otherwise the
// epoch's time and "SP3 May be faulty".
bool almanac_epoch_lla(const AlmanacRecord& record, const GpsTime& time, int64_t epoch_seconds,
                       LlaPoint* point, double* age_days, const NoteSink& notes);
// The point of a position line's X, Y, Z (km); false after the message when
// the conversion gave up.
bool sp3_epoch_lla(const Sp3Position& position, int64_t epoch_seconds, LlaPoint* point,
                   const NoteSink& notes);
// The bell and "Vector to Geodetic conversion - did NOT converge" with the
// epoch's time, on `notes`.
void report_no_convergence(int64_t epoch_seconds, const NoteSink& notes);
// The bell and "NOTE -- PRN n not found in SP3 file" on `notes`.
void note_prn_not_in_sp3(int16_t prn, const NoteSink& notes);

// The sample interval line 3 of SUMM_LLA.CSV names, from the file's first two
// epochs: whole minutes as "%d min", otherwise seconds as "%g s"; "15 min"
// when there is no second epoch (null) or it does not come after the first.
std::string sample_interval_label(const Sp3Epoch* first, const Sp3Epoch* second);
