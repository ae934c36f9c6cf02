/*
 * The driver: normal and one-step tasks, output times inside the last
 * step, the stop time, the guards on work and accuracy, bad arguments
 * and set-up errors with their messages, warnings, and failures of the
 * right-hand side.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "halyxs/halyxs_dense.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

// The second value is passed even when the format has one conversion or none, since printf
// evaluates surplus arguments and ignores them. That lets one helper serve every message in the
// tables. Output beyond 255 characters would be cut, and numbers carry the six significant digits
// of %lg, just as in the expected texts.
std::string Format(const char *fmt, realtype a, realtype b = 0.0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The getter's flag is dropped, so mem must be a live record; were the getter to fail, the value
// returned would be indeterminate.
realtype CurrentTime(void *mem) {
  realtype t;
  HalyxGetCurrentTime(mem, &t);
  return t;
}

long Steps(void *mem) {
  long n;
  HalyxGetNumSteps(mem, &n);
  return n;
}

// The member order matters: s is built from p in the initializer list, so p has to be declared
// before it. The log is attached in the constructor body, after MakeIntegration has run, so it
// records what happens from there on. The one tolerance serves as both the relative and the
// absolute one.
struct DecayRun {
  Problem p = Decay();
  Integration s;
  ErrorLog log;
  explicit DecayRun(int lmm = HX_ADAMS, realtype tol = 1e-8)
      : s(MakeIntegration(p, lmm, HX_FUNCTIONAL, tol, tol)) {
    log.Attach(s.mem.get());
  }
  // Looked up at each use rather than cached, because a test may replace the record in s, as the
  // NoTolerances case does.
  void *mem() { return s.mem.get(); }
  // The solution goes to s.y, so tests read r.s.y after the call. A failed call is not asserted
  // here; the flag is left to the caller.
  int Call(realtype tout, realtype *t, int task = HX_NORMAL) {
    return Halyx(mem(), tout, s.y.get(), t, task);
  }
};

TEST(Driver, NormalTaskReturnsAtTheOutputTime) {
  DecayRun r;
  realtype t = -1.0;
  for (realtype tout : {0.5, 1.0, 2.5, 4.0}) {
    ASSERT_EQ(r.Call(tout, &t), HX_SUCCESS);
    // Exact equality is intended: the driver hands back tout itself, not a time accumulated from
    // steps. The internal time may already be past tout, in which case y is interpolated back to
    // it.
    EXPECT_EQ(t, tout);
    EXPECT_GE(CurrentTime(r.mem()), tout);
    EXPECT_NEAR(At(r.s.y.get(), 0), std::exp(-tout), 1e-7);
  }
}

TEST(Driver, OneStepTaskReturnsEachStepOnce) {
  DecayRun r;
  realtype t = 0.0, tprev = 0.0;
  for (long i = 1; i <= 20; i++) {
    // The output time 10 stays ahead of all twenty steps, so it never triggers interpolation; each
    // call must add one step and return the internal time.
    ASSERT_EQ(r.Call(10.0, &t, HX_ONE_STEP), HX_SUCCESS);
    EXPECT_EQ(Steps(r.mem()), i);
    EXPECT_EQ(t, CurrentTime(r.mem()));
    EXPECT_GT(t, tprev);
    tprev = t;
  }
}

TEST(Driver, OutputTimeInsideTheLastStepIsInterpolatedWithoutStepping) {
  DecayRun r;
  realtype t = 0.0;
  while (t < 1.0) ASSERT_EQ(r.Call(10.0, &t, HX_ONE_STEP), HX_SUCCESS);
  realtype hu;
  HalyxGetLastStep(r.mem(), &hu);
  const long nst = Steps(r.mem());
  for (realtype frac : {0.9, 0.5, 0.1}) {
    // These times lie inside the last step, between t - hu and t. With t = 1.02 and hu = 0.1, for
    // example, they are 0.93, 0.97 and 1.01, and none needs a new step.
    const realtype tout = t - frac * hu;
    realtype tret;
    ASSERT_EQ(r.Call(tout, &tret), HX_SUCCESS);
    EXPECT_EQ(tret, tout);
    EXPECT_EQ(Steps(r.mem()), nst);
    EXPECT_NEAR(At(r.s.y.get(), 0), std::exp(-tout), 1e-7);
  }
  /* Further back than the last step cannot be interpolated. */
  realtype tret = 0.0;
  EXPECT_EQ(r.Call(0.5, &tret), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(r.log, HX_ILL_INPUT, "Halyx",
                          "Trouble interpolating at tout = 0.5. tout too far back in direction "
                          "of integration"));
  // The failure is reported twice: first with HX_BAD_T for the interpolation, then by Halyx with
  // its own code. The size check also keeps the unsigned index below from wrapping around.
  ASSERT_GE(r.log.Errors().size(), 2u);
  EXPECT_EQ(r.log.Errors()[r.log.Errors().size() - 2].code, HX_BAD_T);
}

