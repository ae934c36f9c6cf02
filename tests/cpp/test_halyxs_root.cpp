/*
 * Rootfinding through the public driver: location of roots of time and
 * state functions, directions and the direction filter, several roots in
 * one step, roots at the start point, functions that stay zero, restarts
 * after a root in both tasks, failures of the root functions, and the
 * set-up of the root functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_root.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_util.h"

using namespace hxtest;

namespace {

constexpr realtype UROUND = 2.220446049250313e-16;
constexpr realtype GRAVITY = 9.81;
constexpr realtype DROP_HEIGHT = 10.0;

/* State shared with the user functions through the user-data pointer. */
struct Ctx {
  /* The root functions fail (-1) once a call is at t >= fail_from_t, or
   * on every call while fail_now is set. */
  realtype fail_from_t = std::numeric_limits<realtype>::infinity();
  bool fail_now = false;
};

bool ShouldFail(realtype t, void *data) {
  const Ctx *c = static_cast<const Ctx *>(data);
  return c->fail_now || t >= c->fail_from_t;
}

/* Right-hand sides. */
int Decay(realtype, N_Vector y, N_Vector ydot, void *) {
  N_VScale(-1.0, y, ydot);
  return 0;
}
int Constant(realtype, N_Vector, N_Vector ydot, void *) {
  N_VConst(0.0, ydot);
  return 0;
}
/* Height and velocity of a falling ball. */
int Fall(realtype, N_Vector y, N_Vector ydot, void *) {
  At(ydot, 0) = At(y, 1);
  At(ydot, 1) = -GRAVITY;
  return 0;
}

/* Root functions; each fails on request. */
#define ROOT_FN(name, body)                                              \
  int name(realtype t, N_Vector y, realtype *g, void *data) {           \
    if (ShouldFail(t, data)) return -1;                                  \
    body;                                                                \
    return 0;                                                            \
  }
ROOT_FN(TimeMinusOne, g[0] = t - 1.0)
ROOT_FN(OneMinusTime, g[0] = 1.0 - t)
ROOT_FN(TimeMinusHalf, g[0] = t - 0.5)
ROOT_FN(TimeMinusQuarter, g[0] = t - 0.25)
ROOT_FN(HalfOf, g[0] = At(y, 0) - 0.5)
ROOT_FN(Height, g[0] = At(y, 0))
ROOT_FN(SinT, g[0] = std::sin(t))
ROOT_FN(TimeItself, g[0] = t)
ROOT_FN(NeverZero, g[0] = 1.0)
ROOT_FN(AlwaysZero, g[0] = 0.0)
ROOT_FN(NineTenthsMinusTime, g[0] = 0.9 - t)
/* Both at t = 0.5, one rising and one falling. */
ROOT_FN(CrossTogether, g[0] = t - 0.5; g[1] = 0.5 - t)
/* Rising at 0.5, falling at 0.6. */
ROOT_FN(CrossApart, g[0] = t - 0.5; g[1] = 0.6 - t)
/* The first is zero everywhere; the second crosses at 0.5. */
ROOT_FN(ZeroAndHalf, g[0] = 0.0; g[1] = t - 0.5)
/* Reaches zero at 0.5 and stays there. */
ROOT_FN(ZeroFromHalf, g[0] = (t < 0.5) ? t - 0.5 : 0.0)
/* Crosses at 0.5; jumps from -1 to zero just after 0.5 and stays there. */
ROOT_FN(CrossThenJump, g[0] = t - 0.5; g[1] = (t > 0.5) ? 0.0 : -1.0)
#undef ROOT_FN

/* Root tolerance for the last step: 100 u (|tn| + |h|). */
realtype RootTolerance(void *mem) {
  realtype tcur = 0.0, hlast = 0.0;
  HalyxGetCurrentTime(mem, &tcur);
  HalyxGetLastStep(mem, &hlast);
  return 100.0 * UROUND * (std::fabs(tcur) + std::fabs(hlast));
}

/* Integration method and corrector. */
struct Method {
  const char *name;
  int lmm;
  int iter;  /* Newton iteration uses the dense solver */
};
constexpr Method ADAMS_FUNCTIONAL = {"AdamsFunctional", HX_ADAMS, HX_FUNCTIONAL};
constexpr Method BDF_NEWTON = {"BdfNewton", HX_BDF, HX_NEWTON};

/* A memory for y' = f with a recording error handler and root functions
 * with Ctx as user data; by default Adams with functional iteration, as
 * most problems here are not stiff. */
