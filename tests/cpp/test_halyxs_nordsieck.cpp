/*
 * The history array: the method coefficients at constant step size (read
 * by a linear solver, which may look at them), the order decrease applied
 * to a history set by hand, and dense output of the solution and its
 * derivatives over the last step.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

constexpr realtype NA = std::numeric_limits<realtype>::quiet_NaN();

/* Coefficients of the variable-step formulas when the last q steps all
 * had the current step size (and an order change is being prepared). */
struct CoefficientRow {
  int lmm;
  int q;
  realtype l[7];
  realtype tq[6]; /* tq[1..5]; NaN where not checked */
};

const CoefficientRow TABLE[] = {
    {HX_ADAMS, 1, {1, 1}, {0, 1, 1.0 / 2, 1.0 / 12, 1.0 / 5, 1}},
    {HX_ADAMS, 2, {1, 2, 1}, {0, 1, 1.0 / 6, 1.0 / 12, 3.0 / 5, 2}},
    {HX_ADAMS, 3, {1, 12.0 / 5, 9.0 / 5, 2.0 / 5}, {0, 1.0 / 2, 1.0 / 10, 19.0 / 300, 1, 15.0 / 2}},
    {HX_ADAMS, 4, {1, 8.0 / 3, 22.0 / 9, 8.0 / 9, 1.0 / 9}, {0, 1, 19.0 / 270, 1.0 / 20, 27.0 / 19, 36}},
    /* The classical Adams-Moulton Nordsieck vector of order 5,
     * (251/720, 1, 25/24, 35/72, 5/48, 1/120), scaled to l[0] = 1. */
    {HX_ADAMS, 5, {1, 720.0 / 251, 750.0 / 251, 350.0 / 251, 75.0 / 251, 6.0 / 251},
     {0, NA, NA, NA, NA, 1255.0 / 6}},
    {HX_BDF, 1, {1, 1}, {0, 1, 1.0 / 2, 2.0 / 9, 1.0 / 5, 2}},
    {HX_BDF, 2, {1, 3.0 / 2, 1.0 / 2}, {0, 1, 2.0 / 9, 3.0 / 22, 9.0 / 20, 6}},
    {HX_BDF, 3, {1, 11.0 / 6, 1, 1.0 / 6}, {0, 4.0 / 3, 3.0 / 22, 12.0 / 125, 11.0 / 15, 24}},
    {HX_BDF, 4, {1, 25.0 / 12, 35.0 / 24, 5.0 / 12, 1.0 / 24},
     {0, 36.0 / 11, 12.0 / 125, 10.0 / 137, 25.0 / 24, 120}},
    {HX_BDF, 5, {1, 137.0 / 60, 15.0 / 8, 17.0 / 24, 1.0 / 8, 1.0 / 120},
     {0, 288.0 / 25, 10.0 / 137, 20.0 / 343, 137.0 / 100, 720}},
};

bool ConstantSteps(const CoefficientSnapshot &s) {
  if (s.qwait != 1) return false;
  for (int i = 1; i <= s.q; i++)
    if (s.tau[i] != s.h) return false;
  return true;
}

