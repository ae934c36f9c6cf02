/*
 * Optional outputs: the grouped statistics agree with the single ones and
 * with what the driver returned, the local error estimate passed the
 * error test, and the names of the return codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

// Steps the integrator and compares its output getters with each other, with counts kept outside
// it by the linear solver or the right-hand side wrapper, and with the time it returned. The tests
// that integrate build their own solver memory, so they can run in any order. expectGetter joins a
// single getter to a value from a grouped one; Exactly keeps the expected argument out of template
// deduction, so the getter's pointer alone fixes T and the other value converts to it.
template <typename T> struct Exactly {
  using type = T;
};

/* The single getter `get` reports `expected`; the type of the value is
 * the getter's. */
template <typename T>
void expectGetter(void *mem, int (*get)(void *, T *), typename Exactly<T>::type expected,
                  const char *name) {
  // Zero-initialized, so a getter that writes nothing is compared as 0 and not as an indeterminate
  // value.
  T value{};
  get(mem, &value);
  EXPECT_EQ(value, expected) << name;
}

TEST(Outputs, GroupedStatisticsAgreeWithTheSingleOnes) {
  realtype lambda = -1e3;
  Problem p = ProtheroRobinson(&lambda);
  // TestDense keeps its own setup and solve counts in s.ls, a second source to hold against the
  // integrator's counters.
  Integration s = MakeIntegration(p, HX_BDF, HX_NEWTON, 1e-6, 1e-8, Solver::TestDense);
  void *mem = s.mem.get();
  realtype t = 0.0, tprev = 0.0;
  for (int i = 0; i < 40; i++) {
    // One-step mode returns after each internal step, so the getters below describe exactly the
    // step just taken.
    ASSERT_EQ(Halyx(mem, 5.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    long nst, nfe, nsetups, netf, nni, ncfn;
    int qlast, qcur;
    realtype h0, hlast, hcur, tcur;
    ASSERT_EQ(HalyxGetIntegratorStats(mem, &nst, &nfe, &nsetups, &netf, &qlast, &qcur, &h0, &hlast,
                                      &hcur, &tcur),
              HX_SUCCESS);
    ASSERT_EQ(HalyxGetNonlinSolvStats(mem, &nni, &ncfn), HX_SUCCESS);
    expectGetter(mem, HalyxGetNumSteps, nst, "steps");
    expectGetter(mem, HalyxGetNumRhsEvals, nfe, "rhs evaluations");
    expectGetter(mem, HalyxGetNumLinSolvSetups, nsetups, "setups");
    expectGetter(mem, HalyxGetNumLinSolvSetups, s.ls->nsetups, "setups the solver saw");
    expectGetter(mem, HalyxGetNumErrTestFails, netf, "error test failures");
    expectGetter(mem, HalyxGetNumNonlinSolvIters, nni, "corrector iterations");
    expectGetter(mem, HalyxGetNumNonlinSolvConvFails, ncfn, "corrector failures");
    // Each Newton iteration makes one linear solve, so the two counts match.
    EXPECT_EQ(nni, s.ls->nsolves);
    expectGetter(mem, HalyxGetLastOrder, qlast, "last order");
    expectGetter(mem, HalyxGetCurrentOrder, qcur, "current order");
    expectGetter(mem, HalyxGetActualInitStep, h0, "initial step");
    expectGetter(mem, HalyxGetLastStep, hlast, "last step");
    expectGetter(mem, HalyxGetCurrentStep, hcur, "current step");
    expectGetter(mem, HalyxGetCurrentTime, tcur, "current time");

    EXPECT_EQ(nst, i + 1);
    EXPECT_EQ(tcur, t);
    // Subtracting two rounded times leaves an error in proportion to the time, not to the step, so
    // the bound scales with tcur: 2e-15 at tcur = 2.
    EXPECT_NEAR(tcur - tprev, hlast, 1e-15 * std::fabs(tcur));
    EXPECT_GE(qlast, 1);
    EXPECT_LE(qlast, 5);
    /* Every step evaluates f at least once. */
    EXPECT_GT(nfe, nst);
    expectGetter(mem, HalyxGetTolScaleFactor, 1.0, "tolerance scale factor");
    if (i == 0) {
      EXPECT_EQ(qlast, 1);
      EXPECT_EQ(qcur, 1); /* no order change is considered after one step */
      EXPECT_EQ(hlast, h0);
    }
    tprev = t;
  }
}

TEST(Outputs, LocalErrorEstimatePassedTheErrorTest) {
  Problem p = Oscillator();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
  Vec ele = NewVec(2), ewt = NewVec(2);
  realtype t;
  realtype largest = 0.0;
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(Halyx(s.mem.get(), 10.0, s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    ASSERT_EQ(HalyxGetEstLocalErrors(s.mem.get(), ele.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxGetErrWeights(s.mem.get(), ewt.get()), HX_SUCCESS);
    // The norm is the root mean square of error times weight, and 1 is the limit of the error
    // test. Weighted errors 0.6 and 0.8 give sqrt((0.36 + 0.64) / 2), about 0.71, which passes.
    const realtype nrm = N_VWrmsNorm(ele.get(), ewt.get());
    EXPECT_LE(nrm, 1.0);
    // The maximum is kept because a single step may have a tiny error; the lower bound need hold
    // for just one of the 50.
    largest = std::fmax(largest, nrm);
  }
  /* The controller aims close to the tolerance, not far below it. */
  EXPECT_GT(largest, 0.01);
}

TEST(Outputs, AfterAFailureTheCountersIncludeTheFailedAttempts) {
  Problem p = Decay();
  RhsFault fault;
  fault.inner = p.f;
  fault.fail_from_t = 0.5;
  fault.sticky = true;
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec(p.y0);
  HalyxInit(mem.get(), FaultyRhs, 0.0, y.get());
  HalyxSStolerances(mem.get(), 1e-6, 1e-6);
  HalyxSetUserData(mem.get(), &fault);
  // Silences the message of the failure this test provokes.
  HalyxSetErrFile(mem.get(), nullptr);
  realtype t;
  ASSERT_EQ(Halyx(mem.get(), 2.0, y.get(), &t, HX_NORMAL), HX_REPTD_RHSFUNC_ERR);
  long ncfn, nfe;
  realtype tcur;
  HalyxGetNumNonlinSolvConvFails(mem.get(), &ncfn);
  HalyxGetNumRhsEvals(mem.get(), &nfe);
  HalyxGetCurrentTime(mem.get(), &tcur);
  // The failures all belong to the last step, which gives up at the default limit of 10 per step.
  EXPECT_EQ(ncfn, 10);
  EXPECT_EQ(nfe, fault.calls);
  EXPECT_EQ(tcur, t);
  EXPECT_LT(tcur, 0.5);
}

TEST(Outputs, RootAndStabilityOutputsWithoutThoseFeatures) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  // The sevens are markers: with no root functions the getter succeeds and leaves the array as it
  // was.
  int roots[2] = {7, 7};
  ASSERT_EQ(HalyxGetRootInfo(mem.get(), roots), HX_SUCCESS);
  EXPECT_EQ(roots[0], 7);
  // Starts at -1 so that the 0 expected below must have been written by the getter.
  long n = -1;
  ASSERT_EQ(HalyxGetNumGEvals(mem.get(), &n), HX_SUCCESS);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(HalyxSetStabLimDet(mem.get(), 1), HX_SUCCESS);
  ASSERT_EQ(HalyxGetNumStabLimOrderReds(mem.get(), &n), HX_SUCCESS);
  EXPECT_EQ(n, 0);
}

struct FlagName {
  long flag;
  const char *name;
};

TEST(Outputs, ReturnFlagNames) {
  const FlagName names[] = {
      {0, "HX_SUCCESS"},        {1, "HX_TSTOP_RETURN"},      {2, "HX_ROOT_RETURN"},
      {-1, "HX_TOO_MUCH_WORK"}, {-4, "HX_CONV_FAILURE"},     {-12, "HX_RTFUNC_FAIL"},
      {-22, "HX_ILL_INPUT"},    {-27, "HX_TOO_CLOSE"},       {-32, "HX_FIRST_QRHSFUNC_ERR"},
      {-45, "HX_BAD_IS"},       {-107, "HX_GETY_BADT"},      {99, "NONE"},
      {-50, "NONE"},            {-51, "NONE"},               {-54, "NONE"},
      {-13, "NONE"},            {3, "NONE"},                 {-999, "NONE"},
  };
  for (const FlagName &f : names) {
    char *name = HalyxGetReturnFlagName(f.flag);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, f.name) << f.flag;
    // The caller owns the returned string and releases it with free, the "NONE" ones included.
    std::free(name);
  }
}

TEST(Outputs, GettersReportANullHandle) {
  using Getter = int (*)(void *, long *);
  const std::pair<const char *, Getter> getters[] = {
      {"HalyxGetNumSteps", HalyxGetNumSteps},
      {"HalyxGetNumRhsEvals", HalyxGetNumRhsEvals},
      {"HalyxGetNumErrTestFails", HalyxGetNumErrTestFails},
      {"HalyxGetNumNonlinSolvConvFails", HalyxGetNumNonlinSolvConvFails},
  };
  for (const auto &g : getters) {
    // A marker value; a getter that fails on a null handle must not write its output.
    long v = 5;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(g.second(nullptr, &v), HX_MEM_NULL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("\n[HALYXS ERROR]  ") + g.first + "\n  halyx_mem = NULL illegal.\n\n");
    EXPECT_EQ(v, 5);
  }
}

}  // namespace
