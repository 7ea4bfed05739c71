// File text made safe for the terminal: controls as '?', UTF-8 kept whole.
#include "common/screen_text.h"

#include <cstdio>

namespace {

// Rewrites file bytes into text a terminal will not act on, and shortens text to a given size.
// screen_text walks the bytes once and asks utf8_sequence_length how far to step at each non-ASCII
// byte; screen_text_cut then counts characters in that result, while utf8_cut applies the same
// test to the raw bytes. No state is shared between calls. Offsets are in bytes, but
// screen_text_cut's width is in characters.
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kShownForControl = '?';
constexpr const char* kCutMark = "...";
constexpr size_t kCutMarkLength = 3;

// The cast matters where char is signed: 0xC3 would otherwise read as -61 and fail the range
// tests. `at` must be below size(), since the index is not checked.
unsigned char byte_at(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The code point of the well-formed sequence of `length` bytes at `at`.
unsigned long code_point(std::string_view bytes, size_t at, size_t length) {
  // Indexed by sequence length: the lead byte's payload bits. For C2 85, 0xC2 & 0x1F is 2, and (2
  // << 6) | 5 gives 0x85, a C1 control.
  static const unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  unsigned long value = byte_at(bytes, at) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (byte_at(bytes, at + i) & 0x3Fu);
  return value;
}

}  // namespace

// Well-formed sequences as Unicode defines them (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
size_t utf8_sequence_length(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) return 0;
  const unsigned char lead = byte_at(bytes, at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // Only the second byte's range depends on the lead: the narrower bounds below shut out overlong
  // forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below: a sequence cut short by the end of the bytes counts as
  // malformed.
  if (at + length > bytes.size()) return 0;
  if (!in_range(byte_at(bytes, at + 1), second_low, second_high)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!in_range(byte_at(bytes, at + i), 0x80, 0xBF)) return 0;
  }
  return length;
}

std::string screen_text(std::string_view bytes, bool keep_final_line_feed) {
  std::string shown;
  shown.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char c = byte_at(bytes, at);
    // Tested before the control range, which would also catch a line feed. With the flag set,
    // "a\nb\n" becomes "a?b\n".
    if (c == kLineFeed && keep_final_line_feed && at + 1 == bytes.size()) {
      shown += '\n';
      ++at;
    } else if (c == kTab) {
      shown += ' ';
      ++at;
    } else if (c < kFirstPrintable || c == kDelete) {
      shown += kShownForControl;
      ++at;
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
      ++at;
    } else {
      const size_t length = utf8_sequence_length(bytes, at);
      // The zero test comes first, as code_point needs a valid length.
      if (length == 0 || code_point(bytes, at, length) <= 0x9F) {
        shown += kShownForControl;  // a byte out of place, or a C1 control
        // After a malformed lead only one byte is skipped, so the text behind it survives: E2 41
        // shows as "?A".
        at += (length == 0) ? 1 : length;
      } else {
        shown.append(bytes.substr(at, length));
        at += length;
      }
    }
  }
  return shown;
}

std::string screen_text_cut(std::string_view bytes, size_t columns) {
  std::string shown = screen_text(bytes);
  size_t characters = 0;
  size_t keep = 0;  // bytes of the first (columns - mark) characters
  // With 10 columns, 7 characters stay and the mark takes 3. At 3 columns or fewer this is 0,
  // which the count never equals, so keep stays 0.
  const size_t kept_characters = (columns > kCutMarkLength) ? columns - kCutMarkLength : 0;
  size_t at = 0;
  while (at < shown.size()) {
    const size_t length = utf8_sequence_length(shown, at);
    at += (length == 0) ? 1 : length;
    ++characters;
    if (characters == kept_characters) keep = at;
  }
  if (characters <= columns) return shown;
  if (columns < kCutMarkLength) return std::string(kCutMark, columns);
  return shown.substr(0, keep) + kCutMark;
}

size_t utf8_cut(std::string_view bytes, size_t limit) {
  if (limit >= bytes.size()) return bytes.size();
  // Look back over at most three bytes for a sequence that the cut would split.
  for (size_t back = 1; back <= 3 && back <= limit; ++back) {
    const size_t start = limit - back;
    const size_t length = utf8_sequence_length(bytes, start);
    // The sequence reaches past the cut, so the cut moves to its start: for 61 E2 82 AC and limit
    // 3, the step back to E2 finds length 3 > 2 and returns 1.
    if (length > back) return start;
    if (length != 0) break;  // a whole character ends at or before the cut
  }
  return limit;
}

std::string screen_number(const char* format, double value) {
  // Room for 1e308 as "%.2f", 312 characters; snprintf cuts anything longer.
  char text[512];
  const int length = std::snprintf(text, sizeof text, format, value);
  if (length < 0) return {};
  std::string shown(text);
  if (shown.size() <= kScreenNumberWidth) return shown;
  return shown.substr(0, kScreenNumberWidth - kCutMarkLength) + kCutMark;
}
