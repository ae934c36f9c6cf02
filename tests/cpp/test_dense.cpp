// Dense matrices: constructors and arrays, utilities, printing, and the LU,
// Cholesky and QR kernels checked by the properties of their results
// (P A = L U, A = L L^T, Q orthonormal with Q R = A, residuals of solves).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quandris/quandris_dense.h"
#include "quandris/quandris_direct.h"

#include "support/hx_test_util.h"

namespace {

using Values = std::vector<double>;

using MatPtr = hxtest::Mat;

// An m by n dense matrix filled from row-major values.
MatPtr denseFrom(long m, long n, const Values &rowMajor) {
  // Entry (i, j) is taken from index i * n + j, so in a 2 by 3 matrix entry (1, 2) is rowMajor[5].
  // The write goes through DENSE_ELEM, which keeps the tests independent of how the matrix stores
  // its columns.
  MatPtr A(NewDenseMat(m, n));
  for (long i = 0; i < m; i++)
    for (long j = 0; j < n; j++) DENSE_ELEM(A.get(), i, j) = rowMajor[i * n + j];
  return A;
}

// Gives the scale for the tolerances below. It starts at zero, so an empty vector yields 0.
double maxAbs(const Values &v) {
  double r = 0.0;
  for (double x : v) r = std::fmax(r, std::fabs(x));
  return r;
}

// b = A x for a square row-major A.
Values multiply(long n, const Values &rowMajor, const Values &x) {
  Values b(n, 0.0);
  for (long i = 0; i < n; i++)
    for (long j = 0; j < n; j++) b[i] += rowMajor[i * n + j] * x[j];
  return b;
}

// Signs alternate and sizes grow, for n = 4: 1, -1.5, 2, -2.5. No two entries are equal, so a
// solve that mixes up rows cannot pass by accident.
Values knownSolution(long n) {
  Values x(n);
  for (long i = 0; i < n; i++) x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.5 * i);
  return x;
}

// The size check must come first because the loop indexes both vectors by the length of actual. A
// failed ASSERT leaves only this helper, not the test that called it.
void expectNear(const Values &actual, const Values &expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(actual[i], expected[i], tol) << "entry " << i;
}

// ---------------------------------------------------------------- LU

struct LuCase {
  const char *name;
  // The checks walk over n pivots and swap row k for each, so m must be at least n.
  long m, n;
  Values a;              // row-major
  std::vector<long> pivots;  // expected pivot rows, empty: not checked
};

// Kept as an object of its own because the layer test uses it too. It has to stand before
// kLuCases, which copies it: namespace-scope objects of one source file are initialized in the
// order of their definitions.
const LuCase kGeneral4x4 = {
    "general_4x4", 4, 4, {1, 2, 3, 4, 2, -1, 0, 3, 4, 1, -2, 1, 3, 3, 1, -1}, {}};

// Pivot rows are 0-based and p[k] == k means no interchange. In larger_row_below, -3 wins column
// 0, so p[0] = 1; after elimination column 1 holds 2 + 1/3 in row 1 and -1 + 2/3 in row 2, so row
// 1 stays. In tie_keeps_upper_row, 2, -2 and 2 have equal size and the first one is kept.
const LuCase kLuCases[] = {
    {"one_by_one", 1, 1, {4.0}, {0}},
    {"zero_leading_entry", 2, 2, {0.0, 1.0, 2.0, 3.0}, {1, 1}},
    {"tie_keeps_upper_row", 3, 3, {2, 1, 1, -2, 3, 1, 2, 1, 4}, {0, 1, 2}},
    {"larger_row_below", 3, 3, {1, 2, 0, -3, 1, 2, 2, -1, 5}, {1, 1, 2}},
    {"zero_in_pivot_row", 3, 3, {4, 0, 1, 1, 3, 0, 2, 0, 5}, {0, 1, 2}},
    kGeneral4x4,
    {"graded_5x5", 5, 5, {1e-3, 2, 0, 1, 0, 3, 1e-4, 1, 0, 2, 0, 4, 5, 1e-2, 1,
                          1, 0, 2, 6, 3, 2, 1, 0, 1, 7}, {}},
};

// More rows than columns: factored, not solved.
const LuCase kTallCase = {"tall_4x2", 4, 2, {1, 2, 3, 4, 5, 6, 7, 9}, {3, 3}};