TEST(Driver, StopTimeIsReachedExactlyAndThenCleared) {
  for (int task : {HX_NORMAL, HX_ONE_STEP}) {
    DecayRun r;
    ASSERT_EQ(HalyxSetStopTime(r.mem(), 2.5), HX_SUCCESS);
    realtype t = 0.0;
    int flag;
    do {
      // In the normal task the first call already runs to the stop time, because tout lies beyond
      // it. In the one-step task HX_SUCCESS comes back after each step until the stop is reached.
      flag = r.Call(10.0, &t, task);
      ASSERT_GE(flag, 0);
      EXPECT_LE(CurrentTime(r.mem()), 2.5);
    } while (flag == HX_SUCCESS);
    ASSERT_EQ(flag, HX_TSTOP_RETURN);
    EXPECT_EQ(t, 2.5);
    // The internal time has to equal the stop time with no rounding residue, not merely come close
    // to it.
    EXPECT_EQ(CurrentTime(r.mem()), 2.5);
    EXPECT_NEAR(At(r.s.y.get(), 0), std::exp(-2.5), 1e-7);
    /* The stop time is returned once; the integration goes on past it. */
    ASSERT_EQ(r.Call(5.0, &t), HX_SUCCESS);
    EXPECT_EQ(t, 5.0);
    EXPECT_NEAR(At(r.s.y.get(), 0), std::exp(-5.0), 1e-7);
  }
}

TEST(Driver, StopTimeAtTheOutputTimeGivesTheOutputFirst) {
  DecayRun r;
  ASSERT_EQ(HalyxSetStopTime(r.mem(), 3.0), HX_SUCCESS);
  realtype t;
  // When both times coincide the output wins, so the flag is HX_SUCCESS and not HX_TSTOP_RETURN.
  ASSERT_EQ(r.Call(3.0, &t), HX_SUCCESS);
  EXPECT_EQ(t, 3.0);
  EXPECT_EQ(CurrentTime(r.mem()), 3.0);
  /* Still set: the next call reports it before going on. */
  EXPECT_EQ(r.Call(4.0, &t), HX_TSTOP_RETURN);
  EXPECT_EQ(t, 3.0);
  EXPECT_EQ(r.Call(4.0, &t), HX_SUCCESS);
}

TEST(Driver, StopTimeBehindTheCurrentTimeIsRejected) {
  DecayRun r;
  realtype t;
  ASSERT_EQ(r.Call(1.0, &t), HX_SUCCESS);
  // The message quotes the internal time, which can be beyond the 1.0 that was returned in t, so
  // the expected text is built from tn. Here the setter itself refuses the value; before the first
  // step the report comes from Halyx, as in the StopTimeBehindT0 case.
  const realtype tn = CurrentTime(r.mem());
  EXPECT_EQ(HalyxSetStopTime(r.mem(), 0.5), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(
      r.log, HX_ILL_INPUT, "HalyxSetStopTime",
      Format("The value tstop = %lg is behind current t = %lg in the direction of integration.",
             0.5, tn)));
}