class RootTest : public ::testing::Test {
 protected:
  void Init(HXRhsFn f, std::vector<realtype> y0, realtype t0, int nrtfn, HXRootFn g,
            realtype tol = 1e-8, Method method = ADAMS_FUNCTIONAL) {
    mem_.reset(HalyxCreate(method.lmm, method.iter));
    ASSERT_NE(mem_, nullptr);
    log_.Attach(mem_.get());
    y_ = MakeVec(y0);
    ASSERT_EQ(HalyxInit(mem_.get(), f, t0, y_.get()), HX_SUCCESS);
    if (method.iter == HX_NEWTON) {
      ASSERT_EQ(HXDense(mem_.get(), static_cast<long>(y0.size())), HXDLS_SUCCESS);
    }
    ASSERT_EQ(HalyxSStolerances(mem_.get(), tol, tol), HX_SUCCESS);
    ASSERT_EQ(HalyxSetUserData(mem_.get(), &ctx_), HX_SUCCESS);
    ASSERT_EQ(HalyxRootInit(mem_.get(), nrtfn, g), HX_SUCCESS);
  }

  /* y' = 0 with one first step over [0, 1]: everything the tests look at
   * then happens inside that step. */
  void InitOneStep(int nrtfn, HXRootFn g) {
    Init(Constant, {1.0}, 0.0, nrtfn, g);
    ASSERT_EQ(HalyxSetInitStep(mem_.get(), 1.0), HX_SUCCESS);
  }

  int Run(realtype tout, int itask = HX_NORMAL) {
    return Halyx(mem_.get(), tout, y_.get(), &tret_, itask);
  }

  /* A normal-task run to tout that returns flag at t, within tol. */
  ::testing::AssertionResult StopsAt(realtype tout, int flag, realtype t, realtype tol = 0.0) {
    const int got = Run(tout);
    if (got != flag)
      return ::testing::AssertionFailure() << "run to " << tout << " returned " << got
                                           << ", not " << flag;
    if (!(std::fabs(tret_ - t) <= tol))
      return ::testing::AssertionFailure() << "returned at " << tret_ << ", not " << t
                                           << " (tolerance " << tol << ")";
    return ::testing::AssertionSuccess();
  }

  std::vector<int> RootInfo(int nrtfn) {
    std::vector<int> info(nrtfn, 99);
    EXPECT_EQ(HalyxGetRootInfo(mem_.get(), info.data()), HX_SUCCESS);
    return info;
  }

  long Steps() {
    long nst = -1;
    HalyxGetNumSteps(mem_.get(), &nst);
    return nst;
  }

  long GEvals() {
    long nge = -1;
    EXPECT_EQ(HalyxGetNumGEvals(mem_.get(), &nge), HX_SUCCESS);
    return nge;
  }

  Ctx ctx_;
  ErrorLog log_;
  Mem mem_;
  Vec y_;
  realtype tret_ = 0.0;
};

/* --- Roots of time functions, their directions and the filter. --- */

struct TimeCase {
  const char *name;
  HXRootFn g;
  realtype t0, tout;
  int rootdir;    /* direction filter, 0 for none */
  bool found;     /* a root is returned, else the call reaches tout */
  realtype root;
  int direction;  /* expected HalyxGetRootInfo */
};

const TimeCase TIME_CASES[] = {
    {"Rising", TimeMinusOne, 0.0, 2.0, 0, true, 1.0, 1},
    {"Falling", OneMinusTime, 0.0, 2.0, 0, true, 1.0, -1},
    {"RisingAccepted", TimeMinusOne, 0.0, 2.0, 1, true, 1.0, 1},
    {"FallingAccepted", OneMinusTime, 0.0, 2.0, -1, true, 1.0, -1},
    {"FallingFiltered", OneMinusTime, 0.0, 2.0, 1, false, 0.0, 0},
    {"RisingFiltered", TimeMinusOne, 0.0, 2.0, -1, false, 0.0, 0},
    /* Backward in time t - 1/2 decreases along the integration. */
    {"Backward", TimeMinusHalf, 1.0, 0.0, 0, true, 0.5, -1},
};

class TimeRoot : public RootTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeRoot, LocatedWithinToleranceAndNotBeforeTheCrossing) {
  const TimeCase &c = GetParam();
  Init(Decay, {1.0}, c.t0, 1, c.g);
  int rootdir = c.rootdir;
  ASSERT_EQ(HalyxSetRootDirection(mem_.get(), &rootdir), HX_SUCCESS);