// Factors A in place and checks P A = L U, the interchanges of p applied
// in the order they were recorded.
void expectFactorsReproduce(const LuCase &c) {
  MatPtr A = denseFrom(c.m, c.n, c.a);
  // No row has index -1, so a pivot that was not recorded differs from the expected list.
  std::vector<long> p(c.n, -1);
  ASSERT_EQ(DenseGETRF(A.get(), p.data()), 0);
  if (!c.pivots.empty()) {
    EXPECT_EQ(p, c.pivots);
  }

  // The interchanges build on each other and must run with k rising. For the tall case p = {3, 3}
  // swaps rows 0 and 3, then rows 1 and 3, which leaves the original rows in the order 3, 0, 2, 1.
  Values pa = c.a;
  for (long k = 0; k < c.n; k++)
    for (long j = 0; j < c.n; j++) std::swap(pa[k * c.n + j], pa[p[k] * c.n + j]);

  // Rounding errors grow with the size of the entries, so the bound is relative to the largest
  // one.
  const double tol = 1e-13 * maxAbs(c.a);
  for (long i = 0; i < c.m; i++) {
    for (long j = 0; j < c.n; j++) {
      double lu = 0.0;  // (L U)(i, j), L unit lower trapezoidal, U upper
      // L is zero right of its diagonal and U is zero below its own, so terms past min(i, j)
      // vanish. The unit diagonal of L is not stored: at k == i the array holds an entry of U,
      // hence the literal 1.0.
      for (long k = 0; k <= std::min(i, j); k++) {
        const double l_ik = (k == i) ? 1.0 : DENSE_ELEM(A.get(), i, k);
        lu += l_ik * DENSE_ELEM(A.get(), k, j);
      }
      EXPECT_NEAR(lu, pa[i * c.n + j], tol) << "(" << i << ", " << j << ")";
    }
  }
}

// The solve test builds an n by n matrix from its case, so every case of this suite must be
// square. The tall case therefore runs in a separate test.
class DenseLu : public ::testing::TestWithParam<LuCase> {};

TEST_P(DenseLu, FactorsReproducePermutedMatrix) { expectFactorsReproduce(GetParam()); }

TEST_P(DenseLu, SolveRecoversKnownSolution) {
  const LuCase &c = GetParam();
  MatPtr A = denseFrom(c.n, c.n, c.a);
  std::vector<long> p(c.n);
  ASSERT_EQ(DenseGETRF(A.get(), p.data()), 0);

  const Values x = knownSolution(c.n);
  // The right-hand side comes from c.a, since A now holds the factors. DenseGETRS then overwrites
  // b with the solution.
  Values b = multiply(c.n, c.a, x);
  DenseGETRS(A.get(), p.data(), b.data());
  expectNear(b, x, 1e-11 * maxAbs(x));
}

// The case name becomes part of the test name, so names must be unique within the table and
// contain no spaces or punctuation other than underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DenseLu, ::testing::ValuesIn(kLuCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DenseLuTall, FactorsReproducePermutedMatrix) { expectFactorsReproduce(kTallCase); }

struct SingularCase {
  const char *name;
  long n;
  Values a;
  long expected;             // 1-based column of the zero pivot
  std::vector<long> pivots;  // pivots recorded up to and including that column
};

// The entries are chosen so that the zero pivot comes out exactly, without rounding. In
// last_pivot_zero the multiplier 2 / 4 = 0.5 turns row 1 into (2, 2); row 2 is (2, 2) as well, so
// the last pivot is 2 - 2 = 0 and column 3 is reported.
const SingularCase kSingularCases[] = {
    {"zero_1x1", 1, {0.0}, 1, {0}},
    {"zero_first_column", 3, {0, 1, 2, 0, 3, 4, 0, 5, 7}, 1, {0}},
    {"second_column_vanishes", 3, {1, 1, 1, 2, 2, 3, 1, 1, 5}, 2, {1, 1}},
    {"last_pivot_zero", 3, {4, 2, 6, 2, 3, 5, 0, 2, 2}, 3, {0, 1, 2}},
};

class DenseLuSingular : public ::testing::TestWithParam<SingularCase> {};

