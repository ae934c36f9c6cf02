/*
 * Stability limit detection: the analysis of the scaled derivative data
 * on fixtures with a known outcome, the order reductions on an oscillator
 * whose eigenvalues lie close to the imaginary axis, and no change at all
 * on a problem without that structure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

/* ---- The analysis on fixed data ---- */

using Rows = std::vector<std::vector<realtype>>; /* five rows of three, newest first */

int Analyse(const Rows &rows, int q) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  m->hx_q = q;
  for (int i = 1; i <= 5; i++)
    for (int k = 1; k <= 3; k++) m->hx_ssdat[i][k] = rows[i - 1][k - 1];
  return hxSLdet(m);
}

/* Column k grows by ratio[k] from each row to the newer one. */
Rows Geometric(realtype r1, realtype r2, realtype r3) {
  Rows rows(5, std::vector<realtype>(3));
  const realtype r[3] = {r1, r2, r3};
  for (int k = 0; k < 3; k++) {
    realtype v = 1.0 + k;
    for (int i = 4; i >= 0; i--, v *= r[k]) rows[i][k] = v;
  }
  return rows;
}

/* Squared norms taken by the detection in an oscillator run (w = 200,
 * zeta = 0.05, tolerances 1e-5): at order 4 on the step of its first
 * order reduction, and later at order 5 on a step where the root it
 * found, from the quartics, was below the cutoff. */
const Rows VIOLATING = {
    {4.0746539871686611, 11.904473511199422, 101.82681000893422},
    {428.749907457468, 44.539253833755723, 6.2164134736688146},
    {318.96827618193498, 84.860480849197359, 37.601310454614875},
    {0.30873199218056691, 9.5825045912251667, 62.29150062992656},
    {242.35227178050056, 23.251084695305167, 5.2942291325617221},
};
const Rows BELOW_CUTOFF = {
    {0.0011438653053539739, 0.60498667378896431, 1.4832088363839933},
    {10.455804890437367, 0.1941428243187967, 1.1998311105447415},
    {24.881409213556445, 2.3630494992862374, 0.12716843140701303},
    {17.372027665367266, 3.5930487968218325, 0.430247338081442},
    {0.92584215102918299, 1.5399422317713098, 1.9856357668557196},
};

struct AnalysisCase {
  const char *name;
  Rows rows;
  int q;
  int flag;
};

class Analysis : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(Analysis, GivesTheExpectedDecision) {
  const AnalysisCase &c = GetParam();
  EXPECT_EQ(Analyse(c.rows, c.q), c.flag);
}

Rows WithEntry(Rows rows, int i, int k, realtype v) {
  rows[i][k] = v;
  return rows;
}

Rows ZeroColumn(Rows rows, int k) {
  for (auto &row : rows) row[k] = 0.0;
  return rows;
}

/* Column 1 with constant ratios, column 2 with ratios that alternate. */
Rows MixedVariances() {
  Rows rows = Geometric(2.0, 2.0, 2.0);
  const realtype col2[5] = {1.0, 1.5, 1.0, 1.5, 1.0};
  for (int i = 0; i < 5; i++) rows[i][1] = col2[i];
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Sldet, Analysis,
    ::testing::Values(
        /* Every ratio 1: root 1, but nothing but the root is left. */
        AnalysisCase{"EqualRows", Rows(5, {1.0, 2.0, 3.0}), 4, -7},
        AnalysisCase{"GeometricHalf", Geometric(0.5, 0.5, 0.5), 5, -7},
        AnalysisCase{"ZeroInOneRow", WithEntry(Geometric(1.1, 1.1, 1.1), 2, 1, 0.0), 3, -1},
        /* A column of zeros has no ratios at all. */
        AnalysisCase{"ZeroColumn", ZeroColumn(Rows(5, {1.0, 2.0, 3.0}), 2), 4, -1},
        AnalysisCase{"OneSmallOneLargeVariance", MixedVariances(), 4, -2},
        AnalysisCase{"StabilityLimitedOscillator", VIOLATING, 4, 6},
        AnalysisCase{"RootBelowTheCutoff", BELOW_CUTOFF, 5, 2}),
    [](const ::testing::TestParamInfo<AnalysisCase> &info) { return info.param.name; });

/* ---- Integrations ---- */

constexpr realtype ZETA = 0.05;

