/*
 * Non-negativity constraints: Robertson's kinetics at loose tolerances to
 * t = 4e10, which goes negative and wrong by orders of magnitude without
 * them; decays that overshoot below zero without them; the integration
 * unchanged while they are off; the set-up's errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "halyxs/halyxs_dense.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

int RobertsonRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  RobertsonDerivative(N_VGetArrayPointer(y), N_VGetArrayPointer(ydot));
  return 0;
}

/* y' = -|y|, y(0) = 1: exp(-t), but a solution that crosses zero runs off
 * to -infinity. */
int AbsDecayRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  At(ydot, 0) = -std::fabs(At(y, 0));
  return 0;
}

/* y' = -y / (y + 1e-4), y(0) = 1: a decay at unit speed that stops at 0;
 * beyond -1e-4 it runs off to -infinity. */
constexpr realtype SATURATION = 1e-4;
int SaturatedDecayRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  At(ydot, 0) = -At(y, 0) / (At(y, 0) + SATURATION);
  return 0;
}

/* The saturated decay's solution: y + s ln y = 1 - t, for t < 1 where y
 * is not tiny (Newton's method from y = 1 - t). */
realtype SaturatedDecayExact(realtype t) {
  realtype y = 1.0 - t;
  for (int k = 0; k < 20; k++) y -= (y + SATURATION * std::log(y) - (1.0 - t)) / (1.0 + SATURATION / y);
  return y;
}

Mem NewRobertson(realtype t0, const std::vector<realtype> &y0, Vec *y) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  *y = MakeVec(y0);
  HalyxInit(mem.get(), RobertsonRhs, t0, y->get());
  Vec atol = MakeVec({1e-6, 1e-10, 1e-6});
  HalyxSVtolerances(mem.get(), 1e-4, atol.get());
  HXDense(mem.get(), 3);
  HalyxSetMaxNumSteps(mem.get(), 100000);
  return mem;
}

void ConstrainAll(void *mem, long n) {
  Vec mask = NewVec(n, 1.0);
  ASSERT_EQ(HalyxSetNonNegative(mem, mask.get()), HX_SUCCESS);
}

/* Robertson's solution by lsode at rtol 1e-12, atol 1e-22, at t = 0.4 *
 * 10^k, k = 0..10; at t = 40 it agrees with the published values
 * 0.7158270687193, 0.9185534764529e-5, 0.2841637457210 to 1e-11. */
const realtype ROBERTSON_REFERENCE[11][3] = {
    {9.8517211386103e-01, 3.3863953789761e-05, 1.4794022185182e-02},
    {9.0551867858596e-01, 2.2404756875800e-05, 9.4458916657169e-02},
    {7.1582706872498e-01, 9.1855347647786e-06, 2.8416374574025e-01},
    {4.5051866847737e-01, 3.2229014417544e-06, 5.4947810862119e-01},
    {1.8320225778253e-01, 8.9423712531210e-07, 8.1679684798034e-01},
    {3.8983377088070e-02, 1.6217683160216e-07, 9.6101646073509e-01},
    {4.9382745213455e-03, 1.9849940881021e-08, 9.9506170562871e-01},
    {5.1680960153287e-04, 2.0682944913863e-09, 9.9948318833017e-01},
    {5.2030718445392e-05, 2.0813357320600e-10, 9.9994796907342e-01},
    {5.2077021040907e-06, 2.0830915596257e-11, 9.9999479227706e-01},
    {5.2082766120018e-07, 2.0833117168309e-12, 9.9999947917026e-01}};

/* The classical failure at rtol 1e-4: without the constraints y1 and y2
 * end near -1e6 and -4e-6. With them every output is non-negative, and
 * the global error stays within ten times the local tolerance
 * rtol |y| + atol, as it does on the early part of the run where nothing
 * goes negative. */
