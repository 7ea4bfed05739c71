// The scripted platform: keys from a list, everything written collected in a
// string, a clock that the test sets. Lets screens and readers be tested
// without a terminal; end_program throws ProgramExit instead of exiting.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"

struct ProgramExit {
  int code;
};

// Forgets keys, answers and output; clock back to 2025-08-11 12:00:00.
void scripted_reset();
// Queues a key. It becomes visible after `after_sleeps` sleeps, that is
// waits of wait_for_key_or_next_second that reached the next second (0: at
// once); it comes with that second's start. With no key queued, input has
// ended: a key counts as waiting and reads as ESC.
void scripted_push_key(int key, int after_sleeps = 0);
// Queues an answer line for read_answer_line, ended by `end` (ESC gives an
// empty answer, whatever `line` says). With none queued, input has ended:
// the answer is empty and ends as end_of_input.
void scripted_push_answer(const std::string& line, AnswerEnd end = AnswerEnd::enter);
// Everything written to the console and standard output since the last call:
// text as written, '\a' for the bell, '\f' for a cleared screen.
std::string scripted_take_output();
int scripted_colour();
// Sets the clock; each sleep advances it by one second.
void scripted_set_clock(const ClockReading& reading);
int scripted_sleep_count();

// Queues a key typed in the middle of a second: after `after_sleeps` sleeps,
// while the program waits for the next second (a key queued by
// scripted_push_key comes with the second's start instead).
void scripted_push_key_during_wait(int key, int after_sleeps);
// Queues a redraw event (a resize, a continue after a stop) with the timing
// of a key; only the waits that take redraws see it.
void scripted_push_redraw(int after_sleeps, bool during_wait);
// The window's size; 0 rows and columns (the default) mean unknown.
void scripted_set_console_size(int rows, int cols);
// The clock's offset from UTC, seconds east; unknown until set.
void scripted_set_utc_offset(int32_t seconds);
// From the instant `utc_seconds` (seconds since 1970, UTC) on, the offset is
// `after` (a change to or from daylight saving); before it, the one set by
// scripted_set_utc_offset. A local time is taken as before the change when
// it is, with the offset before, an instant before it. The offsets of
// clock_utc_offset (at the scripted clock), clock_utc_offset_at and
// clock_utc_offset_at_instant follow it.
void scripted_set_utc_offset_change(int64_t utc_seconds, int32_t after);