  const int flag = Run(c.tout);
  if (!c.found) {
    EXPECT_EQ(flag, HX_SUCCESS);
    EXPECT_EQ(tret_, c.tout);
    return;
  }
  ASSERT_EQ(flag, HX_ROOT_RETURN);
  const realtype forward = (c.tout > c.t0) ? 1.0 : -1.0;
  const realtype past = forward * (tret_ - c.root);
  EXPECT_GE(past, 0.0) << "root reported before the crossing";
  EXPECT_LE(past, RootTolerance(mem_.get()));
  EXPECT_EQ(RootInfo(1), std::vector<int>{c.direction});
  /* The output is the solution at the root. */
  EXPECT_NEAR(At(y_.get(), 0), std::exp(-(tret_ - c.t0)), 1e-6);
  EXPECT_TRUE(log_.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeRoot, ::testing::ValuesIn(TIME_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

/* --- Roots of state functions, as accurate as the solution. --- */

struct StateCase {
  const char *name;
  HXRhsFn f;
  std::vector<realtype> y0;
  HXRootFn g;
  realtype root;
  int direction;
};

const StateCase STATE_CASES[] = {
    {"DecayToHalf", Decay, {1.0}, HalfOf, std::log(2.0), -1},
    {"BallHitsGround", Fall, {DROP_HEIGHT, 0.0}, Height,
     std::sqrt(2.0 * DROP_HEIGHT / GRAVITY), -1},
};

class StateRoot : public RootTest,
                  public ::testing::WithParamInterface<std::tuple<StateCase, Method>> {};

TEST_P(StateRoot, LocatedToTheAccuracyOfTheSolution) {
  const StateCase &c = std::get<0>(GetParam());
  Init(c.f, c.y0, 0.0, 1, c.g, 1e-9, std::get<1>(GetParam()));
  ASSERT_TRUE(StopsAt(5.0, HX_ROOT_RETURN, c.root, 1e-6));
  EXPECT_EQ(RootInfo(1), std::vector<int>{c.direction});
  /* g of the returned state is zero to the same accuracy. */
  realtype g = 1.0;
  ASSERT_EQ(c.g(tret_, y_.get(), &g, &ctx_), 0);
  EXPECT_NEAR(g, 0.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateRoot,
                         ::testing::Combine(::testing::ValuesIn(STATE_CASES),
                                            ::testing::Values(ADAMS_FUNCTIONAL, BDF_NEWTON)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

/* --- Several functions. --- */

TEST_F(RootTest, TwoFunctionsCrossingTogetherAreReportedTogether) {
  Init(Decay, {1.0}, 0.0, 2, CrossTogether);
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.5, 1e-12));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{1, -1}));
  /* Neither is returned again. */
  EXPECT_TRUE(StopsAt(2.0, HX_SUCCESS, 2.0));
}

TEST_F(RootTest, TwoRootsInOneStepAreReturnedInTurn) {
  InitOneStep(2, CrossApart);
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.5, 1e-12));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{1, 0}));
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.6, 1e-12));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{0, -1}));
  /* The second root came from the same step, without stepping again. */
  EXPECT_EQ(Steps(), 1);
}

/* --- Restarting after a root. --- */

TEST_F(RootTest, EveryRootOfSineIsReturnedOnce) {
  Init(Decay, {1.0}, 0.0, 1, SinT);
  const int directions[] = {-1, 1, -1};
  for (int k = 1; k <= 3; k++) {
    ASSERT_TRUE(StopsAt(10.0, HX_ROOT_RETURN, k * M_PI, 1e-11)) << "root " << k;
    EXPECT_EQ(RootInfo(1), std::vector<int>{directions[k - 1]});
  }
  EXPECT_TRUE(StopsAt(10.0, HX_SUCCESS, 10.0));
}

TEST_F(RootTest, RootBeyondToutIsLeftForTheNextCall) {
  InitOneStep(1, NineTenthsMinusTime);
  ASSERT_TRUE(StopsAt(0.75, HX_SUCCESS, 0.75));
  ASSERT_EQ(Steps(), 1);  /* the step went past the root at 0.9 */
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.9, 1e-12));
  EXPECT_EQ(RootInfo(1), std::vector<int>{-1});
  EXPECT_EQ(Steps(), 1);
}

