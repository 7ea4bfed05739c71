// Menu key 3: the day's plan of satellites above a mask and their DOP, in
// ten-minute steps from the PC clock, appended to PLAN.CSV and shown as a chart.
#include "screens/plan_screen.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_caps.h"
#include "screens/plan_chart.h"
#include "screens/sky_failure.h"
#include "screens/spreadsheet_note.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"

namespace {

// Room for an answer; a longer one is cut.
constexpr size_t kAnswerSize = 64;

// One of key 3's prompts: its text, what is said when an answer is refused,
// and how an answer is read (nothing for one that is refused).
template <typename Value>
struct PlanPrompt {
  const char* text;
  const char* refusal;
  std::optional<Value> (*parse)(const char* answer);
};

// Asks `prompt` until an answer is taken. Nothing when ESC or the end of
// input ends the answer: the way back to the menu.
template <typename Value>
std::optional<Value> ask(const PlanPrompt<Value>& prompt) {
  char answer[kAnswerSize];
  for (;;) {
    stdout_write(prompt.text);
    if (read_answer_line(answer, sizeof answer) != AnswerEnd::enter) return std::nullopt;
    if (std::optional<Value> value = prompt.parse(answer)) return value;
    console_bell();
    stdout_write(prompt.refusal);
  }
}

std::optional<int> mask_value(const char* answer) {
  const int mask = parse_mask_answer(answer);
  if (mask < 0) return std::nullopt;
  return mask;
}

constexpr PlanPrompt<int> kMaskPrompt{"Elevation mask in degrees [10] > ",
                                      "\nNot a whole number from 0 to 60, please try again\n",
                                      mask_value};

// What key 3's prompts asked for.
struct PlanRequest {
  int mask_degrees;
};

// Asks key 3's prompts in turn. Nothing when one of them is left with ESC or
// at the end of input: nothing is planned or written then.
std::optional<PlanRequest> ask_plan_request() {
  PlanRequest request{};
  const std::optional<int> mask = ask(kMaskPrompt);
  if (!mask) return std::nullopt;
  request.mask_degrees = *mask;
  return request;
}

// Said once when another run holds PLAN.CSV, before waiting for it.
void say_plan_file_in_use() { stdout_write("\nPLAN.CSV: in use by another run, waiting"); }

// The chart and the closing lines, as one frame.
void draw_chart(const std::vector<std::string>& chart) {
  console_begin_frame();
  for (const std::string& line : chart) {
    stdout_write(line.c_str());
    stdout_write("\n");
  }
  stdout_write("\nData appended to the file PLAN.CSV\n");
  stdout_write("Press any key to continue...");
  console_end_frame();
}

}  // namespace

int parse_mask_answer(const char* answer) {
  const char* first = answer;
  const char* last = answer + std::strlen(answer);
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
  if (first == last) return kDefaultMaskDegrees;
  int value = -1;
  const auto [end, error] = std::from_chars(first, last, value);
  // from_chars takes no sign but '-'; a whole answer of digits only.
  if (error != std::errc() || end != last || *first == '-') return -1;
  if (value < kMinimumMaskDegrees || value > kMaximumMaskDegrees) return -1;
  return value;
}

Failure run_visibility_plan(const Session& session, const SkyChoices& choices) {
  console_clear_screen();
  discard_waiting_keys();
  stdout_write("\n   Visibility and DOP plan for the next 24 hours\n\n");
  stdout_write("\nData will be appended to the file PLAN.CSV");
  write_spreadsheet_note();
  const std::optional<PlanRequest> request = ask_plan_request();
  if (!request) return {};
  VisibilityPlan plan;
  if (!compute_visibility_plan(session.almanac, session.site, read_clock_seconds(),
                               sky_mask_of(choices, request->mask_degrees), kPlanDaySteps,
                               &plan)) {
    write_sky_failure(plan.failed_prn);
    discard_waiting_keys();
    read_key();
    return {};
  }
  Failure failure = append_plan_file(
      plan_title_line(plan, session.almanac, session.site, choices.horizon_name), plan,
      say_plan_file_in_use);
  if (failed(failure)) return failure;
  const std::vector<std::string> chart =
      compose_plan_chart(plan, locale_is_utf8(), plan_notes(plan, session.almanac, session.site));
  draw_chart(chart);
  // Only a key pressed after the chart counts; a resize or a continue after
  // a stop draws the chart again.
  discard_waiting_keys();
  while (read_key_or_redraw() == kKeyRedraw) draw_chart(chart);
  return {};
}
