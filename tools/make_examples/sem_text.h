// An almanac's text in the SEM layout (.al3), from records in the units of
// a YUMA file: the exact inverse of the program's SEM reader.
#pragma once
#include <string>
#include <vector>

#include "orbit/types.h"

namespace make_examples {

// The SEM text of `records` (their weeks and toa must all be the same: a
// SEM file has one header for them): line 1 the number of records and
// `title`, line 2 the week modulo 1024 and the toa, then per record after a
// blank line its PRN, SVN 0, URA 0, the three lines of three numbers, the
// health and configuration 0. Angles and rates become semicircles (/s) by a
// division by the program's pi (kPi), the inclination the offset from 0.30
// semicircles; every number has 15 significant digits ("% .14E"), as in
// the published files. False, with the reason in *error, for no records or
// records of different weeks or toa.
bool sem_text(const std::vector<AlmanacRecord>& records, const std::string& title,
              std::string* text, std::string* error);

}  // namespace make_examples
