/*
 * Quadrature variables through the public interface: integrals of known
 * functions of the solution against their exact values with and without
 * quadrature error control, the state left untouched by uncontrolled
 * quadratures, the effect of the quadrature tolerance on the steps, the
 * set-up and output functions with their messages, and faulty integrands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_quad.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_util.h"

using namespace hxtest;

namespace {

constexpr realtype T_END = 2.0;

int Decay(realtype, N_Vector y, N_Vector ydot, void *) {
  N_VScale(-1.0, y, ydot);
  return 0;
}

int Oscillator(realtype, N_Vector y, N_Vector ydot, void *) {
  At(ydot, 0) = At(y, 1);
  At(ydot, 1) = -At(y, 0);
  return 0;
}

/* Integrands of y' = -y, y(0) = 1: y and y^2. */
int DecayIntegrands(realtype, N_Vector y, N_Vector yQdot, void *) {
  At(yQdot, 0) = At(y, 0);
  At(yQdot, 1) = At(y, 0) * At(y, 0);
  return 0;
}
void DecayIntegrals(realtype t, realtype *q) {
  q[0] = 1.0 - std::exp(-t);
  q[1] = 0.5 * (1.0 - std::exp(-2.0 * t));
}

/* Integrands of the oscillator from (1, 0): the energy y1^2 + y2^2 (always
 * 1) and y1^2 = cos^2 t. */
int OscillatorIntegrands(realtype, N_Vector y, N_Vector yQdot, void *) {
  const realtype a = At(y, 0), b = At(y, 1);
  At(yQdot, 0) = a * a + b * b;
  At(yQdot, 1) = a * a;
  return 0;
}
void OscillatorIntegrals(realtype t, realtype *q) {
  q[0] = t;
  q[1] = 0.5 * t + 0.25 * std::sin(2.0 * t);
}

/* An integrand with fast variation that the state does not have. */
int FastIntegrand(realtype t, N_Vector, N_Vector yQdot, void *) {
  At(yQdot, 0) = std::cos(20.0 * t);
  return 0;
}

struct QuadProblem {
  const char *name;
  HXRhsFn f;
  std::vector<realtype> y0;
  HXQuadRhsFn fQ;
  void (*exact)(realtype t, realtype *q);
};

const QuadProblem PROBLEMS[] = {
    {"decay", Decay, {1.0}, DecayIntegrands, DecayIntegrals},
    {"oscillator", Oscillator, {1.0, 0.0}, OscillatorIntegrands, OscillatorIntegrals},
};

