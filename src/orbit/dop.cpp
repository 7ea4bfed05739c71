// Dilution of precision from the lines of sight in the local east/north/up frame.
#include "orbit/dop.h"

#include <cmath>

namespace {

// Unknowns of a fix: east, north, up, receiver clock bias.
constexpr int kUnknowns = 4;

using Matrix4 = double[kUnknowns][kUnknowns];

// Normal matrix N = G^T G, with G's rows [-e, -n, -u, 1].
void normal_matrix(const EnuVector* lines_of_sight, int count, Matrix4 n) {
  for (int i = 0; i < kUnknowns; ++i) {
    for (int j = 0; j < kUnknowns; ++j) n[i][j] = 0.0;
  }
  for (int k = 0; k < count; ++k) {
    const EnuVector& s = lines_of_sight[k];
    const double row[kUnknowns] = {-s.east, -s.north, -s.up, 1.0};
    for (int i = 0; i < kUnknowns; ++i) {
      for (int j = 0; j <= i; ++j) n[i][j] += row[i] * row[j];
    }
  }
  for (int i = 0; i < kUnknowns; ++i) {
    for (int j = i + 1; j < kUnknowns; ++j) n[i][j] = n[j][i];
  }
}

// Inverse of a symmetric positive definite N through N = L L^T:
// Q = L^-T L^-1. False when a pivot is not positive (or not finite).
bool invert_symmetric(const Matrix4 n, Matrix4 q) {
  double l[kUnknowns][kUnknowns] = {};
  for (int j = 0; j < kUnknowns; ++j) {
    double pivot = n[j][j];
    for (int k = 0; k < j; ++k) pivot -= l[j][k] * l[j][k];
    if (!(pivot > 0.0) || !std::isfinite(pivot)) return false;
    l[j][j] = std::sqrt(pivot);
    for (int i = j + 1; i < kUnknowns; ++i) {
      double sum = n[i][j];
      for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      l[i][j] = sum / l[j][j];
    }
  }
  // M = L^-1, lower triangular, by forward substitution column by column.
  double m[kUnknowns][kUnknowns] = {};
  for (int j = 0; j < kUnknowns; ++j) {
    m[j][j] = 1.0 / l[j][j];
    for (int i = j + 1; i < kUnknowns; ++i) {
      double sum = 0.0;
      for (int k = j; k < i; ++k) sum -= l[i][k] * m[k][j];
      m[i][j] = sum / l[i][i];
    }
  }
  // Q = M^T M.
  for (int i = 0; i < kUnknowns; ++i) {
    for (int j = 0; j < kUnknowns; ++j) {
      double sum = 0.0;
      for (int k = (i > j ? i : j); k < kUnknowns; ++k) sum += m[k][i] * m[k][j];
      q[i][j] = sum;
    }
  }
  return true;
}

// Largest column sum of absolute values.
double one_norm(const Matrix4 a) {
  double largest = 0.0;
  for (int j = 0; j < kUnknowns; ++j) {
    double sum = 0.0;
    for (int i = 0; i < kUnknowns; ++i) sum += std::fabs(a[i][j]);
    if (sum > largest) largest = sum;
  }
  return largest;
}

}  // namespace

EnuVector unit_line_of_sight(const EnuVector& offset) {
  const double length =
      std::sqrt(offset.east * offset.east + offset.north * offset.north + offset.up * offset.up);
  if (!(length > 0.0)) return EnuVector{0.0, 0.0, 0.0};
  return EnuVector{offset.east / length, offset.north / length, offset.up / length};
}

DopFigures dilution_of_precision(const EnuVector* lines_of_sight, int count) {
  const DopFigures none{false, 0.0, 0.0, 0.0, 0.0};
  if (count < kDopMinimumSatellites) return none;
  double n[kUnknowns][kUnknowns];
  double q[kUnknowns][kUnknowns];
  normal_matrix(lines_of_sight, count, n);
  if (!invert_symmetric(n, q)) return none;
  const double reciprocal_condition = 1.0 / (one_norm(n) * one_norm(q));
  if (!(reciprocal_condition >= kDopMinimumReciprocalCondition)) return none;
  const double horizontal = q[0][0] + q[1][1];
  const double position = horizontal + q[2][2];
  const double geometric = position + q[3][3];
  const DopFigures figures{true, std::sqrt(geometric), std::sqrt(position), std::sqrt(horizontal),
                           std::sqrt(q[2][2])};
  if (!(figures.gdop <= kDopMaximumGdop) || !std::isfinite(figures.hdop) ||
      !std::isfinite(figures.vdop)) {
    return none;
  }
  return figures;
}
