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
#include <vector>

#include "platform/process.h"

namespace {

// Files read ahead per worker: one being compared, one waiting.
constexpr size_t kFilesPerWorker = 2;

// One SP3 file read, with the frames of its tracks: what every almanac's
// comparison with it reads.
struct FileWork {
  Sp3Orbits orbits;
  FileFrames frames;
};

// One almanac against one file: the workers' unit of work, small enough
// that the last file of a run does not keep the other threads idle.
struct Job {
  size_t file;
  size_t almanac;
  std::shared_ptr<const FileWork> work;
};

// A file's comparisons as they come in, one per almanac.
struct FileParts {
  size_t done = 0;
  std::vector<FileComparison> parts;
  std::vector<std::string> notes;  // the file's, from its reading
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

  // Hands the file's comparisons with every almanac to the workers.
  void submit(size_t file, const std::shared_ptr<const FileWork>& work) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      FileParts& parts = files_[file];
      parts.parts.resize(almanacs_.size());
      parts.notes = work->orbits.notes;
      for (size_t a = 0; a < almanacs_.size(); ++a) jobs_.push_back(Job{file, a, work});
    }
    job_ready_.notify_all();
  }

  // The comparison of `file`, its parts in almanac order, waiting for them;
  // signals are checked while waiting.
  FileComparison take(size_t file) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto found = files_.find(file);
      if (found != files_.end() && found->second.done == almanacs_.size()) {
        FileComparison comparison;
        comparison.read = true;
        comparison.totals = empty_totals(settings_.bins);
        for (const FileComparison& part : found->second.parts) append_comparison(&comparison, part);
        comparison.notes = std::move(found->second.notes);
        files_.erase(found);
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
      FileComparison part = compare_with_almanac(job.work->orbits, job.work->frames,
                                                 almanacs_[job.almanac], job.almanac, settings_);
      job.work.reset();
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        FileParts& parts = files_[job.file];
        parts.parts[job.almanac] = std::move(part);
        ++parts.done;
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
  std::map<size_t, FileParts> files_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The file read and its frames; null when it cannot be read.
std::shared_ptr<const FileWork> read_file(const std::string& path) {
  auto work = std::make_shared<FileWork>();
  if (!read_sp3_orbits(path, &work->orbits)) return nullptr;
  work->frames = sp3_file_frames(work->orbits);
  return work;
}

}  // namespace

bool run_accuracy_files(const std::vector<std::string>& sp3_paths,
                        const std::vector<AlmanacInput>& almanacs, const AccuracySettings& settings,
                        int threads, const ComparisonSink& sink) {
  if (threads <= 1) {
    for (size_t file = 0; file < sp3_paths.size(); ++file) {
      Sp3Orbits orbits;
      FileComparison comparison;
      if (read_sp3_orbits(sp3_paths[file], &orbits)) {
        comparison = compare_sp3_file(orbits, almanacs, settings);
        comparison.notes = std::move(orbits.notes);
      }
      check_signals();
      if (!sink(file, comparison)) return false;
    }
    return true;
  }
  Workers workers(almanacs, settings, threads);
  const size_t ahead = kFilesPerWorker * static_cast<size_t>(threads);
  std::vector<uint8_t> unread(sp3_paths.size(), 0);
  size_t submitted = 0;
  for (size_t file = 0; file < sp3_paths.size(); ++file) {
    while (submitted < sp3_paths.size() && submitted < file + ahead) {
      std::shared_ptr<const FileWork> work = read_file(sp3_paths[submitted]);
      if (work) {
        workers.submit(submitted, work);
      } else {
        unread[submitted] = 1;
      }
      ++submitted;
    }
    FileComparison comparison;
    if (unread[file] == 0) comparison = workers.take(file);
    if (!sink(file, comparison)) return false;
  }
  return true;
}
