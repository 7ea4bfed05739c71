// Whole files written and read back, for tests (and the fuzz targets) that
// give the program its input files and read its reports.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

inline void write_text(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}