/* x'' + 2 zeta w x' + w^2 x = w^2 sin t, started on its forced solution
 * x = Im(H e^(it)), H = w^2 / (w^2 - 1 + 2 i zeta w); the eigenvalues
 * lie about 87 degrees from the negative real axis, where BDF of orders
 * 3 to 5 is unstable for moderate h w. */
std::complex<realtype> Gain(realtype w) {
  return w * w / std::complex<realtype>(w * w - 1.0, 2.0 * ZETA * w);
}

int DampedRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const realtype w = *static_cast<realtype *>(data);
  NV_Ith_S(ydot, 0) = NV_Ith_S(y, 1);
  NV_Ith_S(ydot, 1) = w * w * (std::sin(t) - NV_Ith_S(y, 0)) - 2.0 * ZETA * w * NV_Ith_S(y, 1);
  return 0;
}

void DampedExact(realtype t, realtype *y, void *data) {
  const std::complex<realtype> H = Gain(*static_cast<realtype *>(data));
  y[0] = H.real() * std::sin(t) + H.imag() * std::cos(t);
  y[1] = H.real() * std::cos(t) - H.imag() * std::sin(t);
}

Problem DampedOscillator(realtype *w) {
  std::vector<realtype> y0(2);
  DampedExact(0.0, y0.data(), w);
  return {"DampedOscillator", y0, DampedRhs, DampedExact, w};
}

realtype g_w200 = 200.0;
Problem Oscillator200() { return DampedOscillator(&g_w200); }

/* BDF with Newton iteration and detection on or off, with the test dense
 * solver that the step counts of these cases were measured with (the
 * library's one takes other steps on the stiffest oscillators). */
Integration DetectingRun(const Problem &p, realtype tol, int sldet) {
  Integration s = MakeIntegration(p, HX_BDF, HX_NEWTON, tol, tol, Solver::TestDense);
  HalyxSetMaxNumSteps(s.mem.get(), 200000);
  EXPECT_EQ(HalyxSetStabLimDet(s.mem.get(), sldet), HX_SUCCESS);
  return s;
}

struct Step {
  realtype t, h;
  int q;
  bool operator==(const Step &o) const { return t == o.t && h == o.h && q == o.q; }
};

struct Trace {
  int flag = HX_SUCCESS;
  std::vector<Step> steps;
  long nor = 0;
  realtype max_error = 0.0; /* at t = 1, 2, ..., tend */
};

/* One step at a time up to tend. */
Trace Integrate(const Problem &p, realtype tol, realtype tend, int sldet) {
  Integration s = DetectingRun(p, tol, sldet);
  HalyxSetStopTime(s.mem.get(), tend);
  Trace tr;
  Vec yk = NewVec(static_cast<long>(p.y0.size()));
  realtype t = 0.0, next_check = 1.0;
  while (t < tend) {
    tr.flag = Halyx(s.mem.get(), tend, s.y.get(), &t, HX_ONE_STEP);
    if (tr.flag < 0) break;
    Step st{t, 0.0, 0};
    HalyxGetLastStep(s.mem.get(), &st.h);
    HalyxGetLastOrder(s.mem.get(), &st.q);
    tr.steps.push_back(st);
    for (; next_check <= t; next_check += 1.0) {
      HalyxGetDky(s.mem.get(), next_check, 0, yk.get());
      tr.max_error = std::fmax(tr.max_error, MaxError(p, next_check, yk.get()));
    }
  }
  HalyxGetNumStabLimOrderReds(s.mem.get(), &tr.nor);
  return tr;
}

struct OscillatorCase {
  realtype w;
  realtype tol;
};

class StabilityLimited : public ::testing::TestWithParam<OscillatorCase> {};

TEST_P(StabilityLimited, DetectionLowersTheOrderAndSavesSteps) {
  realtype w = GetParam().w;
  const realtype tol = GetParam().tol;
  const Problem p = DampedOscillator(&w);
  const Trace off = Integrate(p, tol, 100.0, 0);
  const Trace on = Integrate(p, tol, 100.0, 1);
  ASSERT_EQ(off.flag, HX_TSTOP_RETURN);
  ASSERT_EQ(on.flag, HX_TSTOP_RETURN);
  EXPECT_EQ(off.nor, 0);
  EXPECT_GT(on.nor, 0);
  EXPECT_LT(2 * on.steps.size(), off.steps.size());
  /* Lowering the order must not cost accuracy. */
  EXPECT_LT(on.max_error, 100 * tol);
  EXPECT_LT(on.max_error, 2 * off.max_error);
}

