// A FIFO in place of an input file, fed by the test, so a program reading the
// file blocks exactly where the test wants it:
//
//   e2e::FifoFeeder sp3(dir.file_path("sp3.txt"), content, offset);  // held at `offset`
//   p.send("8");
//   ASSERT_TRUE(p.wait_until([&] { return sp3.holding() &&
//                                         p.blocked_reading(sp3.path()); }, "..."));
//   p.send_signal(SIGTERM);                 // arrives while the read is blocked
//
// Every open of the FIFO for reading is served on its own: the writer opens it,
// writes the whole content and closes it (the reader sees the end of the file),
// waits for that reader to close, and serves the next open the same way. A
// program that reads the file once and one that reads it once per satellite
// read the same bytes. While a hold offset is set, each pass stops after that
// many bytes, the FIFO kept open, until release(); the passes after it run
// whole. A reader that closes before the end and opens again at once may get
// the rest of the old pass: the readers tested here read to the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

class FifoFeeder {
 public:
  static constexpr size_t kNoHold = std::string::npos;

  // Replaces `path` (a file already there is removed) with a FIFO and serves
  // it from a thread of its own. Failure to make the FIFO throws.
  FifoFeeder(std::string path, std::string content, size_t hold_at = kNoHold);
  ~FifoFeeder();  // stops serving (a pass in progress is cut short)
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

  const std::string& path() const { return path_; }
  // True while a pass is stopped at the hold offset, its bytes before it written.
  bool holding() const;
  // Lets the held pass, and every pass after it, run to the end.
  void release();
  // Passes whose reader has closed the FIFO again.
  size_t passes_done() const;

 private:
  void serve();
  // Writes one pass to `fd`; false when the feeder is stopping.
  bool write_pass(int fd);
  // Reads the FIFO's events until `closes` readers have closed it, or the
  // feeder stops.
  void wait_for_reader_closes(size_t closes);

  const std::string path_;
  const std::string content_;
  const size_t hold_at_;
  int events_fd_ = -1;  // inotify: opens and closes of the FIFO

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool released_ = false;
  bool holding_ = false;
  size_t passes_done_ = 0;
  size_t reader_closes_seen_ = 0;  // IN_CLOSE_NOWRITE events
  std::thread thread_;
};

// Byte offset of the `index`-th line (from 0) that starts with `marker` in
// `text`, or text.size() when there are fewer: where to hold an SP3 file so
// that the reader has read `index` epochs whole.
size_t offset_of_line(const std::string& text, char marker, size_t index);

}  // namespace e2e
