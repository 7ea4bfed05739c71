// Steps the end-to-end tests take with the program in a pseudo-terminal, and
// the small text helpers they share:
//
//   ASSERT_TRUE(e2e::press(p, "8", e2e::kSummaryClosing)) << p.dump();  // screen_texts.h
//   ASSERT_TRUE(e2e::press_and_settle(p, "x", e2e::kMenuLast)) << p.dump();  // then read it
//   EXPECT_TRUE(e2e::quit_at_menu(p));   // ESC, exit code 0, the terminal given back
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_harness.h"

namespace e2e {

// A table case's test name: its `name` field.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& param_info) {
  return param_info.param.name;
}

// The lines of `text`, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first `count` lines of `text`, each with its line feed.
inline std::string first_lines(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

// "YYYY-MM-DD hh:mm:ss" `seconds` after `start` (the same form), by the C
// library's calendar.
inline std::string time_after(const std::string& start, long seconds) {
  std::tm fields{};
  strptime(start.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
  const std::time_t t = timegm(&fields) + seconds;
  std::tm out{};
  gmtime_r(&t, &out);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
  return text;
}

// Types `keys` and waits until `needle` comes in the output after them (not
// an earlier drawing of the same text).
inline ::testing::AssertionResult press(PtyProcess& p, std::string_view keys,
                                        std::string_view needle,
                                        Millis timeout = default_timeout()) {
  const size_t from = p.mark();
  p.send(keys);
  return p.wait_for_output(needle, timeout, from);
}

// press(), then waits until no output has come for `quiet`, so the screen
// read next is the whole of what the keys drew.
inline ::testing::AssertionResult press_and_settle(PtyProcess& p, std::string_view keys,
                                                   std::string_view needle,
                                                   Millis timeout = default_timeout(),
                                                   Millis quiet = Millis{100}) {
  ::testing::AssertionResult shown = press(p, keys, needle, timeout);
  if (!shown) return shown;
  return p.wait_for_idle(quiet, timeout);
}

// ESC at the menu: the program ends through exit() with `code` and gives the
// terminal back in the modes it found.
inline ::testing::AssertionResult quit_at_menu(PtyProcess& p, int code = 0) {
  p.send("\x1b");
  const ExitStatus s = p.wait_for_exit();
  const bool ended = s.finished && s.exited && s.code == code;
  const bool restored = p.terminal_modes_restored();
  if (ended && restored) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (!ended) failure << s.describe() << " after ESC (expected exit code " << code << ")\n";
  if (!restored) failure << p.terminal_modes_difference() << "\n";
  return failure << p.dump();
}

// Stopped by the job-control key, then continued as by fg.
inline ::testing::AssertionResult stop_and_continue(PtyProcess& p) {
  p.send("\x1a");
  ::testing::AssertionResult stopped = p.wait_for_stop();
  if (!stopped) return stopped;
  p.resume();
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
