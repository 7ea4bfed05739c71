// Menu key 3: the day's plan of satellites above a mask and their DOP, in
// ten-minute steps from the PC clock, appended to PLAN.CSV and shown as a chart.
#include "screens/plan_screen.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/calendar.h"
#include "platform/format_text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_caps.h"
#include "screens/plan_chart.h"
#include "screens/plan_pages.h"
#include "screens/realtime_display.h"
#include "screens/sky_failure.h"
#include "screens/spreadsheet_note.h"
#include "sky/passes.h"
#include "sky/plan_windows.h"
#include "sky/sky_view.h"
#include "sky/visibility_plan.h"

namespace {

// Room for an answer; a longer one is cut.
constexpr size_t kAnswerSize = 64;

// One of key 3's prompts: its text, what is said when an answer is refused,
// and how an answer is read (nothing for one that is refused).
template <typename Value>
struct PlanPrompt {
  std::string text;
  std::string refusal;
  std::function<std::optional<Value>(const char* answer)> parse;
};

// Asks `prompt` until an answer is taken. Nothing when ESC or the end of
// input ends the answer: the way back to the menu.
template <typename Value>
std::optional<Value> ask(const PlanPrompt<Value>& prompt) {
  char answer[kAnswerSize];
  for (;;) {
    stdout_write(prompt.text.c_str());
    if (read_answer_line(answer, sizeof answer) != AnswerEnd::enter) return std::nullopt;
    if (std::optional<Value> value = prompt.parse(answer)) return value;
    console_bell();
    stdout_write(prompt.refusal.c_str());
  }
}

// The prompt of a whole number from `first` to `last`, `fallback` for Enter.
PlanPrompt<int> whole_number_prompt(const std::string& text, int fallback, int first, int last) {
  return PlanPrompt<int>{
      text, format_text("\nNot a whole number from %d to %d, please try again\n", first, last),
      [fallback, first, last](const char* answer) -> std::optional<int> {
        const int value = parse_whole_answer(answer, fallback, first, last);
        if (value < 0) return std::nullopt;
        return value;
      }};
}

// The start: a typed PC-clock time (calendar seconds), or nothing for now.
using PlanStart = std::optional<int64_t>;

const PlanPrompt<PlanStart> kStartPrompt{
    "Start (YYYY-MM-DD HH:MM, Enter = now) > ",
    "\nNot a date and time written YYYY-MM-DD HH:MM, please try again\n",
    [](const char* answer) -> std::optional<PlanStart> {
      StartAnswer start{};
      if (!parse_start_answer(answer, &start)) return std::nullopt;
      if (!start.typed) return PlanStart{};
      return PlanStart{start.clock};
    }};

// What key 3's prompts asked for.
struct PlanRequest {
  PlanStart start;  // nothing: now, when the last answer is given
  int hours;
  int mask_degrees;
  int window_hours;  // 0 for a plan of one hour, which has no window
};

// Asks key 3's prompts in turn: the start, the hours, the mask and, for a
// plan longer than an hour, the window. Nothing when one of them is left
// with ESC or at the end of input: nothing is planned or written then.
std::optional<PlanRequest> ask_plan_request() {
  PlanRequest request{};
  const std::optional<PlanStart> start = ask(kStartPrompt);
  if (!start) return std::nullopt;
  request.start = *start;
  const std::optional<int> hours = ask(whole_number_prompt(
      format_text("Hours [%d] > ", kDefaultPlanHours), kDefaultPlanHours, 1, kMaximumPlanHours));
  if (!hours) return std::nullopt;
  request.hours = *hours;
  const std::optional<int> mask =
      ask(whole_number_prompt("Elevation mask in degrees [10] > ", kDefaultMaskDegrees,
                              kMinimumMaskDegrees, kMaximumMaskDegrees));
  if (!mask) return std::nullopt;
  request.mask_degrees = *mask;
  const int window = default_window_hours(request.hours);
  if (window > 0) {
    const std::optional<int> chosen = ask(whole_number_prompt(
        format_text("Window hours [%d] > ", window), window, 1, request.hours - 1));
    if (!chosen) return std::nullopt;
    request.window_hours = *chosen;
  }
  return request;
}

// Key 1's note for the plan's start: when the machine's offset from UTC as
// its clock shows the start (now, or the time typed) differs from SITE.TXT's
// hours, as `gpsalm plan --at` notes it.
std::optional<std::string> start_offset_note(const Session& session, int64_t start) {
  const CalendarFields f = calendar_fields(start);
  const ClockReading reading{static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second};
  int32_t offset = 0;
  char text[kClockOffsetNoteSize];
  if (!clock_utc_offset_at(reading, &offset) ||
      !clock_offset_note_for(session.site, offset, text, sizeof text, session.inputs.site)) {
    return std::nullopt;
  }
  return std::string(text);
}

// Said once when another run holds PLAN.CSV, before waiting for it.
void say_plan_file_in_use() { stdout_write("\nPLAN.CSV: in use by another run, waiting"); }

// What key 3's pages are made of.
struct PlanScreen {
  const VisibilityPlan& plan;
  int hours;
  int window_hours;
  std::string horizon_name;
  std::optional<std::string> start_note;
  const Session& session;
  SkyMask mask;
};

// The satellites of the almanac the plan may use (healthy ones unless
// unhealthy ones are used), ascending.
std::vector<int16_t> plan_prns(const AlmanacTable& table, const SkyMask& mask) {
  std::vector<int16_t> prns;
  for (int i = 0; i < table.count; ++i) {
    if (health_allowed(mask, table.records[i].health)) prns.push_back(table.records[i].prn);
  }
  std::sort(prns.begin(), prns.end());
  return prns;
}

// The passes of the satellites the plan may use within its hours, by PRN,
// each satellite's in time order.
std::vector<SatellitePass> plan_passes(const PlanScreen& screen) {
  std::vector<SatellitePass> passes;
  if (screen.plan.steps.empty()) return passes;
  const SiteConfig& site = screen.session.site;
  const int64_t start = screen.plan.steps[0].clock;
  const int64_t end = start + static_cast<int64_t>(screen.hours) * kSecondsPerHour;
  std::vector<const AlmanacRecord*> records;
  const AlmanacTable& table = screen.session.almanac;
  for (int i = 0; i < table.count; ++i) {
    if (health_allowed(screen.mask, table.records[i].health)) records.push_back(&table.records[i]);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const AlmanacRecord* a, const AlmanacRecord* b) { return a->prn < b->prn; });
  for (const AlmanacRecord* record : records) {
    const std::optional<std::vector<SatellitePass>> found =
        find_almanac_passes(*record, site.ecef, site.local_to_utc_seconds, site.gps_utc_seconds,
                            screen.mask.elevation_deg, screen.mask.horizon, start, end);
    if (found) passes.insert(passes.end(), found->begin(), found->end());
  }
  return passes;
}