TEST(Driver, TooMuchWorkStopsAfterMxstepStepsOfOneCall) {
  DecayRun r;
  ASSERT_EQ(HalyxSetMaxNumSteps(r.mem(), 5), HX_SUCCESS);
  realtype t;
  ASSERT_EQ(r.Call(100.0, &t), HX_TOO_MUCH_WORK);
  EXPECT_EQ(Steps(r.mem()), 5);
  EXPECT_EQ(t, CurrentTime(r.mem()));
  EXPECT_TRUE(LastErrorIs(r.log, HX_TOO_MUCH_WORK, "Halyx",
                          Format("At t = %lg, mxstep steps taken before reaching tout.", t)));
  Vec y = NewVec(1);
  HalyxGetDky(r.mem(), t, 0, y.get());
  // On this failure y must still be the solution at the returned t, so it is compared exactly with
  // the zeroth derivative evaluated there.
  EXPECT_EQ(At(y.get(), 0), At(r.s.y.get(), 0));
  /* The limit is per call. */
  ASSERT_EQ(r.Call(100.0, &t), HX_TOO_MUCH_WORK);
  // The step counter runs on across calls, 5 + 5, while the limit starts afresh with each one.
  EXPECT_EQ(Steps(r.mem()), 10);
}

TEST(Driver, DefaultStepLimitIs500AndANegativeLimitRemovesIt) {
  DecayRun r;
  // Steps of at most 1e-3 need at least about 1000 steps to reach 1.0, so a limit of 500 is
  // certain to be hit.
  ASSERT_EQ(HalyxSetMaxStep(r.mem(), 1e-3), HX_SUCCESS);
  ASSERT_EQ(HalyxSetMaxNumSteps(r.mem(), 7), HX_SUCCESS);
  // Zero restores the default and does not mean "no steps"; the 7 set just before shows that the
  // earlier value is really replaced.
  ASSERT_EQ(HalyxSetMaxNumSteps(r.mem(), 0), HX_SUCCESS);
  realtype t;
  /* The 501st step of the call is not taken. */
  EXPECT_EQ(r.Call(1.0, &t), HX_TOO_MUCH_WORK);
  EXPECT_EQ(Steps(r.mem()), 500);
  ASSERT_EQ(HalyxSetMaxNumSteps(r.mem(), -1), HX_SUCCESS);
  ASSERT_EQ(r.Call(1.0, &t), HX_SUCCESS);
  EXPECT_GT(Steps(r.mem()), 1000);
  EXPECT_NEAR(At(r.s.y.get(), 0), std::exp(-1.0), 1e-7);
}

TEST(Driver, TooMuchAccuracyReportsTheToleranceScaleFactor) {
  DecayRun r(HX_ADAMS, 1e-20);
  realtype t = -1.0;
  ASSERT_EQ(r.Call(1.0, &t), HX_TOO_MUCH_ACC);
  // The time is written even though no step was taken: the -1 gives way to t0.
  EXPECT_EQ(t, 0.0);
  EXPECT_TRUE(LastErrorIs(r.log, HX_TOO_MUCH_ACC, "Halyx",
                          "At t = 0, too much accuracy requested."));
  realtype tolsf;
  HalyxGetTolScaleFactor(r.mem(), &tolsf);
  /* Twice u * ||y0||, with the weight 1 / (1e-20 + 1e-20) of y0 = 1. */
  EXPECT_DOUBLE_EQ(tolsf, 2.0 * DBL_EPSILON * (1.0 / 2e-20));
  /* Tolerances scaled by the factor make the integration possible. */
  ASSERT_EQ(HalyxSStolerances(r.mem(), 1e-20 * tolsf, 1e-20 * tolsf), HX_SUCCESS);
  // The factor is about 2.2e4, so the new tolerances are about 2.2e-16 each, still close to the
  // rounding level of y = 1.
  EXPECT_EQ(r.Call(0.01, &t), HX_SUCCESS);
}