TEST_F(RootTest, RootExactlyAtToutIsReturnedOnce) {
  InitOneStep(1, TimeMinusHalf);
  ASSERT_TRUE(StopsAt(0.5, HX_ROOT_RETURN, 0.5));
  EXPECT_EQ(RootInfo(1), std::vector<int>{1});
  ASSERT_TRUE(StopsAt(2.0, HX_SUCCESS, 2.0));
}

TEST_F(RootTest, NewZeroJustPastARootIsReturnedOnce) {
  InitOneStep(2, CrossThenJump);
  ASSERT_TRUE(StopsAt(0.5, HX_ROOT_RETURN, 0.5));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{1, 0}));
  /* The second function is zero just past the root: returned there, on
   * its own. */
  ASSERT_EQ(Run(2.0), HX_ROOT_RETURN);
  EXPECT_GT(tret_, 0.5);
  EXPECT_LE(tret_ - 0.5, RootTolerance(mem_.get()));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{0, 1}));
  /* It stays zero, which cannot be resolved; the old root is not
   * returned again. */
  EXPECT_EQ(Run(2.0), HX_ILL_INPUT);
  ASSERT_EQ(log_.Errors().size(), 1u);
  EXPECT_EQ(log_.Errors()[0].function, "hxRcheck2");
}

TEST_F(RootTest, EarlierToutDoesNotReturnAPassedRootAgain) {
  InitOneStep(1, TimeMinusQuarter);
  ASSERT_TRUE(StopsAt(0.3, HX_ROOT_RETURN, 0.25, 1e-12));
  ASSERT_EQ(Run(0.3), HX_SUCCESS);
  /* An output time back inside the searched part of the step is only
   * interpolated. */
  ASSERT_TRUE(StopsAt(0.2, HX_SUCCESS, 0.2));
  ASSERT_TRUE(StopsAt(2.0, HX_SUCCESS, 2.0));
}

TEST_F(RootTest, OneStepReturnsTheStepEndAfterItsRoot) {
  InitOneStep(1, TimeMinusHalf);
  ASSERT_EQ(Run(2.0, HX_ONE_STEP), HX_ROOT_RETURN);
  EXPECT_NEAR(tret_, 0.5, 1e-12);
  /* The step that held the root is returned next, without a new step. */
  realtype tcur = 0.0;
  HalyxGetCurrentTime(mem_.get(), &tcur);
  ASSERT_EQ(Run(2.0, HX_ONE_STEP), HX_SUCCESS);
  EXPECT_EQ(tret_, tcur);
  EXPECT_EQ(Steps(), 1);
  /* Then stepping goes on. */
  ASSERT_EQ(Run(2.0, HX_ONE_STEP), HX_SUCCESS);
  EXPECT_EQ(Steps(), 2);
  EXPECT_GT(tret_, tcur);
}

/* --- Functions zero at the start and functions that stay zero. --- */

TEST_F(RootTest, ZeroAtTheStartIsNotARootButIsSearchedAfterwards) {
  /* sin t is zero at t0 = 0: not returned there, but its next root is. */
  Init(Decay, {1.0}, 0.0, 1, SinT);
  ASSERT_TRUE(StopsAt(4.0, HX_ROOT_RETURN, M_PI, 1e-11));
  EXPECT_EQ(RootInfo(1), std::vector<int>{-1});
  EXPECT_TRUE(log_.reports().empty());
}

TEST_F(RootTest, ZeroAtTheStartOfABackwardIntegration) {
  Init(Decay, {1.0}, 0.0, 1, TimeItself);
  ASSERT_TRUE(StopsAt(-1.0, HX_SUCCESS, -1.0));
  EXPECT_TRUE(log_.reports().empty());
}

TEST_F(RootTest, FunctionLeftInactiveIsSearchedInTheNextIntegration) {
  Init(Constant, {1.0}, 0.0, 1, AlwaysZero);
  ASSERT_EQ(HalyxSetNoInactiveRootWarn(mem_.get()), HX_SUCCESS);
  ASSERT_EQ(Run(1.0), HX_SUCCESS);
  /* Same count: the arrays, and with them the activity, are kept. The new
   * function is non-zero at the new start and has its root in the first
   * step, which must not be skipped. */
  Vec y0 = MakeVec({1.0});
  ASSERT_EQ(HalyxReInit(mem_.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxRootInit(mem_.get(), 1, TimeMinusHalf), HX_SUCCESS);
  ASSERT_EQ(HalyxSetInitStep(mem_.get(), 1.0), HX_SUCCESS);
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.5, 1e-12));
  EXPECT_EQ(Steps(), 1);
}

