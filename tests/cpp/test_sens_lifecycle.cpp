/*
 * The life of sensitivities on one memory: a re-initialization repeats a
 * run exactly, toggling off leaves the state's run as without
 * sensitivities and a re-initialization turns them on again, the
 * one-at-a-time corrector's per-sensitivity counters and their sums,
 * estimated tolerances with a user weight function, the evaluation counts
 * of the difference quotients, and the release of everything after a
 * failed allocation anywhere in the workflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "halyxs/halyxs_dense.h"
#include "support/hx_krylov.h"
#include "support/hx_sens.h"

using namespace hxtest;

namespace {

const std::vector<realtype> RATES = {0.04, 1.0e4, 3.0e7};
const std::vector<realtype> Y0 = {1.0, 0.0, 0.0};
const std::vector<realtype> ATOL = {1e-8, 1e-14, 1e-6};

SensSetup Robertson(int ism, SensRhs rhs) {
  return {RobertsonP, Y0, HX_BDF, HX_NEWTON, 1e-6, ATOL, ism, rhs, true, RATES};
}

struct Outcome {
  std::vector<realtype> y;
  std::vector<realtype> s;  /* all sensitivities, one after the other */
  long nst = 0;
  long nfSe = 0;
};

Outcome Solve(void *mem, int ns, realtype tout) {
  Outcome o;
  Vec y = NewVec(3), s = NewVec(3);
  realtype t;
  EXPECT_EQ(Halyx(mem, tout, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  o.y = Values(y.get());
  for (int is = 0; is < ns; is++) {
    if (HalyxGetSens1(mem, &t, is, s.get()) != HX_SUCCESS) break;
    for (realtype v : Values(s.get())) o.s.push_back(v);
  }
  HalyxGetNumSteps(mem, &o.nst);
  HalyxGetSensNumRhsEvals(mem, &o.nfSe);
  return o;
}

void Restart(void *mem, int ism, int ns, bool sens) {
  Vec y0 = MakeVec(Y0);
  ASSERT_EQ(HalyxReInit(mem, 0.0, y0.get()), HX_SUCCESS);
  if (!sens) return;
  std::vector<Vec> yS;
  std::vector<N_Vector> raw;
  for (int i = 0; i < ns; i++) {
    yS.push_back(NewVec(3, 0.0));
    raw.push_back(yS.back().get());
  }
  ASSERT_EQ(HalyxSensReInit(mem, ism, raw.data()), HX_SUCCESS);
}

/* A re-initialization repeats the run bit for bit, counters included; a
 * change of corrector on the way gives the same sensitivities within the
 * tolerance. */
TEST(SensLifecycle, ReInitRepeatsTheRun) {
  SensData data;
  data.p = RATES;
  data.plist = {0, 1, 2};
  Mem mem = MakeSensMem(Robertson(HX_STAGGERED, SensRhs::UserAll), &data);
  const Outcome first = Solve(mem.get(), 3, 4.0);
  Restart(mem.get(), HX_STAGGERED, 3, true);
  const Outcome again = Solve(mem.get(), 3, 4.0);
  EXPECT_EQ(again.y, first.y);
  EXPECT_EQ(again.s, first.s);
  EXPECT_EQ(again.nst, first.nst);
  EXPECT_EQ(again.nfSe, first.nfSe);

  Restart(mem.get(), HX_SIMULTANEOUS, 3, true);
  const Outcome simultaneous = Solve(mem.get(), 3, 4.0);
  ASSERT_EQ(simultaneous.s.size(), first.s.size());
  for (size_t i = 0; i < first.s.size(); i++)
    EXPECT_NEAR(simultaneous.s[i], first.s[i], 1e-3 * std::fabs(first.s[i]) + 1e-12) << i;
}

/* Toggled off, the state runs exactly as without sensitivities and the
 * outputs refuse; a re-initialization turns them on again. */
TEST(SensLifecycle, ToggleOffThenReInit) {
  SensData data;
  data.p = RATES;
  data.plist = {0, 1, 2};
  Mem mem = MakeSensMem(Robertson(HX_STAGGERED, SensRhs::DqCentered), &data);
  const Outcome with = Solve(mem.get(), 3, 4.0);

  ASSERT_EQ(HalyxSensToggleOff(mem.get()), HX_SUCCESS);
  Restart(mem.get(), HX_STAGGERED, 3, false);
  const Outcome off = Solve(mem.get(), 3, 4.0);
  EXPECT_TRUE(off.s.empty());
  long nfSe = -1;
  EXPECT_EQ(HalyxGetSensNumRhsEvals(mem.get(), &nfSe), HX_NO_SENS);

  SensData plain_data;
  plain_data.p = RATES;
  Mem bare(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y0 = MakeVec(Y0), atol = MakeVec(ATOL), y = NewVec(3);
  HalyxInit(bare.get(), RobertsonP, 0.0, y0.get());
  HalyxSVtolerances(bare.get(), 1e-6, atol.get());
  HalyxSetUserData(bare.get(), &plain_data);
  HXDense(bare.get(), 3);
  realtype t;
  ASSERT_EQ(Halyx(bare.get(), 4.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(off.y, Values(y.get()));
  long nst = 0;
  HalyxGetNumSteps(bare.get(), &nst);
  EXPECT_EQ(off.nst, nst);

  Restart(mem.get(), HX_STAGGERED, 3, true);
  const Outcome back = Solve(mem.get(), 3, 4.0);
  EXPECT_EQ(back.y, with.y);
  EXPECT_EQ(back.s, with.s);
}

/* The one-at-a-time corrector counts per sensitivity; the totals are the
 * sums after the driver returns. The other correctors leave the caller's
 * arrays alone. */
TEST(SensLifecycle, Staggered1CountersAndTheirSums) {
  SensData data;
  data.p = RATES;
  data.plist = {0, 1, 2};
  Mem mem = MakeSensMem(Robertson(HX_STAGGERED1, SensRhs::UserOne), &data);
  Solve(mem.get(), 3, 40.0);
  long nni1[3] = {0, 0, 0}, ncfn1[3] = {-1, -1, -1};
  ASSERT_EQ(HalyxGetStgrSensNumNonlinSolvIters(mem.get(), nni1), HX_SUCCESS);
  ASSERT_EQ(HalyxGetStgrSensNumNonlinSolvConvFails(mem.get(), ncfn1), HX_SUCCESS);
  long nniS = 0, ncfnS = 0;
  ASSERT_EQ(HalyxGetSensNonlinSolvStats(mem.get(), &nniS, &ncfnS), HX_SUCCESS);
  for (long n : nni1) EXPECT_GT(n, 0);
  EXPECT_EQ(nniS, nni1[0] + nni1[1] + nni1[2]);
  EXPECT_EQ(ncfnS, ncfn1[0] + ncfn1[1] + ncfn1[2]);

  Restart(mem.get(), HX_STAGGERED, 3, true);
  Solve(mem.get(), 3, 4.0);
  long untouched[3] = {-7, -7, -7};
  ASSERT_EQ(HalyxGetStgrSensNumNonlinSolvIters(mem.get(), untouched), HX_SUCCESS);
  EXPECT_EQ(untouched[0], -7);
  ASSERT_EQ(HalyxGetSensNumNonlinSolvIters(mem.get(), &nniS), HX_SUCCESS);
  EXPECT_GT(nniS, 0);
}

/* w_i = 1 / (1e-4 |y_i| + 1e-3 (i + 1)). */
int UserWeights(N_Vector y, N_Vector ewt, void *) {
  for (long i = 0; i < NV_LENGTH_S(y); i++)
    At(ewt, i) = 1.0 / (1e-4 * std::fabs(At(y, i)) + 1e-3 * (i + 1));
  return 0;
}

/* Estimated tolerances follow the state's weight function: the weights
 * of sensitivity i are the user's weights of pbar_i s_i, times pbar_i. */
TEST(SensLifecycle, EstimatedTolerancesUseTheUserWeightFunction) {
  SensData data;
  data.p = {1.5, 2.0};
  data.plist = {0, 1};
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y0 = MakeVec({1.0});
  HalyxInit(mem.get(), DecayP, 0.0, y0.get());
  HalyxWFtolerances(mem.get(), UserWeights);
  HalyxSetUserData(mem.get(), &data);
  Vec a = MakeVec({0.5}), b = MakeVec({-3.0});
  N_Vector yS0[2] = {a.get(), b.get()};
  ASSERT_EQ(HalyxSensInit(mem.get(), 2, HX_STAGGERED, DecaySensAll, yS0), HX_SUCCESS);
  ASSERT_EQ(HalyxSensEEtolerances(mem.get()), HX_SUCCESS);
  realtype pbar[2] = {4.0, -0.5};
  ASSERT_EQ(HalyxSetSensParams(mem.get(), data.p.data(), pbar, data.plist.data()), HX_SUCCESS);
  Vec y = NewVec(1);
  realtype t;
  /* The first step uses the weights of the initial sensitivities. */
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  Vec w0 = NewVec(1), w1 = NewVec(1);
  N_Vector w[2] = {w0.get(), w1.get()};
  ASSERT_EQ(HalyxGetSensErrWeights(mem.get(), w), HX_SUCCESS);
  EXPECT_DOUBLE_EQ(At(w0.get(), 0), 4.0 / (1e-4 * 2.0 + 1e-3));
  EXPECT_DOUBLE_EQ(At(w1.get(), 0), 0.5 / (1e-4 * 1.5 + 1e-3));
}

/* Evaluations of f by the difference quotients per sensitivity and call:
 * one forward, two centered; failed calls are not counted. */
TEST(SensLifecycle, DifferenceQuotientCounts) {
  for (int dqtype : {HX_FORWARD, HX_CENTERED}) {
    SensData data;
    data.p = RATES;
    data.plist = {0, 2};
    Mem mem = MakeSensMem(Robertson(HX_STAGGERED, SensRhs::DqCentered), &data);
    ASSERT_EQ(HalyxSetSensDQMethod(mem.get(), dqtype, 0.0), HX_SUCCESS);
    Solve(mem.get(), 2, 4.0);
    long nfSe = 0, nfeS = 0;
    HalyxGetSensNumRhsEvals(mem.get(), &nfSe);
    HalyxGetNumRhsEvalsSens(mem.get(), &nfeS);
    EXPECT_EQ(nfeS, nfSe * 2 * (dqtype == HX_FORWARD ? 1 : 2));
    long nfe = 0;
    HalyxGetNumRhsEvals(mem.get(), &nfe);
    EXPECT_LT(nfe, nfeS);
  }
}

/* Releasing the quadratures or the sensitivities in the middle of an
 * integration stops the quadrature sensitivities that depend on them; the
 * integration goes on. */
TEST(SensLifecycle, ReleasingWhatQuadratureSensitivitiesNeedStopsThem) {
  for (bool free_quad : {true, false}) {
    SensData data;
    data.p = RATES;
    data.plist = {0, 1, 2};
    Mem mem = MakeSensMem(Robertson(HX_STAGGERED, SensRhs::UserAll), &data);
    Vec q0 = NewVec(1, 0.0);
    ASSERT_EQ(HalyxQuadInit(mem.get(), FirstComponent, q0.get()), HX_SUCCESS);
    Vec a = NewVec(1, 0.0), b = NewVec(1, 0.0), c = NewVec(1, 0.0);
    N_Vector yQS[3] = {a.get(), b.get(), c.get()};
    ASSERT_EQ(HalyxQuadSensInit(mem.get(), nullptr, yQS), HX_SUCCESS);
    Solve(mem.get(), 3, 0.4);
    if (free_quad)
      HalyxQuadFree(mem.get());
    else
      HalyxSensFree(mem.get());
    realtype t;
    EXPECT_EQ(HalyxGetQuadSens(mem.get(), &t, yQS), HX_NO_QUADSENS);
    Solve(mem.get(), 3, 4.0);
    long nfSe = 0;
    EXPECT_EQ(HalyxGetSensNumRhsEvals(mem.get(), &nfSe), free_quad ? HX_SUCCESS : HX_NO_SENS);
  }
}

/* The whole workflow (state, sensitivities with vector tolerances,
 * quadratures and their sensitivities with vector tolerances, a solve)
 * with vectors whose clones fail once a budget is spent: for every budget
 * the run completes or stops with an allocation failure, and HalyxFree
 * leaves no clone alive. */
TEST(SensLifecycle, EveryAllocationFailureIsReleased) {
  bool completed = false;
  for (int budget = 0; budget < 2000 && !completed; budget++) {
    Budget() = CloneBudget();
    SensData data;
    data.p = RATES;
    data.plist = {0, 2};
    Vec y0 = MakeVec(Y0), atol = MakeVec(ATOL), q0 = NewVec(1, 0.0), atolQ = NewVec(1, 1e-8);
    UseCloneBudget(y0.get());
    UseCloneBudget(q0.get());
    Budget().left = budget;
    {
      ErrorLog log;
      Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
      log.Attach(mem.get());
      void *m = mem.get();
      N_Vector yS0[2] = {y0.get(), y0.get()};
      N_Vector abstolS[2] = {atol.get(), atol.get()};
      N_Vector yQS0[2] = {q0.get(), q0.get()};
      N_Vector abstolQS[2] = {atolQ.get(), atolQ.get()};
      realtype t;
      int flag = HalyxInit(m, RobertsonP, 0.0, y0.get());
      if (flag == HX_SUCCESS) flag = HalyxSStolerances(m, 1e-6, 1e-10);
      if (flag == HX_SUCCESS) flag = HalyxSetUserData(m, &data);
      if (flag == HX_SUCCESS) flag = HXDense(m, 3);
      if (flag == HX_SUCCESS) flag = HalyxSensInit(m, 2, HX_STAGGERED, nullptr, yS0);
      if (flag == HX_SUCCESS) flag = HalyxSensSVtolerances(m, 1e-6, abstolS);
      if (flag == HX_SUCCESS) flag = HalyxSetSensParams(m, data.p.data(), nullptr, data.plist.data());
      if (flag == HX_SUCCESS) flag = HalyxQuadInit(m, FirstComponent, q0.get());
      if (flag == HX_SUCCESS) flag = HalyxQuadSensInit(m, nullptr, yQS0);
      if (flag == HX_SUCCESS) flag = HalyxQuadSensSVtolerances(m, 1e-6, abstolQS);
      if (flag == HX_SUCCESS) flag = Halyx(m, 0.4, y0.get(), &t, HX_NORMAL);
      completed = flag == HX_SUCCESS;
      if (!completed) {
        EXPECT_TRUE(flag == HX_MEM_FAIL || flag == HXDLS_MEM_FAIL)
            << budget << ": " << flag << " " << log.reports().back().message;
      }
    }
    EXPECT_EQ(Budget().live, 0) << "budget " << budget;
  }
  EXPECT_TRUE(completed);
  Budget() = CloneBudget();
}

}  // namespace
