/*
 * The Newton corrector and its contract with a linear solver: when the
 * setup routine is called and with which hint, the retry with fresh
 * Jacobian data, recoverable and unrecoverable failures of the solver,
 * solvers without setup, the options of the setup period and of the rate
 * assumed after a setup, and the ownership of the solver's memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

// Passed to ProtheroRobinson by address, so it sits at namespace scope, where it outlasts every
// run that may read it. Changing the value changes the stiffness of nearly all the runs below.
realtype g_lambda = -1e3;

// One stiff Newton integration with the recording dense solver and an error log. The tests arm
// failures through s.ls, advance with To and read the integrator's own counters through Counter.
// The exact solution is cos(t), which is what the accuracy checks compare against.
struct NewtonRun {
  Integration s;
  ErrorLog log;
  NewtonRun() : s(MakeIntegration(ProtheroRobinson(&g_lambda), HX_BDF, HX_NEWTON, 1e-6, 1e-8,
                          Solver::TestDense)) {
    log.Attach(s.mem.get());
  }
  int To(realtype tout, realtype *t) { return Halyx(s.mem.get(), tout, s.y.get(), t, HX_NORMAL); }
  long Counter(int (*get)(void *, long *)) {
    // The getter's return flag is dropped. A getter that fails without writing leaves -1, which no
    // real count can equal.
    long v = -1;
    get(s.mem.get(), &v);
    return v;
  }
};

// Fills an expected message with the time. The text is used as a printf format, so it must hold
// exactly one conversion for a floating-point value; results beyond 255 characters are cut.
std::string AtTime(const char *fmt, realtype t) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, t);
  return buf;
}

TEST(Newton, SetupRunsOnTheFirstStepAndAtLeastEveryTwentySteps) {
  NewtonRun r;
  realtype t;
  ASSERT_EQ(r.To(20.0, &t), HX_SUCCESS);
  const DenseLs &ls = *r.s.ls;
  ASSERT_FALSE(ls.convfails.empty());
  EXPECT_EQ(ls.convfails.front(), HX_CONVFAIL_NONE);
  // setup_nst holds the step count at each setup, so 0 means that the first setup came before any
  // step was completed.
  EXPECT_EQ(ls.setup_nst.front(), 0);
  EXPECT_EQ(ls.jcur.front(), 1);
  EXPECT_EQ(r.Counter(HalyxGetNumLinSolvSetups), ls.nsetups);
  EXPECT_EQ(ls.nlinit, 1);
  std::vector<long> gaps;
  for (size_t i = 1; i < ls.setup_nst.size(); i++)
    gaps.push_back(ls.setup_nst[i] - ls.setup_nst[i - 1]);
  // max_element on an empty range returns the end iterator, which must not be dereferenced, so
  // this has to stop the test first.
  ASSERT_FALSE(gaps.empty());
  EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), 20);
  /* The setup is not called on every step. */
  EXPECT_LT(ls.nsetups, r.Counter(HalyxGetNumSteps));
}

/* Longest run of steps between two setups. */
long LongestGap(const std::vector<long> &setup_nst) {
  // Step counts {0, 3, 23} give gaps 3 and 20, hence 20. Two setups within one step give a gap of
  // 0, and fewer than two setups return 0. The steps after the last setup are not counted.
  long longest = 0;
  for (size_t i = 1; i < setup_nst.size(); i++)
    longest = std::max(longest, setup_nst[i] - setup_nst[i - 1]);
  return longest;
}

TEST(NewtonSetupPeriod, BoundsTheStepsBetweenSetups) {
  struct Case {
    long period;
    long longest_at_most;
  };
  // The period is an upper bound and not a fixed spacing, since other causes can bring a setup
  // earlier. With period 1 the gaps can only be 0 or 1.
  for (const Case c : {Case{1, 1}, Case{5, 5}, Case{20, 20}}) {
    NewtonRun r;
    ASSERT_EQ(HalyxSetNewtonSetupPeriod(r.s.mem.get(), c.period), HX_SUCCESS);
    realtype t;
    ASSERT_EQ(r.To(20.0, &t), HX_SUCCESS);
    EXPECT_LE(LongestGap(r.s.ls->setup_nst), c.longest_at_most) << "period " << c.period;
    EXPECT_NEAR(At(r.s.y.get(), 0), std::cos(20.0), 1e-5) << "period " << c.period;
  }
  /* Beyond the default period only gamma changes and failures set up. */
  NewtonRun r;
  // A period this long takes the step count out of play, so a gap above 20 shows that the option
  // replaced the default limit.
  ASSERT_EQ(HalyxSetNewtonSetupPeriod(r.s.mem.get(), 1000000), HX_SUCCESS);
  realtype t;
  ASSERT_EQ(r.To(20.0, &t), HX_SUCCESS);
  EXPECT_GT(LongestGap(r.s.ls->setup_nst), 20);
}

