/*
 * Tests of the one-pass column operations of a history: the serial kernels
 * against the column loops of N_VLinearSum on random data, bit for bit, for
 * every order and for lengths below, at and across the block size; and the
 * dispatch, which must refuse (and touch nothing) when a column lacks the
 * operation or the added vector is one of the columns.
 */
#include "nvector/nvector_serial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/hx_test_util.h"

namespace {

using hxtest::Vec;

constexpr int kMaxOrder = 12;

/* q+1 columns (q up to one above the highest order) and one more vector of random values over many exponents. */
struct Columns {
  std::vector<Vec> owned;
  N_Vector zn[kMaxOrder + 2] = {};
  Vec x;

  Columns(int q, long n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-30, 30);
    auto fill = [&](N_Vector v) {
      for (long i = 0; i < n; ++i) NV_Ith_S(v, i) = std::ldexp(mant(gen), expo(gen));
    };
    for (int j = 0; j <= q; ++j) {
      owned.push_back(hxtest::NewVec(n));
      zn[j] = owned.back().get();
      fill(zn[j]);
    }
    x = hxtest::NewVec(n);
    fill(x.get());
  }
};

bool sameBits(N_Vector a, N_Vector b) {
  return NV_LENGTH_S(a) == NV_LENGTH_S(b) &&
         std::memcmp(NV_DATA_S(a), NV_DATA_S(b), sizeof(realtype) * NV_LENGTH_S(a)) == 0;
}

void expectSameColumns(const Columns &got, const Columns &want, int q) {
  for (int j = 0; j <= q; ++j) EXPECT_TRUE(sameBits(got.zn[j], want.zn[j])) << "column " << j;
}

void pascalByColumns(int q, realtype sign, N_Vector *zn) {
  for (int k = 1; k <= q; k++)
    for (int j = q; j >= k; j--) N_VLinearSum(1.0, zn[j - 1], sign, zn[j], zn[j - 1]);
}

/* Coefficients with the special values 1 and -1 among ordinary ones. */
std::vector<realtype> coefficients(int q) {
  std::vector<realtype> l(q + 1);
  for (int j = 0; j <= q; ++j) l[j] = (j % 3 == 0) ? 1.0 : (j % 3 == 1) ? -1.0 : 0.1 * j - 0.37;
  return l;
}

/* Odd lengths: one element, below a block, just across one, several blocks. */
const long kLengths[] = {1, 7, 511, 513, 1025, 2047, 4097};

TEST(HistoryColumns, PascalSumAndInverseMatchColumnLoopsBitForBit) {
  for (long n : kLengths)
    for (int q = 1; q <= kMaxOrder; ++q)
      for (booleantype inverse : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " q " << q << " inverse " << inverse);
        Columns fused(q, n, 17u * q + n), loops(q, n, 17u * q + n);
        ASSERT_TRUE(N_VPascalSum(q, inverse, fused.zn));
        pascalByColumns(q, inverse ? -1.0 : 1.0, loops.zn);
        expectSameColumns(fused, loops, q);
      }
}

TEST(HistoryColumns, ScaleAddColumnsMatchesColumnLoopsBitForBit) {
  for (long n : kLengths)
    for (int q = 1; q <= kMaxOrder; ++q) {
      SCOPED_TRACE(testing::Message() << "n " << n << " q " << q);
      Columns fused(q, n, 31u * q + n), loops(q, n, 31u * q + n);
      const std::vector<realtype> l = coefficients(q);
      ASSERT_TRUE(N_VScaleAddColumns(q, l.data(), fused.x.get(), fused.zn));
      for (int j = 0; j <= q; j++) N_VLinearSum(l[j], loops.x.get(), 1.0, loops.zn[j], loops.zn[j]);
      expectSameColumns(fused, loops, q);
    }
}

TEST(HistoryColumns, PredictionThenRestorationGivesBackTheColumnsOfTheLoops) {
  /* The integrator restores after a failed step: both directions in turn. */
  const int q = 5;
  const long n = 1537;
  Columns fused(q, n, 5u), loops(q, n, 5u);
  ASSERT_TRUE(N_VPascalSum(q, 0, fused.zn));
  ASSERT_TRUE(N_VPascalSum(q, 1, fused.zn));
  pascalByColumns(q, 1.0, loops.zn);
  pascalByColumns(q, -1.0, loops.zn);
  expectSameColumns(fused, loops, q);
}

/* Refusals: 0 is returned and no column changes, so the caller's column
 * loops start from the same data. */
TEST(HistoryColumns, RefusedWhenAColumnLacksTheOperationOrXIsAColumn) {
  const int q = 3;
  const long n = 9;
  const std::vector<realtype> l = coefficients(q);
  struct Case {
    const char *what;
    int column;       /* column whose slots are cleared, or -1 */
    bool xIsColumn;   /* add zn[2] to the columns */
  };
  const Case cases[] = {{"last column lacks them", q, false},
                        {"first column lacks them", 0, false},
                        {"x is a column", -1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Columns got(q, n, 3u), want(q, n, 3u);
    if (c.column >= 0) {
      got.zn[c.column]->ops->nvpascalsum = nullptr;
      got.zn[c.column]->ops->nvscaleaddcolumns = nullptr;
      EXPECT_FALSE(N_VPascalSum(q, 0, got.zn));
    }
    N_Vector x = c.xIsColumn ? got.zn[2] : got.x.get();
    EXPECT_FALSE(N_VScaleAddColumns(q, l.data(), x, got.zn));
    expectSameColumns(got, want, q);
  }
}

TEST(HistoryColumns, PascalSumRefusedAboveTheHighestOrder) {
  const int q = kMaxOrder + 1;
  Columns got(q, 5, 4u), want(q, 5, 4u);
  EXPECT_FALSE(N_VPascalSum(q, 0, got.zn));
  expectSameColumns(got, want, q);
}

TEST(HistoryColumns, RefusedWhenXLacksTheOperation) {
  const int q = 2;
  Columns got(q, 5, 8u), want(q, 5, 8u);
  got.x->ops->nvscaleaddcolumns = nullptr;
  const std::vector<realtype> l = coefficients(q);
  EXPECT_FALSE(N_VScaleAddColumns(q, l.data(), got.x.get(), got.zn));
  expectSameColumns(got, want, q);
}

}  // namespace