// The pages for a window of `rows` rows, in order: the chart (with the
// file's line), the summary, the visibility pages, the passes pages.
std::vector<std::vector<std::string>> compose_pages(const PlanScreen& screen,
                                                    const std::vector<SatellitePass>& passes,
                                                    bool utf8, int rows) {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> chart = compose_plan_chart(screen.plan, utf8);
  chart.emplace_back();
  chart.emplace_back("Data appended to the file PLAN.CSV");
  pages.push_back(chart);
  PlanSummaryPage summary{screen.hours,
                          screen.window_hours,
                          screen.horizon_name,
                          almanac_unhealthy_prns(screen.session.almanac),
                          {}};
  if (screen.start_note) summary.notes.push_back(*screen.start_note);
  for (std::string& note : plan_notes(screen.plan, screen.session.almanac, screen.session.site,
                                      screen.session.inputs.site)) {
    summary.notes.push_back(std::move(note));
  }
  pages.push_back(compose_plan_summary(screen.plan, summary, rows));
  for (auto& page : compose_visibility_pages(
           screen.plan, plan_prns(screen.session.almanac, screen.mask), utf8, rows)) {
    pages.push_back(std::move(page));
  }
  for (auto& page :
       compose_passes_pages(passes, screen.plan.mask_degrees, screen.plan.horizon_used, rows)) {
    pages.push_back(std::move(page));
  }
  return pages;
}

// One page as a frame: its lines, an empty line, its keys.
void draw_page(const std::vector<std::vector<std::string>>& pages, size_t page) {
  console_begin_frame();
  for (const std::string& line : pages[page]) {
    stdout_write(line.c_str());
    stdout_write("\n");
  }
  stdout_write("\n");
  stdout_write(plan_page_keys(page, pages.size()).c_str());
  console_end_frame();
}

