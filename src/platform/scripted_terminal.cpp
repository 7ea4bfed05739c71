// The scripted platform: the console, keyboard, clock and exit of the program
// for tests and fuzzers, with no terminal.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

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

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 of a Gregorian date, and back (H. Hinnant's
// days_from_civil and civil_from_days), so the clock can run on by seconds.
int64_t days_from_civil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

ClockReading reading_of(int64_t count) {
  int64_t days = count / kSecondsPerDay;
  int64_t second_of_day = count % kSecondsPerDay;
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  ClockReading r{};
  r.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  r.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  r.year = static_cast<int>(year_of_era + era * 400 + (r.month <= 2 ? 1 : 0));
  r.hour = static_cast<int>(second_of_day / 3600);
  r.minute = static_cast<int>(second_of_day % 3600 / 60);
  r.second = static_cast<int>(second_of_day % 60);
  return r;
}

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
  state().clock = days_from_civil(r.year, r.month, r.day) * kSecondsPerDay +
                  int64_t{r.hour} * 3600 + int64_t{r.minute} * 60 + r.second;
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
ClockReading read_clock() { return reading_of(state().clock); }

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