/* A memory with the problem set up and quadratures from zero. */
Mem SetupProblem(const QuadProblem &p, int lmm, int iter, realtype tol, ErrorLog *log) {
  Mem mem(HalyxCreate(lmm, iter));
  if (log != nullptr) log->Attach(mem.get());
  Vec y0 = MakeVec(p.y0);
  EXPECT_EQ(HalyxInit(mem.get(), p.f, 0.0, y0.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSStolerances(mem.get(), tol, tol), HX_SUCCESS);
  if (iter == HX_NEWTON) {
    EXPECT_EQ(HXDense(mem.get(), static_cast<long>(p.y0.size())), HX_SUCCESS);
  }
  if (p.fQ != nullptr) {
    Vec q0 = NewVec(2, 0.0);
    EXPECT_EQ(HalyxQuadInit(mem.get(), p.fQ, q0.get()), HX_SUCCESS);
  }
  return mem;
}

struct AccuracyCase {
  int problem;
  int lmm;
  int iter;
  bool errcon;
};

class QuadAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(QuadAccuracy, IntegralsMatchTheExactValues) {
  const AccuracyCase c = GetParam();
  const QuadProblem &p = PROBLEMS[c.problem];
  Mem mem = SetupProblem(p, c.lmm, c.iter, 1e-9, nullptr);
  ASSERT_EQ(HalyxSetQuadErrCon(mem.get(), c.errcon), HX_SUCCESS);
  ASSERT_EQ(HalyxQuadSStolerances(mem.get(), 1e-9, 1e-9), HX_SUCCESS);
  Vec y = NewVec(static_cast<long>(p.y0.size()));
  Vec q = NewVec(2);
  for (realtype tout : {0.5, T_END}) {
    realtype t = 0.0, tq = -1.0;
    ASSERT_EQ(Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxGetQuad(mem.get(), &tq, q.get()), HX_SUCCESS);
    EXPECT_EQ(tq, tout);
    realtype want[2];
    p.exact(tout, want);
    EXPECT_NEAR(At(q.get(), 0), want[0], 1e-6) << p.name << " at " << tout;
    EXPECT_NEAR(At(q.get(), 1), want[1], 1e-6) << p.name << " at " << tout;
  }
  long nfQe = 0, netfQ = 0, nst = 0;
  ASSERT_EQ(HalyxGetQuadStats(mem.get(), &nfQe, &netfQ), HX_SUCCESS);
  ASSERT_EQ(HalyxGetNumSteps(mem.get(), &nst), HX_SUCCESS);
  /* One evaluation at t0 and one per accepted or retried step. */
  EXPECT_GE(nfQe, nst + 1);
  if (!c.errcon) {
    EXPECT_EQ(netfQ, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuadAccuracy,
                         ::testing::Values(AccuracyCase{0, HX_ADAMS, HX_FUNCTIONAL, false},
                                           AccuracyCase{0, HX_ADAMS, HX_FUNCTIONAL, true},
                                           AccuracyCase{0, HX_BDF, HX_NEWTON, false},
                                           AccuracyCase{0, HX_BDF, HX_NEWTON, true},
                                           AccuracyCase{1, HX_ADAMS, HX_FUNCTIONAL, false},
                                           AccuracyCase{1, HX_ADAMS, HX_FUNCTIONAL, true},
                                           AccuracyCase{1, HX_BDF, HX_NEWTON, false},
                                           AccuracyCase{1, HX_BDF, HX_NEWTON, true}));

/* Dense output of the quadratures inside the last step, and their first
 * derivative, which is the integrand. */
TEST(Quad, DenseOutputInsideTheLastStep) {
  Mem mem = SetupProblem(PROBLEMS[0], HX_ADAMS, HX_FUNCTIONAL, 1e-10, nullptr);
  Vec y = NewVec(1), q = NewVec(2);
  realtype t = 0.0;
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  realtype tcur = 0.0, hlast = 0.0;
  HalyxGetCurrentTime(mem.get(), &tcur);
  HalyxGetLastStep(mem.get(), &hlast);
  const realtype tin = tcur - 0.3 * hlast;
  ASSERT_EQ(HalyxGetQuadDky(mem.get(), tin, 0, q.get()), HX_SUCCESS);
  realtype want[2];
  DecayIntegrals(tin, want);
  EXPECT_NEAR(At(q.get(), 0), want[0], 1e-8);
  ASSERT_EQ(HalyxGetQuadDky(mem.get(), tin, 1, q.get()), HX_SUCCESS);
  EXPECT_NEAR(At(q.get(), 0), std::exp(-tin), 1e-7);
  EXPECT_NEAR(At(q.get(), 1), std::exp(-2.0 * tin), 1e-7);
}

/* Quadratures without error control are carried along: the state, its
 * steps and its counters are those of the same problem without them. */
TEST(Quad, UncontrolledQuadraturesLeaveTheStateAlone) {
  for (int iter : {HX_FUNCTIONAL, HX_NEWTON}) {
    const int lmm = iter == HX_NEWTON ? HX_BDF : HX_ADAMS;
    QuadProblem bare = PROBLEMS[1];
    bare.fQ = nullptr;
    Mem with = SetupProblem(PROBLEMS[1], lmm, iter, 1e-6, nullptr);
    Mem without = SetupProblem(bare, lmm, iter, 1e-6, nullptr);
    Vec y1 = NewVec(2), y2 = NewVec(2);
    realtype t1 = 0.0, t2 = 0.0;
    for (realtype tout : {0.7, 3.0, 10.0}) {
      ASSERT_EQ(Halyx(with.get(), tout, y1.get(), &t1, HX_NORMAL), HX_SUCCESS);
      ASSERT_EQ(Halyx(without.get(), tout, y2.get(), &t2, HX_NORMAL), HX_SUCCESS);
      EXPECT_EQ(Values(y1.get()), Values(y2.get()));
    }
    long a[4], b[4];
    HalyxGetNumSteps(with.get(), &a[0]);
    HalyxGetNumSteps(without.get(), &b[0]);
    HalyxGetNumRhsEvals(with.get(), &a[1]);
    HalyxGetNumRhsEvals(without.get(), &b[1]);
    HalyxGetNumErrTestFails(with.get(), &a[2]);
    HalyxGetNumErrTestFails(without.get(), &b[2]);
    HalyxGetNumNonlinSolvIters(with.get(), &a[3]);
    HalyxGetNumNonlinSolvIters(without.get(), &b[3]);
    EXPECT_EQ(std::vector<long>(a, a + 4), std::vector<long>(b, b + 4));
  }
}

/* A fast integrand under a loose state tolerance: error control on the
 * quadrature takes more steps, the more the tighter its tolerance, and
 * makes the integral accurate. */
TEST(Quad, TighterQuadratureToleranceTakesMoreSteps) {
  const realtype exact = std::sin(20.0 * T_END) / 20.0;
  auto run = [&](bool errcon, realtype tolQ, long *nst, realtype *err) {
    Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
    Vec y0 = MakeVec({1.0}), q0 = MakeVec({0.0}), y = NewVec(1), q = NewVec(1);
    ASSERT_EQ(HalyxInit(mem.get(), Decay, 0.0, y0.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-4, 1e-6), HX_SUCCESS);
    ASSERT_EQ(HalyxQuadInit(mem.get(), FastIntegrand, q0.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSetQuadErrCon(mem.get(), errcon), HX_SUCCESS);
    ASSERT_EQ(HalyxQuadSStolerances(mem.get(), tolQ, tolQ), HX_SUCCESS);
    realtype t = 0.0;
    ASSERT_EQ(Halyx(mem.get(), T_END, y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxGetQuad(mem.get(), &t, q.get()), HX_SUCCESS);
    HalyxGetNumSteps(mem.get(), nst);
    *err = std::fabs(At(q.get(), 0) - exact);
  };
  long n_off = 0, n_loose = 0, n_tight = 0;
  realtype e_off = 0, e_loose = 0, e_tight = 0;
  run(false, 1e-10, &n_off, &e_off);
  run(true, 1e-6, &n_loose, &e_loose);
  run(true, 1e-10, &n_tight, &e_tight);
  EXPECT_GT(n_loose, n_off);
  EXPECT_GT(n_tight, n_loose + n_loose / 2);
  EXPECT_LT(e_tight, 1e-8);
  EXPECT_GT(e_off, 1e3 * e_tight);
}

/* ---- set-up, tolerances and outputs ---- */

int Zero(realtype, N_Vector, N_Vector yQdot, void *) {
  N_VConst(0.0, yQdot);
  return 0;
}

/* A memory of y' = -y with two quadratures of value 0. */
struct Fixture {
  ErrorLog log;
  Mem mem;
  Vec q0 = NewVec(2, 0.0);
  Vec y = NewVec(1), q = NewVec(2);
  explicit Fixture(bool with_quad = true) : mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL)) {
    log.Attach(mem.get());
    Vec y0 = MakeVec({1.0});
    EXPECT_EQ(HalyxInit(mem.get(), Decay, 0.0, y0.get()), HX_SUCCESS);
    EXPECT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-8), HX_SUCCESS);
    if (with_quad) {
      EXPECT_EQ(HalyxQuadInit(mem.get(), DecayIntegrands, q0.get()), HX_SUCCESS);
    }
  }
  int Solve(realtype tout) {
    realtype t = 0.0;
    return Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL);
  }
};