TEST_P(DenseLuSingular, ReportsColumnOfZeroPivot) {
  const SingularCase &c = GetParam();
  MatPtr A = denseFrom(c.n, c.n, c.a);
  std::vector<long> p(c.n, -1);
  EXPECT_EQ(DenseGETRF(A.get(), p.data()), c.expected);
  // Only the pivots up to the failing column are compared; later entries of p are left open.
  for (size_t k = 0; k < c.pivots.size(); k++) EXPECT_EQ(p[k], c.pivots[k]) << "pivot " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, DenseLuSingular, ::testing::ValuesIn(kSingularCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A bare column array holding a copy of A, or none; the caller destroys it.
realtype **columnArrayOf(DlsMat A) {
  realtype **a = newDenseMat(A->M, A->N);
  if (a != nullptr) denseCopy(A->cols, a, A->M, A->N);
  return a;
}

// The record functions must hand over cols, M and N unchanged: a tall
// matrix shows a swap of M and N, a solve shows a wrong order.
TEST(DenseLayers, RecordAndColumnArrayGiveIdenticalResults) {
  const LuCase &tall = kTallCase;
  MatPtr A = denseFrom(tall.m, tall.n, tall.a);
  realtype **a = columnArrayOf(A.get());
  ASSERT_NE(a, nullptr);
  std::vector<long> pA(tall.n), pa(tall.n);
  // Results are compared for exact equality, not within a tolerance: both entry points should do
  // the same arithmetic in the same order.
  EXPECT_EQ(DenseGETRF(A.get(), pA.data()), denseGETRF(a, tall.m, tall.n, pa.data()));
  EXPECT_EQ(pA, pa);
  for (long j = 0; j < tall.n; j++)
    for (long i = 0; i < tall.m; i++) EXPECT_EQ(DENSE_ELEM(A.get(), i, j), a[j][i]);
  // Unlike A, which its MatPtr releases, the bare array has no owner and must be destroyed by
  // hand.
  destroyMat(a);

  const LuCase &sq = kGeneral4x4;
  MatPtr S = denseFrom(sq.n, sq.n, sq.a);
  realtype **s = columnArrayOf(S.get());
  ASSERT_NE(s, nullptr);
  std::vector<long> pS(sq.n), ps(sq.n);
  ASSERT_EQ(DenseGETRF(S.get(), pS.data()), 0);
  ASSERT_EQ(denseGETRF(s, sq.n, sq.n, ps.data()), 0);
  // No known solution is needed here, as the two solves are only compared with each other. Both
  // start from the same right-hand side because each overwrites its own.
  Values bS = {1, 2, 3, 4}, bs = bS;
  DenseGETRS(S.get(), pS.data(), bS.data());
  denseGETRS(s, sq.n, ps.data(), bs.data());
  EXPECT_EQ(bS, bs);
  destroyMat(s);
}

// ---------------------------------------------------------------- Cholesky

struct CholeskyCase {
  const char *name;
  long n;
  Values a;  // symmetric, row-major
};

const CholeskyCase kCholeskyCases[] = {
    {"one_by_one", 1, {4.0}},
    {"two_by_two", 2, {4, 2, 2, 5}},
    {"three_by_three", 3, {4, 2, -2, 2, 10, 1, -2, 1, 6}},
    {"four_by_four", 4, {6, 1, 2, 0, 1, 5, 1, 1, 2, 1, 7, 2, 0, 1, 2, 8}},
};

// Only the lower triangle is given; the strict upper triangle holds NaN,
// which would spread into the results if either kernel read it.
MatPtr lowerTriangleFrom(long n, const Values &a) {
  MatPtr A = denseFrom(n, n, a);
  // Column 0 has nothing above the diagonal, so the loop starts at column 1.
  for (long j = 1; j < n; j++)
    for (long i = 0; i < j; i++) DENSE_ELEM(A.get(), i, j) = NAN;
  return A;
}

class DenseCholesky : public ::testing::TestWithParam<CholeskyCase> {};

TEST_P(DenseCholesky, FactorReproducesMatrixAndSolves) {
  const CholeskyCase &c = GetParam();
  MatPtr A = lowerTriangleFrom(c.n, c.a);
  ASSERT_EQ(DensePOTRF(A.get()), 0);

  const double tol = 1e-13 * maxAbs(c.a);
  for (long i = 0; i < c.n; i++) {
    for (long j = 0; j <= i; j++) {
      double llt = 0.0;
      // The sum stops at k = j because L is zero above its diagonal; going further would read the
      // NaN entries. For two_by_two, L has rows (2) and (1, 2), and entry (1, 1) gives 1 * 1 + 2 *
      // 2 = 5.
      for (long k = 0; k <= j; k++) llt += DENSE_ELEM(A.get(), i, k) * DENSE_ELEM(A.get(), j, k);
      EXPECT_NEAR(llt, c.a[i * c.n + j], tol) << "(" << i << ", " << j << ")";
    }
    // NaN still in place shows that the factorization did not write to the upper triangle either.
    for (long j = i + 1; j < c.n; j++) EXPECT_TRUE(std::isnan(DENSE_ELEM(A.get(), i, j)));
  }

  const Values x = knownSolution(c.n);
  // The product needs the full symmetric matrix, so it uses c.a and not A, whose upper triangle is
  // NaN.
  Values b = multiply(c.n, c.a, x);
  DensePOTRS(A.get(), b.data());
  expectNear(b, x, 1e-12 * maxAbs(x));
}

INSTANTIATE_TEST_SUITE_P(Cases, DenseCholesky, ::testing::ValuesIn(kCholeskyCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct NotDefiniteCase {
  const char *name;
  long n;
  Values a;
  long expected;  // 1-based column of the non-positive pivot
};

// A zero pivot counts as failure just like a negative one. For semidefinite the second pivot is 4
// - 2 * 2 = 0, for indefinite 3 - 2 * 2 = -1, and for vanishing_middle_pivot 1 - (2 / 2)^2 = 0;
// all three report column 2.
const NotDefiniteCase kNotDefiniteCases[] = {
    {"zero_1x1", 1, {0.0}, 1},
    {"negative_1x1", 1, {-1.0}, 1},
    {"semidefinite", 2, {1, 2, 2, 4}, 2},
    {"indefinite", 2, {1, 2, 2, 3}, 2},
    {"vanishing_middle_pivot", 3, {4, 2, 0, 2, 1, 3, 0, 3, 5}, 2},
    {"negative_last_pivot", 3, {1, 0, 0, 0, 2, 0, 0, 0, -3}, 3},
};

class DenseCholeskyFailure : public ::testing::TestWithParam<NotDefiniteCase> {};

TEST_P(DenseCholeskyFailure, ReportsColumnOfBadPivot) {
  const NotDefiniteCase &c = GetParam();
  MatPtr A = lowerTriangleFrom(c.n, c.a);
  EXPECT_EQ(DensePOTRF(A.get()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DenseCholeskyFailure, ::testing::ValuesIn(kNotDefiniteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DenseCholeskyFailure, StopsWithEarlierColumnsFactoredAndPivotUpdated) {
  MatPtr A = lowerTriangleFrom(2, {4, 2, 2, 1});
  EXPECT_EQ(DensePOTRF(A.get()), 2);
  EXPECT_EQ(DENSE_ELEM(A.get(), 0, 0), 2.0);  // sqrt(4)
  EXPECT_EQ(DENSE_ELEM(A.get(), 1, 0), 1.0);  // 2 / 2
  EXPECT_EQ(DENSE_ELEM(A.get(), 1, 1), 0.0);  // 1 - 1 * 1, not scaled
}

// ---------------------------------------------------------------- QR

struct QrCase {
  const char *name;
  long m, n;
  Values a;  // row-major
};

// Columns whose entries below the diagonal are already zero.
const QrCase kReducedFirstColumn = {"first_column_already_reduced", 3, 2, {3, 1, 0, 2, 0, 5}};
// With nothing to eliminate below it, the -3 keeps its sign. This is the case that forbids
// expecting a positive diagonal in every column.
const QrCase kReducedNegativeColumn = {"reduced_negative_column", 3, 2, {-3, 1, 0, 2, 0, 1}};

const QrCase kQrCases[] = {
    {"one_by_one", 1, 1, {5.0}},
    {"square_positive_diagonal", 3, 3, {12, -51, 4, 6, 167, -68, -4, 24, -41}},
    {"negative_diagonal", 3, 2, {-2, 1, 1, 3, 2, 0}},
    {"tall_4x2", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
    kReducedFirstColumn,
    kReducedNegativeColumn,
};

class DenseQr : public ::testing::TestWithParam<QrCase> {};

// Column k of Q R is Q applied to column k of R (n entries, zero below k),
// so ORMQR both rebuilds A and, applied to unit vectors, gives the first
// n columns of Q.
TEST_P(DenseQr, QIsOrthonormalAndQRReproducesMatrix) {
  const QrCase &c = GetParam();
  MatPtr A = denseFrom(c.m, c.n, c.a);
  Values beta(c.n), work(c.m);
  ASSERT_EQ(DenseGEQRF(A.get(), beta.data(), work.data()), 0);

  // A reflector maps its column onto +norm times the first unit vector.
  for (long j = 0; j < c.n; j++) {
    // A zero beta marks an identity reflector, which leaves the diagonal entry as it was, possibly
    // negative.
    if (beta[j] != 0.0) {
      EXPECT_GT(DENSE_ELEM(A.get(), j, j), 0.0) << "column " << j;
    }
  }

  const double tol = 1e-13 * maxAbs(c.a);
  for (long k = 0; k < c.n; k++) {
    Values rk(c.n, 0.0);
    // Only the entries down to the diagonal belong to R. The rest of rk must stay zero, as what A
    // holds below its diagonal is not part of R.
    for (long i = 0; i <= k; i++) rk[i] = DENSE_ELEM(A.get(), i, k);
    Values qrk(c.m, NAN);  // ORMQR must set every entry
    ASSERT_EQ(DenseORMQR(A.get(), beta.data(), rk.data(), qrk.data(), work.data()), 0);
    for (long i = 0; i < c.m; i++) EXPECT_NEAR(qrk[i], c.a[i * c.n + k], tol) << "(" << i << ", " << k << ")";
  }

  std::vector<Values> q(c.n, Values(c.m, NAN));
  for (long k = 0; k < c.n; k++) {
    Values e(c.n, 0.0);
    e[k] = 1.0;
    DenseORMQR(A.get(), beta.data(), e.data(), q[k].data(), work.data());
  }
  for (long k = 0; k < c.n; k++) {
    // The dot product is symmetric, so l <= k covers each pair once, with l == k checking unit
    // length. The tolerance is absolute because the columns of Q have length one whatever the
    // scale of A.
    for (long l = 0; l <= k; l++) {
      double dot = 0.0;
      for (long i = 0; i < c.m; i++) dot += q[k][i] * q[l][i];
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-14) << "columns " << k << ", " << l;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DenseQr, ::testing::ValuesIn(kQrCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DenseQrReduced, ColumnWithNothingBelowDiagonalGetsIdentityReflector) {
  for (const QrCase &c : {kReducedFirstColumn, kReducedNegativeColumn}) {
    MatPtr A = denseFrom(c.m, c.n, c.a);
    // Starting beta at -1 makes sure that the zero expected below was really written.
    Values beta(c.n, -1.0), work(c.m);
    DenseGEQRF(A.get(), beta.data(), work.data());
    EXPECT_EQ(beta[0], 0.0) << c.name;
    // Index i * c.n picks column 0 of row i. The column must come back bit for bit, including the
    // -3 of the negative case.
    for (long i = 0; i < c.m; i++) EXPECT_EQ(DENSE_ELEM(A.get(), i, 0), c.a[i * c.n]) << c.name;
    EXPECT_NE(beta[c.n - 1], 0.0) << c.name << ": the last column still has an entry below";
  }
}

// ---------------------------------------------------------------- records and arrays

TEST(DenseRecord, ConstructorSetsShapeAndColumnPointers) {
  MatPtr A(NewDenseMat(3, 2));
  ASSERT_NE(A, nullptr);
  hxtest::ExpectRecordLayout(A.get(), DLS_DENSE, 3, 2, 3, 6);

  realtype **a = newDenseMat(3, 2);
  ASSERT_NE(a, nullptr);
  // The columns lie one after another in one block, so column 1 starts M = 3 entries after column
  // 0. Swapped dimensions would give a distance of 2.
  EXPECT_EQ(a[1], a[0] + 3);
  destroyMat(a);
}

TEST(DenseRecord, BadDimensionsGiveNull) {
  // The last pair has valid dimensions, but their product does not fit in a long.
  const long sizes[][2] = {{0, 3}, {3, 0}, {-1, 2}, {2, -1}, {LONG_MAX, 2}};
  for (const auto &s : sizes) {
    DlsMat A = NewDenseMat(s[0], s[1]);
    EXPECT_EQ(A, nullptr) << s[0] << " by " << s[1];
    // The pointer is expected to be null here, so the destroy functions must accept null.
    DestroyMat(A);
    realtype **a = newDenseMat(s[0], s[1]);
    EXPECT_EQ(a, nullptr) << s[0] << " by " << s[1];
    destroyMat(a);
  }
}

TEST(Arrays, NonPositiveOrUnrepresentableLengthsGiveNull) {
  // LONG_MAX is positive but, where long is as wide as size_t, the size in bytes of such an array
  // cannot be represented.
  for (long n : {0L, -1L, LONG_MAX}) {
    EXPECT_EQ(NewIntArray(n), nullptr) << n;
    EXPECT_EQ(NewLintArray(n), nullptr) << n;
    EXPECT_EQ(NewRealArray(n), nullptr) << n;
    EXPECT_EQ(newIntArray(n), nullptr) << n;
    EXPECT_EQ(newLintArray(n), nullptr) << n;
    EXPECT_EQ(newRealArray(n), nullptr) << n;
  }
}

TEST(Arrays, PositiveLengthsGiveUsableArrays) {
  int *i = NewIntArray(4);
  long *l = NewLintArray(4);
  realtype *r = NewRealArray(4);
  ASSERT_TRUE(i != nullptr && l != nullptr && r != nullptr);
  // Index 3 is the last element of each array, so the full requested length is used.
  i[3] = 7;
  l[3] = 8;
  r[3] = 9.5;
  EXPECT_EQ(i[3] + l[3] + r[3], 24.5);
  DestroyArray(i);
  DestroyArray(l);
  DestroyArray(r);

  realtype *v = newRealArray(1);
  ASSERT_NE(v, nullptr);
  v[0] = 1.0;
  destroyArray(v);
}

// ---------------------------------------------------------------- utilities

const Values k2x3 = {1, -2.5, 1e-7, 0, 3, 1234567};

TEST(DenseUtilities, CopyAndScaleCoverEveryEntry) {
  MatPtr A = denseFrom(2, 3, k2x3);
  // An entry that the copy missed would stay NaN through the scaling and fail, since NaN equals
  // nothing. Exact comparison is fine because multiplying by -2 does not round here.
  MatPtr B = denseFrom(2, 3, Values(6, NAN));
  DenseCopy(A.get(), B.get());
  DenseScale(-2.0, B.get());
  for (long i = 0; i < 2; i++)
    for (long j = 0; j < 3; j++) EXPECT_EQ(DENSE_ELEM(B.get(), i, j), -2.0 * k2x3[i * 3 + j]);
  EXPECT_EQ(DENSE_ELEM(A.get(), 1, 2), 1234567.0);  // the source stays
}

TEST(DenseUtilities, AddIdentityAndSetToZero) {
  MatPtr A = denseFrom(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  AddIdentity(A.get());
  const Values plusI = {2, 2, 3, 4, 6, 6, 7, 8, 10};
  for (long i = 0; i < 3; i++)
    for (long j = 0; j < 3; j++) EXPECT_EQ(DENSE_ELEM(A.get(), i, j), plusI[i * 3 + j]);

  // The order 2 limits the change to the leading 2 by 2 block: entry (1, 1) goes from 6 to 7 while
  // entry (2, 2) stays at 10.
  denseAddIdentity(A->cols, 2);
  EXPECT_EQ(DENSE_ELEM(A.get(), 1, 1), 7.0);
  EXPECT_EQ(DENSE_ELEM(A.get(), 2, 2), 10.0);

  SetToZero(A.get());
  for (long i = 0; i < 3; i++)
    for (long j = 0; j < 3; j++) EXPECT_EQ(DENSE_ELEM(A.get(), i, j), 0.0);
}

TEST(DenseUtilities, PrintWritesRowsInFixedWidthCells) {
  MatPtr A = denseFrom(2, 3, k2x3);
  // Each number is right-aligned in 12 characters and followed by two spaces, also at the end of a
  // row. Six significant digits are kept, so 1234567 prints as 1.23457e+06.
  EXPECT_EQ(hxtest::PrintedMat(A.get()),
            "\n"
            "           1          -2.5         1e-07  \n"
            "           0             3   1.23457e+06  \n"
            "\n");
}

TEST(DenseUtilities, RecordOfUnknownTypeIsLeftAlone) {
  MatPtr A = denseFrom(2, 2, {1, 2, 3, 4});
  A->type = 3;
  // Capture has to begin before PrintMat runs. The diagonal checks then cover the other two calls:
  // adding the identity alone would leave 2 and 5, and zeroing would leave 0.
  testing::internal::CaptureStdout();
  PrintMat(A.get());
  AddIdentity(A.get());
  SetToZero(A.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(DENSE_ELEM(A.get(), 0, 0), 1.0);
  EXPECT_EQ(DENSE_ELEM(A.get(), 1, 1), 4.0);
}

}  // namespace
