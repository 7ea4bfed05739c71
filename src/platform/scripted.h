// The scripted platform: keys from a list, everything written collected in a
// string, a clock that the test sets. Lets screens and readers be tested
// without a terminal; end_program throws ProgramExit instead of exiting.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"

struct ProgramExit {
  int code;
};

// Forgets keys, answers and output; clock back to 2025-08-11 12:00:00.
void scripted_reset();
// Queues a key. It becomes visible after `after_sleeps` calls of
// sleep_until_next_second (0: at once). With no key queued, input has ended:
// a key counts as waiting and reads as ESC.
void scripted_push_key(int key, int after_sleeps = 0);
// Queues an answer line for read_answer_line; with none queued the answer is empty.
void scripted_push_answer(const std::string& line);
// Everything written to the console and standard output since the last call:
// text as written, '\a' for the bell, '\f' for a cleared screen.
std::string scripted_take_output();
int scripted_colour();
// Sets the clock; each sleep_until_next_second advances it by one second.
void scripted_set_clock(const ClockReading& reading);
int scripted_sleep_count();
