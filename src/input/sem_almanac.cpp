// SEM almanac reader: a two-line header, then records as a run of tokens,
// turned from semicircles into the radians of the YUMA records.
#include "input/sem_almanac.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/numbers.h"
#include "orbit/constants.h"

namespace {

// The inclination a SEM record's offset is counted from, semicircles
// (IS-GPS-200: i0 = 0.30 semicircles).
constexpr double kReferenceInclination = 0.30;

// The tokens of one record, in the file's order.
enum RecordToken {
  kPrn,
  kSvn,
  kUra,
  kEccentricity,
  kInclinationOffset,
  kRateOfRightAscension,
  kSqrtA,
  kRightAscension,
  kArgumentOfPerigee,
  kMeanAnomaly,
  kAf0,
  kAf1,
  kHealth,
  kConfiguration,
  kRecordTokens,
};

// The YUMA field (0 ID ... 12 week) each record token gives, -1 for those
// the table has no field for. Time of App and week come from the header.
// clang-format off
constexpr int kFieldOfToken[kRecordTokens] = {
    kFieldId,          -1,          -1,           kFieldEccentricity, kFieldInclination,
    kFieldRateOfRight, kFieldSqrtA, kFieldRightAscension, kFieldArgOfPerigee, kFieldMeanAnomaly,
    kFieldAf0,         kFieldAf1,   kFieldHealth, -1};
// clang-format on

// White space as the number scans skip it (the C locale's).
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first line piece of `text`: up to and including its line feed, at
// most kLinePieceLength characters, as read_text_piece cuts it.
std::string_view first_piece(std::string_view text) {
  const size_t window = text.size() < kLinePieceLength ? text.size() : kLinePieceLength;
  const size_t line_feed = text.substr(0, window).find('\n');
  return text.substr(0, line_feed == std::string_view::npos ? window : line_feed + 1);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The digits at the start of `text` after blanks, moved past; empty when
// there are none.
std::string_view take_digits(std::string_view* text) {
  size_t at = 0;
  while (at < text->size() && is_blank((*text)[at])) ++at;
  const size_t start = at;
  while (at < text->size() && is_digit((*text)[at])) ++at;
  const std::string_view digits = text->substr(start, at - start);
  text->remove_prefix(at);
  return digits;
}

struct HeaderLine1 {
  std::string_view count;
  std::string_view title;
};

// Line 1: a whole number, then nothing or a blank and the title.
bool parse_line1(std::string_view piece, HeaderLine1* line) {
  line->count = take_digits(&piece);
  if (line->count.empty()) return false;
  if (!piece.empty() && !is_space(piece.front())) return false;
  line->title = trimmed(piece);
  return true;
}

struct HeaderLine2 {
  std::string_view week;
  std::string_view toa;
};

// Line 2: a whole number, blanks, a number, nothing else but white space.
bool parse_line2(std::string_view piece, HeaderLine2* line) {
  line->week = take_digits(&piece);
  if (line->week.empty() || piece.empty() || !is_blank(piece.front())) return false;
  const std::string_view rest = trimmed(piece);
  const char* limit = rest.data() + rest.size();
  double ignored = 0.0;
  const char* end = nullptr;
  if (rest.empty() || !scan_leading_double(rest.data(), limit, &ignored, &end)) return false;
  line->toa = rest;
  return end == limit;
}

// The whole number or the number a token starts with; 0 when it holds none.
int32_t whole_of(const std::string& token) { return leading_int32(token.c_str()); }
double decimal_of(const std::string& token) { return leading_double(token.c_str()); }

// Tokens of the file after its header, piece by piece.
class TokenReader {
 public:
  explicit TokenReader(TextFile* file) : file_(file) {}

  // The next token; false at the end of the file.
  bool next(std::string* token) {
    for (;;) {
      while (at_ < piece_.size() && is_space(piece_[at_])) ++at_;
      if (at_ < piece_.size()) {
        const size_t start = at_;
        while (at_ < piece_.size() && !is_space(piece_[at_])) ++at_;
        token->assign(piece_.substr(start, at_ - start));
        return true;
      }
      TextPiece piece{};
      if (!read_text_piece(file_, kLinePieceLength, &piece)) return false;
      piece_ = std::string_view(piece.text, piece.length);
      at_ = 0;
    }
  }

 private:
  TextFile* file_;
  std::string_view piece_;
  size_t at_ = 0;
};

// The record of `tokens` in the YUMA units, with the header's week and toa.
SemRecord make_record(const std::array<std::string, kRecordTokens>& tokens, const SemAlmanac& sem,
                      const HeaderLine2& header) {
  SemRecord sem_record{};
  AlmanacRecord& r = sem_record.record;
  r.prn = low_16_bits(whole_of(tokens[kPrn]));
  r.health = low_16_bits(whole_of(tokens[kHealth]));
  r.eccentricity = decimal_of(tokens[kEccentricity]);
  r.toa = sem.toa;
  r.inclination = (kReferenceInclination + decimal_of(tokens[kInclinationOffset])) * kPi;
  r.right_ascension_rate = decimal_of(tokens[kRateOfRightAscension]) * kPi;
  r.sqrt_a = decimal_of(tokens[kSqrtA]);
  r.right_ascension = decimal_of(tokens[kRightAscension]) * kPi;
  r.arg_of_perigee = decimal_of(tokens[kArgumentOfPerigee]) * kPi;
  r.mean_anomaly = decimal_of(tokens[kMeanAnomaly]) * kPi;
  r.af0 = decimal_of(tokens[kAf0]);
  r.af1 = decimal_of(tokens[kAf1]);
  r.week = low_16_bits(sem.file_week);
  for (int k = 0; k < kRecordTokens; ++k) {
    if (kFieldOfToken[k] >= 0) sem_record.texts[static_cast<size_t>(kFieldOfToken[k])] = tokens[k];
  }
  sem_record.texts[kFieldToa] = std::string(header.toa);
  sem_record.texts[kFieldWeek] = std::string(header.week);
  return sem_record;
}

}  // namespace

bool is_sem_almanac(const char* text, size_t length) {
  const std::string_view all(text, length);
  const std::string_view line1 = first_piece(all);
  const std::string_view line2 = first_piece(all.substr(line1.size()));
  HeaderLine1 first{};
  HeaderLine2 second{};
  return parse_line1(line1, &first) && parse_line2(line2, &second);
}

SemAlmanac read_sem_almanac(TextFile* file) {
  SemAlmanac sem;
  TextPiece piece{};
  if (!read_text_piece(file, kLinePieceLength, &piece)) return sem;
  const std::string line1_text(piece.text, piece.length);
  if (!read_text_piece(file, kLinePieceLength, &piece)) return sem;
  const std::string line2_text(piece.text, piece.length);
  HeaderLine1 line1{};
  HeaderLine2 line2{};
  if (!parse_line1(line1_text, &line1) || !parse_line2(line2_text, &line2)) return sem;
  sem.recognised = true;
  sem.declared_count = whole_of(std::string(line1.count));
  sem.title = std::string(line1.title);
  sem.file_week = whole_of(std::string(line2.week));
  sem.toa = decimal_of(std::string(line2.toa));

  TokenReader reader(file);
  std::array<std::string, kRecordTokens> tokens;
  for (;;) {
    if (static_cast<int>(sem.records.size()) >= kSemRecordLimit) return sem;
    int count = 0;
    while (count < kRecordTokens && reader.next(&tokens[static_cast<size_t>(count)])) ++count;
    if (count == kRecordTokens) {
      sem.records.push_back(make_record(tokens, sem, line2));
      continue;
    }
    int present = static_cast<int>(sem.records.size());
    if (count > 0) {
      ++present;
      sem.findings.push_back(
          SemFinding{SemFindingKind::record_cut_short, 0, 0, whole_of(tokens[kPrn]), tokens[kPrn]});
    }
    if (present != sem.declared_count) {
      sem.findings.push_back(
          SemFinding{SemFindingKind::count_differs, sem.declared_count, present, 0, std::string()});
    }
    return sem;
  }
}