class InactiveWarning : public RootTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InactiveWarning, IssuedOnceUnlessSwitchedOff) {
  const bool silenced = GetParam();
  Init(Decay, {1.0}, 0.0, 2, ZeroAndHalf);
  if (silenced) {
    ASSERT_EQ(HalyxSetNoInactiveRootWarn(mem_.get()), HX_SUCCESS);
  }

  /* The function that stays zero does not hide the other one's root. */
  ASSERT_TRUE(StopsAt(2.0, HX_ROOT_RETURN, 0.5, 1e-12));
  EXPECT_EQ(RootInfo(2), (std::vector<int>{0, 1}));
  ASSERT_EQ(Run(2.0), HX_SUCCESS);
  ASSERT_GT(Steps(), 2);

  EXPECT_TRUE(log_.Errors().empty());
  const std::vector<Report> warnings = log_.Warnings();
  if (silenced) {
    EXPECT_TRUE(warnings.empty());
    return;
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].module, "HALYXS");
  EXPECT_EQ(warnings[0].function, "Halyx");
  EXPECT_EQ(warnings[0].message,
            "At the end of the first step, there are still some root functions identically 0. "
            "This warning will not be issued again.");
}

INSTANTIATE_TEST_SUITE_P(Switch, InactiveWarning, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Silenced" : "Default"; });

TEST_F(RootTest, ZeroAtAndJustPastARootIsRejected) {
  /* g reaches zero and stays there: the first point where it is seen zero
   * is returned, and it cannot be stepped off. */
  Init(Decay, {1.0}, 0.0, 1, ZeroFromHalf);
  ASSERT_EQ(Run(2.0), HX_ROOT_RETURN);
  EXPECT_GE(tret_, 0.5);
  EXPECT_EQ(RootInfo(1), std::vector<int>{1});
  const realtype troot = tret_;
  EXPECT_TRUE(StopsAt(2.0, HX_ILL_INPUT, troot));
  const std::vector<Report> errors = log_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].function, "hxRcheck2");
  char expected[80];
  std::snprintf(expected, sizeof expected, "Root found at and very near t = %lg.", troot);
  EXPECT_EQ(errors[0].message, expected);
}

/* --- Evaluation count. --- */

TEST_F(RootTest, FarFromRootsOneEvaluationPerStep) {
  Init(Decay, {1.0}, 0.0, 1, NeverZero);
  ASSERT_EQ(Run(3.0), HX_SUCCESS);
  EXPECT_EQ(GEvals(), 1 + Steps());
  /* A new integration counts afresh. */
  ASSERT_EQ(HalyxReInit(mem_.get(), 0.0, MakeVec({1.0}).get()), HX_SUCCESS);
  ASSERT_EQ(Run(1.0), HX_SUCCESS);
  EXPECT_EQ(GEvals(), 1 + Steps());
}

/* --- Failures of the root functions. --- */

struct FailureCase {
  const char *name;
  realtype fail_from_t;  /* the functions fail from this time on */
  bool fail_after_root;  /* ... or from the call after the first root */
  const char *function;
  realtype t;            /* time in the message; NaN: before fail_from_t */
};

const FailureCase FAILURE_CASES[] = {
    {"AtTheStart", 0.0, false, "hxRcheck1", 0.0},
    {"AfterAReturnedRoot", 10.0, true, "hxRcheck2", 0.5},
    {"DuringTheSearch", 0.3, false, "hxRcheck3", NAN},
};

class RootFailure : public RootTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RootFailure, EndsTheCallWithItsMessage) {
  const FailureCase &c = GetParam();
  Init(Decay, {1.0}, 0.0, 1, TimeMinusHalf);
  ctx_.fail_from_t = c.fail_from_t;
  if (c.fail_after_root) {
    ASSERT_EQ(Run(2.0), HX_ROOT_RETURN);
    ctx_.fail_now = true;
  }
  const realtype tret_before = tret_ = -7.0;
  ASSERT_TRUE(StopsAt(2.0, HX_RTFUNC_FAIL, tret_before));