TEST(Coefficients, MatchTheFixedStepFormulasAtEveryOrder) {
  realtype lambda = -1.0;
  Problem p = ProtheroRobinson(&lambda);
  for (int lmm : {HX_ADAMS, HX_BDF}) {
    Integration s = MakeIntegration(p, lmm, HX_NEWTON, 1e-4, 1e-4, Solver::TestDense);
    s.ls->record_coefficients = true;
    realtype t;
    ASSERT_EQ(Halyx(s.mem.get(), 30.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);

    std::map<int, int> checked;
    for (const CoefficientSnapshot &snap : s.ls->snapshots) {
      if (!ConstantSteps(snap)) continue;
      for (const CoefficientRow &row : TABLE) {
        if (row.lmm != lmm || row.q != snap.q) continue;
        checked[snap.q]++;
        for (int i = 0; i <= snap.q; i++)
          EXPECT_NEAR(snap.l[i], row.l[i], 1e-13 * row.l[i]) << "lmm " << lmm << " q " << snap.q
                                                             << " l[" << i << "]";
        for (int i = 1; i <= 5; i++) {
          if (std::isnan(row.tq[i])) continue;
          EXPECT_NEAR(snap.tq[i], row.tq[i], 1e-12 * row.tq[i])
              << "lmm " << lmm << " q " << snap.q << " tq[" << i << "]";
        }
      }
    }
    for (int q = 1; q <= 5; q++) EXPECT_GT(checked[q], 0) << "lmm " << lmm << " order " << q;
  }
}

/* Value and slope of the scaled history polynomial sum_j c[j] x^j, and the
 * size of the terms that make them up (the scale of their rounding). */
struct PolyAt {
  realtype value = 0, slope = 0, value_scale = 0, slope_scale = 0;
};
PolyAt EvalPoly(const std::vector<realtype> &c, realtype x) {
  PolyAt p;
  for (size_t j = 0; j < c.size(); j++) {
    const realtype term = c[j] * std::pow(x, static_cast<double>(j));
    p.value += term;
    p.value_scale += std::fabs(term);
    if (j == 0) continue;
    const realtype dterm = j * c[j] * std::pow(x, static_cast<double>(j) - 1);
    p.slope += dterm;
    p.slope_scale += std::fabs(dterm);
  }
  return p;
}

int ZeroRhs(realtype, N_Vector, N_Vector ydot, void *) {
  N_VConst(0.0, ydot);
  return 0;
}

struct OrderCase {
  int lmm;
  int q;
};

class OrderDecrease : public ::testing::TestWithParam<OrderCase> {};

/* Lowering the order drops the oldest interpolation condition and keeps
 * the others: the value and slope at tn, and at the past points
 * tn - (tau[1] + ... + tau[j]), j = 1..q-2, the slopes (Adams, which
 * interpolates past derivatives) or the values (BDF, past solutions).
 * Regression: the Adams coefficients were built by an upward in-place
 * sweep that reused values already overwritten, which broke these
 * conditions from order 4 on and, after the large step reductions of a
 * failing step, filled the history with garbage. */
TEST_P(OrderDecrease, KeepsTheRemainingInterpolationConditions) {
  const OrderCase c = GetParam();
  Vec y = MakeVec({1.0});
  Mem mem(HalyxCreate(c.lmm, HX_FUNCTIONAL));
  ASSERT_EQ(HalyxInit(mem.get(), ZeroRhs, 0.0, y.get()), HX_SUCCESS);
  HalyxMem m = static_cast<HalyxMem>(mem.get());

  /* Unequal past steps around a current step of 0.5. */
  const realtype tau[] = {0, 0.4, 0.7, 0.3, 0.55, 0.6, 0.45, 0.5, 0.35, 0.42, 0.61, 0.38, 0.52};
  const realtype h = 0.5;
  m->hx_q = c.q;
  m->hx_L = c.q + 1;
  m->hx_h = m->hx_hscale = h;
  for (int i = 1; i <= c.q; i++) m->hx_tau[i] = tau[i];
  std::vector<realtype> before(c.q + 1), after(c.q);
  for (int j = 0; j <= c.q; j++) {
    before[j] = ((j % 2) ? -1.0 : 1.0) / (j + 1);
    At(m->hx_zn[j], 0) = before[j];
  }

  hxAdjustOrder(m, -1);
  for (int j = 0; j < c.q; j++) after[j] = At(m->hx_zn[j], 0);

  /* Rounding is measured against the terms of both polynomials: lowering
   * a high order over unequal steps moves large multiples of zn[q]. */
  const realtype rel = 1e-12;
  PolyAt b = EvalPoly(before, 0.0), a = EvalPoly(after, 0.0);
  EXPECT_NEAR(a.value, b.value, rel * MAX(a.value_scale, b.value_scale));
  EXPECT_NEAR(a.slope, b.slope, rel * MAX(a.slope_scale, b.slope_scale));
  realtype hsum = 0.0;
  for (int j = 1; j <= c.q - 2; j++) {
    hsum += tau[j];
    const realtype x = -hsum / h;
    b = EvalPoly(before, x);
    a = EvalPoly(after, x);
    if (c.lmm == HX_ADAMS)
      EXPECT_NEAR(a.slope, b.slope, rel * MAX(a.slope_scale, b.slope_scale))
          << "order " << c.q << ", point " << j;
    else
      EXPECT_NEAR(a.value, b.value, rel * MAX(a.value_scale, b.value_scale))
          << "order " << c.q << ", point " << j;
  }
}

std::vector<OrderCase> OrderCases() {
  std::vector<OrderCase> cases;
  for (int q = 3; q <= 12; q++) cases.push_back({HX_ADAMS, q});
  for (int q = 3; q <= 5; q++) cases.push_back({HX_BDF, q});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Methods, OrderDecrease, ::testing::ValuesIn(OrderCases()),
                         [](const ::testing::TestParamInfo<OrderCase> &info) {
                           return std::string(info.param.lmm == HX_ADAMS ? "Adams" : "Bdf") +
                                  std::to_string(info.param.q);
                         });

/* Steps one at a time and compares dense output with the returned
 * solutions of neighbouring steps and with the exact derivatives. */
TEST(Dky, InterpolatesTheLastStepAndItsDerivatives) {
  Problem p = Oscillator();
  for (int lmm : {HX_ADAMS, HX_BDF}) {
    Integration s = MakeIntegration(p, lmm, lmm == HX_ADAMS ? HX_FUNCTIONAL : HX_NEWTON, 1e-10,
                                    1e-10);
    Vec prev = NewVec(2), dky = NewVec(2);
    realtype t = 0.0, tprev = 0.0;
    N_VScale(1.0, s.y.get(), prev.get());
    while (t < 3.0) {
      ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
      realtype hu;
      int q;
      HalyxGetLastStep(s.mem.get(), &hu);
      HalyxGetLastOrder(s.mem.get(), &q);
      /* Both ends of the step. */
      ASSERT_EQ(HalyxGetDky(s.mem.get(), t, 0, dky.get()), HX_SUCCESS);
      EXPECT_EQ(Values(dky.get()), Values(s.y.get()));
      ASSERT_EQ(HalyxGetDky(s.mem.get(), t - hu, 0, dky.get()), HX_SUCCESS);
      for (int i = 0; i < 2; i++) EXPECT_NEAR(At(dky.get(), i), At(prev.get(), i), 1e-12);
      EXPECT_NEAR(t - hu, tprev, 1e-14);
      /* The first and second derivatives inside the step. */
      const realtype tm = t - 0.5 * hu;
      ASSERT_EQ(HalyxGetDky(s.mem.get(), tm, 1, dky.get()), HX_SUCCESS);
      EXPECT_NEAR(At(dky.get(), 0), -std::sin(tm), 1e-6);
      EXPECT_NEAR(At(dky.get(), 1), -std::cos(tm), 1e-6);
      /* The highest column is built up over the first steps at an order,
       * so the second derivative is checked once it is not the highest. */
      if (q >= 3 && t > 1.0) {
        ASSERT_EQ(HalyxGetDky(s.mem.get(), tm, 2, dky.get()), HX_SUCCESS);
        EXPECT_NEAR(At(dky.get(), 0), -std::cos(tm), 1e-4);
      }
      N_VScale(1.0, s.y.get(), prev.get());
      tprev = t;
    }
  }
}

TEST(Dky, HighestDerivativeIsScaledLastColumn) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_BDF, HX_NEWTON, 1e-8, 1e-8);
  realtype t;
  for (int i = 0; i < 30; i++) ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), 0);
  int q;
  HalyxGetLastOrder(s.mem.get(), &q);
  ASSERT_GE(q, 2);
  /* The q-th derivative of the interpolant is constant over the step. */
  realtype hu;
  HalyxGetLastStep(s.mem.get(), &hu);
  Vec a = NewVec(1), b = NewVec(1);
  ASSERT_EQ(HalyxGetDky(s.mem.get(), t, q, a.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxGetDky(s.mem.get(), t - hu, q, b.get()), HX_SUCCESS);
  EXPECT_NEAR(At(a.get(), 0), At(b.get(), 0), 1e-9 * std::fabs(At(a.get(), 0)));
  /* d^q/dt^q exp(-t) = (-1)^q exp(-t). */
  EXPECT_NEAR(At(a.get(), 0), ((q % 2) ? -1.0 : 1.0) * std::exp(-t), 0.1 * std::exp(-t));
}

