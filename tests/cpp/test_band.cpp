// Band matrices: the record, zeroing, scaling, identity, copies between
// different storage bandwidths, printing, and the band LU with pivoting,
// checked by rebuilding A from its factors and by solve residuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quandris/quandris_band.h"
#include "quandris/quandris_direct.h"

#include "support/hx_test_util.h"

namespace {

using Values = std::vector<double>;

using MatPtr = hxtest::Mat;

// A band matrix of order n holding the band of the row-major matrix a;
// every other stored value (fill-in room, positions outside the matrix)
// is set to `rest`.
MatPtr bandFrom(long n, long mu, long ml, long smu, const Values &a, double rest = NAN) {
  MatPtr A(NewBandMat(n, mu, ml, smu));
  std::fill(A->data, A->data + A->ldata, rest);
  for (long j = 0; j < n; j++)
    for (long i = std::max(0L, j - mu); i <= std::min(n - 1, j + ml); i++)
      BAND_ELEM(A.get(), i, j) = a[i * n + j];
  return A;
}

// True when the row-major matrix has no entry outside its band (checks
// the test data itself).
bool fitsBand(long n, long mu, long ml, const Values &a) {
  for (long i = 0; i < n; i++)
    for (long j = 0; j < n; j++)
      if ((j - i > mu || i - j > ml) && a[i * n + j] != 0.0) return false;
  return true;
}

double maxAbs(const Values &v) {
  double r = 0.0;
  for (double x : v) r = std::fmax(r, std::fabs(x));
  return r;
}

// A rebuilt from the band factors. The factorization computed
// U = E_(n-2) P_(n-2) ... E_0 P_0 A with E_k = I + m_k e_k^T (m_k the stored,
// negated multipliers of column k), so A = P_0 E_0^-1 ... P_(n-2) E_(n-2)^-1 U.
Values rebuildFromFactors(DlsMat F, const std::vector<long> &p) {
  const long n = F->N;
  Values x(n * n, 0.0);
  for (long j = 0; j < n; j++)
    for (long i = std::max(0L, j - F->s_mu); i <= j; i++) x[i * n + j] = BAND_ELEM(F, i, j);
  for (long k = n - 2; k >= 0; k--) {
    for (long i = k + 1; i <= std::min(n - 1, k + F->ml); i++) {
      const double m = BAND_ELEM(F, i, k);
      for (long j = 0; j < n; j++) x[i * n + j] -= m * x[k * n + j];
    }
    for (long j = 0; j < n; j++) std::swap(x[k * n + j], x[p[k] * n + j]);
  }
  return x;
}

// A band with a weak diagonal, so that rows below are chosen as pivots.
Values weakDiagonalBand(long n, long mu, long ml) {
  Values a(n * n, 0.0);
  for (long i = 0; i < n; i++)
    for (long j = std::max(0L, i - ml); j <= std::min(n - 1, i + mu); j++)
      a[i * n + j] = (i == j) ? 0.1 * (i + 1) : double((3 * i + 5 * j) % 7) - 3.0;
  return a;
}

// ---------------------------------------------------------------- LU

struct BandCase {
  const char *name;
  long n, mu, ml;
  long extraStorage;  // storage upper bandwidth beyond min(n - 1, mu + ml)
  Values a;           // row-major, zero outside the band
  std::vector<long> pivots;  // expected, empty: not checked
  long smu() const { return std::min(n - 1, mu + ml) + extraStorage; }
};

const BandCase kTridiagonalDominant = {
    "tridiagonal_dominant", 4, 1, 1, 0, {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4}, {0, 1, 2, 3}};

const BandCase kBandCases[] = {
    {"one_by_one", 1, 0, 0, 0, {3.0}, {0}},
    {"diagonal", 3, 0, 0, 0, {2, 0, 0, 0, -3, 0, 0, 0, 0.5}, {0, 1, 2}},
    kTridiagonalDominant,
    {"tridiagonal_fill_in", 3, 1, 1, 0, {1, 2, 0, 4, 1, 2, 0, 4, 1}, {1, 2, 2}},
    {"tie_keeps_upper_row", 3, 1, 1, 0, {2, 1, 0, -2, 3, 1, 0, 1, 4}, {0, 1, 2}},
    {"upper_band_no_search", 4, 2, 0, 0, {2, 1, 3, 0, 0, -1, 2, 5, 0, 0, 4, 1, 0, 0, 0, 3}, {0, 1, 2, 3}},
    {"lower_band", 4, 0, 2, 0, {1, 0, 0, 0, 3, 2, 0, 0, -5, 1, 1, 0, 0, 6, 2, 4}, {}},
    {"storage_wider_than_needed", 5, 1, 1, 2, weakDiagonalBand(5, 1, 1), {}},
    {"band_covers_whole_matrix", 3, 2, 2, 0, {1, 2, 3, 4, 5, 6, 7, 8, 10}, {2, 2, 2}},
    {"wide_band_weak_diagonal", 8, 2, 3, 0, weakDiagonalBand(8, 2, 3), {}},
};

class BandLu : public ::testing::TestWithParam<BandCase> {};

// The stored values outside the band start as NaN: a factorization that
// read the fill-in room before clearing it, or any position outside the
// matrix, would spread them into the factors.
TEST_P(BandLu, FactorsRebuildMatrix) {
  const BandCase &c = GetParam();
  ASSERT_TRUE(fitsBand(c.n, c.mu, c.ml, c.a));
  MatPtr A = bandFrom(c.n, c.mu, c.ml, c.smu(), c.a);
  std::vector<long> p(c.n, -1);
  ASSERT_EQ(BandGBTRF(A.get(), p.data()), 0);
  if (!c.pivots.empty()) {
    EXPECT_EQ(p, c.pivots);
  }

  const Values rebuilt = rebuildFromFactors(A.get(), p);
  const double tol = 1e-13 * maxAbs(c.a);
  for (long i = 0; i < c.n; i++)
    for (long j = 0; j < c.n; j++)
      EXPECT_NEAR(rebuilt[i * c.n + j], c.a[i * c.n + j], tol) << "(" << i << ", " << j << ")";
}

TEST_P(BandLu, SolveRecoversKnownSolution) {
  const BandCase &c = GetParam();
  MatPtr A = bandFrom(c.n, c.mu, c.ml, c.smu(), c.a);
  std::vector<long> p(c.n);
  ASSERT_EQ(BandGBTRF(A.get(), p.data()), 0);

  Values x(c.n), b(c.n, 0.0);
  for (long i = 0; i < c.n; i++) x[i] = 1.0 + 0.25 * i * (i % 2 == 0 ? 1 : -1);
  for (long i = 0; i < c.n; i++)
    for (long j = 0; j < c.n; j++) b[i] += c.a[i * c.n + j] * x[j];
  BandGBTRS(A.get(), p.data(), b.data());
  for (long i = 0; i < c.n; i++) EXPECT_NEAR(b[i], x[i], 1e-11 * maxAbs(x)) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BandLu, ::testing::ValuesIn(kBandCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct BandSingularCase {
  const char *name;
  long n, mu, ml;
  Values a;
  long expected;             // 1-based column of the zero pivot
  std::vector<long> pivots;  // pivots recorded up to that column
};

const BandSingularCase kBandSingularCases[] = {
    {"zero_1x1", 1, 0, 0, {0.0}, 1, {0}},
    {"no_search_zero_diagonal", 3, 1, 0, {2, 1, 0, 0, 0, 1, 0, 0, 3}, 2, {0, 1}},
    {"no_search_zero_last_diagonal", 3, 1, 0, {2, 1, 0, 0, 3, 1, 0, 0, 0}, 3, {0, 1, 2}},
    {"zero_first_column_in_band", 3, 1, 1, {0, 1, 0, 0, 2, 1, 0, 1, 3}, 1, {0}},
    {"last_pivot_vanishes_after_interchange", 3, 1, 1, {1, 1, 0, 1, 1, 0, 0, 1, 1}, 3, {0, 2, 2}},
};

class BandLuSingular : public ::testing::TestWithParam<BandSingularCase> {};

TEST_P(BandLuSingular, ReportsColumnOfZeroPivot) {
  const BandSingularCase &c = GetParam();
  ASSERT_TRUE(fitsBand(c.n, c.mu, c.ml, c.a));
  MatPtr A = bandFrom(c.n, c.mu, c.ml, std::min(c.n - 1, c.mu + c.ml), c.a);
  std::vector<long> p(c.n, -1);
  EXPECT_EQ(BandGBTRF(A.get(), p.data()), c.expected);
  for (size_t k = 0; k < c.pivots.size(); k++) EXPECT_EQ(p[k], c.pivots[k]) << "pivot " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, BandLuSingular, ::testing::ValuesIn(kBandSingularCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BandLuFillRoom, IsClearedWhateverItHeld) {
  const BandCase &c = kTridiagonalDominant;  // no interchanges, so no fill-in
  MatPtr A = bandFrom(c.n, c.mu, c.ml, c.smu(), c.a, 99.0);
  std::vector<long> p(c.n);
  ASSERT_EQ(BandGBTRF(A.get(), p.data()), 0);
  for (long j = 0; j < c.n; j++)
    for (long i = 0; i < A->s_mu - A->mu; i++) EXPECT_EQ(A->cols[j][i], 0.0) << "column " << j;
}

// The record functions must pass cols, M, mu, ml and s_mu in their places:
// mu, ml and s_mu all differ here, so any mix-up changes the factors.
TEST(BandLayers, RecordAndColumnArrayGiveIdenticalResults) {
  const long n = 7, mu = 1, ml = 2, smu = 4;
  const Values a = weakDiagonalBand(n, mu, ml);
  MatPtr A = bandFrom(n, mu, ml, smu, a, 0.0);
  realtype **b = newBandMat(n, smu, ml);
  ASSERT_NE(b, nullptr);
  std::copy(A->data, A->data + A->ldata, b[0]);

  std::vector<long> pA(n), pb(n);
  ASSERT_EQ(BandGBTRF(A.get(), pA.data()), 0);
  ASSERT_EQ(bandGBTRF(b, n, mu, ml, smu, pb.data()), 0);
  EXPECT_EQ(pA, pb);
  EXPECT_TRUE(std::equal(A->data, A->data + A->ldata, b[0]));

  Values xA = {1, -2, 3, -4, 5, -6, 7}, xb = xA;
  BandGBTRS(A.get(), pA.data(), xA.data());
  bandGBTRS(b, n, smu, ml, pb.data(), xb.data());
  EXPECT_EQ(xA, xb);
  destroyMat(b);
}

// ---------------------------------------------------------------- records

TEST(BandRecord, ConstructorSetsShapeAndColumnPointers) {
  MatPtr A(NewBandMat(5, 1, 2, 3));
  ASSERT_NE(A, nullptr);
  hxtest::ExpectRecordLayout(A.get(), DLS_BAND, 5, 5, 6, 30);
  EXPECT_EQ(A->mu, 1);
  EXPECT_EQ(A->ml, 2);
  EXPECT_EQ(A->s_mu, 3);
  EXPECT_EQ(&BAND_ELEM(A.get(), 2, 3), A->cols[3] + 2);
  EXPECT_EQ(&BAND_COL_ELEM(BAND_COL(A.get(), 3), 2, 3), &BAND_ELEM(A.get(), 2, 3));

  realtype **a = newBandMat(5, 3, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[4], a[0] + 4 * 6);
  destroyMat(a);
}

TEST(BandRecord, NonPositiveOrderGivesNull) {
  for (long n : {0L, -2L}) {
    EXPECT_EQ(NewBandMat(n, 1, 1, 2), nullptr) << n;
    EXPECT_EQ(newBandMat(n, 2, 1), nullptr) << n;
  }
}

// ---------------------------------------------------------------- utilities

// Order 4, mu = ml = 1, s_mu = 2: one position of fill-in room per column.
const Values kTri = {1, 2, 0, 0, 3, 4, 5, 0, 0, 6, 7, 8, 0, 0, 9, 10};

void expectFillRoom(DlsMat A, double value) {
  for (long j = 0; j < A->N; j++)
    for (long i = 0; i < A->s_mu - A->mu; i++) EXPECT_EQ(A->cols[j][i], value) << "column " << j;
}

TEST(BandUtilities, SetToZeroClearsBandButNotFillRoom) {
  MatPtr A = bandFrom(4, 1, 1, 2, kTri, 7.0);
  SetToZero(A.get());
  for (long j = 0; j < 4; j++)
    for (long i = A->s_mu - A->mu; i <= A->s_mu + A->ml; i++) EXPECT_EQ(A->cols[j][i], 0.0);
  expectFillRoom(A.get(), 7.0);
}

TEST(BandUtilities, ScaleAndAddIdentityWorkOnTheBand) {
  MatPtr A = bandFrom(4, 1, 1, 2, kTri, 7.0);
  BandScale(-0.5, A.get());
  AddIdentity(A.get());
  for (long j = 0; j < 4; j++)
    for (long i = std::max(0L, j - 1); i <= std::min(3L, j + 1); i++)
      EXPECT_EQ(BAND_ELEM(A.get(), i, j), -0.5 * kTri[i * 4 + j] + (i == j ? 1.0 : 0.0));
  expectFillRoom(A.get(), 7.0);

  bandAddIdentity(A->cols, 2, A->s_mu);
  EXPECT_EQ(BAND_ELEM(A.get(), 1, 1), 0.0);   // -0.5 * 4 + 1 + 1
  EXPECT_EQ(BAND_ELEM(A.get(), 2, 2), -2.5);  // third column untouched
}

TEST(BandUtilities, CopyBetweenDifferentStorageBandwidths) {
  MatPtr A = bandFrom(4, 1, 1, 1, kTri);
  MatPtr B = bandFrom(4, 1, 1, 2, Values(16, 0.0), -1.0);
  BandCopy(A.get(), B.get(), 1, 1);
  for (long j = 0; j < 4; j++)
    for (long i = std::max(0L, j - 1); i <= std::min(3L, j + 1); i++)
      EXPECT_EQ(BAND_ELEM(B.get(), i, j), kTri[i * 4 + j]) << "(" << i << ", " << j << ")";
  expectFillRoom(B.get(), -1.0);

  // Only the diagonal and the sub-diagonal: the super-diagonal stays.
  MatPtr C = bandFrom(4, 1, 1, 2, Values(16, 0.0), -1.0);
  BandCopy(A.get(), C.get(), 0, 1);
  EXPECT_EQ(BAND_ELEM(C.get(), 1, 1), 4.0);
  EXPECT_EQ(BAND_ELEM(C.get(), 2, 1), 6.0);
  EXPECT_EQ(BAND_ELEM(C.get(), 0, 1), 0.0);
}

TEST(BandUtilities, PrintLeavesBlankCellsLeftOfTheBand) {
  MatPtr A = bandFrom(3, 1, 1, 2, {1, 2, 0, 3, 4, 5, 0, 6, 7});
  EXPECT_EQ(hxtest::PrintedMat(A.get()),
            "\n"
            "           1             2  \n"
            "           3             4             5  \n"
            "                         6             7  \n"
            "\n");
}

}  // namespace
