// Gram-Schmidt and Hessenberg QR kernels, checked by the properties of
// their results: the coefficients rebuild the vector, the result is
// orthogonal to the basis, R and the rotations solve the least-squares
// problem that the normal equations solve independently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "quandris/quandris_dense.h"
#include "quandris/quandris_iterative.h"
#include "support/hx_test_util.h"

namespace {

using hxtest::MakeVec;
using hxtest::Vec;
using Values = std::vector<double>;

// Row-pointer storage for a Hessenberg matrix.
struct Rows {
  Rows(int m, int n, double fill = 0.0) : Rows(std::vector<Values>(m, Values(n, fill))) {}
  explicit Rows(std::vector<Values> values) : data(std::move(values)), ptr(data.size())
  {
    for (size_t i = 0; i < data.size(); i++) ptr[i] = data[i].data();
  }
  Rows(const Rows &other) : Rows(other.data) {}
  Rows &operator=(const Rows &) = delete;
  std::vector<Values> data;
  std::vector<double *> ptr;
  double **h() { return ptr.data(); }
};

// Orthonormal basis of R^4 (scaled Hadamard columns) and test vectors.
const Values kBasis[] = {{0.5, 0.5, 0.5, 0.5}, {0.5, -0.5, 0.5, -0.5}, {0.5, 0.5, -0.5, -0.5}};

double dot(const Values &x, const Values &y) {
  double s = 0.0;
  for (size_t i = 0; i < x.size(); i++) s += x[i] * y[i];
  return s;
}

// ------------------------------------------------------- Gram-Schmidt

// Both variants behind one signature.
struct GsVariant {
  const char *name;
  int (*run)(N_Vector *v, double **h, int k, int p, double *norm, N_Vector temp, double *s);
};

int runModified(N_Vector *v, double **h, int k, int p, double *norm, N_Vector, double *) {
  return ModifiedGS(v, h, k, p, norm);
}

const GsVariant kVariants[] = {{"modified", runModified}, {"classical", ClassicalGS}};

class GramSchmidt : public ::testing::TestWithParam<GsVariant> {
 protected:
  // Orthogonalizes vk against the first count basis vectors with window p.
  void Run(const Values &vk, int count, int p)
  {
    owned.clear();
    for (int i = 0; i < count; i++) owned.push_back(MakeVec(kBasis[i]));
    owned.push_back(MakeVec(vk));
    std::vector<N_Vector> v;
    for (auto &o : owned) v.push_back(o.get());
    Vec temp = MakeVec(Values(4, 0.0));
    Values s(4, 0.0);
    ASSERT_EQ(GetParam().run(v.data(), hes.h(), count, p, &norm, temp.get(), s.data()), 0);
    result = hxtest::Values(v[count]);
  }

