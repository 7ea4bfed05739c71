// The almanac fields' storing and checks, driven by the one table of fields.
#include "input/almanac_fields.h"

#include <cmath>
#include <cstring>

#include "common/numbers.h"
#include "orbit/constants.h"

namespace {

// No almanac field comes near this size (the largest, the time of
// applicability, stays below 604800 s); a value this large is no orbit.
constexpr double kLargestAlmanacValue = 1e100;

// What is wrong with `value` in decimal field `field`; false when nothing is.
bool field_problem(int field, double value, AlmanacProblem* problem) {
  // The order of the tests matters. NaN goes first because comparisons cannot sort it out, and
  // zero or negative sqrt(A) is gone before the division. The last test catches a positive value
  // whose sixth power is too small: 1e-60 underflows to 0 there and the quotient becomes infinite.
  if (std::isnan(value)) {
    *problem = AlmanacProblem::not_a_number;
  } else if (std::isinf(value)) {
    *problem = AlmanacProblem::infinite;
  } else if (field == kFieldEccentricity && !(value >= 0.0 && value < 1.0)) {
    *problem = AlmanacProblem::not_in_0_to_1;
  } else if (field == kFieldSqrtA && value <= 0.0) {
    *problem = AlmanacProblem::not_positive;
  } else if (std::fabs(value) >= kLargestAlmanacValue) {
    *problem = AlmanacProblem::too_large;
  } else if (field == kFieldSqrtA &&
             !std::isfinite(std::sqrt(kEarthGravitationalConstant /
                                      (value * value * value * value * value * value)))) {
    *problem = AlmanacProblem::too_small;
  } else {
    // *problem is left untouched here.
    return false;
  }
  return true;
}

}  // namespace

int16_t low_16_bits(int32_t value) {
  // Keeps the low half and reads it as signed: 70000 becomes 4464, 65535 becomes -1.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

const char* almanac_field_name(int field) {
  return (field >= 0 && field < kAlmanacFieldCount) ? kAlmanacFields[field].name : "";
}

// Stores first and scans again only to learn whether a number was there, so the field is
// overwritten even when the result is false. A whole number saturates at 32 bits before its low 16
// are kept: 99999999999 is stored as -1.
bool store_almanac_field(AlmanacRecord* record, int field, const char* text) {
  const AlmanacField& description = kAlmanacFields[field];
  const char* limit = text + std::strlen(text);
  const char* end = nullptr;
  if (description.kind == AlmanacValueKind::whole) {
    record->*description.whole = low_16_bits(leading_int32(text));
    long ignored = 0;
    return scan_leading_long(text, limit, &ignored, &end);
  }
  record->*description.decimal = leading_double(text);
  double ignored = 0.0;
  return scan_leading_double(text, limit, &ignored, &end);
}

std::vector<AlmanacFieldProblem> almanac_record_problems(const AlmanacRecord& record) {
  std::vector<AlmanacFieldProblem> problems;
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const AlmanacField& description = kAlmanacFields[field];
    // The kind decides which member pointer applies, so whole fields must be skipped before
    // description.decimal is used.
    if (description.kind != AlmanacValueKind::decimal) continue;
    const double value = record.*description.decimal;
    AlmanacProblem problem{};
    if (field_problem(field, value, &problem)) {
      problems.push_back(AlmanacFieldProblem{field, problem, value});
    }
  }
  return problems;
}

// Stops at the first problem in field order. The kind is not checked here, so used_by_orbit may be
// set only on decimal fields. The name returned belongs to the field table.
const char* unusable_almanac_field(const AlmanacRecord& record) {
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const AlmanacField& description = kAlmanacFields[field];
    AlmanacProblem problem{};
    if (description.used_by_orbit && field_problem(field, record.*description.decimal, &problem)) {
      return description.name;
    }
  }
  return nullptr;
}
