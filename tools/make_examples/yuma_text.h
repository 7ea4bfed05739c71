// The almanac's text in the layout of the published YUMA files.
#pragma once
#include <string>
#include <vector>

#include "orbit/types.h"

namespace make_examples {

// YUMA exponent notation: sign column, "0.", ten digits, "E", sign and three
// exponent digits, as in " 0.6356239319E-003" or "-0.7771752296E-008".
std::string yuma_exponent(double value);
// The fixed-point texts of the inclination, the argument of perigee and the
// square root of the semi-major axis.
std::string inclination_text(double value);
std::string perigee_text(double value);
std::string sqrt_a_text(double value);
// The value as the almanac reader will get it back from its text.
double as_printed(const std::string& text);

// One record, blank line after it.
std::string yuma_record(const AlmanacRecord& r);
// The records one after another.
std::string almanac_text(const std::vector<AlmanacRecord>& records);

// The records of a YUMA file's text, for writing them out in another layout:
// each record starts at its "ID:" line, and each of its thirteen fields is
// the number after the ':' of the line whose label starts with the field's
// keyword (case-insensitively, as the program's reader searches them). The
// week stays the file's week. False, with what is wrong in *error, when a
// record lacks a field or the text holds no record.
bool read_yuma_text(const std::string& text, std::vector<AlmanacRecord>* records,
                    std::string* error);

}  // namespace make_examples