// Fails as soon as y drops below 0.5. Decay from 1 gets there at t = ln 2, about 0.69, so the
// failure falls in mid-integration; a start at 0.25 makes it fail at the first evaluation.
// Otherwise the constant weight 1e6 acts like an absolute tolerance of 1e-6.
int FailingWeights(N_Vector y, N_Vector ewt, void *) {
  if (NV_Ith_S(y, 0) < 0.5) return -1;
  N_VConst(1e6, ewt);
  return 0;
}

/* One call of the driver that must fail, with the report it must make. */
struct DriverError {
  const char *name;
  // Runs on a fresh DecayRun just before the call. Flags returned by the setters inside are
  // discarded, so only the report from Halyx is judged.
  std::function<void(DecayRun &)> prepare;
  realtype tout;
  int task;
  int code;
  const char *message;
};

// Every case has to fail before the first step, since the test also demands an untouched t and a
// step count of zero. A failure that arises later needs a test of its own.
const DriverError DRIVER_ERRORS[] = {
    {"NoTolerances",
     [](DecayRun &r) {
       /* A record initialized without tolerances. */
       r.s.mem.reset(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
       // The constructor attached the log to the record just replaced, so the new one must be
       // attached again or its report would not be seen.
       r.log.Attach(r.mem());
       HalyxInit(r.mem(), r.p.f, 0.0, r.s.y.get());
     },
     1.0, HX_NORMAL, HX_ILL_INPUT, "No integration tolerances have been specified."},
    {"ZeroWeights", [](DecayRun &r) { HalyxSStolerances(r.mem(), 0.0, 0.0); }, 1.0, HX_NORMAL,
     HX_ILL_INPUT, "Initial ewt has component(s) equal to zero (illegal)."},
    {"UserWeightsFailAtStart",
     [](DecayRun &r) {
       Vec y0 = MakeVec({0.25});
       // Restarting from 0.25 puts y below the threshold of FailingWeights; from the usual 1.0 the
       // first evaluation would succeed.
       HalyxReInit(r.mem(), 0.0, y0.get());
       HalyxWFtolerances(r.mem(), FailingWeights);
     },
     1.0, HX_NORMAL, HX_ILL_INPUT, "The user-provide EwtSet function failed."},
    {"BadTask", [](DecayRun &) {}, 1.0, 3, HX_ILL_INPUT, "Illegal value for itask."},
    {"InitialStepAwayFromTout", [](DecayRun &r) { HalyxSetInitStep(r.mem(), -0.1); }, 1.0,
     HX_NORMAL, HX_ILL_INPUT, "h0 and tout - t0 inconsistent."},
    {"ToutAtT0", [](DecayRun &) {}, 0.0, HX_NORMAL, HX_TOO_CLOSE,
     "tout too close to t0 to start integration."},
    /* Regression: a stop time behind t0 became the target of the initial
     * step, and the driver integrated away from tout and reported success. */
    {"StopTimeBehindT0", [](DecayRun &r) { HalyxSetStopTime(r.mem(), -1.0); }, 1.0, HX_NORMAL,
     HX_ILL_INPUT,
     "The value tstop = -1 is behind current t = 0 in the direction of integration."},
};

class DriverErrorTest : public ::testing::TestWithParam<DriverError> {};

TEST_P(DriverErrorTest, FailsWithItsCodeAndMessage) {
  const DriverError &c = GetParam();
  DecayRun r;
  c.prepare(r);
  // A marker value: a rejected call must leave tret as it was.
  realtype t = 42.0;
  EXPECT_EQ(Halyx(r.mem(), c.tout, r.s.y.get(), &t, c.task), c.code);
  EXPECT_TRUE(LastErrorIs(r.log, c.code, "Halyx", c.message));
  EXPECT_EQ(t, 42.0);
  EXPECT_EQ(Steps(r.mem()), 0);
}

INSTANTIATE_TEST_SUITE_P(Halyx, DriverErrorTest, ::testing::ValuesIn(DRIVER_ERRORS),
                         [](const ::testing::TestParamInfo<DriverError> &info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(Driver, NullOutputsAndUninitializedMemoryAreRejected) {
  DecayRun r;
  realtype t;
  EXPECT_EQ(Halyx(r.mem(), 1.0, nullptr, &t, HX_NORMAL), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(r.log, HX_ILL_INPUT, "Halyx", "yout = NULL illegal."));
  EXPECT_EQ(Halyx(r.mem(), 1.0, r.s.y.get(), nullptr, HX_NORMAL), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(r.log, HX_ILL_INPUT, "Halyx", "tret = NULL illegal."));

  // Created but never initialized. It gets its own log because r.log listens to the other record,
  // and the valid y and t leave the missing initialization as the only cause.
  Mem bare(HalyxCreate(HX_BDF, HX_NEWTON));
  ErrorLog log;
  log.Attach(bare.get());
  EXPECT_EQ(Halyx(bare.get(), 1.0, r.s.y.get(), &t, HX_NORMAL), HX_NO_MALLOC);
  EXPECT_TRUE(LastErrorIs(log, HX_NO_MALLOC, "Halyx", "Attempt to call before HalyxInit."));
}

TEST(Driver, UserWeightFailureDuringTheIntegrationEndsTheCall) {
  DecayRun r;
  ASSERT_EQ(HalyxWFtolerances(r.mem(), FailingWeights), HX_SUCCESS);
  realtype t;
  EXPECT_EQ(r.Call(5.0, &t), HX_ILL_INPUT);
  EXPECT_EQ(t, CurrentTime(r.mem()));
  // The y returned is the state whose weights could not be computed, not the last one that passed.
  EXPECT_LT(At(r.s.y.get(), 0), 0.5);
  EXPECT_TRUE(LastErrorIs(r.log, HX_ILL_INPUT, "Halyx",
                          Format("At t = %lg, the user-provide EwtSet function failed.", t)));
}

TEST(Driver, WarnsAFewTimesThatTheStepDoesNotMoveTime) {
  Problem p = Decay();
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec(p.y0);
  const realtype t0 = 1e18; /* its spacing is 128 */
  ASSERT_EQ(HalyxInit(mem.get(), p.f, t0, y.get()), HX_SUCCESS);
  HalyxSStolerances(mem.get(), 1e-2, 1e-2);
  // A step of 1 is under half the spacing of 128, so t + h rounds back to t.
  HalyxSetInitStep(mem.get(), 1.0);
  HalyxSetMaxHnilWarns(mem.get(), 2);
  HalyxSetMaxNumSteps(mem.get(), 4);
  ErrorLog log;
  log.Attach(mem.get());
  realtype t;
  EXPECT_EQ(Halyx(mem.get(), 2e18, y.get(), &t, HX_NORMAL), HX_TOO_MUCH_WORK);
  const std::vector<Report> w = log.Warnings();
  // Two warnings are allowed, and a closing notice follows them, which makes three reports over
  // four steps.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].function, "Halyx");
  EXPECT_EQ(w[0].message,
            "Internal t = 1e+18 and h = 1 are such that t + h = t on the next step. The solver "
            "will continue anyway.");
  EXPECT_EQ(w[2].message,
            "The above warning has been issued mxhnil times and will not be issued again for this "
            "problem.");

  /* The default handler marks warnings as such. */
  MemStream stream;
  HalyxSetErrHandlerFn(mem.get(), nullptr, nullptr);
  HalyxSetErrFile(mem.get(), stream.file());
  // Two warnings are already used up, so the limit is raised to let them appear again.
  HalyxSetMaxHnilWarns(mem.get(), 10);
  EXPECT_EQ(Halyx(mem.get(), 2e18, y.get(), &t, HX_NORMAL), HX_TOO_MUCH_WORK);
  // Searching backwards from position 0 tests for a prefix. The text ends before the value of h,
  // which may have changed since the first call.
  EXPECT_EQ(stream.Text().rfind("\n[HALYXS WARNING]  Halyx\n  Internal t = 1e+18 and h = ", 0), 0u);
}

/* Right-hand side failures and how the driver reports them. */
struct RhsFailure {
  const char *name;
  int iter;
  std::function<void(RhsFault &)> arrange;
  int code;
  const char *message; /* formatted with the current time */
};

// The slope does not depend on y, so the corrector iteration has nothing to chase and a step that
// is too large shows up in the error test.
int CosRhs(realtype t, N_Vector, N_Vector ydot, void *) {
  NV_Ith_S(ydot, 0) = std::cos(t);
  return 0;
}

// Calls are counted from 1, so first_fail = 1 hits the evaluation at t0. A negative fail_value is
// unrecoverable, and that code takes precedence even at the first call. In InitialStepTrials the
// threshold 1e-300 lets t0 = 0 pass but catches every later time.
const RhsFailure RHS_FAILURES[] = {
    {"FirstCallRecoverable", HX_FUNCTIONAL,
     [](RhsFault &f) {
       f.first_fail = 1;
       f.fail_count = 1;
     },
     HX_FIRST_RHSFUNC_ERR, "The right-hand side routine failed at the first call."},
    {"FirstCallUnrecoverable", HX_FUNCTIONAL,
     [](RhsFault &f) {
       f.first_fail = 1;
       f.fail_count = 1;
       f.fail_value = -1;
     },
     HX_RHSFUNC_FAIL, "At t = %lg, the right-hand side routine failed in an unrecoverable manner."},
    {"InitialStepTrials", HX_FUNCTIONAL, [](RhsFault &f) { f.fail_from_t = 1e-300; },
     HX_REPTD_RHSFUNC_ERR, "At t = %lg repeated recoverable right-hand side function errors."},
    {"RepeatedDuringSteps", HX_FUNCTIONAL,
     [](RhsFault &f) {
       f.fail_from_t = 0.5;
       f.sticky = true;
     },
     HX_REPTD_RHSFUNC_ERR, "At t = %lg repeated recoverable right-hand side function errors."},
    {"RepeatedDuringNewtonSteps", HX_NEWTON,
     [](RhsFault &f) {
       f.fail_from_t = 0.5;
       f.sticky = true;
     },
     HX_REPTD_RHSFUNC_ERR, "At t = %lg repeated recoverable right-hand side function errors."},
    {"UnrecoverableDuringSteps", HX_FUNCTIONAL,
     [](RhsFault &f) {
       f.fail_from_t = 0.5;
       f.fail_value = -3;
     },
     HX_RHSFUNC_FAIL, "At t = %lg, the right-hand side routine failed in an unrecoverable manner."},
};

class RhsFailureTest : public ::testing::TestWithParam<RhsFailure> {};

TEST_P(RhsFailureTest, IsReportedWithItsCode) {
  const RhsFailure &c = GetParam();
  Problem p = Decay();
  RhsFault fault;
  fault.inner = p.f;
  c.arrange(fault);
  Vec y = MakeVec(p.y0);
  Mem mem(HalyxCreate(HX_BDF, c.iter));
  ASSERT_EQ(HalyxInit(mem.get(), FaultyRhs, 0.0, y.get()), HX_SUCCESS);
  HalyxSStolerances(mem.get(), 1e-6, 1e-6);
  // FaultyRhs finds its settings and the wrapped function through the user data, so this has to be
  // set before Halyx runs, and fault must outlive the calls.
  HalyxSetUserData(mem.get(), &fault);
  // Newton iteration needs a linear solver; the system has a single unknown.
  if (c.iter == HX_NEWTON) HXDense(mem.get(), 1);
  ErrorLog log;
  log.Attach(mem.get());
  realtype t = 42.0;
  EXPECT_EQ(Halyx(mem.get(), 2.0, y.get(), &t, HX_NORMAL), c.code);
  const realtype tn = CurrentTime(mem.get());
  // No step may be accepted at or past 0.5, where the late failures begin; the early ones leave
  // the time at 0.
  EXPECT_LT(tn, 0.5);
  EXPECT_TRUE(LastErrorIs(log, c.code, "Halyx", Format(c.message, tn)));
}

INSTANTIATE_TEST_SUITE_P(Rhs, RhsFailureTest, ::testing::ValuesIn(RHS_FAILURES),
                         [](const ::testing::TestParamInfo<RhsFailure> &info) {
                           return std::string(info.param.name);
                         });

TEST(Driver, RecoverableRhsFailuresAreRetriedWithASmallerStep) {
  Problem p = Decay();
  RhsFault fault;
  fault.inner = p.f;
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec(p.y0);
  ASSERT_EQ(HalyxInit(mem.get(), FaultyRhs, 0.0, y.get()), HX_SUCCESS);
  HalyxSStolerances(mem.get(), 1e-8, 1e-8);
  HalyxSetUserData(mem.get(), &fault);
  realtype t;
  for (int i = 0; i < 10; i++) ASSERT_EQ(Halyx(mem.get(), 10.0, y.get(), &t, HX_ONE_STEP), 0);
  realtype hbefore;
  // This is the step planned for the next attempt, so it is the base from which the cuts are
  // measured.
  HalyxGetCurrentStep(mem.get(), &hbefore);
  long ncfn0;
  HalyxGetNumNonlinSolvConvFails(mem.get(), &ncfn0);
  /* The next three calls fail: the step is cut by 4 three times. */
  fault.first_fail = fault.calls + 1;
  fault.fail_count = 3;
  ASSERT_EQ(Halyx(mem.get(), 10.0, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  long ncfn;
  HalyxGetNumNonlinSolvConvFails(mem.get(), &ncfn);
  EXPECT_EQ(ncfn, ncfn0 + 3);
  realtype hu;
  HalyxGetLastStep(mem.get(), &hu);
  EXPECT_DOUBLE_EQ(hu, hbefore / 64.0);
  // Carrying on to 3.0 checks that the three retries left the history intact.
  ASSERT_EQ(Halyx(mem.get(), 3.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_NEAR(At(y.get(), 0), std::exp(-3.0), 1e-7);
}

TEST(Driver, RecoverableFailureAtTheOrderOneRestartCannotBeRecovered) {
  /* y' = cos t with a far too large first step: the error test fails at
   * order 1 until the history is rebuilt from f at t0, where f fails. */
  for (int value : {1, -1}) {
    RhsFault fault;
    fault.inner = CosRhs;
    // Only a repeated evaluation at t0 fails. The first must succeed, or the run would end with
    // the first-call error instead.
    fault.fail_repeat_at_t = true;
    fault.t_exact = 0.0;
    fault.fail_value = value;
    Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
    Vec y = MakeVec({0.0});
    ASSERT_EQ(HalyxInit(mem.get(), FaultyRhs, 0.0, y.get()), HX_SUCCESS);
    HalyxSStolerances(mem.get(), 1e-10, 1e-10);
    HalyxSetUserData(mem.get(), &fault);
    // A step of 100 spans about 16 periods of the cosine, so the error estimate cannot pass.
    HalyxSetInitStep(mem.get(), 100.0);
    ErrorLog log;
    log.Attach(mem.get());
    realtype t;
    const int code = value > 0 ? HX_UNREC_RHSFUNC_ERR : HX_RHSFUNC_FAIL;
    EXPECT_EQ(Halyx(mem.get(), 200.0, y.get(), &t, HX_NORMAL), code);
    long netf;
    HalyxGetNumErrTestFails(mem.get(), &netf);
    // Both signs go through the same four failed error tests before f is evaluated again at t0;
    // the sign changes only the code and the message. No step was accepted, so both messages give
    // t = 0.
    EXPECT_EQ(netf, 4);
    const char *msg = value > 0 ? "At t = 0, the right-hand side failed in a recoverable manner, "
                                  "but no recovery is possible."
                                : "At t = 0, the right-hand side routine failed in an "
                                  "unrecoverable manner.";
    EXPECT_TRUE(LastErrorIs(log, code, "Halyx", msg));
  }
}

}  // namespace
