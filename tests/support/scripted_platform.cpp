// The scripted platform: the console, keyboard, clock and exit of the program
// for tests and fuzzers, with no terminal.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "orbit/calendar.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/format_text.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "support/scripted_platform.h"
#include "platform/text_file.h"

namespace {

struct ScriptedKey {
  int key;
  int visible_after;  // sleep count from which the key can be read
  // Visible from the middle of that second on: while the program waits for
  // the next second, not at the second's start.
  bool during_wait = false;
};

struct ScriptedAnswer {
  std::string line;
  AnswerEnd end;
};

struct ScriptedState {
  std::deque<ScriptedKey> keys;
  std::deque<ScriptedAnswer> answers;
  std::string output;
  int colour = kColourWhite;
  int64_t clock = 0;
  int sleeps = 0;
  bool mid_second = false;          // a wait has gone past the start of this second
  std::deque<ScriptedKey> redraws;  // redraw events, in the keys' timing
  ConsoleSize size{0, 0};
  bool utc_offset_known = false;
  int32_t utc_offset = 0;
  bool offset_changes = false;  // from offset_change_at on, utc_offset_after
  int64_t offset_change_at = 0;
  int32_t utc_offset_after = 0;
};

ScriptedState& state() {
  static ScriptedState s;
  return s;
}

const ClockReading kDefaultClock{2025, 8, 11, 12, 0, 0};

// The clock's fields of a count of calendar seconds, by the program's own
// calendar, so the clock can run on by seconds.
ClockReading reading_of(int64_t count) {
  const CalendarFields f = calendar_fields(count);
  return ClockReading{static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second};
}

// One second on: the end of a wait for the next second.
void advance_one_second() {
  state().clock += 1;
  state().sleeps += 1;
  state().mid_second = false;
}

void append_formatted(const char* format, va_list args) {
  state().output += format_text_v(format, args);
}

bool visible(const ScriptedKey& k) {
  return k.visible_after < state().sleeps ||
         (k.visible_after == state().sleeps && (!k.during_wait || state().mid_second));
}

bool front_key_visible() { return !state().keys.empty() && visible(state().keys.front()); }

// Time passes until `k` can be read.
void wait_until_visible(const ScriptedKey& k) {
  if (k.visible_after > state().sleeps) {
    state().sleeps = k.visible_after;
    state().mid_second = false;
  }
  if (k.during_wait) state().mid_second = true;
}

// True when a is typed no later than b.
bool not_later(const ScriptedKey& a, const ScriptedKey& b) {
  return a.visible_after < b.visible_after ||
         (a.visible_after == b.visible_after && (!a.during_wait || b.during_wait));
}

void drop_visible_redraws() {
  while (!state().redraws.empty() && visible(state().redraws.front())) state().redraws.pop_front();
}

}  // namespace

void scripted_reset() {
  state() = ScriptedState{};
  scripted_set_clock(kDefaultClock);
}

void scripted_push_key(int key, int after_sleeps) {
  state().keys.push_back({key, state().sleeps + after_sleeps});
}

void scripted_push_answer(const std::string& line, AnswerEnd end) {
  state().answers.push_back({line, end});
}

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
void console_clear_screen() {
  drop_visible_redraws();
  state().output += '\f';
}
void console_clear_to_eol() {}
void stdout_write(const char* text) { state().output += text; }
void stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_formatted(format, args);
  va_end(args);
}
void console_begin_frame() {
  drop_visible_redraws();
  state().output += '\f';
}
void console_end_frame() {}

// Keyboard: with no key left, input has ended: a key waits and reads as ESC.
bool key_waiting() { return state().keys.empty() || front_key_visible(); }

int read_key() {
  if (state().keys.empty()) return kKeyEscape;
  // A key queued for later is waited for: time passes until it arrives.
  wait_until_visible(state().keys.front());
  int key = state().keys.front().key;
  state().keys.pop_front();
  return key;
}

void discard_waiting_keys() {
  while (front_key_visible()) state().keys.pop_front();
}

AnswerEnd read_answer_line(char* buffer, size_t size) {
  if (size == 0) return AnswerEnd::end_of_input;
  buffer[0] = '\0';
  if (state().answers.empty()) return AnswerEnd::end_of_input;
  const ScriptedAnswer answer = state().answers.front();
  state().answers.pop_front();
  if (answer.end == AnswerEnd::escape) return answer.end;
  std::strncpy(buffer, answer.line.c_str(), size - 1);
  buffer[size - 1] = '\0';
  return answer.end;
}

// Clock: fields of the current count; each sleep moves it on one second.
ClockReading read_clock() { return reading_of(state().clock); }

// Process: no terminal to set up; the end is an exception the test catches.
void platform_start() {}
void platform_start_for_commands() {}

void end_program(int code) {
  close_all_files();
  throw ProgramExit{code};
}

void check_signals() {}

// ---------------------------------------------------------------- waits,
// redraws, the window and the clock's offset

void scripted_push_key_during_wait(int key, int after_sleeps) {
  state().keys.push_back({key, state().sleeps + after_sleeps, true});
}

void scripted_push_redraw(int after_sleeps, bool during_wait) {
  state().redraws.push_back({kKeyRedraw, state().sleeps + after_sleeps, during_wait});
}

void scripted_set_console_size(int rows, int cols) { state().size = {rows, cols}; }

void scripted_set_utc_offset(int32_t seconds) {
  state().utc_offset_known = true;
  state().utc_offset = seconds;
}

int read_key_or_redraw() {
  auto& redraws = state().redraws;
  if (!redraws.empty() &&
      (state().keys.empty() || not_later(redraws.front(), state().keys.front()))) {
    wait_until_visible(redraws.front());
    redraws.pop_front();
    return kKeyRedraw;
  }
  return read_key();
}

WaitOutcome wait_for_key_or_next_second() {
  // The wait starts after the second's start: keys typed during it show now.
  state().mid_second = true;
  if (state().keys.empty() || front_key_visible()) return WaitOutcome::key;
  if (!state().redraws.empty() && visible(state().redraws.front())) {
    state().redraws.pop_front();
    return WaitOutcome::redraw;
  }
  advance_one_second();
  return WaitOutcome::next_second;
}

void scripted_set_utc_offset_change(int64_t utc_seconds, int32_t after) {
  state().offset_changes = true;
  state().offset_change_at = utc_seconds;
  state().utc_offset_after = after;
}

namespace {

// The offset at the instant `utc_seconds`.
int32_t offset_at_instant(int64_t utc_seconds) {
  const ScriptedState& s = state();
  return s.offset_changes && utc_seconds >= s.offset_change_at ? s.utc_offset_after : s.utc_offset;
}

// The offset when the clock shows the local count `local`.
int32_t offset_at_local(int64_t local) { return offset_at_instant(local - state().utc_offset); }

}  // namespace

bool clock_utc_offset(int32_t* seconds) {
  *seconds = offset_at_local(state().clock);
  return state().utc_offset_known;
}

bool clock_utc_offset_at(const ClockReading& local, int32_t* seconds) {
  *seconds = offset_at_local(
      calendar_seconds(local.year, local.month, local.day, local.hour, local.minute, local.second));
  return state().utc_offset_known;
}

bool clock_utc_offset_at_instant(int64_t utc_seconds, int32_t* seconds) {
  *seconds = offset_at_instant(utc_seconds);
  return state().utc_offset_known;
}

ConsoleSize console_size() { return state().size; }

void console_set_line_cut(bool) {}
