/*
 * Step control seen through the driver: the growth bounds on the step
 * size, the maximum and minimum step, the limits on failures within one
 * step, the order-1 restart, and a maximum order lowered while
 * integrating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

struct StepInfo {
  realtype t, hu, hcur;
  int qu, qcur;
  long netf, ncfn;
};

StepInfo Info(void *mem, realtype t) {
  StepInfo s{t, 0, 0, 0, 0, 0, 0};
  HalyxGetLastStep(mem, &s.hu);
  HalyxGetCurrentStep(mem, &s.hcur);
  HalyxGetLastOrder(mem, &s.qu);
  HalyxGetCurrentOrder(mem, &s.qcur);
  HalyxGetNumErrTestFails(mem, &s.netf);
  HalyxGetNumNonlinSolvConvFails(mem, &s.ncfn);
  return s;
}

TEST(StepSize, GrowthIsBoundedBy10000OnTheFirstChangeAnd10Later) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
  HalyxSetInitStep(s.mem.get(), 1e-9);
  realtype t;
  ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  StepInfo first = Info(s.mem.get(), t);
  EXPECT_EQ(first.hu, 1e-9);
  EXPECT_GT(first.hcur / first.hu, 10.0);
  EXPECT_LE(first.hcur / first.hu, 10000.0 * (1 + 1e-12));
  StepInfo prev = first;
  while (t < 5.0) {
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    StepInfo now = Info(s.mem.get(), t);
    EXPECT_LE(now.hcur / now.hu, 10.0 * (1 + 1e-12)) << "t = " << t;
    /* The step chosen at the end of one step is the one the next takes
     * when it does not fail. */
    if (now.netf == prev.netf && now.ncfn == prev.ncfn) {
      EXPECT_NEAR(now.hu, prev.hcur, 1e-14 * prev.hcur);
      EXPECT_EQ(now.qu, prev.qcur);
    } else {
      /* After a failed attempt the next step does not grow. */
      EXPECT_LE(now.hcur, now.hu);
    }
    prev = now;
  }
}

TEST(StepSize, MaximumStepBoundsEveryStep) {
  Problem p = Decay();
  for (int lmm : {HX_ADAMS, HX_BDF}) {
    Integration s = MakeIntegration(p, lmm, lmm == HX_ADAMS ? HX_FUNCTIONAL : HX_NEWTON, 1e-4, 1e-4);
    ASSERT_EQ(HalyxSetMaxStep(s.mem.get(), 0.05), HX_SUCCESS);
    HalyxSetInitStep(s.mem.get(), 1.0);
    realtype t = 0.0;
    realtype h0;
    ASSERT_EQ(Halyx(s.mem.get(), 3.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    HalyxGetActualInitStep(s.mem.get(), &h0);
    EXPECT_DOUBLE_EQ(h0, 0.05);
    while (t < 3.0) {
      ASSERT_EQ(Halyx(s.mem.get(), 3.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
      StepInfo now = Info(s.mem.get(), t);
      EXPECT_LE(now.hu, 0.05 * (1 + 1e-12));
      EXPECT_LE(now.hcur, 0.05 * (1 + 1e-12));
    }
  }
}

TEST(StepSize, MinimumStepRaisesTheInitialStep) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_BDF, HX_NEWTON, 1e-4, 1e-4);
  HalyxSetInitStep(s.mem.get(), 1e-6);
  ASSERT_EQ(HalyxSetMinStep(s.mem.get(), 1e-3), HX_SUCCESS);
  realtype t, h0;
  ASSERT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  HalyxGetActualInitStep(s.mem.get(), &h0);
  EXPECT_EQ(h0, 1e-3);
}

/* y' = cos t started with a far too large step: the error test fails. */
int CosRhs(realtype t, N_Vector, N_Vector ydot, void *) {
  NV_Ith_S(ydot, 0) = std::cos(t);
  return 0;
}

struct Hundred {
  Mem mem;
  Vec y = MakeVec({0.0});
  ErrorLog log;
  Hundred() : mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL)) {
    HalyxInit(mem.get(), CosRhs, 0.0, y.get());
    HalyxSStolerances(mem.get(), 1e-10, 1e-10);
    HalyxSetInitStep(mem.get(), 100.0);
    log.Attach(mem.get());
  }
};

