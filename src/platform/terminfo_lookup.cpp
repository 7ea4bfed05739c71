// The terminal's terminfo entry, read with ncurses (libtinfo). Kept apart:
// <term.h> defines a macro for every capability name.
#include <curses.h>
#include <term.h>

#include <cstdint>

#include "platform/terminal_caps.h"

namespace {

// tigetstr gives (char*)-1 for a name that is not a string capability, and
// nullptr for one the entry lacks.
const char* capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || reinterpret_cast<std::uintptr_t>(value) == ~std::uintptr_t{0}) {
    return nullptr;
  }
  return value;
}

}  // namespace

TerminalCaps terminal_caps_of(const char* term) {
  if (term == nullptr || *term == '\0') return {};
  int status = 0;
  // Only the entry is wanted: ncurses writes nothing to standard output here.
  if (setupterm(term, 1, &status) != OK) return {};
  const TerminfoEntry entry{capability("clear"), capability("el"),    capability("ed"),
                            capability("cup"),   capability("setaf"), tigetnum("colors")};
  const TerminalCaps caps = caps_from_terminfo(entry);
  del_curterm(cur_term);
  cur_term = nullptr;
  return caps;
}
