// The band LU and solve keep the operations of the column-by-column
// algorithm in their order while carrying values in registers, clearing
// the fill-in room lazily and reading the columns of a matrix record by
// stride. These tests hold both layers to the bits of that plain
// algorithm, written out here, over shapes where the band is cut by the
// matrix edges, with and without interchanges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quandris/quandris_band.h"
#include "quandris/quandris_direct.h"

namespace {

using Values = std::vector<double>;

struct MatDeleter {
  void operator()(_DlsMat *A) const { DestroyMat(A); }
};
using MatPtr = std::unique_ptr<_DlsMat, MatDeleter>;

// ---- the plain algorithm, one column at a time ----

long plainFactor(double **a, long n, long mu, long ml, long smu, long *p) {
  for (long j = 0; j < n; j++)
    for (long i = 0; i < smu - mu; i++) a[j][i] = 0.0;
  for (long k = 0; k < n - 1; k++) {
    double *dk = a[k] + smu;
    const long last_row = std::min(n - 1, k + ml);
    long l = k;
    for (long i = k + 1; i <= last_row; i++)
      if (std::fabs(dk[i - k]) > std::fabs(dk[l - k])) l = i;
    p[k] = l;
    if (dk[l - k] == 0.0) return k + 1;
    if (l != k) std::swap(dk[l - k], dk[0]);
    const double mult = -1.0 / dk[0];
    for (long i = k + 1; i <= last_row; i++) dk[i - k] *= mult;
    for (long j = k + 1; j <= std::min(k + smu, n - 1); j++) {
      double *dj = a[j] + smu;
      const double akj = dj[l - j];
      if (l != k) {
        dj[l - j] = dj[k - j];
        dj[k - j] = akj;
      }
      if (akj != 0.0)
        for (long i = k + 1; i <= last_row; i++) dj[i - j] += akj * dk[i - k];
    }
  }
  p[n - 1] = n - 1;
  return a[n - 1][smu] == 0.0 ? n : 0;
}

void plainSolve(double **a, long n, long smu, long ml, const long *p, double *b) {
  for (long k = 0; k < n - 1; k++) {
    const long l = p[k];
    const double mult = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = mult;
    }
    for (long i = k + 1; i <= std::min(n - 1, k + ml); i++) b[i] += mult * a[k][smu + i - k];
  }
  for (long k = n - 1; k >= 0; k--) {
    b[k] /= a[k][smu];
    const double mult = -b[k];
    for (long i = std::max(0L, k - smu); i < k; i++) b[i] += mult * a[k][smu + i - k];
  }
}

// ---- cases ----

struct OrderCase {
  const char *name;
  long n, mu, ml, extra;  // extra: storage bandwidth beyond min(n - 1, mu + ml)
  double diagonal;        // size of the diagonal against off-diagonal entries in [-1, 1]
  long smu() const { return std::min(n - 1, mu + ml) + extra; }
};

const OrderCase kCases[] = {
    {"one", 1, 0, 0, 0, 2.0},
    {"two_pivoting", 2, 1, 1, 0, 0.1},
    {"tridiagonal_dominant", 9, 1, 1, 0, 4.0},
    {"brusselator_shape_pivoting", 11, 2, 2, 0, 0.2},
    {"band_wider_than_matrix", 4, 3, 3, 0, 0.3},
    {"lower_only", 8, 0, 3, 0, 0.3},
    {"upper_only", 8, 3, 0, 0, 0.3},
    {"extra_storage", 10, 1, 2, 2, 0.3},
};

// A band matrix with random entries and NaN everywhere else in storage,
// and its copy as a plain column array.
MatPtr randomBand(const OrderCase &c, std::mt19937 &gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  MatPtr A(NewBandMat(c.n, c.mu, c.ml, c.smu()));
  for (long i = 0; i < A->ldata; i++) A->data[i] = NAN;
  for (long j = 0; j < c.n; j++)
    for (long i = std::max(0L, j - c.mu); i <= std::min(c.n - 1, j + c.ml); i++)
      BAND_ELEM(A.get(), i, j) = (i == j) ? c.diagonal * u(gen) : u(gen);
  return A;
}

