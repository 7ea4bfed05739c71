// Inputs and steps the plan's end-to-end tests share: the example set moved
// to the week of a daylight-saving change, with SITE.TXT on the zone's
// winter time; key 3's prompts (screen_texts.h) answered in turn.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"
#include "e2e/screen_texts.h"

namespace e2e {

// Waits for `prompt` after `from`, then types `answer` and Enter; *from
// moves to the output after the prompt.
inline ::testing::AssertionResult answer_prompt(PtyProcess& p, const char* prompt,
                                                const std::string& answer, size_t* from) {
  ::testing::AssertionResult shown = p.wait_for_output(prompt, default_timeout(), *from);
  if (!shown) return shown;
  *from = p.mark();
  p.send(answer + "\r");
  return ::testing::AssertionSuccess();
}

// Key 3 from the menu: `start` and `hours` typed at their prompts (Enter
// alone: now, 24 hours), then waiting at the mask prompt.
inline ::testing::AssertionResult key3_at_mask_prompt(PtyProcess& p, const std::string& start = "",
                                                      const std::string& hours = "") {
  size_t from = p.mark();
  p.send("3");
  ::testing::AssertionResult answered = answer_prompt(p, kStartPrompt, start, &from);
  if (answered) answered = answer_prompt(p, kHoursPrompt, hours, &from);
  if (!answered) return answered;
  ::testing::AssertionResult shown = p.wait_for_output(kMaskPrompt, default_timeout(), from);
  if (!shown) return shown;
  return p.wait_for_idle(Millis{100});
}

// At the mask prompt: `mask` typed, then Enter at the window prompt
// (`window_prompt`, the 2 hours of a day's plan by default).
inline ::testing::AssertionResult key3_mask_and_window(PtyProcess& p, const std::string& mask,
                                                       const char* window_prompt = kWindowPrompt) {
  size_t from = p.mark();
  p.send(mask + "\r");
  return answer_prompt(p, window_prompt, "", &from);
}

// The example set with SITE.TXT's hours at +1.00 (Central European winter
// time) and the almanac moved to GPS week 2411 (file week 363, the example's
// 402 less 39 weeks): its toa two and a half days before the change to
// summer time on 2026-03-29, so a plan from that midnight is not stale.
inline bool write_berlin_march_set(const TempDir& dir) {
  if (!write_example_set(dir)) return false;
  std::string site = dir.read_file("SITE.TXT").value_or("");
  const size_t hours = site.find("0.0 ; hours");
  if (hours == std::string::npos) return false;
  site.replace(hours, 3, "1.0");
  std::string almanac = dir.read_file("ALMANAC.TXT").value_or("");
  size_t moved = 0;
  for (size_t at = almanac.find(" 402\n"); at != std::string::npos;
       at = almanac.find(" 402\n", at)) {
    almanac.replace(at, 5, " 363\n");
    ++moved;
  }
  return moved > 0 && dir.write_file("SITE.TXT", site) && dir.write_file("ALMANAC.TXT", almanac);
}

}  // namespace e2e
