// Terminal capabilities from a terminfo entry.
#include "platform/terminal_caps.h"

#include <cstring>

namespace {

bool starts_with(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The fewest colours the program's palette needs.
constexpr int kMinColours = 8;

}  // namespace

TerminalCaps caps_from_terminfo(const TerminfoEntry& entry) {
  TerminalCaps caps{};
  caps.cursor_codes = starts_with(entry.el, "\x1b[K") && starts_with(entry.ed, "\x1b[") &&
                      starts_with(entry.clear, "\x1b[") && starts_with(entry.cup, "\x1b[");
  caps.colour_codes =
      caps.cursor_codes && entry.colors >= kMinColours && starts_with(entry.setaf, "\x1b[");
  return caps;
}