bool sameBits(const double *x, const double *y, long count) {
  return std::memcmp(x, y, sizeof(double) * static_cast<size_t>(count)) == 0;
}

class BandOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BandOrder, FactorAndSolveGiveThePlainAlgorithmsBits) {
  const OrderCase &c = GetParam();
  std::mt19937 gen(5);
  long interchanges = 0;
  for (int draw = 0; draw < 50; draw++) {
    MatPtr A = randomBand(c, gen);
    realtype **plain = newBandMat(c.n, c.smu(), c.ml);
    realtype **cols = newBandMat(c.n, c.smu(), c.ml);
    std::memcpy(plain[0], A->data, sizeof(double) * A->ldata);
    std::memcpy(cols[0], A->data, sizeof(double) * A->ldata);

    std::vector<long> pPlain(c.n), pRecord(c.n), pCols(c.n);
    const long flag = plainFactor(plain, c.n, c.mu, c.ml, c.smu(), pPlain.data());
    EXPECT_EQ(BandGBTRF(A.get(), pRecord.data()), flag);
    EXPECT_EQ(bandGBTRF(cols, c.n, c.mu, c.ml, c.smu(), pCols.data()), flag);
    EXPECT_TRUE(sameBits(A->data, plain[0], A->ldata)) << "record factors, draw " << draw;
    EXPECT_TRUE(sameBits(cols[0], plain[0], A->ldata)) << "column array factors, draw " << draw;
    EXPECT_EQ(pRecord, pPlain);
    EXPECT_EQ(pCols, pPlain);
    for (long k = 0; k < c.n; k++) interchanges += pPlain[k] != k;

    if (flag == 0) {
      Values b(c.n);
      for (double &v : b) v = std::uniform_real_distribution<double>(-5.0, 5.0)(gen);
      Values bRecord = b, bCols = b;
      plainSolve(plain, c.n, c.smu(), c.ml, pPlain.data(), b.data());
      BandGBTRS(A.get(), pRecord.data(), bRecord.data());
      bandGBTRS(cols, c.n, c.smu(), c.ml, pCols.data(), bCols.data());
      EXPECT_TRUE(sameBits(bRecord.data(), b.data(), c.n)) << "record solve, draw " << draw;
      EXPECT_TRUE(sameBits(bCols.data(), b.data(), c.n)) << "column array solve, draw " << draw;
    }
    destroyMat(plain);
    destroyMat(cols);
    if (HasFailure()) return;
  }
  // The weak diagonals are there to exercise the interchanges.
  if (c.diagonal < 1.0 && c.n > 1 && c.ml > 0) {
    EXPECT_GT(interchanges, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandOrder, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A zero pivot ends the factorization early; the fill-in room of the
// columns it never reached is still cleared, as it is of all the others.
TEST(BandOrderZeroPivot, StillClearsEveryFillRoom) {
  const long n = 12, mu = 1, ml = 1, smu = 2;
  MatPtr A(NewBandMat(n, mu, ml, smu));
  for (long i = 0; i < A->ldata; i++) A->data[i] = 99.0;
  for (long j = 0; j < n; j++)
    for (long i = std::max(0L, j - mu); i <= std::min(n - 1, j + ml); i++)
      BAND_ELEM(A.get(), i, j) = (i == j) ? 4.0 : 1.0;
  BAND_ELEM(A.get(), 2, 2) = 0.0;  // column 2 has only zeros from row 2 down
  BAND_ELEM(A.get(), 3, 2) = 0.0;
  BAND_ELEM(A.get(), 2, 1) = 0.0;
  std::vector<long> p(n);
  EXPECT_EQ(BandGBTRF(A.get(), p.data()), 3);
  for (long j = 0; j < n; j++)
    for (long i = 0; i < smu - mu; i++) EXPECT_EQ(A->cols[j][i], 0.0) << "column " << j;
}

}  // namespace