TEST(ErrorTest, FailureLimitEndsTheStep) {
  /* A limit of 0 or less ends the step at its first failure, like 1. */
  for (int maxnef : {1, 2, 3, 0, -5}) {
    Hundred r;
    ASSERT_EQ(HalyxSetMaxErrTestFails(r.mem.get(), maxnef), HX_SUCCESS);
    realtype t;
    EXPECT_EQ(Halyx(r.mem.get(), 200.0, r.y.get(), &t, HX_NORMAL), HX_ERR_FAILURE);
    long netf;
    HalyxGetNumErrTestFails(r.mem.get(), &netf);
    EXPECT_EQ(netf, maxnef > 0 ? maxnef : 1);
    EXPECT_EQ(t, 0.0);
    realtype h;
    HalyxGetCurrentStep(r.mem.get(), &h);
    char msg[256];
    std::snprintf(msg, sizeof msg,
                  "At t = %lg and h = %lg, the error test failed repeatedly or with |h| = hmin.",
                  0.0, h);
    EXPECT_TRUE(LastErrorIs(r.log, HX_ERR_FAILURE, "Halyx", msg));
  }
}

TEST(ErrorTest, ReductionsAreBoundedAndOrderOneRestartsWait) {
  Hundred r;
  realtype t;
  ASSERT_EQ(Halyx(r.mem.get(), 200.0, r.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  /* Three failures at most divide by 10 each, the fourth restarts. */
  StepInfo first = Info(r.mem.get(), t);
  ASSERT_GE(first.netf, 4);
  EXPECT_GE(first.hu, 100.0 * std::pow(0.1, static_cast<double>(first.netf)) * (1 - 1e-12));
  /* After the restart at order 1 the order stays 1 for ten steps. */
  EXPECT_EQ(first.qu, 1);
  for (int i = 2; i <= 10; i++) {
    ASSERT_EQ(Halyx(r.mem.get(), 200.0, r.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    EXPECT_EQ(Info(r.mem.get(), t).qu, 1) << "step " << i;
  }
  /* Without the restart the order rises within three steps. */
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-10, 1e-10);
  for (int i = 0; i < 4; i++) Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP);
  EXPECT_GT(Info(s.mem.get(), t).qu, 1);
  /* The accuracy is not harmed by the failures. */
  ASSERT_EQ(Halyx(r.mem.get(), 3.0, r.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_NEAR(At(r.y.get(), 0), std::sin(3.0), 1e-8);
}

TEST(ConvergenceTest, FailureLimitEndsTheStep) {
  /* Functional iteration cannot converge on a stiff problem with a large
   * step; the step is cut by 4 per failure. */
  realtype lambda = -1e6;
  Problem p = ProtheroRobinson(&lambda);
  for (int maxncf : {1, 3, 0}) {
    Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
    HalyxSetInitStep(s.mem.get(), 0.1);
    HalyxSetMaxConvFails(s.mem.get(), maxncf);
    ErrorLog log;
    log.Attach(s.mem.get());
    realtype t;
    EXPECT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_CONV_FAILURE);
    StepInfo info = Info(s.mem.get(), t);
    const int expected = maxncf > 0 ? maxncf : 1;
    EXPECT_EQ(info.ncfn, expected);
    EXPECT_DOUBLE_EQ(info.hcur, 0.1 * std::pow(0.25, expected - 1));
    char msg[256];
    std::snprintf(msg, sizeof msg,
                  "At t = %lg and h = %lg, the corrector convergence test failed repeatedly or "
                  "with |h| = hmin.",
                  0.0, info.hcur);
    EXPECT_TRUE(LastErrorIs(log, HX_CONV_FAILURE, "Halyx", msg));
  }
}

TEST(ConvergenceTest, MinimumStepEndsTheStepAtOnce) {
  realtype lambda = -1e6;
  Problem p = ProtheroRobinson(&lambda);
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
  HalyxSetInitStep(s.mem.get(), 0.1);
  HalyxSetMinStep(s.mem.get(), 0.1);
  ErrorLog log;
  log.Attach(s.mem.get());
  realtype t;
  EXPECT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_CONV_FAILURE);
  EXPECT_EQ(Info(s.mem.get(), t).ncfn, 1);
}

TEST(ConvergenceTest, IterationLimitOfZeroActsAsOne) {
  Problem p = Decay();
  RunResult results[2];
  for (int maxcor : {0, 1}) {
    Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
    HalyxSetMaxNonlinIters(s.mem.get(), maxcor);
    HalyxSetMaxNumSteps(s.mem.get(), -1);
    realtype t;
    RunResult &r = results[maxcor];
    r.flag = Halyx(s.mem.get(), 0.5, s.y.get(), &t, HX_NORMAL);
    HalyxGetNumSteps(s.mem.get(), &r.nst);
    HalyxGetNumRhsEvals(s.mem.get(), &r.nfe);
    r.max_error = std::fabs(At(s.y.get(), 0) - std::exp(-0.5));
  }
  EXPECT_EQ(results[0].flag, HX_SUCCESS);
  EXPECT_EQ(results[0].nst, results[1].nst);
  EXPECT_EQ(results[0].nfe, results[1].nfe);
  EXPECT_LT(results[0].max_error, 1e-4);
}

/* Regression: lowering the maximum order below the current order while
 * integrating let the kept correction overwrite a live history column. */
TEST(MaxOrder, LoweredWhileIntegratingTakesEffectAtTheNextStep) {
  Problem p = Oscillator();
  for (int lmm : {HX_ADAMS, HX_BDF}) {
    Integration s = MakeIntegration(p, lmm, lmm == HX_ADAMS ? HX_FUNCTIONAL : HX_NEWTON, 1e-8,
                                    1e-8);
    HalyxSetMaxNumSteps(s.mem.get(), 100000);
    realtype t;
    ASSERT_EQ(Halyx(s.mem.get(), 3.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_GE(Info(s.mem.get(), t).qu, 4);
    ASSERT_EQ(HalyxSetMaxOrd(s.mem.get(), 2), HX_SUCCESS);
    long nst0;
    HalyxGetNumSteps(s.mem.get(), &nst0);
    while (t < 6.0) {
      ASSERT_EQ(Halyx(s.mem.get(), 6.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
      long nst;
      HalyxGetNumSteps(s.mem.get(), &nst);
      if (nst == nst0) continue; /* the step that passed t = 3 is returned first */
      StepInfo now = Info(s.mem.get(), t);
      EXPECT_LE(now.qu, 2);
      EXPECT_LE(now.qcur, 2);
    }
    ASSERT_EQ(Halyx(s.mem.get(), 6.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
    EXPECT_NEAR(At(s.y.get(), 0), std::cos(6.0), 1e-5);
    EXPECT_NEAR(At(s.y.get(), 1), -std::sin(6.0), 1e-5);
  }
}

/* Fills history columns lo..hi, which the history does not use, with NaN
 * so that any read of them shows. */
void PoisonColumns(HalyxMem m, int lo, int hi) {
  for (int j = lo; j <= hi; j++) N_VConst(std::numeric_limits<realtype>::quiet_NaN(), m->hx_zn[j]);
}

/* Regression: lowering the maximum order to the order of a pending BDF
 * increase moved the kept-correction index down to a column that held
 * nothing, and the new history column was built from it. */
TEST(MaxOrder, LoweredToAPendingBdfIncreaseKeepsTheKeptCorrection) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_BDF, HX_FUNCTIONAL, 1e-8, 1e-8);
  HalyxSetMaxNumSteps(s.mem.get(), -1);
  HalyxMem m = static_cast<HalyxMem>(s.mem.get());
  realtype t = 0.0;
  StepInfo now{};
  do {
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    now = Info(s.mem.get(), t);
  } while (!(now.qcur > now.qu && now.qcur < m->hx_indx_acor) && t < 5.0);
  ASSERT_GT(now.qcur, now.qu);
  ASSERT_LT(now.qcur, m->hx_indx_acor);
  PoisonColumns(m, now.qu + 1, m->hx_indx_acor - 1);

  ASSERT_EQ(HalyxSetMaxOrd(s.mem.get(), now.qcur), HX_SUCCESS);
  ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  EXPECT_EQ(Info(s.mem.get(), t).qu, now.qcur);
  ASSERT_EQ(Halyx(s.mem.get(), 2.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_NEAR(At(s.y.get(), 0), std::exp(-2.0), 1e-6);
}

/* Regression: raising the maximum order while integrating left the
 * order-increase test reading zn[qmax] with a ratio saved for another
 * column; with the maximum lowered before the first step that column was
 * never written. */
TEST(MaxOrder, RaisedWhileIntegratingReadsNoStaleColumn) {
  Problem p = Decay();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-8, 1e-8);
  HalyxSetMaxNumSteps(s.mem.get(), -1);
  HalyxMem m = static_cast<HalyxMem>(s.mem.get());
  ASSERT_EQ(HalyxSetMaxOrd(s.mem.get(), 3), HX_SUCCESS);
  realtype t = 0.0;
  /* Stop when the next step will consider an order change at order 3,
   * with no correction kept for it (the order is at its maximum). */
  do {
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  } while (!(m->hx_q == 3 && m->hx_qwait == 1) && t < 5.0);
  ASSERT_EQ(m->hx_q, 3);
  ASSERT_EQ(m->hx_qwait, 1);
  PoisonColumns(m, 4, ADAMS_Q_MAX);

  ASSERT_EQ(HalyxSetMaxOrd(s.mem.get(), ADAMS_Q_MAX), HX_SUCCESS);
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    EXPECT_FALSE(std::isnan(m->hx_etaqp1)) << "step " << i;
  }
  ASSERT_EQ(Halyx(s.mem.get(), 2.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_NEAR(At(s.y.get(), 0), std::exp(-2.0), 1e-6);
}

/* y' = -y, with a constant push added after t_from that no step can
 * absorb within the tolerances. */
struct Push {
  realtype t_from = std::numeric_limits<realtype>::infinity();
  realtype size = 0.0;
};
int PushedDecay(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const Push *push = static_cast<const Push *>(data);
  NV_Ith_S(ydot, 0) = -NV_Ith_S(y, 0) + (t > push->t_from ? push->size : 0.0);
  return 0;
}

/* BDF on the pushed decay, stepped until it runs at order 5; t is where
 * it got to. */
struct AtOrderFive {
  Push push;
  Vec y = MakeVec({1.0});
  Mem mem{HalyxCreate(HX_BDF, HX_FUNCTIONAL)};
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  realtype t = 0.0;
  AtOrderFive() {
    HalyxInit(mem.get(), PushedDecay, 0.0, y.get());
    HalyxSStolerances(mem.get(), 1e-10, 1e-10);
    HalyxSetUserData(mem.get(), &push);
    HalyxSetMaxNumSteps(mem.get(), -1);
    HalyxSetErrFile(mem.get(), nullptr);
    do {
      if (Halyx(mem.get(), 10.0, y.get(), &t, HX_ONE_STEP) != HX_SUCCESS) break;
    } while (m->hx_q < 5 && t < 5.0);
  }
  long netf() const {
    long n = 0;
    HalyxGetNumErrTestFails(mem.get(), &n);
    return n;
  }
};

/* Regression: after a step that failed with the order lowered by its
 * error-test failures, the next call applied the step ratio of the last
 * reduction once more and the order planned before the failure, a jump of
 * several orders that the history adjustment cannot make: it ran a
 * decrease and then used columns that were no longer part of the history
 * (filled with NaN here). */
TEST(ErrorTest, CallAfterAFailureGoesOnFromTheReducedStepAndOrder) {
  AtOrderFive s;
  ASSERT_EQ(s.m->hx_q, 5);

  /* Eleven error-test failures end the step: the fourth to seventh lower
   * the order to 1 without counting toward the limit of 7, the eighth
   * restarts at order 1, and the three after it use up the limit. */
  const long before = s.netf();
  s.push.t_from = s.t;
  s.push.size = 1e6;
  ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &s.t, HX_ONE_STEP), HX_ERR_FAILURE);
  ASSERT_EQ(s.m->hx_q, 1);
  EXPECT_EQ(s.netf() - before, 11);
  EXPECT_NEAR(At(s.y.get(), 0), std::exp(-s.t), 1e-8);

  s.push.t_from = std::numeric_limits<realtype>::infinity();
  PoisonColumns(s.m, s.m->hx_q + 1, s.m->hx_qmax - 1);
  ASSERT_EQ(Halyx(s.mem.get(), 2.0 * s.t, s.y.get(), &s.t, HX_NORMAL), HX_SUCCESS);
  EXPECT_NEAR(At(s.y.get(), 0), std::exp(-s.t), 1e-8);
}

/* Regression: a step at order 5 that meets a jump of the right-hand side
 * used up the 7 error-test failures on three step reductions and three
 * order reductions, so it never reached the order-1 restart that reloads
 * the history from f, and the integration ended with HX_ERR_FAILURE. The
 * restart now comes within the limit, and the step after the jump passes
 * at order 1. */
TEST(ErrorTest, StepAtOrderFiveReachesTheOrderOneRestart) {
  for (realtype size : {1.0, 100.0, 1e4}) {
    AtOrderFive s;
    ASSERT_EQ(s.m->hx_q, 5);
    const long before = s.netf();
    const realtype t0 = s.t;
    s.push.t_from = t0;
    s.push.size = size;
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &s.t, HX_ONE_STEP), HX_SUCCESS) << size;
    EXPECT_EQ(s.m->hx_qu, 1) << size;
    EXPECT_GE(s.netf() - before, 7) << size;
    /* The push starts after t0: the step lands on y' = size - y. */
    const realtype exact = size + (std::exp(-t0) - size) * std::exp(-(s.t - t0));
    EXPECT_NEAR(At(s.y.get(), 0), exact, 1e-8 * (1.0 + size)) << size;
  }
}

}  // namespace