// The pages one after another: any key the next (after the last, the
// menu), ESC the menu; a resize or a continue after a stop draws the page
// again, composed for the window's new size. Only a key pressed after a
// page is drawn counts.
void show_plan_pages(const PlanScreen& screen) {
  const std::vector<SatellitePass> passes = plan_passes(screen);
  const bool utf8 = locale_is_utf8();
  size_t page = 0;
  for (;;) {
    const ConsoleSize size = console_size();
    const int rows = size.rows > 0 ? size.rows : kPlanScreenRows;
    const std::vector<std::vector<std::string>> pages = compose_pages(screen, passes, utf8, rows);
    page = std::min(page, pages.size() - 1);
    draw_page(pages, page);
    discard_waiting_keys();
    const int key = read_key_or_redraw();
    if (key == kKeyRedraw) continue;
    if (key == kKeyEscape || page + 1 == pages.size()) return;
    ++page;
  }
}

}  // namespace

std::string plan_page_keys(size_t page, size_t pages) {
  if (page + 1 >= pages) {
    return format_text("Page %zu of %zu: any key for the menu", page + 1, pages);
  }
  return format_text("Page %zu of %zu: any key for the next page, ESC for the menu", page + 1,
                     pages);
}

int parse_whole_answer(const char* answer, int fallback, int first, int last) {
  const char* begin = answer;
  const char* end = answer + std::strlen(answer);
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (begin == end) return fallback;
  int value = -1;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // from_chars takes no sign but '-'; a whole answer of digits only.
  if (error != std::errc() || stop != end || *begin == '-') return -1;
  if (value < first || value > last) return -1;
  return value;
}

int parse_mask_answer(const char* answer) {
  return parse_whole_answer(answer, kDefaultMaskDegrees, kMinimumMaskDegrees, kMaximumMaskDegrees);
}

bool parse_start_answer(const char* answer, StartAnswer* start) {
  std::string_view text(answer);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) {
    *start = StartAnswer{false, 0};
    return true;
  }
  // YYYY-MM-DD HH:MM
  constexpr size_t kLength = 16;
  if (text.size() != kLength || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':') {
    return false;
  }
  int fields[5] = {};
  const size_t at[5][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}};
  for (size_t i = 0; i < 5; ++i) {
    for (size_t k = at[i][0]; k < at[i][0] + at[i][1]; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      fields[i] = fields[i] * 10 + (text[k] - '0');
    }
  }
  if (fields[0] < kFirstStartYear || fields[0] > kLastStartYear ||
      !is_calendar_date(fields[0], fields[1], fields[2], fields[3], fields[4], 0)) {
    return false;
  }
  *start =
      StartAnswer{true, calendar_seconds(fields[0], fields[1], fields[2], fields[3], fields[4], 0)};
  return true;
}

Failure run_visibility_plan(const Session& session, const SkyChoices& choices) {
  console_clear_screen();
  discard_waiting_keys();
  stdout_write("\n   Visibility and DOP plan\n\n");
  stdout_write("\nData will be appended to the file PLAN.CSV");
  write_spreadsheet_note();
  const std::optional<PlanRequest> request = ask_plan_request();
  if (!request) return {};
  // A typed start is a PC-clock time, turned into GPS time with SITE.TXT's
  // offsets as the clock's now is.
  const int64_t start = request->start ? *request->start : read_clock_seconds();
  VisibilityPlan plan;
  if (!compute_visibility_plan(session.almanac, session.site, start,
                               sky_mask_of(choices, request->mask_degrees),
                               request->hours * kPlanStepsPerHour, &plan)) {
    write_sky_failure(plan.failed_prn);
    discard_waiting_keys();
    read_key();
    return {};
  }
  Failure failure =
      append_plan_file(plan_title_line(plan, session.almanac, session.site, choices.horizon_name),
                       plan, say_plan_file_in_use);
  if (failed(failure)) return failure;
  PlanScreen screen{plan,
                    request->hours,
                    request->window_hours,
                    choices.horizon_name,
                    start_offset_note(session, start),
                    session,
                    sky_mask_of(choices, request->mask_degrees)};
  show_plan_pages(screen);
  return {};
}
