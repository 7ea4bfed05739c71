// The held FIFO: one thread that serves every open of the FIFO with the whole
// content, told the readers' closes by inotify.
#include "e2e/held_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace e2e {

namespace {

// How often a waiting writer looks whether the FIFO is being stopped.
constexpr int kStopCheckMs = 50;
constexpr size_t kChunk = 64 * 1024;

}  // namespace

HeldFifo::HeldFifo(std::string path, std::string content, std::vector<size_t> holds)
    : path_(std::move(path)), content_(std::move(content)), holds_(std::move(holds)) {
  unlink(path_.c_str());
  if (mkfifo(path_.c_str(), 0600) != 0) {
    throw std::runtime_error("mkfifo " + path_ + ": " + std::strerror(errno));
  }
  events_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (events_fd_ < 0 ||
      // The opens are watched too: events of one kind in a row are merged,
      // and an open comes between the closes of two readers.
      inotify_add_watch(events_fd_, path_.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    throw std::runtime_error("inotify on " + path_ + ": " + std::strerror(errno));
  }
  thread_ = std::thread([this] { serve(); });
}

HeldFifo::~HeldFifo() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // A reader of our own lets a writer blocked in open() go on and see the stop.
  const int unblock = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  thread_.join();
  if (unblock >= 0) close(unblock);
  close(events_fd_);
}

bool HeldFifo::holding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holding_;
}

void HeldFifo::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    ++released_;
  }
  changed_.notify_all();
}

size_t HeldFifo::passes_done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return passes_done_;
}

void HeldFifo::wait_for_reader_closes(size_t closes) {
  for (;;) {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(events_fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        std::lock_guard<std::mutex> lock(mutex_);
        if ((event->mask & IN_CLOSE_NOWRITE) != 0) ++reader_closes_seen_;
        at += sizeof(inotify_event) + event->len;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_ || reader_closes_seen_ >= closes) return;
    }
    pollfd fd{events_fd_, POLLIN, 0};
    poll(&fd, 1, kStopCheckMs);
  }
}

bool HeldFifo::write_pass(int fd, const std::vector<size_t>& holds) {
  size_t sent = 0;
  size_t next_hold = 0;
  while (sent < content_.size()) {
    size_t limit = content_.size();
    if (next_hold < holds.size()) {
      if (sent >= holds[next_hold]) {
        std::unique_lock<std::mutex> lock(mutex_);
        holding_ = true;
        changed_.wait(lock, [&] { return stop_ || released_ > next_hold; });
        holding_ = false;
        if (stop_) return false;
        ++next_hold;
        continue;
      }
      limit = std::min(holds[next_hold], content_.size());
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return false;
    }
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, kStopCheckMs) <= 0) continue;
    if ((out.revents & (POLLERR | POLLHUP)) != 0) return true;  // the reader has gone
    const ssize_t put = write(fd, content_.data() + sent, std::min(limit - sent, kChunk));
    if (put > 0) {
      sent += static_cast<size_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      return true;  // EPIPE: the reader closed before the end
    }
  }
  return true;
}

void HeldFifo::serve() {
  // A reader that goes away makes write() fail with EPIPE, not end the test.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  for (size_t pass = 1;;) {
    // Blocks until a reader opens the FIFO (or the destructor's reader).
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const bool go_on = write_pass(fd, pass == 1 ? holds_ : std::vector<size_t>{});
    close(fd);
    if (!go_on) return;
    // The next open must be a new reader, not this one before its close (a
    // writer's open succeeds at once while any reader has the FIFO open).
    wait_for_reader_closes(pass);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    passes_done_ = pass++;
  }
}

size_t offset_of_line(const std::string& text, char marker, size_t index) {
  size_t seen = 0;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == marker) {
      if (seen == index) return at;
      ++seen;
    }
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return text.size();
}

::testing::AssertionResult wait_for_hold(PtyProcess& p, const HeldFifo& fifo) {
  return p.wait_until([&] { return fifo.holding() && p.blocked_reading(fifo.path()); },
                      "the program blocked reading " + fifo.path() + " at a hold");
}

}  // namespace e2e
