// Line editing of the answer: insert, erase, kill, word erase, reprint.
#include "platform/line_editor.h"

#include "platform/keyboard.h"

namespace {

// Applies one key at a time to the caller's answer and collects in `echo` what the terminal must
// show. Nothing is kept between calls: the text lives in `line`, and the result says whether to go
// on, stop or redraw.
constexpr int kBackspace = 0x08;
constexpr int kDelete = 0x7F;
constexpr int kDisabled = 0;  // a c_cc slot holding 0 (_POSIX_VDISABLE on Linux)

bool is_utf8_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Without the first test a NUL key (0) would match every disabled slot.
bool is(int key, int control) { return control != kDisabled && key == control; }

// Removes the last character and shows its erasure.
void erase_last(std::string* line, std::string* echo) {
  if (line->empty()) return;
  // Steps back over continuation bytes to the lead byte: for C3 A9 both bytes go, with one column
  // rubbed out.
  size_t start = line->size() - 1;
  while (start > 0 && is_utf8_continuation(static_cast<unsigned char>((*line)[start]))) --start;
  line->erase(start);
  echo->append("\b \b");
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

LineEdit edit_line(std::string* line, size_t limit, int key, const LineEditKeys& keys,
                   std::string* echo) {
  if (key == '\r' || key == '\n') {
    echo->append("\n");
    return LineEdit::done;
  }
  if (key == kKeyEscape) {
    line->clear();
    return LineEdit::escape;
  }
  if (is(key, keys.end_of_file)) return LineEdit::end_of_file;
  if (is(key, keys.erase) || key == kBackspace || key == kDelete) {
    erase_last(line, echo);
    return LineEdit::editing;
  }
  if (is(key, keys.kill)) {
    while (!line->empty()) erase_last(line, echo);
    return LineEdit::editing;
  }
  // Trailing blanks go first, then the word: "ab cd " becomes "ab ".
  if (is(key, keys.word_erase)) {
    while (!line->empty() && is_blank(line->back())) erase_last(line, echo);
    while (!line->empty() && !is_blank(line->back())) erase_last(line, echo);
    return LineEdit::editing;
  }
  if (is(key, keys.reprint)) return LineEdit::redraw;
  // Must follow the editing keys, most of them control codes; codes above 0xFF would be truncated
  // by the cast to char.
  if (key < 0x20 || key > 0xFF) return LineEdit::editing;
  if (line->size() >= limit) return LineEdit::editing;  // the rest of a long answer is dropped
  line->push_back(static_cast<char>(key));
  echo->push_back(static_cast<char>(key));
  return LineEdit::editing;
}