  const std::vector<Report> errors = log_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  const Report &r = errors[0];
  EXPECT_EQ(r.code, HX_RTFUNC_FAIL);
  EXPECT_EQ(r.module, "HALYXS");
  EXPECT_EQ(r.function, c.function);
  /* The time is where the failed check started: t0, the returned root,
   * or the left end of the failed search, which is before the failure. */
  double t = -1.0;
  char tail[128] = {0};
  ASSERT_EQ(std::sscanf(r.message.c_str(), "At t = %lg, %127[^\n]", &t, tail), 2) << r.message;
  EXPECT_STREQ(tail, "the rootfinding routine failed in an unrecoverable manner.");
  if (std::isnan(c.t)) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, c.fail_from_t);
  } else {
    EXPECT_EQ(t, c.t);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RootFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

/* --- Set-up of the root functions. --- */

TEST(RootInit, NullMemory) {
  EXPECT_EQ(HalyxRootInit(nullptr, 1, TimeMinusOne), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetRootInfo(nullptr, nullptr), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetNumGEvals(nullptr, nullptr), HX_MEM_NULL);
}

TEST(RootInit, WorkSpaceFollowsTheCount) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  long lrw0 = 0, liw0 = 0, lrw = 0, liw = 0;
  HalyxGetWorkSpace(mem.get(), &lrw0, &liw0);
  for (int n : {3, 3, 5, -2, 1, 0}) {
    ASSERT_EQ(HalyxRootInit(mem.get(), n, CrossApart), HX_SUCCESS) << n;
    HalyxGetWorkSpace(mem.get(), &lrw, &liw);
    const long expected = 3 * (n > 0 ? n : 0);
    EXPECT_EQ(lrw - lrw0, expected) << n;
    EXPECT_EQ(liw - liw0, expected) << n;
  }
}

struct BadInit {
  const char *name;
  int first_count;  /* a successful RootInit before the bad one, 0: none */
  int count;        /* count of the bad call, with g null */
};

const BadInit BAD_INITS[] = {
    {"NewCount", 0, 2},
    {"ChangedCount", 1, 2},
    {"SameCount", 2, 2},
};

class RootInitNullG : public ::testing::TestWithParam<BadInit> {};

TEST_P(RootInitNullG, FailsAndLeavesRootfindingOff) {
  const BadInit &c = GetParam();
  ErrorLog log;
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  log.Attach(mem.get());
  long lrw0 = 0, liw0 = 0, lrw = 0, liw = 0;
  HalyxGetWorkSpace(mem.get(), &lrw0, &liw0);
  if (c.first_count > 0) {
    ASSERT_EQ(HalyxRootInit(mem.get(), c.first_count, CrossApart), HX_SUCCESS);
  }

  EXPECT_EQ(HalyxRootInit(mem.get(), c.count, nullptr), HX_ILL_INPUT);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0].function, "HalyxRootInit");
  EXPECT_EQ(log.Errors()[0].message, "g = NULL illegal.");

  /* No arrays are left, and the driver would not run the checks. */
  HalyxGetWorkSpace(mem.get(), &lrw, &liw);
  EXPECT_EQ(lrw, lrw0);
  EXPECT_EQ(liw, liw0);
  int rootdir[2] = {1, 1};
  EXPECT_EQ(HalyxSetRootDirection(mem.get(), rootdir), HX_ILL_INPUT);
  EXPECT_EQ(log.Errors().back().message, "Rootfinding was not initialized.");
}

INSTANTIATE_TEST_SUITE_P(Cases, RootInitNullG, ::testing::ValuesIn(BAD_INITS),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RootTest, NewFunctionsOfTheSameCountKeepTheDirections) {
  Init(Decay, {1.0}, 0.0, 1, TimeMinusOne);
  int rising_only = 1;
  ASSERT_EQ(HalyxSetRootDirection(mem_.get(), &rising_only), HX_SUCCESS);
  ASSERT_EQ(HalyxRootInit(mem_.get(), 1, OneMinusTime), HX_SUCCESS);
  EXPECT_TRUE(StopsAt(2.0, HX_SUCCESS, 2.0));
}

TEST_F(RootTest, CountZeroSwitchesRootfindingOff) {
  Init(Decay, {1.0}, 0.0, 1, TimeMinusOne);
  ASSERT_EQ(HalyxRootInit(mem_.get(), 0, TimeMinusOne), HX_SUCCESS);
  EXPECT_TRUE(StopsAt(2.0, HX_SUCCESS, 2.0));
  EXPECT_EQ(GEvals(), 0);
  int untouched = 42;
  EXPECT_EQ(HalyxGetRootInfo(mem_.get(), &untouched), HX_SUCCESS);
  EXPECT_EQ(untouched, 42);
}

}  // namespace