/* What a run to t = 20 leaves behind, to compare runs bit for bit. */
struct NewtonTrace {
  std::vector<long> setup_nst;
  // TraceRun fills this struct by position. The three counters have the same type, so a changed
  // order would compile and silently mix them up.
  long nst, nfe, nni;
  realtype y;
  bool operator==(const NewtonTrace &o) const {
    return setup_nst == o.setup_nst && nst == o.nst && nfe == o.nfe && nni == o.nni && y == o.y;
  }
};

// Runs a fresh integration so that no state carries over between settings. The options are applied
// before the first call to Halyx, so they govern the whole run; an empty function leaves the
// defaults.
NewtonTrace TraceRun(const std::function<void(void *)> &tune) {
  NewtonRun r;
  if (tune) tune(r.s.mem.get());
  realtype t;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_EQ(r.To(20.0, &t), HX_SUCCESS);
  return {r.s.ls->setup_nst, r.Counter(HalyxGetNumSteps), r.Counter(HalyxGetNumRhsEvals),
          r.Counter(HalyxGetNumNonlinSolvIters), At(r.s.y.get(), 0)};
}

TEST(NewtonSetupOptions, DefaultValuesAndRefusedValuesLeaveTheDefaultRun) {
  const NewtonTrace usual = TraceRun(nullptr);
  const std::pair<const char *, std::function<void(void *)>> cases[] = {
      {"PeriodZero", [](void *m) { HalyxSetNewtonSetupPeriod(m, 0); }},
      {"PeriodTwenty", [](void *m) { HalyxSetNewtonSetupPeriod(m, 20); }},
      {"RateOne", [](void *m) { HalyxSetNewtonSetupRate(m, 1.0); }},
      {"Refused",
       [](void *m) {
         // The return codes are ignored here: the proof of refusal is that the trace still equals
         // the default one.
         HalyxSetNewtonSetupPeriod(m, -3);
         HalyxSetNewtonSetupRate(m, 0.0);
       }},
      {"SetBack",
       [](void *m) {
         // Both options are first moved off their defaults and then restored, 0 standing for the
         // default period, so a leftover of 3 or 0.1 would show in the trace.
         HalyxSetNewtonSetupPeriod(m, 3);
         HalyxSetNewtonSetupRate(m, 0.1);
         HalyxSetNewtonSetupPeriod(m, 0);
         HalyxSetNewtonSetupRate(m, 1.0);
       }},
  };
  for (const auto &c : cases) EXPECT_TRUE(TraceRun(c.second) == usual) << c.first;
  /* And a value that is not the default changes the run. */
  EXPECT_FALSE(TraceRun([](void *m) { HalyxSetNewtonSetupRate(m, 0.5); }) == usual);
}