  std::vector<Vec> owned;
  Rows hes{4, 3, -7.0};  // sentinel -7 marks untouched entries
  double norm = -1.0;
  Values result;
};

TEST_P(GramSchmidt, CoefficientsRebuildTheVectorAndTheRestIsOrthogonal) {
  const Values vk = {1.0, 2.0, -3.0, 0.5};
  Run(vk, 3, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(dot(kBasis[i], result), 0.0, 1e-15) << "basis vector " << i;
    EXPECT_NEAR(hes.data[i][2], dot(kBasis[i], vk), 1e-15);
  }
  for (int c = 0; c < 4; c++) {
    double rebuilt = result[c];
    for (int i = 0; i < 3; i++) rebuilt += hes.data[i][2] * kBasis[i][c];
    EXPECT_NEAR(rebuilt, vk[c], 1e-14) << "component " << c;
  }
  EXPECT_NEAR(norm, std::sqrt(dot(result, result)), 1e-15);
}

TEST_P(GramSchmidt, WindowUsesOnlyTheLastPVectors) {
  Run({1.0, 2.0, -3.0, 0.5}, 3, 1);
  EXPECT_EQ(hes.data[0][2], -7.0);
  EXPECT_EQ(hes.data[1][2], -7.0);
  EXPECT_NEAR(dot(kBasis[2], result), 0.0, 1e-15);
  EXPECT_NE(dot(kBasis[0], result), 0.0);
}

TEST_P(GramSchmidt, FirstVectorOnlyGetsItsNorm) {
  Run({3.0, 0.0, 4.0, 0.0}, 0, 5);
  EXPECT_EQ(norm, 5.0);
  EXPECT_EQ(result, (Values{3.0, 0.0, 4.0, 0.0}));
  for (auto &row : hes.data)
    for (double x : row) EXPECT_EQ(x, -7.0);
}

TEST_P(GramSchmidt, VectorInTheSpanLeavesExactlyNothing) {
  Values vk(4);
  for (int c = 0; c < 4; c++) vk[c] = 4.0 * kBasis[0][c] - 2.0 * kBasis[1][c];
  Run(vk, 2, 2);
  EXPECT_EQ(norm, 0.0);
  EXPECT_EQ(hes.data[0][1], 4.0);
  EXPECT_EQ(hes.data[1][1], -2.0);
}

INSTANTIATE_TEST_SUITE_P(Variants, GramSchmidt, ::testing::ValuesIn(kVariants),
                         [](const auto &info) { return std::string(info.param.name); });

// A vector close to the span: one classical pass leaves rounding noise
// as large as the true remainder; the second pass restores orthogonality.
TEST(ClassicalGramSchmidt, NearlyDependentVectorIsReorthogonalized) {
  const double tiny = 1e-15;
  const Values rest = {0.5, -0.5, -0.5, 0.5};  // unit, orthogonal to the basis
  Values vk(4);
  for (int c = 0; c < 4; c++)
    vk[c] = 0.1 * kBasis[0][c] + 0.7 * kBasis[1][c] + 0.3 * kBasis[2][c] + tiny * rest[c];
  std::vector<Vec> owned;
  std::vector<N_Vector> v;
  for (const Values &bv : kBasis) owned.push_back(MakeVec(bv));
  owned.push_back(MakeVec(vk));
  for (auto &o : owned) v.push_back(o.get());
  Rows hes(4, 3);
  Vec temp = MakeVec(Values(4, 0.0));
  Values s(4, 0.0);
  double norm = 0.0;
  ASSERT_EQ(ClassicalGS(v.data(), hes.h(), 3, 3, &norm, temp.get(), s.data()), 0);
  const Values result = hxtest::Values(v[3]);
  EXPECT_NEAR(norm, tiny, 0.05 * tiny);
  for (int i = 0; i < 3; i++) EXPECT_LT(std::fabs(dot(kBasis[i], result)), 1e-8 * norm) << i;
  EXPECT_NEAR(hes.data[1][2], 0.7, 1e-15);
}

// ------------------------------------------------------- Hessenberg QR

// A well-conditioned (n + 1) by n upper Hessenberg matrix.
Rows hessenberg(int n) {
  Rows h(n + 1, n);
  for (int i = 0; i <= n; i++)
    for (int j = 0; j < n; j++)
      if (i <= j + 1) h.data[i][j] = (i == j ? 3.0 : 0.0) + std::sin(1.0 + i + 2.0 * j);
  return h;
}

// Least-squares solution by the normal equations with the dense Cholesky.
Values normalEquations(const Rows &h, int n, const Values &b) {
  std::vector<Values> cols(n, Values(n, 0.0));
  std::vector<double *> colPtr(n);
  Values rhs(n, 0.0);
  for (int j = 0; j < n; j++) {
    colPtr[j] = cols[j].data();
    for (int i = 0; i < n; i++)
      for (int r = 0; r <= n; r++) cols[j][i] += h.data[r][i] * h.data[r][j];
    for (int r = 0; r <= n; r++) rhs[j] += h.data[r][j] * b[r];
  }
  EXPECT_EQ(densePOTRF(colPtr.data(), n), 0);
  densePOTRS(colPtr.data(), n, rhs.data());
  return rhs;
}

TEST(HessenbergQR, SolvesTheLeastSquaresProblem) {
  const int n = 6;
  const Rows original = hessenberg(n);
  Rows h = original;
  Values q(2 * n), b(n + 1);
  for (int i = 0; i <= n; i++) b[i] = std::cos(0.7 * i) + (i == 0 ? 2.0 : 0.0);
  const Values expected = normalEquations(original, n, b);

  ASSERT_EQ(QRfact(n, h.h(), q.data(), 0), 0);
  Values y = b;
  ASSERT_EQ(QRsol(n, h.h(), q.data(), y.data()), 0);
  for (int j = 0; j < n; j++) EXPECT_NEAR(y[j], expected[j], 1e-12) << "entry " << j;

  // b[n] carries the residual norm of the least-squares solution.
  double r2 = 0.0;
  for (int i = 0; i <= n; i++) {
    double r = b[i];
    for (int j = 0; j < n; j++) r -= original.data[i][j] * y[j];
    r2 += r * r;
  }
  EXPECT_NEAR(std::fabs(y[n]), std::sqrt(r2), 1e-13);
  for (int k = 0; k < n; k++) EXPECT_NEAR(q[2 * k] * q[2 * k] + q[2 * k + 1] * q[2 * k + 1], 1.0, 1e-15);
}

TEST(HessenbergQR, ColumnByColumnUpdateEqualsTheFullFactorization) {
  const int n = 5;
  Rows full = hessenberg(n), step = hessenberg(n);
  Values qFull(2 * n), qStep(2 * n);
  ASSERT_EQ(QRfact(n, full.h(), qFull.data(), 0), 0);
  for (int k = 1; k <= n; k++) ASSERT_EQ(QRfact(k, step.h(), qStep.data(), k - 1), 0);
  EXPECT_EQ(qStep, qFull);
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) EXPECT_EQ(step.data[i][j], full.data[i][j]) << i << "," << j;
}

