// The best windows of a plan, by sliding minima and maxima over its steps.
#include "sky/plan_windows.h"

#include <algorithm>
#include <deque>

namespace {

// The extreme of a sliding window: the indices of the values that can still
// be the extreme, their values in order from the extreme on (a monotonic
// queue). `better(a, b)` when a is more extreme than b.
template <typename Better>
class SlidingExtreme {
 public:
  explicit SlidingExtreme(Better better) : better_(better) {}

  void push(int index, double value) {
    while (!queue_.empty() && !better_(queue_.back().value, value)) queue_.pop_back();
    queue_.push_back(Entry{index, value});
  }
  // Forgets the indices below `first`.
  void drop_before(int first) {
    while (!queue_.empty() && queue_.front().index < first) queue_.pop_front();
  }
  bool empty() const { return queue_.empty(); }
  double extreme() const { return queue_.front().value; }

 private:
  struct Entry {
    int index;
    double value;
  };
  Better better_;
  std::deque<Entry> queue_;
};

}  // namespace

bool window_hours_allowed(int window_hours, int plan_hours) {
  return window_hours >= 1 && window_hours <= plan_hours - 1;
}

int default_window_hours(int plan_hours) {
  return std::max(0, std::min(kDefaultWindowHours, plan_hours - 1));
}

BestWindows best_windows(const std::vector<PlanStepFigures>& steps, int window_hours) {
  BestWindows best;
  if (window_hours < 1) return best;
  const int span = kPlanStepsPerHour * window_hours;
  const int count = static_cast<int>(steps.size());
  if (count <= span) return best;
  // A later step that is at least as extreme makes an earlier one useless.
  SlidingExtreme worst_pdop([](double a, double b) { return a > b; });
  SlidingExtreme fewest([](double a, double b) { return a < b; });
  int without_figure = 0;  // steps of the window without a PDOP figure
  for (int i = 0; i < count; ++i) {
    const PlanStepFigures& step = steps[static_cast<size_t>(i)];
    if (step.dop_valid) {
      worst_pdop.push(i, step.pdop);
    } else {
      ++without_figure;
    }
    fewest.push(i, step.satellites);
    const int first = i - span;
    if (first < 0) continue;
    if (first > 0 && !steps[static_cast<size_t>(first - 1)].dop_valid) --without_figure;
    worst_pdop.drop_before(first);
    fewest.drop_before(first);
    const bool pdop_valid = without_figure == 0;
    const PlanWindow window{first, i, pdop_valid, pdop_valid ? worst_pdop.extreme() : 0.0,
                            static_cast<int>(fewest.extreme())};
    if (pdop_valid && (!best.lowest_pdop || window.pdop < best.lowest_pdop->pdop)) {
      best.lowest_pdop = window;
    }
    if (!best.most_satellites || window.satellites > best.most_satellites->satellites) {
      best.most_satellites = window;
    }
  }
  return best;
}
