// Terminal capabilities from a terminfo entry, and UTF-8 from the locale.
#include "platform/terminal_caps.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace {

// A null text, which is how a missing capability arrives, counts as no match.
bool starts_with(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The fewest colours the program's palette needs.
constexpr int kMinColours = 8;

}  // namespace

TerminalCaps caps_from_terminfo(const TerminfoEntry& entry) {
  TerminalCaps caps{};
  // Only el is matched up to its final letter; the others need just the ESC [ start, so their
  // parameters may differ between entries.
  caps.cursor_codes = starts_with(entry.el, "\x1b[K") && starts_with(entry.ed, "\x1b[") &&
                      starts_with(entry.clear, "\x1b[") && starts_with(entry.cup, "\x1b[");
  // An absent colour count is -1 and fails the minimum.
  caps.colour_codes =
      caps.cursor_codes && entry.colors >= kMinColours && starts_with(entry.setaf, "\x1b[");
  return caps;
}

bool locale_is_utf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  // Compared before freelocale, since the codeset text may go with the locale.
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  freelocale(locale);
  return utf8;
}