struct RotationCase {
  const char *name;
  double a, b;
};

const RotationCase kRotations[] = {
    {"zero_below", -3.0, 0.0}, {"zero_diagonal", 0.0, 2.0}, {"below_larger", 1.0, -2.0},
    {"diagonal_larger", 2.0, 1.0}, {"equal", -1.5, -1.5}, {"huge", 1e300, 3e300}};

class GivensRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(GivensRotation, AnnihilatesTheSubdiagonalWithAUnitRotation) {
  const RotationCase &rc = GetParam();
  Rows h(2, 1);
  h.data[0][0] = rc.a;
  h.data[1][0] = rc.b;
  double q[2];
  ASSERT_EQ(QRfact(1, h.h(), q, 0), 0);
  const double c = q[0], s = q[1];
  EXPECT_NEAR(c * c + s * s, 1.0, 1e-15);
  const double scale = std::fabs(rc.a) + std::fabs(rc.b);
  EXPECT_NEAR((s * rc.a + c * rc.b) / scale, 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(h.data[0][0]) / scale, std::hypot(rc.a / scale, rc.b / scale), 1e-15);
  if (rc.b == 0.0) {
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(h.data[0][0], rc.a);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GivensRotation, ::testing::ValuesIn(kRotations),
                         [](const auto &info) { return std::string(info.param.name); });

// Singular R: a column with nothing on and below the diagonal after the
// rotations. The last such column is the one reported.
TEST(HessenbergQR, ZeroDiagonalIsReportedByItsColumn) {
  Rows h({{0.0, 1.0, 2.0}, {0.0, 0.0, 1.0}, {0.0, 0.0, 3.0}, {0.0, 0.0, 1.0}});
  Values q(6);
  EXPECT_EQ(QRfact(3, h.h(), q.data(), 0), 2);

  Rows first(2, 1);
  Values q1(2);
  EXPECT_EQ(QRfact(1, first.h(), q1.data(), 0), 1);
}

// Upper triangular columns need no rotation; a new last column with
// nothing on and below the diagonal makes R singular in its last column.
TEST(HessenbergQR, UpdateModeReportsN) {
  Rows h({{1.0, 2.0, 5.0}, {0.0, 3.0, 6.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});
  Values q(6);
  ASSERT_EQ(QRfact(2, h.h(), q.data(), 0), 0);
  EXPECT_EQ(QRfact(3, h.h(), q.data(), 2), 3);
}

TEST(HessenbergQR, SolveReportsTheZeroDiagonalRow) {
  Rows h({{2.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}});
  Values q = {1.0, 0.0, 1.0, 0.0};
  Values b = {1.0, 1.0, 0.0};
  EXPECT_EQ(QRsol(2, h.h(), q.data(), b.data()), 2);
}

}  // namespace
