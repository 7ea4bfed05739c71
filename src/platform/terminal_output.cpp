// The terminal output path's text shaping: columns, cuts, line feeds.
#include "platform/terminal_output.h"

namespace {

constexpr int kTabWidth = 8;

bool is_utf8_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

void shape_text(OutputShape* shape, const char* text, bool console, std::string* out) {
  const bool cut = shape->cut_width > 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      // A line filled to the window's edge needs no clearing; clearing it would
      // erase its last character, where the cursor waits to wrap.
      if (shape->in_frame && shape->cursor_codes && (!cut || shape->column < shape->cut_width)) {
        out->append("\x1b[K");
      }
      if (console && shape->cursor_codes) {
        out->append(
            "\x1b"
            "D");
      } else {
        out->push_back('\n');
        shape->column = 0;
      }
      shape->dropping = false;
    } else if (c == '\r') {
      out->push_back('\r');
      shape->column = 0;
      shape->dropping = false;
    } else if (c == '\b') {
      out->push_back('\b');
      if (shape->column > 0) --shape->column;
    } else if (c == '\t') {
      if (cut && shape->column >= shape->cut_width) continue;
      out->push_back('\t');
      shape->column = (shape->column / kTabWidth + 1) * kTabWidth;
      if (cut && shape->column > shape->cut_width) shape->column = shape->cut_width;
    } else if (c < 0x20 || c == 0x7F) {
      out->push_back(static_cast<char>(c));  // the bell and other controls take no column
    } else if (is_utf8_continuation(c)) {
      if (!shape->dropping) out->push_back(static_cast<char>(c));
    } else if (cut && shape->column >= shape->cut_width) {
      shape->dropping = true;
    } else {
      out->push_back(static_cast<char>(c));
      ++shape->column;
      shape->dropping = false;
    }
  }
}