TEST(NewtonSetupRate, IsTheRateTheTestAssumesAfterEverySetup) {
  for (const realtype rate : {1.0, 0.25}) {
    NewtonRun r;
    void *mem = r.s.mem.get();
    ASSERT_EQ(HalyxSetNewtonSetupRate(mem, rate), HX_SUCCESS);
    // The convergence rate is read straight from the integrator's internal memory.
    HalyxMem m = static_cast<HalyxMem>(mem);
    long seen = 0;
    realtype t = 0.0;
    while (t < 5.0) {
      // The counters are taken before the step, so that the differences afterwards belong to this
      // step alone. One new setup with one new iteration leaves no second correction to form a
      // ratio with, and the assumed rate must still stand.
      const long nsetups = m->hx_nsetups, nni = m->hx_nni;
      ASSERT_EQ(Halyx(mem, 5.0, r.s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
      /* A setup and a first correction that passed: no rate measured. */
      if (m->hx_nsetups == nsetups + 1 && m->hx_nni == nni + 1) {
        EXPECT_EQ(m->hx_crate, rate) << "at t = " << t;
        seen++;
      }
    }
    // Without a single such step the comparison above would never run and the test would pass
    // while checking nothing.
    EXPECT_GT(seen, 0) << "rate " << rate;
  }
}

TEST(Newton, StaleJacobianFailureRetriesWithFreshDataWithoutFailingTheStep) {
  NewtonRun r;
  realtype t;
  ASSERT_EQ(r.To(1.0, &t), HX_SUCCESS);
  const long ncfn = r.Counter(HalyxGetNumNonlinSolvConvFails);
  // Kept as a count and not as an iterator, because the vector grows during the next call and may
  // reallocate. The search below then sees only hints given after the failure was armed.
  const size_t setups = r.s.ls->convfails.size();
  // Arms a recoverable failure for a solve with stale data, jcur being 0. The field reads -1 once
  // the failure has been delivered, which the test checks so that it cannot pass without one.
  r.s.ls->fail_solve_jcur = 0;
  r.s.ls->fail_solve_value = 1;
  ASSERT_EQ(r.To(2.0, &t), HX_SUCCESS);
  ASSERT_EQ(r.s.ls->fail_solve_jcur, -1) << "no solve with stale data happened";
  const std::vector<int> &hints = r.s.ls->convfails;
  EXPECT_NE(std::find(hints.begin() + setups, hints.end(), HX_CONVFAIL_BAD_J), hints.end());
  EXPECT_EQ(r.Counter(HalyxGetNumNonlinSolvConvFails), ncfn);
}

TEST(Newton, FreshJacobianFailureIsAConvergenceFailure) {
  NewtonRun r;
  /* The first solve of the integration works with fresh data. */
  r.s.ls->fail_solve_jcur = 1;
  // A positive value is a recoverable failure: the step is tried again and the call still
  // succeeds.
  r.s.ls->fail_solve_value = 1;
  realtype t;
  ASSERT_EQ(r.To(3.0, &t), HX_SUCCESS);
  ASSERT_EQ(r.s.ls->fail_solve_jcur, -1) << "no solve with fresh data happened";
  EXPECT_EQ(r.Counter(HalyxGetNumNonlinSolvConvFails), 1);
  /* The retry after a corrector failure asks for a setup with OTHER. */
  ASSERT_GE(r.s.ls->convfails.size(), 2u);
  EXPECT_EQ(r.s.ls->convfails[0], HX_CONVFAIL_NONE);
  EXPECT_EQ(r.s.ls->convfails[1], HX_CONVFAIL_OTHER);
  EXPECT_NEAR(At(r.s.y.get(), 0), std::cos(3.0), 1e-5);
}

TEST(Newton, RecoverableSetupFailureReducesTheStep) {
  NewtonRun r;
  // Setup calls are counted from 1, so this hits the very first one.
  r.s.ls->fail_setup_call = 1;
  r.s.ls->fail_setup_value = 1;
  realtype t;
  ASSERT_EQ(Halyx(r.s.mem.get(), 1.0, r.s.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  EXPECT_EQ(r.Counter(HalyxGetNumNonlinSolvConvFails), 1);
  ASSERT_GE(r.s.ls->convfails.size(), 2u);
  EXPECT_EQ(r.s.ls->convfails[1], HX_CONVFAIL_OTHER);
  // Still 0, as the failed attempt completed no step before the second setup.
  EXPECT_EQ(r.s.ls->setup_nst[1], 0);
  /* The retried first step is a quarter of the initial one. */
  ASSERT_EQ(r.Counter(HalyxGetNumErrTestFails), 0);
  // Failed error tests would shrink the step too, so the ratio is meaningful only after the
  // assertion above. An initial step of 4e-4, for example, must end as 1e-4.
  realtype h0, hu;
  HalyxGetActualInitStep(r.s.mem.get(), &h0);
  HalyxGetLastStep(r.s.mem.get(), &hu);
  EXPECT_DOUBLE_EQ(hu, 0.25 * h0);
  ASSERT_EQ(r.To(1.0, &t), HX_SUCCESS);
  EXPECT_NEAR(At(r.s.y.get(), 0), std::cos(1.0), 1e-5);
}

// One way for the solver to fail for good. The name becomes the suffix of the gtest case, so it
// must be unique and alphanumeric; the message is a format that AtTime completes with the time of
// failure.
struct Unrecoverable {
  const char *name;
  bool in_setup;
  int code;
  const char *message;
};

class NewtonUnrecoverable : public ::testing::TestWithParam<Unrecoverable> {};

TEST_P(NewtonUnrecoverable, EndsTheCallAtTheLastSuccessfulStep) {
  const Unrecoverable &c = GetParam();
  NewtonRun r;
  realtype t;
  ASSERT_EQ(r.To(0.5, &t), HX_SUCCESS);
  if (c.in_setup) {
    // The counter plus one selects the next call, so the failure strikes after the integration has
    // already succeeded up to 0.5.
    r.s.ls->fail_setup_call = r.s.ls->nsetups + 1;
    r.s.ls->fail_setup_value = -1;
  } else {
    r.s.ls->fail_solve_call = r.s.ls->nsolves + 1;
    r.s.ls->fail_solve_value = -1;
  }
  EXPECT_EQ(r.To(5.0, &t), c.code);
  realtype tcur;
  HalyxGetCurrentTime(r.s.mem.get(), &tcur);
  EXPECT_EQ(t, tcur);
  EXPECT_LT(tcur, 5.0);
  EXPECT_TRUE(LastErrorIs(r.log, c.code, "Halyx", AtTime(c.message, tcur)));
  // Dense output at the current time must reproduce the returned solution exactly, which shows
  // that the history was restored to the last good step.
  Vec y = NewVec(1);
  HalyxGetDky(r.s.mem.get(), tcur, 0, y.get());
  EXPECT_EQ(At(y.get(), 0), At(r.s.y.get(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, NewtonUnrecoverable,
    ::testing::Values(
        Unrecoverable{"Setup", true, HX_LSETUP_FAIL,
                      "At t = %lg, the setup routine failed in an unrecoverable manner."},
        Unrecoverable{"Solve", false, HX_LSOLVE_FAIL,
                      "At t = %lg, the solve routine failed in an unrecoverable manner."}),
    [](const ::testing::TestParamInfo<Unrecoverable> &info) {
      return std::string(info.param.name);
    });

TEST(Newton, SolverWithoutSetupIsNeverAskedToRetry) {
  Problem p = ProtheroRobinson(&g_lambda);
  // Created with functional iteration so that no default solver is attached. Newton is selected
  // afterwards, and the solver attached next has no setup routine.
  Integration s = MakeIntegration(p, HX_BDF, HX_FUNCTIONAL, 1e-6, 1e-8);
  HalyxSetIterType(s.mem.get(), HX_NEWTON);
  DenseLs *ls = AttachDenseLs(s.mem.get(), 1, false);
  realtype t;
  ASSERT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  long nsetups = -1, ncfn = -1;
  HalyxGetNumLinSolvSetups(s.mem.get(), &nsetups);
  EXPECT_EQ(nsetups, 0);
  /* A recoverable solve failure is a convergence failure at once. */
  HalyxGetNumNonlinSolvConvFails(s.mem.get(), &ncfn);
  ls->fail_solve_call = ls->nsolves + 1;
  ls->fail_solve_value = 1;
  ASSERT_EQ(Halyx(s.mem.get(), 2.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  long ncfn_after = -1;
  HalyxGetNumNonlinSolvConvFails(s.mem.get(), &ncfn_after);
  // Exactly one more: without a setup there is no fresh Jacobian to try, unlike the stale-data
  // case above, where the count stays the same.
  EXPECT_EQ(ncfn_after, ncfn + 1);
  EXPECT_NEAR(At(s.y.get(), 0), std::cos(2.0), 1e-5);
}

TEST(Newton, FirstCallChecksTheSolver) {
  Problem p = Decay();
  {
    Integration s = MakeIntegration(p, HX_BDF, HX_FUNCTIONAL, 1e-6, 1e-8);
    // Switching to Newton without a solver is not reported here but by the first call to Halyx.
    HalyxSetIterType(s.mem.get(), HX_NEWTON);
    ErrorLog log;
    log.Attach(s.mem.get());
    realtype t;
    EXPECT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_ILL_INPUT);
    EXPECT_TRUE(LastErrorIs(log, HX_ILL_INPUT, "Halyx", "The linear solver's solve routine is NULL."));
  }
  {
    Integration s = MakeIntegration(p, HX_BDF, HX_NEWTON, 1e-6, 1e-8, Solver::TestDense);
    s.ls->linit_result = -1;
    ErrorLog log;
    log.Attach(s.mem.get());
    realtype t;
    EXPECT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_LINIT_FAIL);
    EXPECT_TRUE(LastErrorIs(log, HX_LINIT_FAIL, "Halyx", "The linear solver's init routine failed."));
  }
}

TEST(Newton, ReInitKeepsTheSolverAndInitializesItAgain) {
  NewtonRun r;
  realtype t;
  ASSERT_EQ(r.To(1.0, &t), HX_SUCCESS);
  Vec y0 = MakeVec({1.0});
  ASSERT_EQ(HalyxReInit(r.s.mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(r.To(1.0, &t), HX_SUCCESS);
  // One initialization for each first call to Halyx, after creation and after HalyxReInit.
  EXPECT_EQ(r.s.ls->nlinit, 2);
  EXPECT_NEAR(At(r.s.y.get(), 0), std::cos(1.0), 1e-5);
}

TEST(Newton, FreeReleasesTheSolverAlsoAfterASwitchToFunctional) {
  // Declared outside the inner scope because the solver writes to it while the integration is
  // being destroyed.
  int frees = 0;
  {
    Integration s = MakeIntegration(Decay(), HX_BDF, HX_NEWTON, 1e-6, 1e-8, Solver::TestDense);
    s.ls->free_count = &frees;
    ASSERT_EQ(HalyxSetIterType(s.mem.get(), HX_FUNCTIONAL), HX_SUCCESS);
    realtype t;
    ASSERT_EQ(Halyx(s.mem.get(), 1.0, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
    // Functional iteration never used the solver, yet it must still be released exactly once: 0
    // would be a leak and 2 a double free.
    EXPECT_EQ(s.ls->nsolves, 0);
  }
  EXPECT_EQ(frees, 1);
}

}  // namespace
