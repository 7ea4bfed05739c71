// Histogram blocks: written exactly, read back and added up.
#include "accuracy/histogram_file.h"
#include "accuracy/accuracy_report.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// Both the writer's first line and the reader's whole-line test for a new block. A change to it
// makes files already written unreadable.
constexpr const char* kBlockStart = "gpsalm accuracy histograms,1";

std::string exact_number(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The shortest text of a double takes at most 24 characters, such as -2.2250738585072014e-308,
  // so the buffer has room to spare.
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("nan");
}

// Takes the whole field or fails: trailing characters, a leading space or a plus sign are refused,
// since from_chars skips neither. The two infinities are matched by hand first, so that the
// isfinite test at the end can turn away "nan" and other spellings of infinity, which from_chars
// would accept.
bool read_number(const std::string& text, double* value) {
  if (text == "inf" || text == "-inf") {
    *value = text[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
    return true;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

// Unsigned whole numbers only: a minus sign, an empty field, trailing characters or a value beyond
// 64 bits gives false.
bool read_count(const std::string& text, uint64_t* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The fields of one CSV line: commas separate, quoted fields may hold
// commas and doubled quotes. False for an unterminated quote.
bool csv_fields(const std::string& line, std::vector<std::string>* fields) {
  fields->clear();
  std::string field;
  bool quoted = false;
  // For example "a,""b""",c gives the two fields a,"b" and c. The doubled quote has to be tested
  // before the single one, or its first half would end the quoted part.
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields->push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it. Pushing it here also means that there is at least one
  // field even for an empty line, so callers may read the first without a check.
  fields->push_back(field);
  return !quoted;
}

// Each entry brings its own leading comma, so the text can be appended straight to a line's fixed
// fields: counts 0, 3, 0, 2 give ",1:3,3:2", and a histogram without counts gives nothing.
std::string bucket_counts(const LogHistogram& histogram) {
  std::string text;
  for (size_t k = 0; k < histogram.counts.size(); ++k) {
    if (histogram.counts[k] == 0) continue;
    text += ',';
    text += std::to_string(k);
    text += ':';
    text += std::to_string(histogram.counts[k]);
  }
  return text;
}

// Adds "BUCKET:COUNT" fields from `first` on into `histogram`.
bool read_bucket_counts(const std::vector<std::string>& fields, size_t first,
                        LogHistogram* histogram) {
  if (histogram->counts.empty())
    histogram->counts.assign(static_cast<size_t>(log_bucket_count()), 0);
  for (size_t i = first; i < fields.size(); ++i) {
    const size_t colon = fields[i].find(':');
    uint64_t bucket = 0;
    uint64_t count = 0;
    // The missing colon is tested first because the two substr calls depend on its position. A
    // bucket past the end is refused before it is used as an index.
    if (colon == std::string::npos || !read_count(fields[i].substr(0, colon), &bucket) ||
        !read_count(fields[i].substr(colon + 1), &count) || bucket >= histogram->counts.size()) {
      return false;
    }
    // Adds, so a bucket named twice gets both counts. The histogram's total is left alone here; it
    // comes from another field and is compared with these counts at the end of the block.
    histogram->counts[bucket] += count;
  }
  return true;
}

// One block being read.
struct BlockReader {
  AccuracyTotals block;
  bool has_edges = false;
  bool has_buckets = false;
  int lines = 0;  // after the start line
};

// Dispatches on the first field and stores the values in the reader's block. False ends the whole
// read, so a partly filled bin is never merged. The edges and buckets lines may come in either
// order, but both must precede the rest.
bool read_histogram_line(const std::vector<std::string>& f, BlockReader* reader) {
  AccuracyTotals& t = reader->block;
  const std::string& kind = f[0];
  if (kind == "edges") {
    // A second edges line would wipe what the block has gathered, because the totals are built
    // anew below. At least two edges are needed, and each must be greater than the one before.
    if (reader->has_edges || f.size() < 3) return false;
    std::vector<double> edges;
    for (size_t i = 1; i < f.size(); ++i) {
      double edge = 0.0;
      if (!read_number(f[i], &edge) || (!edges.empty() && !(edge > edges.back()))) return false;
      edges.push_back(edge);
    }
    t = empty_totals(AgeBins{edges});
    reader->has_edges = true;
    return true;
  }
  if (kind == "buckets") {
    double ratio = 0.0, floor = 0.0;
    uint64_t count = 0;
    reader->has_buckets = true;
    // Bucket numbers mean the same errors only under the same ratio, floor and count. Exact
    // comparison of the doubles works because they were written as text that reads back to the
    // same value.
    return f.size() == 4 && read_number(f[1], &ratio) && read_number(f[2], &floor) &&
           read_count(f[3], &count) && ratio == kBucketRatio && floor == kBucketFloorKm &&
           count == static_cast<uint64_t>(log_bucket_count());
  }
  if (!reader->has_edges || !reader->has_buckets) return false;
  uint64_t index = 0;
  if (kind == "bin") {
    if (f.size() != 10 || !read_count(f[1], &index) || index >= t.per_bin.size()) return false;
    BinTotals& bin = t.per_bin[index];
    // The comma expression at the end runs only when every field has parsed. It takes the
    // histogram's total from the sample count, so the counts line, which carries no total, can be
    // checked against it.
    return read_count(f[2], &bin.samples) && read_count(f[3], &bin.pairs) &&
           read_number(f[4], &bin.error_3d.smallest) && read_number(f[5], &bin.error_3d.largest) &&
           parse_int128(f[6], &bin.radial_sum) && parse_int128(f[7], &bin.radial_squares) &&
           parse_int128(f[8], &bin.along_squares) && parse_int128(f[9], &bin.cross_squares) &&
           (bin.error_3d.total = bin.samples, true);
  }
  if (kind == "counts") {
    return f.size() >= 2 && read_count(f[1], &index) && index < t.per_bin.size() &&
           read_bucket_counts(f, 2, &t.per_bin[index].error_3d);
  }
  if (kind == "words") {
    if (f.size() < 5 || (f[1] != "near" && f[1] != "weeks")) return false;
    // Any word other than near was already limited to weeks by the test above.
    LogHistogram& histogram = f[1] == "near" ? t.near_toa : t.weeks;
    return read_count(f[2], &histogram.total) && read_number(f[3], &histogram.smallest) &&
           read_number(f[4], &histogram.largest) && read_bucket_counts(f, 5, &histogram);
  }
  if (kind == "outside") return f.size() == 2 && read_count(f[1], &t.outside);
  if (kind == "wrong_era") {
    double median = 0.0;
    if (f.size() != 4 || !read_number(f[3], &median)) return false;
    t.wrong_era.push_back(WrongEraPair{f[1], f[2], median});
    return true;
  }
  return false;
}

// The counts of every histogram add up to its total.
bool histogram_consistent(const LogHistogram& histogram) {
  uint64_t sum = 0;
  for (uint64_t count : histogram.counts) sum += count;
  return sum == histogram.total;
}

// Catches a bin whose counts line is lost or altered: with 5 samples and buckets adding up to 4,
// the block is refused.
bool block_consistent(const AccuracyTotals& t) {
  for (const BinTotals& bin : t.per_bin) {
    if (!histogram_consistent(bin.error_3d)) return false;
  }
  return histogram_consistent(t.near_toa) && histogram_consistent(t.weeks);
}

}  // namespace

std::string histogram_block(const AccuracyTotals& totals) {
  std::vector<std::string> lines;
  std::string edges = "edges";
  // The edges go first because the reader sizes its bins from them before it can accept a bin
  // index.
  for (double edge : totals.bins.edges) {
    edges += ',';
    edges += exact_number(edge);
  }
  lines.push_back(edges);
  lines.push_back("buckets," + exact_number(kBucketRatio) + "," + exact_number(kBucketFloorKm) +
                  "," + std::to_string(log_bucket_count()));
  for (size_t b = 0; b < totals.per_bin.size(); ++b) {
    const BinTotals& bin = totals.per_bin[b];
    // The reader starts from empty totals, so a bin left out reads back as one without samples.
    if (bin.samples == 0) continue;
    lines.push_back("bin," + std::to_string(b) + "," + std::to_string(bin.samples) + "," +
                    std::to_string(bin.pairs) + "," + exact_number(bin.error_3d.smallest) + "," +
                    exact_number(bin.error_3d.largest) + "," + int128_text(bin.radial_sum) + "," +
                    int128_text(bin.radial_squares) + "," + int128_text(bin.along_squares) + "," +
                    int128_text(bin.cross_squares));
    lines.push_back("counts," + std::to_string(b) + bucket_counts(bin.error_3d));
  }
  // Holds references, so the two histograms are not copied; they live in the caller's totals.
  const struct {
    const char* name;
    const LogHistogram& histogram;
  } words[] = {{"near", totals.near_toa}, {"weeks", totals.weeks}};
  for (const auto& w : words) {
    if (w.histogram.total == 0) continue;
    lines.push_back(std::string("words,") + w.name + "," + std::to_string(w.histogram.total) + "," +
                    exact_number(w.histogram.smallest) + "," + exact_number(w.histogram.largest) +
                    bucket_counts(w.histogram));
  }
  if (totals.outside > 0) lines.push_back("outside," + std::to_string(totals.outside));
  for (const WrongEraPair& pair : totals.wrong_era) {
    lines.push_back("wrong_era," + csv_field(pair.almanac) + "," + csv_field(pair.sp3) + "," +
                    exact_number(pair.median_km));
  }
  // The closing number counts neither the start line nor itself. Totals with nothing but edges and
  // buckets to write end in "end,2".
  std::string text = std::string(kBlockStart) + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text + "end," + std::to_string(lines.size()) + "\n";
}

// Works line by line, collecting each block in a reader of its own and adding it to the result
// only once its end line has checked out. On failure the result may already hold the earlier
// blocks of the text, so the caller must not use it.
bool read_histogram_text(const std::string& text, AccuracyTotals* totals, std::string* error) {
  bool any = false;
  bool in_block = false;
  BlockReader reader;
  int line_number = 0;
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Lets text with CR LF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    ++line_number;
    const std::string where = "line " + std::to_string(line_number);
    if (line.empty()) continue;
    if (!in_block) {
      if (line != kBlockStart) {
        *error = where + " is not the start of a histogram block";
        return false;
      }
      in_block = true;
      // A fresh reader, so neither flags, line count nor totals carry over from the previous
      // block.
      reader = BlockReader{};
      continue;
    }
    if (!csv_fields(line, &fields)) {
      *error = where + " has a quote that does not end";
      return false;
    }
    if (fields[0] == "end") {
      uint64_t lines = 0;
      // The line count shows up lines lost from the middle of a block, and the consistency test
      // shows up counts that do not match their totals.
      if (fields.size() != 2 || !read_count(fields[1], &lines) ||
          lines != static_cast<uint64_t>(reader.lines) || !reader.has_edges ||
          !block_consistent(reader.block)) {
        *error = where + ": the block before it is not whole";
        return false;
      }
      // The first block is copied rather than merged, which gives the result its bins; later
      // blocks must have exactly the same edges, since bins are added by index.
      if (!any) {
        *totals = reader.block;
      } else if (totals->bins.edges != reader.block.bins.edges) {
        *error = where + ": a block with other bins than the first";
        return false;
      } else {
        merge_totals(totals, reader.block);
      }
      any = true;
      in_block = false;
      continue;
    }
    // Counted after the end test and after blank lines are skipped, to match the number the writer
    // puts on its end line.
    ++reader.lines;
    if (!read_histogram_line(fields, &reader)) {
      *error = where + " does not read as a histogram line";
      return false;
    }
  }
  // The text ran out before an end line, as when a write was interrupted.
  if (in_block) {
    *error = "the last block is cut short";
    return false;
  }
  if (!any) {
    *error = "holds no histogram block";
    return false;
  }
  return true;
}
