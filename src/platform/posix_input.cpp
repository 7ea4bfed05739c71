// The POSIX terminal's input: keys in non-canonical mode without echo, the
// answer line with the program's own echo and editing, the wall clock and
// the waits for a key or the next second, woken by the signal handlers.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "platform/posix_state.h"
#include "platform/process.h"
#include "platform/signal_handlers.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;
constexpr long kNanosecondsPerMillisecond = 1000000L;
// A wait for the next second ends this long after it, so the clock is read
// in the new second.
constexpr int kPastTheSecondMs = 2;

int elapsed_ms_since(const struct timespec& start) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / kNanosecondsPerMillisecond);
}

// Waits up to timeout_ms (-1: for ever) for input and appends what came.
// Returns false when nothing came in time, or at once when `for_redraw` and
// the screen is to be drawn again.
bool fill_input(int timeout_ms, bool for_redraw = false) {
  TerminalState& t = posix_terminal();
  if (t.input_ended || t.input_length == sizeof t.input) return false;
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    check_signals();
    if (for_redraw && signal_shared.redraw_pending) return false;
    int wait_ms = timeout_ms;
    if (timeout_ms > 0) {
      wait_ms = timeout_ms - elapsed_ms_since(start);
      if (wait_ms < 0) wait_ms = 0;
    }
    struct pollfd fds[2] = {{kInputFd, POLLIN, 0}, {signal_shared.wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      t.input_ended = true;  // the keyboard cannot be read: as at end of input
      return false;
    }
    if (ready == 0) return false;
    if (fds[1].revents != 0) {
      posix_drain_wake_pipe();
      continue;
    }
    ssize_t n = ::read(kInputFd, t.input + t.input_length, sizeof t.input - t.input_length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      t.input_ended = true;
      return false;
    }
    t.input_length += static_cast<size_t>(n);
    return true;
  }
}

void drop_input(size_t count) {
  TerminalState& t = posix_terminal();
  std::memmove(t.input, t.input + count, t.input_length - count);
  t.input_length -= count;
}

bool take_redraw() {
  if (!signal_shared.redraw_pending) return false;
  signal_shared.redraw_pending = 0;
  return true;
}

// Not a key: input has ended and every byte has been read.
constexpr int kInputEnded = -1;

// One key, kKeyRedraw when `for_redraw` and a redraw is due before a key, or
// kInputEnded.
int next_key_or_end(bool for_redraw) {
  TerminalState& t = posix_terminal();
  while (t.input_length == 0) {
    if (for_redraw && take_redraw()) return kKeyRedraw;
    if (t.input_ended) return kInputEnded;
    fill_input(-1, for_redraw);
  }
  // The rest of a cursor or function key may take the escape delay to come.
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (key_sequence_incomplete(t.input, t.input_length)) {
    int remaining = t.escape_delay - elapsed_ms_since(start);
    if (remaining <= 0 || !fill_input(remaining)) break;
  }
  size_t consumed = 0;
  int key = decode_key(t.input, t.input_length, &consumed);
  drop_input(consumed);
  return key;
}

// The same, with ESC for the end of input, as the screens' keys take it.
int next_key(bool for_redraw) {
  const int key = next_key_or_end(for_redraw);
  return key == kInputEnded ? kKeyEscape : key;
}

// The answer's line drawn again: the prompt it stands on and what was typed.
void redraw_answer_line(const std::string& prompt, const std::string& typed) {
  TerminalState& t = posix_terminal();
  if (t.cursor_codes) {
    posix_emit("\r\x1b[K");
    t.shape.column = 0;
  } else {
    posix_stdout_text("\n");
  }
  t.line_text.clear();
  posix_stdout_text((prompt + typed).c_str());
}

// The answer from a pipe or a file: the bytes up to the line feed, or up to
// an ESC byte (the answer abandoned, the bytes after it left), or up to the
// end of input.
AnswerEnd read_piped_answer(char* buffer, size_t size) {
  TerminalState& t = posix_terminal();
  size_t length = 0;
  AnswerEnd end = AnswerEnd::end_of_input;
  for (;;) {
    if (t.input_length == 0 && !fill_input(-1)) break;
    size_t i = 0;
    bool line_done = false;
    for (; i < t.input_length; ++i) {
      char c = static_cast<char>(t.input[i]);
      if (c == '\n' || c == kKeyEscape) {
        end = c == '\n' ? AnswerEnd::enter : AnswerEnd::escape;
        line_done = true;
        ++i;
        break;
      }
      if (length + 1 < size) buffer[length++] = c;
    }
    drop_input(i);
    if (line_done) break;
  }
  if (end == AnswerEnd::escape) length = 0;
  if (length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
  return end;
}

}  // namespace

