// The scripted console's text taken apart: the frames the screens drew, the
// lines of one, how often a text appears.
#pragma once
#include <string>
#include <vector>

// The lines of `text`, without their line feeds; a text ending in a line
// feed ends in an empty line.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The frames written: the text after each cleared screen ('\f').
inline std::vector<std::string> split_frames(const std::string& output) {
  std::vector<std::string> frames;
  for (size_t at = output.find('\f'); at != std::string::npos;) {
    const size_t next = output.find('\f', at + 1);
    frames.push_back(
        output.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return frames;
}

// How often `piece` stands in `text`, overlapping ones counted.
inline int count_of(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}
