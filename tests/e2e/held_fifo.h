// sp3.txt (or any input) as a FIFO the test writes and holds at fixed
// points, so that a program reading it is caught mid-file every time:
//
//   e2e::HeldFifo fifo(dir.file_path("sp3.txt"), content,
//                      {e2e::offset_of_line(content, '*', 48)});
//   p.send("8");
//   ASSERT_TRUE(e2e::wait_for_hold(p, fifo));  // blocked in a read of it there
//   p.send("x");                               // or a signal
//   fifo.release();                            // on to the next hold, or the end
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"

namespace e2e {

// Byte offset of the `index`-th line (from 0) beginning with `marker`.
inline size_t offset_of_line(const std::string& text, char marker, size_t index) {
  size_t seen = 0;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text[at] == marker && seen++ == index) return at;
    if (text.find('\n', at) == std::string::npos) break;
  }
  return text.size();
}

// sp3.txt as a FIFO written by a thread of the test: it waits for the
// program to open it, then writes `content` up to each hold offset in turn
// and stops there until release(); after the last hold the rest, then the
// end of the file. Every later open gets the whole content at once (key 9
// opens the file again for each prompt).
class HeldFifo {
 public:
  HeldFifo(std::string path, std::string content, std::vector<size_t> holds)
      : path_(std::move(path)), content_(std::move(content)), holds_(std::move(holds)) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
    events_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events_ < 0 || inotify_add_watch(events_, path_.c_str(), IN_CLOSE_NOWRITE) < 0) {
      throw std::runtime_error("inotify " + path_);
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~HeldFifo() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    close(events_);
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  const std::string& path() const { return path_; }
  // True while the writer stands at a hold with every byte before it written.
  bool holding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holding_ = false;
      ++released_;
    }
    changed_.notify_all();
  }

 private:
  void serve() {
    // A reader gone (the program ended) makes a write fail, not end the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (bool first = true;; first = false) {
      const int fd = wait_for_reader();
      if (fd < 0) return;
      const bool whole = serve_pass(fd, first ? holds_ : std::vector<size_t>{});
      close(fd);
      if (!whole) return;
      // The reader closes before it opens again; wait for that close, so the
      // next pass is not written into the end of this one.
      if (!wait_for_reader_closes(++passes_)) return;
    }
  }
  // Waits until the FIFO has been closed by `closes` readers in all.
  bool wait_for_reader_closes(size_t closes) {
    alignas(inotify_event) char buffer[4096];
    while (reader_closes_ < closes) {
      if (stopping()) return false;
      pollfd fd{events_, POLLIN, 0};
      if (poll(&fd, 1, 10) <= 0) continue;
      const ssize_t n = read(events_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_CLOSE_NOWRITE) != 0) ++reader_closes_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return true;
  }
  // Opens the FIFO for writing once a reader has it open; -1 when stopping.
  int wait_for_reader() {
    for (;;) {
      if (stopping()) return -1;
      const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until a reader opens it
      if (fd >= 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
  }
  // Writes the content, standing at each hold until it is released; false
  // when the reader went away or the FIFO is being removed.
  bool serve_pass(int fd, const std::vector<size_t>& holds) {
    size_t written = 0;
    for (size_t hold = 0; hold <= holds.size(); ++hold) {
      const size_t until = hold < holds.size() ? holds[hold] : content_.size();
      while (written < until) {
        const ssize_t n = write(fd, content_.data() + written, until - written);
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
      }
      if (hold == holds.size()) break;
      std::unique_lock<std::mutex> lock(mutex_);
      holding_ = true;
      changed_.wait(lock, [&] { return stop_ || released_ > hold; });
      if (stop_) return false;
    }
    return true;
  }
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  const std::string path_;
  const std::string content_;
  const std::vector<size_t> holds_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool holding_ = false;
  size_t released_ = 0;
  int events_ = -1;            // inotify: the readers' closes of the FIFO
  size_t passes_ = 0;          // passes written whole
  size_t reader_closes_ = 0;
  std::thread thread_;
};

// True when the program sits in a read of `path`: its system call is read(2)
// and the descriptor it reads is that file.
inline bool blocked_reading(pid_t pid, const std::string& path) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, descriptor;
  if (!(syscall >> number >> descriptor) || number != "0") return false;
  const long fd = std::strtol(descriptor.c_str(), nullptr, 16);
  // The descriptor's file and `path` are the same file (a FIFO has no
  // regular-file identity for std::filesystem::equivalent).
  struct stat read_file {};
  struct stat wanted {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  return stat(link.c_str(), &read_file) == 0 && stat(path.c_str(), &wanted) == 0 &&
         read_file.st_dev == wanted.st_dev && read_file.st_ino == wanted.st_ino;
}

inline ::testing::AssertionResult wait_for_hold(PtyProcess& p, const HeldFifo& fifo) {
  return p.wait_until([&] { return fifo.holding() && blocked_reading(p.pid(), fifo.path()); },
                      "the program blocked reading sp3.txt at the hold");
}

}  // namespace e2e