void posix_drain_wake_pipe() {
  char bytes[64];
  while (::read(signal_shared.wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// ---------------------------------------------------------------- keyboard

bool key_waiting() {
  TerminalState& t = posix_terminal();
  if (t.input_length > 0 || t.input_ended) return true;
  return fill_input(0) || t.input_ended;
}

int read_key() { return next_key(false); }
int read_key_or_redraw() { return next_key(true); }

void discard_waiting_keys() {
  TerminalState& t = posix_terminal();
  t.input_length = 0;
  while (fill_input(0)) t.input_length = 0;
}

AnswerEnd read_answer_line(char* buffer, size_t size) {
  TerminalState& t = posix_terminal();
  if (size == 0) return AnswerEnd::end_of_input;
  if (!t.input_is_tty) return read_piped_answer(buffer, size);
  // Typed in key mode with the program's own echo and editing, so that the
  // line can be drawn again after a stop or a resize.
  const std::string prompt = t.line_text;
  std::string typed;
  AnswerEnd end = AnswerEnd::end_of_input;
  for (;;) {
    const int key = next_key_or_end(true);
    if (key == kInputEnded) break;
    if (key == kKeyRedraw) {
      redraw_answer_line(prompt, typed);
      continue;
    }
    std::string echo;
    const LineEdit edit = edit_line(&typed, size - 1, key, t.edit_keys, &echo);
    posix_stdout_text(echo.c_str());
    if (edit == LineEdit::done) end = AnswerEnd::enter;
    if (edit == LineEdit::escape) end = AnswerEnd::escape;
    if (edit == LineEdit::done || edit == LineEdit::escape || edit == LineEdit::end_of_file) break;
    if (edit == LineEdit::redraw) redraw_answer_line(prompt, typed);
  }
  std::memcpy(buffer, typed.data(), typed.size());
  buffer[typed.size()] = '\0';
  return end;
}

// ---------------------------------------------------------------- clock

ClockReading read_clock() {
  TerminalState& t = posix_terminal();
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  t.last_clock_second = now.tv_sec;
  struct tm fields {};
  t.utc_offset_known = localtime_r(&now.tv_sec, &fields) != nullptr;
  t.utc_offset = static_cast<int32_t>(fields.tm_gmtoff);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

bool clock_utc_offset(int32_t* seconds) {
  TerminalState& t = posix_terminal();
  *seconds = t.utc_offset;
  return t.utc_offset_known;
}

bool clock_utc_offset_at(const ClockReading& local, int32_t* seconds) {
  struct tm fields {};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;  // the zone's rules decide
  // (time_t)-1 is also a real instant: a failure leaves tm_wday as it was.
  fields.tm_wday = -1;
  if (mktime(&fields) == static_cast<time_t>(-1) && fields.tm_wday == -1) return false;
  *seconds = static_cast<int32_t>(fields.tm_gmtoff);
  return true;
}

bool clock_utc_offset_at_instant(int64_t utc_seconds, int32_t* seconds) {
  const auto instant = static_cast<time_t>(utc_seconds);
  struct tm fields {};
  if (localtime_r(&instant, &fields) == nullptr) return false;
  *seconds = static_cast<int32_t>(fields.tm_gmtoff);
  return true;
}

namespace {

// Milliseconds to just past the clock's next second, or -1 when the second
// read last has already gone by.
int ms_to_next_second() {
  TerminalState& t = posix_terminal();
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != t.last_clock_second) return -1;
  return static_cast<int>((kNanosecondsPerSecond - now.tv_nsec) / kNanosecondsPerMillisecond) +
         kPastTheSecondMs;
}

}  // namespace

WaitOutcome wait_for_key_or_next_second() {
  TerminalState& t = posix_terminal();
  for (;;) {
    if (t.input_length > 0 || t.input_ended) return WaitOutcome::key;
    if (take_redraw()) return WaitOutcome::redraw;
    const int remaining_ms = ms_to_next_second();
    if (remaining_ms < 0) return WaitOutcome::next_second;
    fill_input(remaining_ms, true);
  }
}
