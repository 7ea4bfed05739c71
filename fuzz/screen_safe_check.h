// What the reader targets check of text as the screen shows it: no control
// character may come through to the terminal.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <string>

#include "common/screen_text.h"

namespace fuzz {

// Aborts when `shown` holds a control character (a C0 control, DEL, a C1
// control in UTF-8) or a byte outside a well-formed UTF-8 sequence; with
// `final_line_feed`, a line feed as the very last byte is allowed.
inline void check_screen_safe(const std::string& shown, bool final_line_feed = false) {
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const bool allowed_line_feed = final_line_feed && c == '\n' && i + 1 == shown.size();
    if ((c < 0x20 && !allowed_line_feed) || c == 0x7F) std::abort();
    if (c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F) {
      std::abort();  // a C1 control in UTF-8
    }
    if (c >= 0x80 && utf8_sequence_length(shown, i) == 0 && (c & 0xC0) != 0x80) std::abort();
  }
}

}  // namespace fuzz