TEST(Dky, RejectsBadArgumentsAndLeavesTheOutputAlone) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
  ErrorLog log;
  log.Attach(s.mem.get());
  realtype t;
  for (int i = 0; i < 5; i++) ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), 0);
  int q;
  realtype hu;
  HalyxGetLastOrder(s.mem.get(), &q);
  HalyxGetLastStep(s.mem.get(), &hu);
  Vec dky = MakeVec({42.0});

  EXPECT_EQ(HalyxGetDky(s.mem.get(), t, 0, nullptr), HX_BAD_DKY);
  EXPECT_TRUE(LastErrorIs(log, HX_BAD_DKY, "HalyxGetDky", "dky = NULL illegal."));
  EXPECT_EQ(HalyxGetDky(s.mem.get(), t, -1, dky.get()), HX_BAD_K);
  EXPECT_TRUE(LastErrorIs(log, HX_BAD_K, "HalyxGetDky", "Illegal value for k."));
  int qcur;
  HalyxGetCurrentOrder(s.mem.get(), &qcur);
  EXPECT_EQ(HalyxGetDky(s.mem.get(), t, qcur + 1, dky.get()), HX_BAD_K);

  /* A little beyond 100 roundoffs on either side of the last step. */
  const realtype fuzz = 100.0 * DBL_EPSILON * (std::fabs(t) + std::fabs(hu));
  for (realtype bad : {t + 2.0 * fuzz, t - hu - 2.0 * fuzz}) {
    EXPECT_EQ(HalyxGetDky(s.mem.get(), bad, 0, dky.get()), HX_BAD_T);
    char msg[256];
    std::snprintf(msg, sizeof msg,
                  "Illegal value for t.t = %lg is not between tcur - hu = %lg and tcur = %lg.", bad,
                  t - hu, t);
    EXPECT_TRUE(LastErrorIs(log, HX_BAD_T, "HalyxGetDky", msg));
  }
  EXPECT_EQ(At(dky.get(), 0), 42.0);
  /* Inside the fuzz is accepted. */
  EXPECT_EQ(HalyxGetDky(s.mem.get(), t + 0.5 * fuzz, 0, dky.get()), HX_SUCCESS);
}

TEST(Dky, BeforeTheFirstStepOnlyTheInitialValueIsKnown) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_BDF, HX_FUNCTIONAL, 1e-6, 1e-6);
  ErrorLog log;
  log.Attach(s.mem.get());
  Vec dky = NewVec(1);
  ASSERT_EQ(HalyxGetDky(s.mem.get(), 0.0, 0, dky.get()), HX_SUCCESS);
  EXPECT_EQ(At(dky.get(), 0), 1.0);
  EXPECT_EQ(HalyxGetDky(s.mem.get(), 0.0, 1, dky.get()), HX_BAD_K);
  EXPECT_EQ(HalyxGetDky(s.mem.get(), 1e-3, 0, dky.get()), HX_BAD_T);
}

}  // namespace
