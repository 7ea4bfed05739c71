// The 13 fields of an almanac record, described once: how the YUMA reader
// finds each, how it is stored, how the warnings name it and which checks
// apply. Reading, storing, findings and checks all go through this table.
#pragma once
#include <cstdint>
#include <vector>

#include "orbit/types.h"

inline constexpr int kAlmanacFieldCount = 13;

// The fields in the order the YUMA reader takes them.
enum AlmanacFieldIndex : int {
  kFieldId,
  kFieldHealth,
  kFieldEccentricity,
  kFieldToa,
  kFieldInclination,
  kFieldRateOfRight,
  kFieldSqrtA,
  kFieldRightAscension,
  kFieldArgOfPerigee,
  kFieldMeanAnomaly,
  kFieldAf0,
  kFieldAf1,
  kFieldWeek,
};

enum class AlmanacValueKind {
  whole,    // a signed whole number whose low 16 bits are kept
  decimal,  // a double
};

struct AlmanacField {
  const char* keyword;  // as the reader searches for it, case-insensitively ("ID:", "Mean Anom")
  const char* name;     // as the warnings name it: the keyword without a ':' ("ID", "Mean Anom")
  // Shown when the file ends before the keyword; "%d" is the record's number
  // for "ID:" and its PRN for every other keyword.
  const char* missing_message;
  int16_t AlmanacRecord::*whole;   // where a whole field is kept; null for a decimal one
  double AlmanacRecord::*decimal;  // where a decimal field is kept; null for a whole one
  AlmanacValueKind kind;
  bool used_by_orbit;  // read by satellite_position
};

// clang-format off
inline constexpr AlmanacField kAlmanacFields[kAlmanacFieldCount] = {
    {"ID:", "ID", "\r\nNO < ID: > keyword found in YUMA file for # %d sat...", &AlmanacRecord::prn,
     nullptr, AlmanacValueKind::whole, false},
    {"Health:", "Health", "\r\nNO < Health: > keyword found for PRN %d ...",
     &AlmanacRecord::health, nullptr, AlmanacValueKind::whole, false},
    {"Eccentricity:", "Eccentricity", "\r\nNO < Eccentricity: > keyword found for PRN %d ...",
     nullptr, &AlmanacRecord::eccentricity, AlmanacValueKind::decimal, true},
    {"Time of App", "Time of App", "\r\nNO < Time of App > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::toa, AlmanacValueKind::decimal, true},
    {"Orbital Incl", "Orbital Incl", "\r\nNO < Orbital Incl > keyword found for PRN %d ...",
     nullptr, &AlmanacRecord::inclination, AlmanacValueKind::decimal, true},
    {"Rate of Right", "Rate of Right", "\r\nNO < Rate of RAAN > keyword found for PRN %d ...",
     nullptr, &AlmanacRecord::right_ascension_rate, AlmanacValueKind::decimal, true},
    {"SQRT(A)", "SQRT(A)", "\r\nNO < SQRT(A) > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::sqrt_a, AlmanacValueKind::decimal, true},
    {"Right Ascen at", "Right Ascen at", "\r\nNO < Right Ascen at > keyword found for PRN %d ...",
     nullptr, &AlmanacRecord::right_ascension, AlmanacValueKind::decimal, true},
    {"Argument of Perig", "Argument of Perig",
     "\r\nNO < Argument of Perig > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::arg_of_perigee, AlmanacValueKind::decimal, true},
    {"Mean Anom", "Mean Anom", "\r\nNO < Mean Anom > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::mean_anomaly, AlmanacValueKind::decimal, true},
    {"Af0(s)", "Af0(s)", "\r\nNO < Af0(s): > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::af0, AlmanacValueKind::decimal, false},
    {"Af1(s/s)", "Af1(s/s)", "\r\nNO < Af1(s/s) > keyword found for PRN %d ...", nullptr,
     &AlmanacRecord::af1, AlmanacValueKind::decimal, false},
    {"week", "week", "\r\nNO < week > keyword found for PRN %d ...", &AlmanacRecord::week,
     nullptr, AlmanacValueKind::whole, false},
};
// clang-format on

// The low 16 bits of a 32-bit whole number, as a signed 16-bit value: how a
// whole field is kept.
int16_t low_16_bits(int32_t value);

// Field `field`'s name in the warnings ("SQRT(A)"); "" for a number outside 0 to 12.
const char* almanac_field_name(int field);

// Stores the value the text `text` (after the keyword's ':') gives field
// `field` of `record`: the standard conversion of its leading text, 0 when
// it holds no number. True when it held a number of the field's kind.
bool store_almanac_field(AlmanacRecord* record, int field, const char* text);

// What keeps a field of a record from serving the orbit model.
enum class AlmanacProblem {
  not_a_number,
  infinite,
  too_large,      // finite, but no almanac value comes near (|value| >= 1e100)
  not_in_0_to_1,  // an eccentricity outside [0, 1): no ellipse
  not_positive,   // SQRT(A) <= 0
  too_small,      // SQRT(A) so small that the mean motion is infinite
};

struct AlmanacFieldProblem {
  int field;  // which of the 13 (kFieldEccentricity ...)
  AlmanacProblem problem;
  double value;  // the value as loaded
};

// Every unusable decimal field of `record`, in table order: a value not a
// number, infinite or of 1e100 or more, an eccentricity outside [0, 1),
// SQRT(A) <= 0 or too small. Empty when all are usable. A pure function.
std::vector<AlmanacFieldProblem> almanac_record_problems(const AlmanacRecord& record);

// The name of the first field, among those satellite_position uses, that
// almanac_record_problems finds unusable; nullptr when there is none, and
// then the record gives a finite position at any time.
const char* unusable_almanac_field(const AlmanacRecord& record);