TEST(QuadSetup, NullMemory) {
  Vec v = NewVec(1);
  long l = 0;
  realtype t = 0;
  EXPECT_EQ(HalyxQuadInit(nullptr, Zero, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxQuadReInit(nullptr, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxQuadSStolerances(nullptr, 1, 1), HX_MEM_NULL);
  EXPECT_EQ(HalyxQuadSVtolerances(nullptr, 1, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxSetQuadErrCon(nullptr, 1), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuad(nullptr, &t, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuadDky(nullptr, 0, 0, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuadNumRhsEvals(nullptr, &l), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuadNumErrTestFails(nullptr, &l), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuadErrWeights(nullptr, v.get()), HX_MEM_NULL);
  EXPECT_EQ(HalyxGetQuadStats(nullptr, &l, &l), HX_MEM_NULL);
  HalyxQuadFree(nullptr);
}

/* Each call on a memory without quadratures, with its function name. */
TEST(QuadSetup, WithoutQuadratures) {
  Fixture f(false);
  long l = 0;
  realtype t = 0;
  const std::string msg = "Quadrature integration not activated.";
  struct Call {
    const char *name;
    int result;
  };
  const Call calls[] = {
      {"HalyxQuadReInit", HalyxQuadReInit(f.mem.get(), f.q0.get())},
      {"HalyxQuadSStolerances", HalyxQuadSStolerances(f.mem.get(), 1e-6, 1e-6)},
      {"HalyxQuadSVtolerances", HalyxQuadSVtolerances(f.mem.get(), 1e-6, f.q0.get())},
      {"HalyxGetQuad", HalyxGetQuad(f.mem.get(), &t, f.q.get())},
      {"HalyxGetQuadDky", HalyxGetQuadDky(f.mem.get(), 0, 0, f.q.get())},
      {"HalyxGetQuadNumRhsEvals", HalyxGetQuadNumRhsEvals(f.mem.get(), &l)},
      {"HalyxGetQuadNumErrTestFails", HalyxGetQuadNumErrTestFails(f.mem.get(), &l)},
      {"HalyxGetQuadErrWeights", HalyxGetQuadErrWeights(f.mem.get(), f.q.get())},
      {"HalyxGetQuadStats", HalyxGetQuadStats(f.mem.get(), &l, &l)},
  };
  const std::vector<Report> errors = f.log.Errors();
  ASSERT_EQ(errors.size(), sizeof calls / sizeof calls[0]);
  for (size_t k = 0; k < sizeof calls / sizeof calls[0]; k++) {
    EXPECT_EQ(calls[k].result, HX_NO_QUAD) << calls[k].name;
    const Report &r = errors[k];
    EXPECT_EQ(r.function, calls[k].name);
    EXPECT_EQ(r.message, msg);
  }
  /* Error control asked for without quadratures does not stop the run. */
  EXPECT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  EXPECT_EQ(f.Solve(1.0), HX_SUCCESS);
  HalyxQuadFree(f.mem.get());
}

TEST(QuadSetup, ToleranceMessages) {
  Fixture f;
  Vec neg = MakeVec({1e-6, -1e-9});
  struct Case {
    int result;
    const char *function;
    const char *message;
  };
  const Case cases[] = {
      {HalyxQuadSStolerances(f.mem.get(), -1e-6, 1e-6), "HalyxQuadSStolerances",
       "reltolQ < 0 illegal."},
      {HalyxQuadSStolerances(f.mem.get(), 1e-6, -1e-6), "HalyxQuadSStolerances",
       "abstolQ has negative component(s) (illegal)."},
      {HalyxQuadSVtolerances(f.mem.get(), -1e-6, f.q0.get()), "HalyxQuadSVtolerances",
       "reltolQ < 0 illegal."},
      {HalyxQuadSVtolerances(f.mem.get(), 1e-6, nullptr), "HalyxQuadSVtolerances",
       "abstolQ = NULL illegal."},
      {HalyxQuadSVtolerances(f.mem.get(), 1e-6, neg.get()), "HalyxQuadSVtolerances",
       "abstolQ has negative component(s) (illegal)."},
      {HalyxQuadInit(f.mem.get(), nullptr, f.q0.get()), "HalyxQuadInit", "fQ = NULL illegal."},
      {HalyxQuadReInit(f.mem.get(), nullptr), "HalyxQuadReInit", "yQ0 = NULL illegal."},
  };
  const std::vector<Report> errors = f.log.Errors();
  ASSERT_EQ(errors.size(), sizeof cases / sizeof cases[0]);
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
    EXPECT_EQ(cases[k].result, HX_ILL_INPUT) << cases[k].message;
    EXPECT_EQ(errors[k].function, cases[k].function);
    EXPECT_EQ(errors[k].message, cases[k].message);
  }
}

TEST(QuadSetup, ErrorControlNeedsTolerances) {
  Fixture f;
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  EXPECT_EQ(f.Solve(1.0), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(f.log, HX_ILL_INPUT, "Halyx",
                          "No integration tolerances for quadrature variables have been "
                          "specified."));
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 0), HX_SUCCESS);
  EXPECT_EQ(f.Solve(1.0), HX_SUCCESS);
}

TEST(QuadSetup, ZeroInitialWeightOnlyUnderErrorControl) {
  Fixture f;
  Vec atol = MakeVec({1e-8, 0.0});
  ASSERT_EQ(HalyxQuadSVtolerances(f.mem.get(), 1e-6, atol.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  EXPECT_EQ(f.Solve(1.0), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(f.log, HX_ILL_INPUT, "Halyx",
                          "Initial ewtQ has component(s) equal to zero (illegal)."));
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 0), HX_SUCCESS);
  EXPECT_EQ(f.Solve(1.0), HX_SUCCESS);
}

TEST(QuadSetup, ErrorWeightsOnlyUnderErrorControl) {
  Fixture f;
  ASSERT_EQ(HalyxQuadSStolerances(f.mem.get(), 1e-2, 1e-4), HX_SUCCESS);
  ASSERT_EQ(f.Solve(1.0), HX_SUCCESS);
  Vec w = MakeVec({7.0, 7.0});
  ASSERT_EQ(HalyxGetQuadErrWeights(f.mem.get(), w.get()), HX_SUCCESS);
  EXPECT_EQ(Values(w.get()), (std::vector<realtype>{7.0, 7.0}));

  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  ASSERT_EQ(f.Solve(2.0), HX_SUCCESS);
  ASSERT_EQ(HalyxGetQuadErrWeights(f.mem.get(), w.get()), HX_SUCCESS);
  /* The weights of the value before the last step, 1 / (1e-2 |q| + 1e-4). */
  realtype t = 0.0;
  ASSERT_EQ(HalyxGetQuad(f.mem.get(), &t, f.q.get()), HX_SUCCESS);
  EXPECT_NEAR(1.0 / At(w.get(), 0), 1e-2 * At(f.q.get(), 0) + 1e-4, 1e-4);
}

TEST(QuadSetup, DenseOutputChecks) {
  Fixture f;
  realtype t = 0.0;
  /* Before the first step: the initial values, and no derivative. */
  ASSERT_EQ(HalyxGetQuad(f.mem.get(), &t, f.q.get()), HX_SUCCESS);
  EXPECT_EQ(Values(f.q.get()), (std::vector<realtype>{0.0, 0.0}));
  EXPECT_EQ(HalyxGetQuadDky(f.mem.get(), 0.0, 1, f.q.get()), HX_BAD_K);

  ASSERT_EQ(Halyx(f.mem.get(), 1.0, f.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  ASSERT_EQ(Halyx(f.mem.get(), 1.0, f.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  int q = 0;
  realtype tcur = 0, hu = 0;
  HalyxGetLastOrder(f.mem.get(), &q);
  HalyxGetCurrentTime(f.mem.get(), &tcur);
  HalyxGetLastStep(f.mem.get(), &hu);
  EXPECT_EQ(HalyxGetQuadDky(f.mem.get(), tcur, q + 1, f.q.get()), HX_BAD_K);
  EXPECT_TRUE(LastErrorIs(f.log, HX_BAD_K, "HalyxGetQuadDky", "Illegal value for k."));
  EXPECT_EQ(HalyxGetQuadDky(f.mem.get(), tcur - hu, q, f.q.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxGetQuadDky(f.mem.get(), tcur, 0, nullptr), HX_BAD_DKY);
  EXPECT_TRUE(LastErrorIs(f.log, HX_BAD_DKY, "HalyxGetQuadDky", "dky = NULL illegal."));
  EXPECT_EQ(HalyxGetQuadDky(f.mem.get(), tcur + hu, 0, f.q.get()), HX_BAD_T);
  char msg[256];
  std::snprintf(msg, sizeof msg,
                "Illegal value for t.t = %lg is not between tcur - hu = %lg and tcur = %lg.",
                tcur + hu, tcur - hu, tcur);
  EXPECT_TRUE(LastErrorIs(f.log, HX_BAD_T, "HalyxGetQuadDky", msg));
  EXPECT_EQ(HalyxGetQuad(f.mem.get(), nullptr, f.q.get()), HX_ILL_INPUT);
}

/* Re-initialization keeps tolerances and error control and resets the
 * counters; a release, also a repeated one, switches quadratures off and
 * returns their workspace; a second initialization replaces the first. */
TEST(QuadSetup, ReInitFreeAndWorkspace) {
  Fixture f(false);
  long lrw0 = 0, liw0 = 0, lrw = 0, liw = 0;
  HalyxGetWorkSpace(f.mem.get(), &lrw0, &liw0);
  ASSERT_EQ(HalyxQuadInit(f.mem.get(), DecayIntegrands, f.q0.get()), HX_SUCCESS);
  HalyxGetWorkSpace(f.mem.get(), &lrw, &liw);
  EXPECT_EQ(lrw - lrw0, (12 + 5) * 2);  /* Adams: columns 0..12 and four vectors */
  ASSERT_EQ(HalyxQuadInit(f.mem.get(), DecayIntegrands, f.q0.get()), HX_SUCCESS);
  HalyxGetWorkSpace(f.mem.get(), &lrw, &liw);
  EXPECT_EQ(lrw - lrw0, (12 + 5) * 2);

  ASSERT_EQ(HalyxQuadSStolerances(f.mem.get(), 1e-8, 1e-8), HX_SUCCESS);
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  ASSERT_EQ(f.Solve(1.0), HX_SUCCESS);
  long nfQe = 0, netfQ = 0;
  ASSERT_EQ(HalyxGetQuadStats(f.mem.get(), &nfQe, &netfQ), HX_SUCCESS);
  EXPECT_GT(nfQe, 0);

  /* Restart from new values at the current internal time: the integrals
   * go on from them. */
  realtype trestart = 0.0;
  HalyxGetCurrentTime(f.mem.get(), &trestart);
  Vec q1 = MakeVec({10.0, 20.0});
  ASSERT_EQ(HalyxQuadReInit(f.mem.get(), q1.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxGetQuadStats(f.mem.get(), &nfQe, &netfQ), HX_SUCCESS);
  EXPECT_EQ(nfQe, 0);
  EXPECT_EQ(netfQ, 0);
  ASSERT_EQ(f.Solve(2.0), HX_SUCCESS);
  realtype t = 0.0, a[2], b[2];
  ASSERT_EQ(HalyxGetQuad(f.mem.get(), &t, f.q.get()), HX_SUCCESS);
  DecayIntegrals(2.0, a);
  DecayIntegrals(trestart, b);
  EXPECT_NEAR(At(f.q.get(), 0), 10.0 + a[0] - b[0], 1e-6);
  Vec w = NewVec(2);
  ASSERT_EQ(HalyxGetQuadErrWeights(f.mem.get(), w.get()), HX_SUCCESS);
  EXPECT_GT(At(w.get(), 0), 0.0);  /* error control still on */

  Vec atol = MakeVec({1e-8, 1e-8});
  ASSERT_EQ(HalyxQuadSVtolerances(f.mem.get(), 1e-8, atol.get()), HX_SUCCESS);
  HalyxQuadFree(f.mem.get());
  HalyxQuadFree(f.mem.get());
  HalyxGetWorkSpace(f.mem.get(), &lrw, &liw);
  EXPECT_EQ(lrw, lrw0);
  EXPECT_EQ(liw, liw0);
  EXPECT_EQ(HalyxGetQuadStats(f.mem.get(), &nfQe, &netfQ), HX_NO_QUAD);
  EXPECT_EQ(f.Solve(3.0), HX_SUCCESS);
}

/* Quadratures are set up before the first step: later they would start
 * from an empty history. After a re-initialization with a lowered maximum
 * order the first step moves the correction kept in the highest column of
 * the last run down to the new maximum in every history, the quadratures'
 * too; the integration is correct, and the maximum may rise again. */
TEST(QuadSetup, SetUpBeforeTheFirstStep) {
  Fixture f(false);
  ASSERT_EQ(HalyxSStolerances(f.mem.get(), 1e-10, 1e-12), HX_SUCCESS);
  ASSERT_EQ(f.Solve(1.0), HX_SUCCESS);
  EXPECT_EQ(HalyxQuadInit(f.mem.get(), DecayIntegrands, f.q0.get()), HX_ILL_INPUT);
  EXPECT_TRUE(LastErrorIs(f.log, HX_ILL_INPUT, "HalyxQuadInit",
                          "Quadratures must be initialized before the first step; call "
                          "HalyxReInit first."));
  int q = 0;
  HalyxGetLastOrder(f.mem.get(), &q);
  ASSERT_GT(q, 3);
  ASSERT_EQ(HalyxSetMaxOrd(f.mem.get(), 3), HX_SUCCESS);
  Vec y0 = MakeVec({1.0});
  ASSERT_EQ(HalyxReInit(f.mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxQuadInit(f.mem.get(), DecayIntegrands, f.q0.get()), HX_SUCCESS);
  ASSERT_EQ(f.Solve(2.0), HX_SUCCESS);
  realtype t = 0.0, want[2];
  ASSERT_EQ(HalyxGetQuad(f.mem.get(), &t, f.q.get()), HX_SUCCESS);
  DecayIntegrals(2.0, want);
  EXPECT_NEAR(At(f.q.get(), 0), want[0], 1e-7);
  EXPECT_NEAR(At(f.q.get(), 1), want[1], 1e-7);
  EXPECT_EQ(HalyxSetMaxOrd(f.mem.get(), 12), HX_SUCCESS);
  EXPECT_EQ(f.Solve(3.0), HX_SUCCESS);
}

/* ---- faulty integrands ---- */

/* Returns result on the calls in [first, first + count) and at every call
 * at t >= from_t; calls counted from 1. */
struct QuadFault {
  long calls = 0;
  long first = 0;
  long count = 0;
  realtype from_t = std::numeric_limits<realtype>::infinity();
  int result = 0;
};

int FaultyIntegrand(realtype t, N_Vector y, N_Vector yQdot, void *data) {
  QuadFault *fault = static_cast<QuadFault *>(data);
  fault->calls++;
  const bool in_range = fault->calls >= fault->first && fault->calls < fault->first + fault->count;
  if (in_range || t >= fault->from_t) return fault->result;
  return DecayIntegrands(t, y, yQdot, nullptr);
}

struct FaultFixture : Fixture {
  QuadFault fault;
  FaultFixture() : Fixture(false) {
    EXPECT_EQ(HalyxSetUserData(mem.get(), &fault), HX_SUCCESS);
    EXPECT_EQ(HalyxQuadInit(mem.get(), FaultyIntegrand, q0.get()), HX_SUCCESS);
  }
};

TEST(QuadFaults, FirstCall) {
  for (int result : {-1, 1}) {
    FaultFixture f;
    f.fault.first = 1;
    f.fault.count = 1;
    f.fault.result = result;
    if (result < 0) {
      EXPECT_EQ(f.Solve(1.0), HX_QRHSFUNC_FAIL);
      EXPECT_TRUE(LastErrorIs(f.log, HX_QRHSFUNC_FAIL, "Halyx",
                              "At t = 0, the quadrature right-hand side routine failed in an "
                              "unrecoverable manner."));
    } else {
      EXPECT_EQ(f.Solve(1.0), HX_FIRST_QRHSFUNC_ERR);
      EXPECT_TRUE(LastErrorIs(f.log, HX_FIRST_QRHSFUNC_ERR, "Halyx",
                              "The quadrature right-hand side routine failed at the first "
                              "call."));
    }
    /* The problem can be restarted once the integrand behaves. */
    Vec y0 = MakeVec({1.0});
    ASSERT_EQ(HalyxReInit(f.mem.get(), 0.0, y0.get()), HX_SUCCESS);
    EXPECT_EQ(f.Solve(1.0), HX_SUCCESS);
  }
}

TEST(QuadFaults, UnrecoverableLaterReturnsTheLastStep) {
  FaultFixture f;
  f.fault.from_t = 0.5;
  f.fault.result = -1;
  realtype t = 0.0;
  EXPECT_EQ(Halyx(f.mem.get(), 1.0, f.y.get(), &t, HX_NORMAL), HX_QRHSFUNC_FAIL);
  realtype tcur = 0.0;
  HalyxGetCurrentTime(f.mem.get(), &tcur);
  EXPECT_EQ(t, tcur);
  EXPECT_LT(t, 0.5 + 1e-12);
  EXPECT_NEAR(At(f.y.get(), 0), std::exp(-t), 1e-5);
  ASSERT_FALSE(f.log.Errors().empty());
  EXPECT_EQ(f.log.Errors().back().code, HX_QRHSFUNC_FAIL);
}

/* A single recoverable failure costs one corrector failure and a smaller
 * step, not an error-test failure, and the integral stays right. */
TEST(QuadFaults, RecoverableOnceIsRetried) {
  FaultFixture f;
  ASSERT_EQ(f.Solve(0.3), HX_SUCCESS);
  long ncfn0 = 0;
  HalyxGetNumNonlinSolvConvFails(f.mem.get(), &ncfn0);
  f.fault.first = f.fault.calls + 1;
  f.fault.count = 1;
  f.fault.result = 1;
  ASSERT_EQ(f.Solve(1.0), HX_SUCCESS);
  long ncfn = 0, nfQe = 0, netfQ = 0;
  HalyxGetNumNonlinSolvConvFails(f.mem.get(), &ncfn);
  HalyxGetQuadStats(f.mem.get(), &nfQe, &netfQ);
  EXPECT_EQ(ncfn, ncfn0 + 1);
  EXPECT_EQ(netfQ, 0);
  realtype t = 0, want[2];
  HalyxGetQuad(f.mem.get(), &t, f.q.get());
  DecayIntegrals(1.0, want);
  EXPECT_NEAR(At(f.q.get(), 0), want[0], 1e-5);
}

/* An integrand that keeps failing recoverably ends the step after the
 * corrector-failure limit of one step, not after the step size has shrunk
 * to nothing. */
TEST(QuadFaults, RepeatedRecoverableFailuresEndTheStep) {
  FaultFixture f;
  ASSERT_EQ(HalyxSetMaxConvFails(f.mem.get(), 4), HX_SUCCESS);
  ASSERT_EQ(f.Solve(0.3), HX_SUCCESS);
  long ncfn0 = 0;
  HalyxGetNumNonlinSolvConvFails(f.mem.get(), &ncfn0);
  f.fault.from_t = 0.0;
  f.fault.result = 1;
  realtype t = 0.0;
  EXPECT_EQ(Halyx(f.mem.get(), 1.0, f.y.get(), &t, HX_NORMAL), HX_REPTD_QRHSFUNC_ERR);
  long ncfn = 0;
  HalyxGetNumNonlinSolvConvFails(f.mem.get(), &ncfn);
  EXPECT_EQ(ncfn - ncfn0, 4);
  ASSERT_FALSE(f.log.Errors().empty());
  EXPECT_EQ(f.log.Errors().back().code, HX_REPTD_QRHSFUNC_ERR);
  char msg[128];
  std::snprintf(msg, sizeof msg,
                "At t = %lg repeated recoverable quadrature right-hand side function errors.", t);
  EXPECT_EQ(f.log.Errors().back().message, msg);
}

/* Under error control the trial evaluations of the initial-step estimate
 * call the integrand too; an unrecoverable failure there ends the call. */
TEST(QuadFaults, InitialStepEstimateUnderErrorControl) {
  FaultFixture f;
  ASSERT_EQ(HalyxQuadSStolerances(f.mem.get(), 1e-6, 1e-8), HX_SUCCESS);
  ASSERT_EQ(HalyxSetQuadErrCon(f.mem.get(), 1), HX_SUCCESS);
  f.fault.first = 2;
  f.fault.count = 1;
  f.fault.result = -1;
  EXPECT_EQ(f.Solve(1.0), HX_QRHSFUNC_FAIL);
  EXPECT_EQ(f.fault.calls, 2);
  long nfQe = 0, netfQ = 0;
  HalyxGetQuadStats(f.mem.get(), &nfQe, &netfQ);
  EXPECT_EQ(nfQe, 2);
}

}  // namespace
