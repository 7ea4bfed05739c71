// The accuracy run's threads: a queue of files read, workers comparing, and
// the results handed on in file order.
#include "accuracy/accuracy_run.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/process.h"

namespace {

// Files read ahead per worker: one being compared, one waiting.
constexpr size_t kFilesPerWorker = 2;

struct Job {
  size_t file;
  std::unique_ptr<Sp3Orbits> orbits;  // null: the file could not be read
};

// The workers and what passes between them and the calling thread.
class Workers {
 public:
  Workers(const std::vector<AlmanacInput>& almanacs, const AccuracySettings& settings, int count)
      : almanacs_(almanacs), settings_(settings) {
    for (int k = 0; k < count; ++k) threads_.emplace_back([this] { work(); });
  }
  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void submit(Job job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    job_ready_.notify_one();
  }

  // The comparison of `file`, waiting for it; signals are checked while waiting.
  FileComparison take(size_t file) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto found = done_.find(file);
      if (found != done_.end()) {
        FileComparison comparison = std::move(found->second);
        done_.erase(found);
        return comparison;
      }
      result_ready_.wait_for(lock, std::chrono::milliseconds(kSignalCheckMs));
      lock.unlock();
      check_signals();
      lock.lock();
    }
  }

 private:
  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        job_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      FileComparison comparison;
      if (job.orbits) comparison = compare_sp3_file(*job.orbits, almanacs_, settings_);
      job.orbits.reset();
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_.emplace(job.file, std::move(comparison));
      }
      result_ready_.notify_one();
    }
  }

  const std::vector<AlmanacInput>& almanacs_;
  const AccuracySettings& settings_;
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable result_ready_;
  std::deque<Job> jobs_;
  std::map<size_t, FileComparison> done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

std::unique_ptr<Sp3Orbits> read_file(const std::string& path) {
  auto orbits = std::make_unique<Sp3Orbits>();
  if (!read_sp3_orbits(path, orbits.get())) return nullptr;
  return orbits;
}

}  // namespace

bool run_accuracy_files(const std::vector<std::string>& sp3_paths,
                        const std::vector<AlmanacInput>& almanacs, const AccuracySettings& settings,
                        int threads, const ComparisonSink& sink) {
  if (threads <= 1) {
    for (size_t file = 0; file < sp3_paths.size(); ++file) {
      const std::unique_ptr<Sp3Orbits> orbits = read_file(sp3_paths[file]);
      FileComparison comparison;
      if (orbits) comparison = compare_sp3_file(*orbits, almanacs, settings);
      check_signals();
      if (!sink(file, comparison)) return false;
    }
    return true;
  }
  Workers workers(almanacs, settings, threads);
  const size_t ahead = kFilesPerWorker * static_cast<size_t>(threads);
  size_t submitted = 0;
  for (size_t file = 0; file < sp3_paths.size(); ++file) {
    while (submitted < sp3_paths.size() && submitted < file + ahead) {
      workers.submit(Job{submitted, read_file(sp3_paths[submitted])});
      ++submitted;
    }
    FileComparison comparison = workers.take(file);
    if (!sink(file, comparison)) return false;
  }
  return true;
}
