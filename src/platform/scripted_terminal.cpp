// The scripted platform: the console, keyboard, clock and exit of the program
// for tests and fuzzers, with no terminal.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "orbit/gps_time.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/scripted.h"
#include "platform/text_file.h"

namespace {

struct ScriptedKey {
  int key;
  int visible_after;  // sleep count from which the key can be read
};

struct ScriptedState {
  std::deque<ScriptedKey> keys;
  std::deque<std::string> answers;
  std::string output;
  int colour = kColourWhite;
  int64_t clock = 0;
  int sleeps = 0;
};

ScriptedState& state() {
  static ScriptedState s;
  return s;
}

const ClockReading kDefaultClock{2025, 8, 11, 12, 0, 0};

void append_formatted(const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  state().output += text;
}

bool front_key_visible() {
  return !state().keys.empty() && state().keys.front().visible_after <= state().sleeps;
}

}  // namespace

void scripted_reset() {
  state() = ScriptedState{};
  scripted_set_clock(kDefaultClock);
}

void scripted_push_key(int key, int after_sleeps) {
  state().keys.push_back({key, state().sleeps + after_sleeps});
}

void scripted_push_answer(const std::string& line) { state().answers.push_back(line); }

std::string scripted_take_output() {
  std::string out;
  out.swap(state().output);
  return out;
}

int scripted_colour() { return state().colour; }

void scripted_set_clock(const ClockReading& r) {
  state().clock = calendar_seconds(r.year, r.month, r.day, r.hour, r.minute, r.second);
}

int scripted_sleep_count() { return state().sleeps; }

// Console and standard output.
void console_set_colour(int colour) { state().colour = colour; }
void console_write(const char* text) { state().output += text; }
void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_formatted(format, args);
  va_end(args);
}
void console_bell() { state().output += '\a'; }
void console_clear_screen() { state().output += '\f'; }
void console_clear_to_eol() {}
void stdout_write(const char* text) { state().output += text; }
void stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_formatted(format, args);
  va_end(args);
}
void console_begin_frame() { state().output += '\f'; }
void console_end_frame() {}

// Keyboard: with no key left, input has ended: a key waits and reads as ESC.
bool key_waiting() { return state().keys.empty() || front_key_visible(); }

int read_key() {
  if (state().keys.empty()) return kKeyEscape;
  // A key queued for later is waited for: time passes until it arrives.
  state().sleeps = std::max(state().sleeps, state().keys.front().visible_after);
  int key = state().keys.front().key;
  state().keys.pop_front();
  return key;
}

void discard_waiting_keys() {
  while (front_key_visible()) state().keys.pop_front();
}

void read_answer_line(char* buffer, size_t size) {
  buffer[0] = '\0';
  if (state().answers.empty() || size == 0) return;
  std::string line = state().answers.front();
  state().answers.pop_front();
  std::strncpy(buffer, line.c_str(), size - 1);
  buffer[size - 1] = '\0';
}

// Clock: fields of the current count; each sleep moves it on one second.
ClockReading read_clock() {
  CalendarText text = calendar_text(state().clock);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char month_name[4] = {};
  ClockReading r{};
  std::sscanf(text.text, "%*3s %3s %d %d:%d:%d %d", month_name, &r.day, &r.hour, &r.minute,
              &r.second, &r.year);
  for (int m = 0; m < 12; ++m) {
    if (std::strcmp(month_name, kMonths[m]) == 0) r.month = m + 1;
  }
  return r;
}

void sleep_until_next_second() {
  state().clock += 1;
  state().sleeps += 1;
}

// Process: no terminal to set up; the end is an exception the test catches.
void platform_start() {}

void end_program(int code) {
  close_all_files();
  throw ProgramExit{code};
}

void check_signals() {}
