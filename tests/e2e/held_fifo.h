// An input file (sp3.txt, say) as a FIFO the test writes and holds at fixed
// points, so that a program reading it is caught mid-file every time:
//
//   e2e::HeldFifo fifo(dir.file_path("sp3.txt"), content,
//                      {e2e::offset_of_line(content, '*', 48)});
//   p.send("8");
//   ASSERT_TRUE(e2e::wait_for_hold(p, fifo));  // blocked in a read of it there
//   p.send("x");                               // or a signal
//   fifo.release();                            // on to the next hold, or the end
//
// Every open of the FIFO for reading is served on its own: the writer opens it,
// writes the content and closes it (the reader sees the end of the file),
// waits for that reader to close, and serves the next open the same way. A
// program that reads the file once and one that reads it once per satellite
// read the same bytes. The first pass stops at each hold offset in turn, the
// FIFO kept open, until release(); the passes after it run whole. A reader
// that closes before the end and opens again at once may get the rest of the
// old pass: the readers tested here read to the end.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"

namespace e2e {

class HeldFifo {
 public:
  // Replaces `path` (a file already there is removed; a program that has it
  // open reads on from the old file) with a FIFO and serves it from a thread
  // of its own. `holds`: byte offsets, ascending. Failure to make it throws.
  HeldFifo(std::string path, std::string content, std::vector<size_t> holds = {});
  ~HeldFifo();  // stops serving (a pass in progress is cut short)
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  const std::string& path() const { return path_; }
  // True while the writer stands at a hold with every byte before it written.
  bool holding() const;
  // Lets the writer go on to the next hold, or to the end.
  void release();
  // Passes whose reader has closed the FIFO again.
  size_t passes_done() const;

 private:
  void serve();
  // Writes one pass to `fd`, standing at `holds`; false when stopping.
  bool write_pass(int fd, const std::vector<size_t>& holds);
  // Reads the FIFO's events until `closes` readers have closed it, or stopping.
  void wait_for_reader_closes(size_t closes);

  const std::string path_;
  const std::string content_;
  const std::vector<size_t> holds_;
  int events_fd_ = -1;  // inotify: opens and closes of the FIFO

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool holding_ = false;
  size_t released_ = 0;  // release() calls so far
  size_t passes_done_ = 0;
  size_t reader_closes_seen_ = 0;  // IN_CLOSE_NOWRITE events
  std::thread thread_;
};

// Byte offset of the `index`-th line (from 0) that starts with `marker` in
// `text`, or text.size() when there are fewer: where to hold an SP3 file so
// that the reader has read `index` epochs whole.
size_t offset_of_line(const std::string& text, char marker, size_t index);

// Waits until the program sits in a read of the FIFO at a hold: every byte
// before the hold read, a signal or key that follows comes while it waits.
::testing::AssertionResult wait_for_hold(PtyProcess& p, const HeldFifo& fifo);

}  // namespace e2e