TEST(NonNegRobertson, LongRunStaysNonNegativeAndNearTheReference) {
  Vec y;
  Mem mem = NewRobertson(0.0, {1.0, 0.0, 0.0}, &y);
  ConstrainAll(mem.get(), 3);
  const realtype atol[3] = {1e-6, 1e-10, 1e-6};
  realtype t = 0.0, tout = 0.4;
  for (int k = 0; k <= 10; k++, tout *= 10.0) {
    ASSERT_EQ(Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL), HX_SUCCESS) << "tout = " << tout;
    for (int i = 0; i < 3; i++) {
      const realtype ref = ROBERTSON_REFERENCE[k][i];
      EXPECT_GE(At(y.get(), i), 0.0) << "t = " << t << ", y" << i + 1;
      EXPECT_LE(std::fabs(At(y.get(), i) - ref), 10.0 * (1e-4 * ref + atol[i]))
          << "t = " << t << ", y" << i + 1 << " = " << At(y.get(), i) << ", reference " << ref;
    }
  }
  long nnegf = 0;
  ASSERT_EQ(HalyxGetNumNonNegFails(mem.get(), &nnegf), HX_SUCCESS);
  EXPECT_GT(nnegf, 0);
}

struct DecayCase {
  const char *name;
  HXRhsFn f;
  realtype tend;
  realtype (*exact)(realtype t); /* valid for t < exact_until */
  realtype exact_until;
  int lmm, iter;
};

realtype AbsDecayExact(realtype t) { return std::exp(-t); }

struct DecayTrace {
  int flag = HX_SUCCESS;
  realtype min_y = std::numeric_limits<realtype>::infinity();
  realtype max_excess = 0.0;  /* largest error over rtol |y| + atol */
  bool history_matches = true; /* dense output at tn equals the step's y */
  long nnegf = 0;
};

constexpr realtype DECAY_RTOL = 1e-3, DECAY_ATOL = 1e-6;

/* Every internal step up to tend. */
DecayTrace RunDecay(const DecayCase &c, bool constrained) {
  Mem mem(HalyxCreate(c.lmm, c.iter));
  Vec y = MakeVec({1.0});
  Vec dky = NewVec(1);
  HalyxInit(mem.get(), c.f, 0.0, y.get());
  HalyxSStolerances(mem.get(), DECAY_RTOL, DECAY_ATOL);
  if (c.iter == HX_NEWTON) HXDense(mem.get(), 1);
  HalyxSetMaxNumSteps(mem.get(), 100000);
  HalyxSetStopTime(mem.get(), c.tend);
  if (constrained) ConstrainAll(mem.get(), 1);
  DecayTrace tr;
  realtype t = 0.0;
  while (t < c.tend) {
    tr.flag = Halyx(mem.get(), c.tend, y.get(), &t, HX_ONE_STEP);
    if (tr.flag < 0) break;
    const realtype yt = At(y.get(), 0);
    tr.min_y = std::fmin(tr.min_y, yt);
    HalyxGetDky(mem.get(), t, 0, dky.get());
    tr.history_matches = tr.history_matches && At(dky.get(), 0) == yt;
    if (t < c.exact_until) {
      const realtype ref = c.exact(t);
      tr.max_excess = std::fmax(tr.max_excess, std::fabs(yt - ref) / (DECAY_RTOL * ref + DECAY_ATOL));
    }
  }
  HalyxGetNumNonNegFails(mem.get(), &tr.nnegf);
  return tr;
}

/* At rtol 1e-3 the global error of these runs reaches a few tens of
 * local tolerances rtol |y| + atol where the solution bends, with or
 * without the constraint (the unconstrained runs, while still positive,
 * up to 34); a solution that ran off below zero is far beyond. */
class NonNegDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P(NonNegDecay, OvershootsWithoutTheConstraintAndNotWithIt) {
  const DecayCase &c = GetParam();
  const DecayTrace off = RunDecay(c, false);
  const DecayTrace on = RunDecay(c, true);
  ASSERT_EQ(off.flag, HX_TSTOP_RETURN);
  EXPECT_LT(off.min_y, -1e-3) << "the fixture no longer overshoots";
  ASSERT_EQ(on.flag, HX_TSTOP_RETURN);
  EXPECT_GE(on.min_y, 0.0);
  EXPECT_LE(on.max_excess, 50.0);
  EXPECT_TRUE(on.history_matches);
  EXPECT_EQ(off.nnegf, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Decays, NonNegDecay,
    ::testing::Values(DecayCase{"AbsBdfNewton", AbsDecayRhs, 40.0, AbsDecayExact, 40.0, HX_BDF, HX_NEWTON},
                      DecayCase{"AbsAdamsFunctional", AbsDecayRhs, 40.0, AbsDecayExact, 40.0, HX_ADAMS,
                                HX_FUNCTIONAL},
                      DecayCase{"SaturatedBdfNewton", SaturatedDecayRhs, 3.0, SaturatedDecayExact, 0.99,
                                HX_BDF, HX_NEWTON},
                      DecayCase{"SaturatedAdamsNewton", SaturatedDecayRhs, 3.0, SaturatedDecayExact,
                                0.99, HX_ADAMS, HX_NEWTON}),
    [](const ::testing::TestParamInfo<DecayCase> &info) { return std::string(info.param.name); });

/* What the caller sees of a run: every step's time, step size, order and
 * solution, and the counters at the end. */
std::vector<realtype> RobertsonTrace(void (*configure)(void *mem)) {
  Vec y;
  Mem mem = NewRobertson(0.0, {1.0, 0.0, 0.0}, &y);
  configure(mem.get());
  std::vector<realtype> trace;
  realtype t = 0.0;
  while (t < 4e10) {
    if (Halyx(mem.get(), 4e10, y.get(), &t, HX_ONE_STEP) != HX_SUCCESS) break;
    realtype h;
    int q;
    HalyxGetLastStep(mem.get(), &h);
    HalyxGetLastOrder(mem.get(), &q);
    trace.insert(trace.end(), {t, h, static_cast<realtype>(q)});
    for (int i = 0; i < 3; i++) trace.push_back(At(y.get(), i));
  }
  long nst, nfe, nsetups, netf, nni, ncfn, lrw, liw;
  int qlast, qcur;
  realtype h0, hlast, hcur, tcur;
  HalyxGetIntegratorStats(mem.get(), &nst, &nfe, &nsetups, &netf, &qlast, &qcur, &h0, &hlast,
                          &hcur, &tcur);
  HalyxGetNonlinSolvStats(mem.get(), &nni, &ncfn);
  HalyxGetWorkSpace(mem.get(), &lrw, &liw);
  trace.insert(trace.end(), {static_cast<realtype>(nst), static_cast<realtype>(nfe),
                             static_cast<realtype>(netf), static_cast<realtype>(ncfn),
                             static_cast<realtype>(lrw), static_cast<realtype>(liw)});
  return trace;
}

/* Switched off in every way there is, the run is that of a memory that
 * never had constraints, bit for bit (negative values and all). */
TEST(NonNegOff, EveryWayOfSwitchingOffLeavesTheRunUnchanged) {
  const std::vector<realtype> never = RobertsonTrace([](void *) {});
  void (*const offs[])(void *) = {
      [](void *mem) { ASSERT_EQ(HalyxSetNonNegative(mem, nullptr), HX_SUCCESS); },
      [](void *mem) {
        Vec zeros = NewVec(3, 0.0);
        ASSERT_EQ(HalyxSetNonNegative(mem, zeros.get()), HX_SUCCESS);
      },
      [](void *mem) {
        ConstrainAll(mem, 3);
        ASSERT_EQ(HalyxSetNonNegative(mem, nullptr), HX_SUCCESS);
      }};
  for (auto off : offs) {
    const std::vector<realtype> got = RobertsonTrace(off);
    ASSERT_EQ(got.size(), never.size());
    for (size_t k = 0; k < got.size(); k++) ASSERT_EQ(got[k], never[k]) << "entry " << k;
  }
}

/* Only the constrained components are held: with y1 alone constrained, y2
 * still goes negative. The workspace counts the constraint vectors while
 * they exist. */
TEST(NonNegMask, HoldsOnlyTheMaskedComponentsAndCountsItsWorkspace) {
  Vec y;
  Mem mem = NewRobertson(0.0, {1.0, 0.0, 0.0}, &y);
  long lrw0, liw0, lrw1, liw1;
  HalyxGetWorkSpace(mem.get(), &lrw0, &liw0);
  Vec mask = MakeVec({1.0, 0.0, 0.0});
  ASSERT_EQ(HalyxSetNonNegative(mem.get(), mask.get()), HX_SUCCESS);
  HalyxGetWorkSpace(mem.get(), &lrw1, &liw1);
  EXPECT_EQ(lrw1, lrw0 + 2 * 3);
  realtype t = 0.0, min_y1 = 1.0, min_y2 = 1.0;
  while (t < 4e11) {
    ASSERT_EQ(Halyx(mem.get(), 4e11, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    min_y1 = std::fmin(min_y1, At(y.get(), 0));
    min_y2 = std::fmin(min_y2, At(y.get(), 1));
  }
  EXPECT_GE(min_y1, 0.0);
  EXPECT_LT(min_y2, 0.0);
  ASSERT_EQ(HalyxSetNonNegative(mem.get(), nullptr), HX_SUCCESS);
  HalyxGetWorkSpace(mem.get(), &lrw1, &liw1);
  EXPECT_EQ(lrw1, lrw0);
  EXPECT_EQ(liw1, liw0);
}

/* A mask value other than 0 or 1 is refused and the setting in force is
 * kept. */
TEST(NonNegApi, RefusesMasksThatAreNotZerosAndOnes) {
  const realtype bad[] = {2.0, 0.5, -1.0, std::nan(""), std::numeric_limits<realtype>::infinity()};
  for (realtype b : bad) {
    Vec y;
    Mem mem = NewRobertson(0.0, {1.0, 0.0, 0.0}, &y);
    ErrorLog log;
    log.Attach(mem.get());
    ConstrainAll(mem.get(), 3);
    Vec mask = MakeVec({1.0, b, 0.0});
    EXPECT_EQ(HalyxSetNonNegative(mem.get(), mask.get()), HX_ILL_INPUT) << b;
    EXPECT_TRUE(LastErrorIs(log, HX_ILL_INPUT, "HalyxSetNonNegative",
                            "mask has a component other than 0 or 1."));
    realtype t = 0.0;
    ASSERT_EQ(Halyx(mem.get(), 4e10, y.get(), &t, HX_NORMAL), HX_SUCCESS);
    EXPECT_GE(At(y.get(), 1), 0.0) << "the earlier mask was lost after " << b;
  }
}

TEST(NonNegApi, NeedsAMemoryAfterInitialization) {
  Vec mask = NewVec(1, 1.0);
  long n = 0;
  EXPECT_EQ(HalyxSetNonNegative(nullptr, mask.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetNumNonNegFails(nullptr, &n), HX_MEM_NULL);
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  ErrorLog log;
  log.Attach(mem.get());
  EXPECT_EQ(HalyxSetNonNegative(mem.get(), mask.get()), HX_NO_MALLOC);
  EXPECT_TRUE(LastErrorIs(log, HX_NO_MALLOC, "HalyxSetNonNegative", "Attempt to call before HalyxInit."));
}

/* A negative constrained value is refused when the constraints are set,
 * and, after a re-initialization, at the first call; the setting and a
 * fresh counter survive HalyxReInit. */
TEST(NonNegApi, RefusesNegativeInitialValuesAndSurvivesReInit) {
  const std::string negative = "At t = 0, a component constrained to be non-negative is negative.";
  Vec y;
  Mem mem = NewRobertson(0.0, {1.0, -1e-12, 0.0}, &y);
  ErrorLog log;
  log.Attach(mem.get());
  Vec mask = MakeVec({1.0, 1.0, 0.0});
  EXPECT_EQ(HalyxSetNonNegative(mem.get(), mask.get()), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(log, HX_ILL_INPUT, "HalyxSetNonNegative", negative));
  At(mask.get(), 1) = 0.0;
  ASSERT_EQ(HalyxSetNonNegative(mem.get(), mask.get()), HX_SUCCESS);
  Vec all = NewVec(3, 1.0);
  EXPECT_EQ(HalyxSetNonNegative(mem.get(), all.get()), HX_ILL_INPUT);
  /* The mask in force is the one before, which y0 satisfies. */
  realtype t = 0.0;
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);

  Vec y0 = MakeVec({1.0, 0.0, 0.0});
  ASSERT_EQ(HalyxReInit(mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ConstrainAll(mem.get(), 3);
  Vec bad = MakeVec({1.0, -1e-12, 0.0});
  ASSERT_EQ(HalyxReInit(mem.get(), 0.0, bad.get()), HX_SUCCESS);
  EXPECT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(log, HX_ILL_INPUT, "Halyx", negative));

  ASSERT_EQ(HalyxReInit(mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(Halyx(mem.get(), 4e10, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  long first = 0, second = 0;
  HalyxGetNumNonNegFails(mem.get(), &first);
  EXPECT_GT(first, 0);
  ASSERT_EQ(HalyxReInit(mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(Halyx(mem.get(), 4e10, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  HalyxGetNumNonNegFails(mem.get(), &second);
  EXPECT_EQ(second, first);
  EXPECT_GE(At(y.get(), 0), 0.0);
  EXPECT_GE(At(y.get(), 1), 0.0);
}

}  // namespace
