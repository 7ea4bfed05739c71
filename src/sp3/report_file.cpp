// What the two comparison reports share about their CSV files.
#include "sp3/report_file.h"

Failure report_file_failure(const char* file, const char* message) {
  return make_failure(FailureKind::report_file, file, message);
}
