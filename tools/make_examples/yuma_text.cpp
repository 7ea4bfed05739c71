// YUMA text: the records as the published files write them.
#include "yuma_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "text_format.h"

namespace make_examples {
namespace {

// Writes almanac records as labelled lines and reads such text back into records. almanac_text
// joins the output of yuma_record, which formats each value and lets yuma_line put it after its
// label. In the other direction read_yuma_text cuts a line at its first colon, field_of_label
// turns the label into a field number, and store_field puts the value into the record. That number
// is at once the index in kFieldKeywords, the case in store_field and the bit in the found-fields
// mask, so the three must change together.
constexpr int kFileWeekModulus = 1024;  // the YUMA file gives the week modulo 1024

std::string yuma_line(const char* label, const std::string& value) {
  return printf_string("%-27s%s\n", label, value.c_str());
}

// The keywords of a record's fields, in the program reader's order.
// clang-format off
constexpr const char* kFieldKeywords[] = {
    "ID",          "Health",         "Eccentricity",      "Time of App", "Orbital Incl",
    "Rate of Right", "SQRT(A)",      "Right Ascen at",    "Argument of Perig",
    "Mean Anom",   "Af0",            "Af1",               "week"};
// clang-format on
constexpr int kFieldCount = 13;

// The field whose keyword `label` starts with, case-insensitively; -1 for none.
int field_of_label(const std::string& label) {
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string keyword = kFieldKeywords[field];
    if (label.size() < keyword.size()) continue;
    bool same = true;
    for (size_t k = 0; k < keyword.size() && same; ++k) {
      same = std::tolower(static_cast<unsigned char>(label[k])) ==
             std::tolower(static_cast<unsigned char>(keyword[k]));
    }
    // Only the start of the label counts, so "Right Ascen at Week(rad)" is not taken for "week".
    // No keyword begins another, so the first match is the only one.
    if (same) return field;
  }
  return -1;
}

void store_field(AlmanacRecord* r, int field, const char* text) {
  const double value = std::strtod(text, nullptr);
  // Base 10 is given explicitly so that a zero-padded " 08" reads as 8 and not as octal.
  const auto whole = static_cast<int16_t>(std::strtol(text, nullptr, 10));
  switch (field) {
    case 0: r->prn = whole; break;
    case 1: r->health = whole; break;
    case 2: r->eccentricity = value; break;
    case 3: r->toa = value; break;
    case 4: r->inclination = value; break;
    case 5: r->right_ascension_rate = value; break;
    case 6: r->sqrt_a = value; break;
    case 7: r->right_ascension = value; break;
    case 8: r->arg_of_perigee = value; break;
    case 9: r->mean_anomaly = value; break;
    case 10: r->af0 = value; break;
    case 11: r->af1 = value; break;
    default: r->week = whole; break;
  }
}

}  // namespace

std::string yuma_exponent(double value) {
  // Zero needs its own text, since the exponent step below would turn it into E+001.
  if (value == 0.0) return " 0.0000000000E+000";
  char scientific[32];  // "d.dddddddddde+xx": ten significant digits
  std::snprintf(scientific, sizeof scientific, "%.9e", std::fabs(value));
  // Moving the point one place left raises the exponent by one: 0.0006356239319 prints as
  // 6.356239319e-04, whose exponent at offset 12 is -4, and becomes 0.6356239319E-003. Rounding is
  // already done here, so a carry to the next power of ten is included.
  const int exponent = std::atoi(scientific + 12) + 1;
  const std::string digits = std::string(1, scientific[0]) + std::string(scientific + 2, 9);
  return printf_string("%c0.%sE%c%03d", value < 0.0 ? '-' : ' ', digits.c_str(),
                       exponent < 0 ? '-' : '+', std::abs(exponent));
}

// Gives the value after the rounding of its text: a root of 5153.6123456 printed by sqrt_a_text
// comes back as 5153.612346.
double as_printed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string inclination_text(double value) { return printf_string("% .10f", value); }
std::string perigee_text(double value) { return printf_string("% .9f", value); }
std::string sqrt_a_text(double value) { return printf_string("% .6f", value); }

std::string yuma_record(const AlmanacRecord& r) {
  // Week 2450 is written as 402, both in the title line and in the week line.
  const int file_week = r.week % kFileWeekModulus;
  std::string text =
      printf_string("******** Week %d almanac for PRN-%02d ********\n", file_week, r.prn);
  text += yuma_line("ID:", printf_string(" %02d", r.prn));
  text += yuma_line("Health:", printf_string(" %03d", r.health));
  text += yuma_line("Eccentricity:", yuma_exponent(r.eccentricity));
  text += yuma_line("Time of Applicability(s):", printf_string("%.4f", r.toa));
  text += yuma_line("Orbital Inclination(rad):", inclination_text(r.inclination));
  text += yuma_line("Rate of Right Ascen(r/s):", yuma_exponent(r.right_ascension_rate));
  text += yuma_line("SQRT(A)  (m 1/2):", sqrt_a_text(r.sqrt_a));
  text += yuma_line("Right Ascen at Week(rad):", yuma_exponent(r.right_ascension));
  text += yuma_line("Argument of Perigee(rad):", perigee_text(r.arg_of_perigee));
  text += yuma_line("Mean Anom(rad):", yuma_exponent(r.mean_anomaly));
  text += yuma_line("Af0(s):", yuma_exponent(r.af0));
  text += yuma_line("Af1(s/s):", yuma_exponent(r.af1));
  text += yuma_line("week:", printf_string("%5d", file_week));
  return text + "\n";
}

std::string almanac_text(const std::vector<AlmanacRecord>& records) {
  std::string text;
  for (const AlmanacRecord& record : records) text += yuma_record(record);
  return text;
}

bool read_yuma_text(const std::string& text, std::vector<AlmanacRecord>* records,
                    std::string* error) {
  records->clear();
  std::vector<int> fields_found;
  const auto record_whole = [&]() {
    // A complete record has all 13 bits set, 8191. An empty list passes, because the first ID line
    // has no record before it to check.
    if (records->empty() || fields_found.back() == (1 << kFieldCount) - 1) return true;
    *error = printf_string("the record of PRN %d lacks a field", records->back().prn);
    return false;
  };
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    // This also skips the title line of each record, which has no colon.
    if (colon == std::string::npos) continue;
    std::string label = line.substr(0, colon);
    // For a blank label the search returns npos, so everything is erased and no keyword matches.
    label.erase(0, label.find_first_not_of(" \t\r"));
    const int field = field_of_label(label);
    if (field < 0) continue;
    if (field == 0) {
      if (!record_whole()) return false;
      records->push_back(AlmanacRecord{});
      // Pushed together with the record, so the last mask always belongs to the last record.
      fields_found.push_back(0);
    }
    // Fields before the first ID line have no record to go to and are skipped.
    if (records->empty()) continue;
    store_field(&records->back(), field, line.c_str() + colon + 1);
    // A repeated line overwrites the value and leaves the bit set.
    fields_found.back() |= 1 << field;
  }
  // The last record has no ID line after it to trigger the check, so it is checked here.
  if (!record_whole()) return false;
  if (records->empty()) *error = "no record (no \"ID:\" line)";
  return !records->empty();
}

}  // namespace make_examples