INSTANTIATE_TEST_SUITE_P(Sldet, StabilityLimited,
                         ::testing::Values(OscillatorCase{200.0, 1e-5}, OscillatorCase{250.0, 1e-5},
                                           OscillatorCase{300.0, 1e-5}),
                         [](const ::testing::TestParamInfo<OscillatorCase> &info) {
                           return "W" + std::to_string(static_cast<int>(info.param.w));
                         });

TEST(StabilityLimitDetection, LeavesAStiffDecayUntouched) {
  realtype lambda = -1e4;
  const Problem p = ProtheroRobinson(&lambda);
  const Trace off = Integrate(p, 1e-7, 50.0, 0);
  const Trace on = Integrate(p, 1e-7, 50.0, 1);
  ASSERT_EQ(on.flag, HX_TSTOP_RETURN);
  /* Long runs at order 3 and more, so the analysis had data to work on. */
  int high_order = 0;
  for (const Step &s : on.steps) high_order += (s.q >= 3);
  EXPECT_GT(high_order, 20);
  EXPECT_EQ(on.nor, 0);
  EXPECT_TRUE(on.steps == off.steps);
}

/* Data of the rows kept before a lowered maximum order belong to other
 * derivatives: the run of steps needed before the next analysis starts
 * again. */
TEST(StabilityLimitDetection, AMaximumOrderCutRestartsTheDataRun) {
  Integration s = DetectingRun(Oscillator200(), 1e-5, 1);
  HalyxMem m = static_cast<HalyxMem>(s.mem.get());
  realtype t = 0.0;
  while (!(m->hx_q == 5 && m->hx_nscon > 10) && t < 100.0)
    ASSERT_GE(Halyx(s.mem.get(), 100.0, s.y.get(), &t, HX_ONE_STEP), 0);
  ASSERT_EQ(m->hx_q, 5);
  const long nst = m->hx_nst;
  ASSERT_EQ(HalyxSetMaxOrd(s.mem.get(), 3), HX_SUCCESS);
  ASSERT_GE(Halyx(s.mem.get(), 100.0, s.y.get(), &t, HX_ONE_STEP), 0);
  EXPECT_EQ(m->hx_q, 3);
  EXPECT_EQ(m->hx_nst, nst + 1);
  EXPECT_EQ(m->hx_nscon, 1);
}

bool AllDataZero(HalyxMem m) {
  for (const auto &row : m->hx_ssdat)
    for (realtype x : row)
      if (x != 0.0) return false;
  return true;
}

TEST(StabilityLimitDetection, CollectsNothingBelowOrderThree) {
  Integration s = DetectingRun(Oscillator200(), 1e-5, 1);
  HalyxSetMaxOrd(s.mem.get(), 2);
  realtype t = 0.0;
  ASSERT_EQ(Halyx(s.mem.get(), 20.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_TRUE(AllDataZero(static_cast<HalyxMem>(s.mem.get())));
}

TEST(StabilityLimitDetection, ReInitClearsDataAndCounter) {
  Integration s = DetectingRun(Oscillator200(), 1e-5, 1);
  HalyxMem m = static_cast<HalyxMem>(s.mem.get());
  realtype t = 0.0;
  ASSERT_EQ(Halyx(s.mem.get(), 100.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  ASSERT_GT(m->hx_nor, 0);
  ASSERT_FALSE(AllDataZero(m));
  Vec y0 = MakeVec(Oscillator200().y0);
  ASSERT_EQ(HalyxReInit(s.mem.get(), 0.0, y0.get()), HX_SUCCESS);
  long nor = -1;
  HalyxGetNumStabLimOrderReds(s.mem.get(), &nor);
  EXPECT_EQ(nor, 0);
  EXPECT_EQ(m->hx_nscon, 0);
  EXPECT_TRUE(AllDataZero(m));
}

TEST(StabilityLimitDetection, ReductionsAreReportedOnlyWhileOn) {
  Integration s = DetectingRun(Oscillator200(), 1e-5, 1);
  realtype t = 0.0;
  ASSERT_EQ(Halyx(s.mem.get(), 100.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  long nor = 0;
  HalyxGetNumStabLimOrderReds(s.mem.get(), &nor);
  ASSERT_GT(nor, 0);
  HalyxSetStabLimDet(s.mem.get(), 0);
  HalyxGetNumStabLimOrderReds(s.mem.get(), &nor);
  EXPECT_EQ(nor, 0);
}

}  // namespace
