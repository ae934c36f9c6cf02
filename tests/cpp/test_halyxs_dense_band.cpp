// The dense and band direct solvers under the Newton corrector, through the
// public interface: stiff Robertson kinetics against a reference solution
// with difference-quotient and user Jacobians, the 1-D heat equation with
// the band solver against the exact solution of its semi-discrete system,
// statistics and workspace, Jacobian reuse, a singular iteration matrix,
// failing Jacobian routines, and the error paths with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_direct.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_problems.h"
#include "support/hx_test_util.h"

namespace {

using Values = std::vector<double>;

using VecPtr = hxtest::Vec;

using MemPtr = hxtest::Mem;

using hxtest::Report;

// What the user functions see through the user data: call counts and a
// switch that makes the Jacobian fail with a given result.
struct UserData {
  long rhsCalls = 0;
  long jacCalls = 0;
  int jacResult = 0;
};

// An initialized BDF/Newton integrator whose reports are captured.
struct Integrator {
  MemPtr mem;
  VecPtr y;
  UserData user;
  hxtest::ErrorLog log;

  Integrator(HXRhsFn f, const Values &y0, double reltol, const Values &abstol,
             int iter = HX_NEWTON)
      : mem(HalyxCreate(HX_BDF, iter)), y(hxtest::MakeVec(y0))
  {
    log.Attach(mem.get());
    HalyxInit(mem.get(), f, 0.0, y.get());
    VecPtr atol = hxtest::MakeVec(abstol);
    HalyxSVtolerances(mem.get(), reltol, atol.get());
    HalyxSetUserData(mem.get(), &user);
  }

  int solveTo(double tout)
  {
    double tret = 0.0;
    return Halyx(mem.get(), tout, y.get(), &tret, HX_NORMAL);
  }

  long get(int (*getter)(void *, long int *)) const
  {
    long value = -1;
    EXPECT_EQ(getter(mem.get(), &value), 0);
    return value;
  }
};

// Statistics of one integration, read after it ended.
struct Stats {
  long nst, nfe, nsetups, ncfn, nje, nfeDQ, nni, netf;
};

Stats statsOf(const Integrator &in) {
  return {in.get(HalyxGetNumSteps),           in.get(HalyxGetNumRhsEvals),
          in.get(HalyxGetNumLinSolvSetups),   in.get(HalyxGetNumNonlinSolvConvFails),
          in.get(HXDlsGetNumJacEvals),        in.get(HXDlsGetNumRhsEvals),
          in.get(HalyxGetNumNonlinSolvIters), in.get(HalyxGetNumErrTestFails)};
}

// ---------------------------------------------------------------------------
// Robertson kinetics: three species, rate constants 0.04, 1e4 and 3e7, total
// mass y1 + y2 + y3 = 1 conserved.

int robertsonRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  hxtest::RobertsonDerivative(NV_DATA_S(y), NV_DATA_S(ydot));
  static_cast<UserData *>(data)->rhsCalls++;
  return 0;
}

// The exact Jacobian, handed element by element to set(i, j, value).
template <typename Set>
void robertsonJacobian(const double *u, Set set) {
  for (long i = 0; i < 3; i++)
    for (long j = 0; j < 3; j++) set(i, j, hxtest::RobertsonJacobian(u, i, j));
}

// Counts the call and returns the result the test asked for.
int countJacobianCall(void *data) {
  UserData *user = static_cast<UserData *>(data);
  user->jacCalls++;
  return user->jacResult;
}

int robertsonDenseJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                      N_Vector, N_Vector, N_Vector) {
  robertsonJacobian(NV_DATA_S(y), [J](long i, long j, double v) { DENSE_ELEM(J, i, j) = v; });
  return countJacobianCall(data);
}

int robertsonBandJac(long int N, long int mu, long int ml, realtype t, N_Vector y, N_Vector fy,
                     DlsMat J, void *data, N_Vector, N_Vector, N_Vector) {
  robertsonJacobian(NV_DATA_S(y), [J](long i, long j, double v) { BAND_ELEM(J, i, j) = v; });
  return countJacobianCall(data);
}

const double ROB_RTOL = 1.0e-6;
const Values ROB_ATOL = {1.0e-10, 1.0e-14, 1.0e-8};

// Output times 0.4, 4, ..., 4e10.
Values robertsonOutputTimes() {
  Values t;
  for (double tout = 0.4; tout < 5.0e10; tout *= 10.0) t.push_back(tout);
  return t;
}

// Reference values: the one at t = 40 is the commonly quoted one; the
// others come from an independent stiff solver run at relative tolerance
// 1e-12 (and agree with it at t = 40 to 1e-11).
struct RobertsonReference {
  double t;
  Values y;
};
const RobertsonReference ROB_REFERENCE[] = {
    {0.4, {9.851721138610854e-01, 3.386395378975757e-05, 1.479402218512424e-02}},
    {40.0, {0.7158270687193e0, 0.9185534764529e-5, 0.2841637457210e0}},
    {4.0e3, {1.832022577833175e-01, 8.942371253169836e-07, 8.167968479795578e-01}},
    {4.0e5, {4.938274521275073e-03, 1.984994088071749e-08, 9.950617056287812e-01}},
    {4.0e9, {5.208276612026890e-07, 2.083311716840938e-12, 9.999994791702633e-01}},
};

enum class Kind { Dense, Band };

struct RobertsonCase {
  const char *name;
  Kind kind;
  bool userJac;
};
void PrintTo(const RobertsonCase &c, std::ostream *os) { *os << c.name; }

// Attaches the solver of the case; the band solver is used with full
// bandwidth (mu = ml = N - 1), so both solve the same systems.
void attachRobertsonSolver(Integrator &in, const RobertsonCase &c) {
  if (c.kind == Kind::Dense) {
    ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
    if (c.userJac) {
      ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), robertsonDenseJac), HXDLS_SUCCESS);
    }
  } else {
    ASSERT_EQ(HXBand(in.mem.get(), 3, 2, 2), HXDLS_SUCCESS);
    if (c.userJac) {
      ASSERT_EQ(HXDlsSetBandJacFn(in.mem.get(), robertsonBandJac), HXDLS_SUCCESS);
    }
  }
}

struct RobertsonRun {
  Values times;
  std::vector<Values> y; // one state per output time
  Stats stats;
  long jacCalls;
};

// maxAge < 0 keeps the solver's own largest Jacobian age; tune, when
// given, sets further options on the memory before the first step.
RobertsonRun runRobertson(const RobertsonCase &c, long maxAge = -1,
                          const std::function<void(void *)> &tune = nullptr) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  attachRobertsonSolver(in, c);
  if (maxAge >= 0) {
    EXPECT_EQ(HXDlsSetJacMaxAge(in.mem.get(), maxAge), HXDLS_SUCCESS);
  }
  if (tune) tune(in.mem.get());
  HalyxSetMaxNumSteps(in.mem.get(), 100000);
  RobertsonRun run;
  run.times = robertsonOutputTimes();
  for (double tout : run.times) {
    EXPECT_EQ(in.solveTo(tout), HX_SUCCESS) << c.name << " at t = " << tout;
    run.y.push_back(hxtest::Values(in.y.get()));
  }
  EXPECT_TRUE(in.log.reports().empty()) << in.log.reports().front().message;
  run.stats = statsOf(in);
  run.jacCalls = in.user.jacCalls;
  return run;
}

// The global error of a stable stiff integration stays within a modest
// multiple of the local tolerance rtol |y| + atol.
const double GLOBAL_ERROR_FACTOR = 10.0;

double robertsonTolerance(int i, double yi) {
  return GLOBAL_ERROR_FACTOR * (ROB_RTOL * std::fabs(yi) + ROB_ATOL[i]);
}

class Robertson : public ::testing::TestWithParam<RobertsonCase> {};

TEST_P(Robertson, MatchesReferenceAndConservesMass) {
  const RobertsonRun run = runRobertson(GetParam());
  ASSERT_EQ(run.y.size(), run.times.size());
  for (const RobertsonReference &ref : ROB_REFERENCE) {
    size_t k = 0;
    while (std::fabs(run.times[k] - ref.t) > 1e-9 * ref.t) k++;
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(run.y[k][i], ref.y[i], robertsonTolerance(i, ref.y[i]))
          << "component " << i << " at t = " << ref.t;
  }
  // The corrections of a linear multistep method keep linear invariants up
  // to the error of the Jacobian used in the Newton solves.
  for (size_t k = 0; k < run.y.size(); k++)
    EXPECT_NEAR(run.y[k][0] + run.y[k][1] + run.y[k][2], 1.0, 1e-9) << "t = " << run.times[k];
}

TEST_P(Robertson, ReusesTheJacobianAcrossSetupsAndSteps) {
  const RobertsonRun run = runRobertson(GetParam());
  const Stats &s = run.stats;
  EXPECT_GT(s.nje, 0);
  EXPECT_LT(4 * s.nje, s.nsetups);
  EXPECT_LT(10 * s.nje, s.nst);
  // A saved Jacobian serves at most 50 steps plus the 20 that may pass
  // before the next setup looks at it.
  EXPECT_GE(s.nje, s.nst / 71);
  if (GetParam().userJac) {
    EXPECT_EQ(run.jacCalls, s.nje);
    EXPECT_EQ(s.nfeDQ, 0);
  } else {
    // One rhs call per column (the full band perturbs one column a group).
    EXPECT_EQ(run.jacCalls, 0);
    EXPECT_EQ(s.nfeDQ, 3 * s.nje);
  }
}

TEST_P(Robertson, JacobianAgeZeroEvaluatesAtEverySetup) {
  const RobertsonRun run = runRobertson(GetParam(), 0);
  EXPECT_EQ(run.stats.nje, run.stats.nsetups);
  EXPECT_EQ(run.jacCalls, GetParam().userJac ? run.stats.nje : 0);
}

TEST_P(Robertson, JacobianAgeBoundsTheReuse) {
  const RobertsonRun usual = runRobertson(GetParam());
  const RobertsonRun fifty = runRobertson(GetParam(), 50);
  const RobertsonRun five = runRobertson(GetParam(), 5);
  // 50 is the solver's own age: the same integration, step for step.
  EXPECT_EQ(fifty.stats.nst, usual.stats.nst);
  EXPECT_EQ(fifty.stats.nfe, usual.stats.nfe);
  EXPECT_EQ(fifty.stats.nje, usual.stats.nje);
  EXPECT_EQ(fifty.y, usual.y);
  // A Jacobian serves at most 5 steps plus the 20 before the next setup.
  EXPECT_GT(five.stats.nje, usual.stats.nje);
  EXPECT_GE(five.stats.nje, five.stats.nst / 26);
  EXPECT_LT(five.stats.nje, five.stats.nsetups);
}

TEST(JacobianAge, NegativeAgeIsRefusedAndKeepsTheAge) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetJacMaxAge(in.mem.get(), 0), HXDLS_SUCCESS);
  EXPECT_EQ(HXDlsSetJacMaxAge(in.mem.get(), -1), HXDLS_ILL_INPUT);
  ASSERT_EQ(in.log.reports().size(), 1u);
  EXPECT_EQ(in.log.reports()[0].function, "HXDlsSetJacMaxAge");
  EXPECT_EQ(in.log.reports()[0].message, "The largest Jacobian age is negative.");
  ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
  const Stats s = statsOf(in);
  EXPECT_EQ(s.nje, s.nsetups);
}

TEST(JacobianAge, ReattachingRestoresTheUsualAge) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetJacMaxAge(in.mem.get(), 0), HXDLS_SUCCESS);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
  const Stats s = statsOf(in);
  EXPECT_LT(4 * s.nje, s.nsetups);
}

INSTANTIATE_TEST_SUITE_P(DirectSolvers, Robertson,
                         ::testing::Values(RobertsonCase{"DenseDQ", Kind::Dense, false},
                                           RobertsonCase{"DenseUser", Kind::Dense, true},
                                           RobertsonCase{"BandDQ", Kind::Band, false},
                                           RobertsonCase{"BandUser", Kind::Band, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A Jacobian that costs about one rhs call, evaluated at every setup with
// the loosest corrector test, and the Newton setup options meant for it.
struct CheapJacobianCase {
  const char *name;
  long period;  // 0: the integrator's own
  double rate;
};
const CheapJacobianCase CHEAP_JACOBIAN_CASES[] = {
    {"FreshJacobian", 0, 1.0},
    {"SmallSetupRate", 0, 0.1},
    {"SmallSetupRateShortPeriod", 8, 0.1},
};

RobertsonRun runCheapJacobian(const CheapJacobianCase &c) {
  return runRobertson({"DenseUser", Kind::Dense, true}, 0, [&c](void *mem) {
    EXPECT_EQ(HalyxSetNonlinConvCoef(mem, 1.0), HX_SUCCESS);
    EXPECT_EQ(HalyxSetNewtonSetupPeriod(mem, c.period), HX_SUCCESS);
    EXPECT_EQ(HalyxSetNewtonSetupRate(mem, c.rate), HX_SUCCESS);
  });
}

TEST(CheapJacobian, SetupOptionsKeepTheReferenceAccuracy) {
  for (const CheapJacobianCase &c : CHEAP_JACOBIAN_CASES) {
    const RobertsonRun run = runCheapJacobian(c);
    ASSERT_EQ(run.y.size(), run.times.size()) << c.name;
    for (const RobertsonReference &ref : ROB_REFERENCE) {
      size_t k = 0;
      while (std::fabs(run.times[k] - ref.t) > 1e-9 * ref.t) k++;
      for (int i = 0; i < 3; i++)
        EXPECT_NEAR(run.y[k][i], ref.y[i], robertsonTolerance(i, ref.y[i]))
            << c.name << ": component " << i << " at t = " << ref.t;
    }
    for (size_t k = 0; k < run.y.size(); k++)
      EXPECT_NEAR(run.y[k][0] + run.y[k][1] + run.y[k][2], 1.0, 1e-9)
          << c.name << " at t = " << run.times[k];
  }
}

TEST(CheapJacobian, SmallSetupRateSpendsOneIterationPerAttempt) {
  const RobertsonRun fresh = runCheapJacobian(CHEAP_JACOBIAN_CASES[0]);
  const RobertsonRun small = runCheapJacobian(CHEAP_JACOBIAN_CASES[1]);
  const auto secondIterations = [](const Stats &s) { return s.nni - s.nst - s.netf - s.ncfn; };
  // With the rate 1 after a setup the test equals the error test on the
  // first correction, so a correction too large for it is iterated again;
  // a small rate hands it to the error test at once.
  EXPECT_GT(secondIterations(fresh.stats), fresh.stats.nst / 50);
  EXPECT_LT(secondIterations(small.stats), secondIterations(fresh.stats) / 4);
  EXPECT_LT(small.stats.nfe + small.stats.nje, fresh.stats.nfe + fresh.stats.nje);
}

TEST(RobertsonJacobians, DifferenceQuotientAgreesWithUserJacobianEverywhere) {
  // Each run is within the global error bound of the true solution.
  const RobertsonRun user = runRobertson({"DenseUser", Kind::Dense, true});
  for (const RobertsonCase &c : {RobertsonCase{"DenseDQ", Kind::Dense, false},
                                 RobertsonCase{"BandDQ", Kind::Band, false}}) {
    const RobertsonRun dq = runRobertson(c);
    for (size_t k = 0; k < user.y.size(); k++)
      for (int i = 0; i < 3; i++)
        EXPECT_NEAR(dq.y[k][i], user.y[k][i], 2.0 * robertsonTolerance(i, user.y[k][i]))
            << c.name << ", component " << i << " at t = " << user.times[k];
  }
}

// ---------------------------------------------------------------------------
// Banded problems with known solutions.

// u_t = u_xx on (0, 1), u = 0 at both ends, N interior points of spacing
// dx = 1 / (N + 1), second differences.
int heatRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const long N = NV_LENGTH_S(y);
  const double c = (N + 1.0) * (N + 1.0);
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  for (long i = 0; i < N; i++) {
    const double left = (i > 0) ? u[i - 1] : 0.0;
    const double right = (i < N - 1) ? u[i + 1] : 0.0;
    du[i] = c * (left - 2.0 * u[i] + right);
  }
  static_cast<UserData *>(data)->rhsCalls++;
  return 0;
}

int heatBandJac(long int N, long int mu, long int ml, realtype t, N_Vector y, N_Vector fy,
                DlsMat J, void *data, N_Vector, N_Vector, N_Vector) {
  const double c = (N + 1.0) * (N + 1.0);
  for (long j = 0; j < N; j++) {
    if (j > 0) BAND_ELEM(J, j - 1, j) = c;
    BAND_ELEM(J, j, j) = -2.0 * c;
    if (j < N - 1) BAND_ELEM(J, j + 1, j) = c;
  }
  return countJacobianCall(data);
}

// sin(pi x) is an eigenvector of the second-difference matrix with the
// eigenvalue -lambda_1, lambda_1 = 4 / dx^2 sin^2(pi dx / 2), so the
// semi-discrete solution is exp(-lambda_1 t) sin(pi x_i).
double heatInitial(long i, long N) {
  return std::sin(M_PI * (i + 1.0) / (N + 1.0));
}

double heatExact(double t, long i, long N) {
  const double dx = 1.0 / (N + 1.0);
  const double s = std::sin(M_PI * dx / 2.0);
  return std::exp(-4.0 / (dx * dx) * s * s * t) * heatInitial(i, N);
}

// y_i' = -(i + 1) y_i, y_i(0) = 1: a diagonal Jacobian.
int decayRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  for (long i = 0; i < NV_LENGTH_S(y); i++) NV_Ith_S(ydot, i) = -(i + 1.0) * NV_Ith_S(y, i);
  static_cast<UserData *>(data)->rhsCalls++;
  return 0;
}

int decayBandJac(long int N, long int mu, long int ml, realtype t, N_Vector y, N_Vector fy,
                 DlsMat J, void *data, N_Vector, N_Vector, N_Vector) {
  for (long j = 0; j < N; j++) BAND_ELEM(J, j, j) = -(j + 1.0);
  return countJacobianCall(data);
}

double decayInitial(long, long) { return 1.0; }
double decayExact(double t, long i, long) { return std::exp(-(i + 1.0) * t); }

// The relative error of a decaying mode grows with the number of decay
// times it has been followed, lambda t; this is that growth for the
// slowest mode (the one that is left at the output times).
double heatGrowth(double t, long N) {
  const double dx = 1.0 / (N + 1.0);
  const double s = std::sin(M_PI * dx / 2.0);
  return 1.0 + 4.0 / (dx * dx) * s * s * t;
}

double decayGrowth(double t, long) { return 1.0 + t; }

struct BandProblem {
  HXRhsFn rhs;
  HXDlsBandJacFn jac;
  double (*initial)(long i, long N);
  double (*exact)(double t, long i, long N);
  double (*errorGrowth)(double t, long N);
};
const BandProblem HEAT = {heatRhs, heatBandJac, heatInitial, heatExact, heatGrowth};
const BandProblem DECAY = {decayRhs, decayBandJac, decayInitial, decayExact, decayGrowth};

struct BandCase {
  const char *name;
  const BandProblem *problem;
  long N, mu, ml; // the bandwidths the solver is given, at least the true ones
  bool userJac;
};
void PrintTo(const BandCase &c, std::ostream *os) { *os << c.name; }

const double BAND_RTOL = 1.0e-6;
const double BAND_ATOL = 1.0e-10;

class BandSolver : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandSolver, FollowsTheExactSolutionWithConsistentStatistics) {
  const BandCase &c = GetParam();
  Values y0(c.N);
  for (long i = 0; i < c.N; i++) y0[i] = c.problem->initial(i, c.N);
  Integrator in(c.problem->rhs, y0, BAND_RTOL, Values(c.N, BAND_ATOL));
  ASSERT_EQ(HXBand(in.mem.get(), c.N, c.mu, c.ml), HXDLS_SUCCESS);
  if (c.userJac) {
    ASSERT_EQ(HXDlsSetBandJacFn(in.mem.get(), c.problem->jac), HXDLS_SUCCESS);
  }

  for (double tout : {0.05, 0.2, 0.5}) {
    ASSERT_EQ(in.solveTo(tout), HX_SUCCESS) << "t = " << tout;
    double maxErr = 0.0, maxExact = 0.0;
    for (long i = 0; i < c.N; i++) {
      const double exact = c.problem->exact(tout, i, c.N);
      maxErr = std::fmax(maxErr, std::fabs(NV_Ith_S(in.y.get(), i) - exact));
      maxExact = std::fmax(maxExact, std::fabs(exact));
    }
    const double growth = c.problem->errorGrowth(tout, c.N);
    EXPECT_LT(maxErr, GLOBAL_ERROR_FACTOR * growth * (BAND_RTOL * maxExact + BAND_ATOL))
        << "t = " << tout;
  }

  const Stats s = statsOf(in);
  EXPECT_GT(s.nje, 0);
  EXPECT_LE(s.nje, s.nsetups);
  if (c.userJac) {
    EXPECT_EQ(in.user.jacCalls, s.nje);
    EXPECT_EQ(s.nfeDQ, 0);
  } else {
    // Columns mu + ml + 1 apart share one rhs call.
    EXPECT_EQ(in.user.jacCalls, 0);
    EXPECT_EQ(s.nfeDQ, s.nje * std::min(c.mu + c.ml + 1, c.N));
  }
  // The integrator counts only its own rhs calls.
  EXPECT_EQ(in.user.rhsCalls, s.nfe + s.nfeDQ);

  // M with room for the fill-in (smu + ml + 1 per column) and the saved J
  // (mu + ml + 1 per column); one pivot per column.
  const long smu = std::min(c.N - 1, c.mu + c.ml);
  long lenrw = -1, leniw = -1;
  ASSERT_EQ(HXDlsGetWorkSpace(in.mem.get(), &lenrw, &leniw), HXDLS_SUCCESS);
  EXPECT_EQ(lenrw, c.N * (smu + c.ml + 1) + c.N * (c.mu + c.ml + 1));
  EXPECT_EQ(leniw, c.N);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, BandSolver,
    ::testing::Values(BandCase{"HeatDQ", &HEAT, 300, 1, 1, false},
                      BandCase{"HeatUser", &HEAT, 300, 1, 1, true},
                      BandCase{"HeatWiderUnevenBandDQ", &HEAT, 300, 3, 2, false},
                      BandCase{"DiagonalOneRhsPerJacobianDQ", &DECAY, 40, 0, 0, false},
                      BandCase{"DiagonalUser", &DECAY, 40, 0, 0, true},
                      BandCase{"DiagonalFullBandDQ", &DECAY, 6, 5, 5, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DenseSolver, WorkspaceIsTwoMatricesAndThePivots) {
  Integrator in(decayRhs, Values(7, 1.0), 1e-6, Values(7, 1e-10));
  ASSERT_EQ(HXDense(in.mem.get(), 7), HXDLS_SUCCESS);
  long lenrw = -1, leniw = -1;
  ASSERT_EQ(HXDlsGetWorkSpace(in.mem.get(), &lenrw, &leniw), HXDLS_SUCCESS);
  EXPECT_EQ(lenrw, 2 * 7 * 7);
  EXPECT_EQ(leniw, 7);
}

TEST(BandSolver, WorkspaceOfASmallBand) {
  Integrator in(decayRhs, Values(10, 1.0), 1e-6, Values(10, 1e-10));
  ASSERT_EQ(HXBand(in.mem.get(), 10, 2, 1), HXDLS_SUCCESS);
  long lenrw = -1, leniw = -1;
  ASSERT_EQ(HXDlsGetWorkSpace(in.mem.get(), &lenrw, &leniw), HXDLS_SUCCESS);
  EXPECT_EQ(lenrw, 90);
  EXPECT_EQ(leniw, 10);
}

// ---------------------------------------------------------------------------
// Choosing and replacing the Jacobian routine and the solver.

TEST(JacobianChoice, NullReturnsToTheDifferenceQuotient) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), robertsonDenseJac), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), nullptr), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
  const Stats s = statsOf(in);
  EXPECT_EQ(in.user.jacCalls, 0);
  EXPECT_EQ(s.nfeDQ, 3 * s.nje);
  EXPECT_GT(s.nje, 0);
}

TEST(JacobianChoice, UserJacobianSetDuringTheIntegrationGetsTheUserData) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(0.4), HX_SUCCESS);
  const long njeBefore = in.get(HXDlsGetNumJacEvals);
  ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), robertsonDenseJac), HXDLS_SUCCESS);
  HalyxSetMaxNumSteps(in.mem.get(), 100000);
  ASSERT_EQ(in.solveTo(4.0e5), HX_SUCCESS);
  EXPECT_GT(in.user.jacCalls, 0);
  EXPECT_EQ(in.user.jacCalls, in.get(HXDlsGetNumJacEvals) - njeBefore);
}

// The direct solvers used to keep the user-data pointer of their first
// setup: after HalyxSetUserData a user Jacobian still got the old data.
TEST(JacobianChoice, UserJacobianFollowsUserDataReplacedMidIntegration) {
  for (Kind kind : {Kind::Dense, Kind::Band}) {
    Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
    attachRobertsonSolver(in, {"", kind, true});
    HalyxSetMaxNumSteps(in.mem.get(), 100000);
    ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
    const long oldJacCalls = in.user.jacCalls;
    const long njeBefore = in.get(HXDlsGetNumJacEvals);
    ASSERT_GT(oldJacCalls, 0);

    UserData replacement;
    HalyxSetUserData(in.mem.get(), &replacement);
    ASSERT_EQ(in.solveTo(4.0e5), HX_SUCCESS);
    EXPECT_EQ(in.user.jacCalls, oldJacCalls);
    EXPECT_GT(replacement.jacCalls, 0);
    EXPECT_EQ(replacement.jacCalls, in.get(HXDlsGetNumJacEvals) - njeBefore);
  }
}

// A user routine of the other kind leaves the solver with its own
// difference quotient instead of a missing routine.
TEST(JacobianChoice, RoutineOfTheOtherKindKeepsTheDifferenceQuotient) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetBandJacFn(in.mem.get(), robertsonBandJac), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
  EXPECT_EQ(in.user.jacCalls, 0);
  EXPECT_EQ(in.get(HXDlsGetNumRhsEvals), 3 * in.get(HXDlsGetNumJacEvals));
}

TEST(Attachment, ReattachingReplacesTheSolverAndRestartsItsCounters) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), robertsonDenseJac), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(0.4), HX_SUCCESS);
  // The new solver starts with the difference quotient and fresh counts.
  ASSERT_EQ(HXBand(in.mem.get(), 3, 1, 1), HXDLS_SUCCESS);
  EXPECT_EQ(in.get(HXDlsGetNumJacEvals), 0);
  long lenrw = -1, leniw = -1;
  ASSERT_EQ(HXDlsGetWorkSpace(in.mem.get(), &lenrw, &leniw), HXDLS_SUCCESS);
  EXPECT_EQ(lenrw, 3 * (2 + 1 + 2 + 2));
  ASSERT_EQ(HalyxReInit(in.mem.get(), 0.0, hxtest::MakeVec({1.0, 0.0, 0.0}).get()), HX_SUCCESS);
  const long jacCallsBefore = in.user.jacCalls;
  ASSERT_EQ(in.solveTo(40.0), HX_SUCCESS);
  EXPECT_EQ(in.user.jacCalls, jacCallsBefore);
  EXPECT_GT(in.get(HXDlsGetNumJacEvals), 0);
  EXPECT_NEAR(NV_Ith_S(in.y.get(), 0), 0.7158270687193, robertsonTolerance(0, 0.7158));
}

TEST(Attachment, FailedAttachLeavesNoSolverBehind) {
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(HXBand(in.mem.get(), 3, 3, 0), HXDLS_ILL_INPUT);
  long nje = -1;
  EXPECT_EQ(HXDlsGetNumJacEvals(in.mem.get(), &nje), HXDLS_LMEM_NULL);
  in.log.Clear();
  EXPECT_EQ(in.solveTo(1.0), HX_ILL_INPUT);
  ASSERT_EQ(in.log.reports().size(), 1u);
  EXPECT_EQ(in.log.reports()[0].message, "The linear solver's solve routine is NULL.");
}

TEST(Attachment, FunctionalIterationNeverCallsTheSolver) {
  Integrator in(decayRhs, Values(3, 1.0), 1e-6, Values(3, 1e-10), HX_FUNCTIONAL);
  ASSERT_EQ(HXDense(in.mem.get(), 3), HXDLS_SUCCESS);
  ASSERT_EQ(in.solveTo(1.0), HX_SUCCESS);
  EXPECT_EQ(in.get(HXDlsGetNumJacEvals), 0);
  EXPECT_EQ(in.get(HalyxGetNumLinSolvSetups), 0);
  EXPECT_NEAR(NV_Ith_S(in.y.get(), 2), std::exp(-3.0), 1e-4);
}

// ---------------------------------------------------------------------------
// Failures met during the integration.

// On its first call, a Jacobian that makes row 2 of M = I - gamma J vanish
// on the first step: BDF of order 1 has gamma = h, and with h = 2^-10 the
// entry 1 - h * 2^10 is exactly 0. Later calls give the true Jacobian of
// the decay problem.
const double SINGULAR_H0 = 1.0 / 1024.0;

double singularDiagonal(long j, void *data) {
  const bool first = static_cast<UserData *>(data)->jacCalls == 0;
  return (first && j == 2) ? 1.0 / SINGULAR_H0 : -(j + 1.0);
}

int singularDenseJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                     N_Vector, N_Vector, N_Vector) {
  for (long j = 0; j < N; j++) DENSE_ELEM(J, j, j) = singularDiagonal(j, data);
  return countJacobianCall(data);
}

int singularBandJac(long int N, long int mu, long int ml, realtype t, N_Vector y, N_Vector fy,
                    DlsMat J, void *data, N_Vector, N_Vector, N_Vector) {
  for (long j = 0; j < N; j++) BAND_ELEM(J, j, j) = singularDiagonal(j, data);
  return countJacobianCall(data);
}

void attachSingular(Integrator &in, Kind kind) {
  if (kind == Kind::Dense) {
    ASSERT_EQ(HXDense(in.mem.get(), 4), HXDLS_SUCCESS);
    ASSERT_EQ(HXDlsSetDenseJacFn(in.mem.get(), singularDenseJac), HXDLS_SUCCESS);
  } else {
    ASSERT_EQ(HXBand(in.mem.get(), 4, 1, 1), HXDLS_SUCCESS);
    ASSERT_EQ(HXDlsSetBandJacFn(in.mem.get(), singularBandJac), HXDLS_SUCCESS);
  }
  ASSERT_EQ(HalyxSetInitStep(in.mem.get(), SINGULAR_H0), HX_SUCCESS);
}

class SingularMatrix : public ::testing::TestWithParam<Kind> {};

TEST_P(SingularMatrix, ReportsThePivotColumnWhenNoRetryIsLeft) {
  Integrator in(decayRhs, Values(4, 1.0), 1e-6, Values(4, 1e-10));
  attachSingular(in, GetParam());
  ASSERT_EQ(HalyxSetMaxConvFails(in.mem.get(), 1), HX_SUCCESS);
  EXPECT_EQ(in.solveTo(1.0), HX_CONV_FAILURE);
  long flag = 0;
  ASSERT_EQ(HXDlsGetLastFlag(in.mem.get(), &flag), HXDLS_SUCCESS);
  EXPECT_EQ(flag, 3); // 1-based column of the zero pivot
  // The solver itself reports nothing; the driver reports the failure.
  ASSERT_EQ(in.log.reports().size(), 1u);
  EXPECT_EQ(in.log.reports()[0].code, HX_CONV_FAILURE);
}

TEST_P(SingularMatrix, RecoversWithASmallerStep) {
  Integrator in(decayRhs, Values(4, 1.0), 1e-6, Values(4, 1e-10));
  attachSingular(in, GetParam());
  ASSERT_EQ(in.solveTo(1.0), HX_SUCCESS);
  EXPECT_TRUE(in.log.reports().empty());
  EXPECT_GE(in.get(HalyxGetNumNonlinSolvConvFails), 1);
  // The failed setup's Jacobian is not trusted: the retry evaluates again.
  EXPECT_GE(in.get(HXDlsGetNumJacEvals), 2);
  for (long i = 0; i < 4; i++) EXPECT_NEAR(NV_Ith_S(in.y.get(), i), std::exp(-(i + 1.0)), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(DirectSolvers, SingularMatrix,
                         ::testing::Values(Kind::Dense, Kind::Band),
                         [](const auto &info) {
                           return std::string(info.param == Kind::Dense ? "Dense" : "Band");
                         });

struct JacobianFailureCase {
  const char *name;
  Kind kind;
  int jacResult;
  int expectedFlag;      // of the driver
  long expectedLastFlag; // of the solver
  bool solverReports;    // does the solver itself report?
};
void PrintTo(const JacobianFailureCase &c, std::ostream *os) { *os << c.name; }

class JacobianFailure : public ::testing::TestWithParam<JacobianFailureCase> {};

TEST_P(JacobianFailure, EndsTheIntegrationWithTheRightCodes) {
  const JacobianFailureCase &c = GetParam();
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  attachRobertsonSolver(in, {c.name, c.kind, true});
  in.user.jacResult = c.jacResult;
  EXPECT_EQ(in.solveTo(1.0), c.expectedFlag);
  long last = 0;
  ASSERT_EQ(HXDlsGetLastFlag(in.mem.get(), &last), HXDLS_SUCCESS);
  EXPECT_EQ(last, c.expectedLastFlag);

  ASSERT_FALSE(in.log.reports().empty());
  const Report &driver = in.log.reports().back();
  EXPECT_EQ(driver.code, c.expectedFlag);
  EXPECT_EQ(driver.module, "HALYXS");
  if (c.solverReports) {
    ASSERT_EQ(in.log.reports().size(), 2u);
    const Report &solver = in.log.reports().front();
    EXPECT_EQ(solver.code, HXDLS_JACFUNC_UNRECVR);
    EXPECT_EQ(solver.module, c.kind == Kind::Dense ? "HXSDENSE" : "HXSBAND");
    EXPECT_EQ(solver.function, c.kind == Kind::Dense ? "hxDenseSetup" : "hxBandSetup");
    EXPECT_EQ(solver.message, "The Jacobian routine failed in an unrecoverable manner.");
  } else {
    EXPECT_EQ(in.log.reports().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DirectSolvers, JacobianFailure,
    ::testing::Values(
        JacobianFailureCase{"DenseUnrecoverable", Kind::Dense, -1, HX_LSETUP_FAIL,
                            HXDLS_JACFUNC_UNRECVR, true},
        JacobianFailureCase{"BandUnrecoverable", Kind::Band, -1, HX_LSETUP_FAIL,
                            HXDLS_JACFUNC_UNRECVR, true},
        JacobianFailureCase{"DenseRecoverable", Kind::Dense, 1, HX_CONV_FAILURE,
                            HXDLS_JACFUNC_RECVR, false},
        JacobianFailureCase{"BandRecoverable", Kind::Band, 1, HX_CONV_FAILURE,
                            HXDLS_JACFUNC_RECVR, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Argument errors, each with its code and report.

struct ErrorCase {
  const char *name;
  std::function<int(void *mem)> call;
  int code;
  const char *module;
  const char *function;
  const char *message;
};
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

const char *const BAD_BANDWIDTH = "Illegal bandwidth parameter(s). Must have 0 <=  ml, mu <= N-1.";
const char *const NO_LMEM = "Linear solver memory is NULL.";

long int sink[2];

const ErrorCase ERROR_CASES[] = {
    {"DenseZeroSize", [](void *m) { return HXDense(m, 0); }, HXDLS_MEM_FAIL, "HXSDENSE",
     "HXDense", "A memory request failed."},
    {"DenseNegativeSize", [](void *m) { return HXDense(m, -4); }, HXDLS_MEM_FAIL, "HXSDENSE",
     "HXDense", "A memory request failed."},
    {"BandUpperTooWide", [](void *m) { return HXBand(m, 5, 5, 1); }, HXDLS_ILL_INPUT, "HXSBAND",
     "HXBand", BAD_BANDWIDTH},
    {"BandLowerTooWide", [](void *m) { return HXBand(m, 5, 1, 5); }, HXDLS_ILL_INPUT, "HXSBAND",
     "HXBand", BAD_BANDWIDTH},
    {"BandNegativeLower", [](void *m) { return HXBand(m, 5, 1, -1); }, HXDLS_ILL_INPUT,
     "HXSBAND", "HXBand", BAD_BANDWIDTH},
    {"BandNegativeUpper", [](void *m) { return HXBand(m, 5, -1, 1); }, HXDLS_ILL_INPUT,
     "HXSBAND", "HXBand", BAD_BANDWIDTH},
    {"BandZeroSize", [](void *m) { return HXBand(m, 0, 0, 0); }, HXDLS_ILL_INPUT, "HXSBAND",
     "HXBand", BAD_BANDWIDTH},
    {"SetDenseJacNoSolver", [](void *m) { return HXDlsSetDenseJacFn(m, robertsonDenseJac); },
     HXDLS_LMEM_NULL, "HXDLS", "HXDlsSetDenseJacFn", NO_LMEM},
    {"SetBandJacNoSolver", [](void *m) { return HXDlsSetBandJacFn(m, nullptr); },
     HXDLS_LMEM_NULL, "HXDLS", "HXDlsSetBandJacFn", NO_LMEM},
    {"SetJacMaxAgeNoSolver", [](void *m) { return HXDlsSetJacMaxAge(m, 0); }, HXDLS_LMEM_NULL,
     "HXDLS", "HXDlsSetJacMaxAge", NO_LMEM},
    {"WorkSpaceNoSolver", [](void *m) { return HXDlsGetWorkSpace(m, &sink[0], &sink[1]); },
     HXDLS_LMEM_NULL, "HXSDLS", "HXDlsGetWorkSpace", NO_LMEM},
    {"JacEvalsNoSolver", [](void *m) { return HXDlsGetNumJacEvals(m, &sink[0]); },
     HXDLS_LMEM_NULL, "HXSDLS", "HXDlsGetNumJacEvals", NO_LMEM},
    {"RhsEvalsNoSolver", [](void *m) { return HXDlsGetNumRhsEvals(m, &sink[0]); },
     HXDLS_LMEM_NULL, "HXSDLS", "HXDlsGetNumRhsEvals", NO_LMEM},
    {"LastFlagNoSolver", [](void *m) { return HXDlsGetLastFlag(m, &sink[0]); }, HXDLS_LMEM_NULL,
     "HXSDLS", "HXDlsGetLastFlag", NO_LMEM},
};

class DirectErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DirectErrors, ReturnsTheCodeAndReportsOnce) {
  const ErrorCase &c = GetParam();
  Integrator in(robertsonRhs, {1.0, 0.0, 0.0}, ROB_RTOL, ROB_ATOL);
  EXPECT_EQ(c.call(in.mem.get()), c.code);
  ASSERT_EQ(in.log.reports().size(), 1u);
  EXPECT_EQ(in.log.reports()[0].code, c.code);
  EXPECT_EQ(in.log.reports()[0].module, c.module);
  EXPECT_EQ(in.log.reports()[0].function, c.function);
  EXPECT_EQ(in.log.reports()[0].message, c.message);
  // Nothing stays attached, so the Get functions still find no solver.
  long value = 0;
  EXPECT_EQ(HXDlsGetNumJacEvals(in.mem.get(), &value), HXDLS_LMEM_NULL);
}

INSTANTIATE_TEST_SUITE_P(Table, DirectErrors, ::testing::ValuesIn(ERROR_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DirectErrors, WidestLegalBandIsAccepted) {
  Integrator in(decayRhs, Values(10, 1.0), 1e-6, Values(10, 1e-10));
  ASSERT_EQ(HXBand(in.mem.get(), 10, 9, 9), HXDLS_SUCCESS);
  long lenrw = -1, leniw = -1;
  ASSERT_EQ(HXDlsGetWorkSpace(in.mem.get(), &lenrw, &leniw), HXDLS_SUCCESS);
  EXPECT_EQ(lenrw, 10 * (9 + 9 + 1) + 10 * (9 + 9 + 1)); // smu = N - 1 = 9
  EXPECT_TRUE(in.log.reports().empty());
}

// Vectors without N_VSetArrayPointer cannot lend a vector to a column of
// J, which only the dense difference quotient needs.
TEST(DirectErrors, DenseNeedsSetArrayPointerButBandDoesNot) {
  VecPtr y0 = hxtest::MakeVec({1.0, 0.0, 0.0});
  y0->ops->nvsetarraypointer = nullptr; // the clones inherit the table
  hxtest::ErrorLog log;
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  log.Attach(mem.get());
  ASSERT_EQ(HalyxInit(mem.get(), robertsonRhs, 0.0, y0.get()), HX_SUCCESS);

  EXPECT_EQ(HXDense(mem.get(), 3), HXDLS_ILL_INPUT);
  ASSERT_EQ(log.reports().size(), 1u);
  EXPECT_EQ(log.reports()[0].module, "HXSDENSE");
  EXPECT_EQ(log.reports()[0].function, "HXDense");
  EXPECT_EQ(log.reports()[0].message, "A required vector operation is not implemented.");
  EXPECT_EQ(HXBand(mem.get(), 3, 2, 2), HXDLS_SUCCESS);
}

TEST(DirectErrors, AttachingBeforeInitializationIsRejected) {
  hxtest::ErrorLog log;
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  log.Attach(mem.get());
  EXPECT_EQ(HXDense(mem.get(), 3), HXDLS_ILL_INPUT);
  EXPECT_EQ(HXBand(mem.get(), 3, 1, 1), HXDLS_ILL_INPUT);
  EXPECT_EQ(log.reports().size(), 2u);
}

// Without a memory there is no handler: the report goes to the error
// stream with the function's own module tag and name.
struct NullMemCase {
  const char *name;
  std::function<int()> call;
  const char *module;
  const char *function;
};
void PrintTo(const NullMemCase &c, std::ostream *os) { *os << c.name; }

const NullMemCase NULL_MEM_CASES[] = {
    {"Dense", [] { return HXDense(nullptr, 3); }, "HXSDENSE", "HXDense"},
    {"Band", [] { return HXBand(nullptr, 3, 1, 1); }, "HXSBAND", "HXBand"},
    {"SetDense", [] { return HXDlsSetDenseJacFn(nullptr, nullptr); }, "HXDLS",
     "HXDlsSetDenseJacFn"},
    {"SetBand", [] { return HXDlsSetBandJacFn(nullptr, nullptr); }, "HXDLS",
     "HXDlsSetBandJacFn"},
    {"WorkSpace", [] { return HXDlsGetWorkSpace(nullptr, &sink[0], &sink[1]); }, "HXSDLS",
     "HXDlsGetWorkSpace"},
    {"JacEvals", [] { return HXDlsGetNumJacEvals(nullptr, &sink[0]); }, "HXSDLS",
     "HXDlsGetNumJacEvals"},
    {"RhsEvals", [] { return HXDlsGetNumRhsEvals(nullptr, &sink[0]); }, "HXSDLS",
     "HXDlsGetNumRhsEvals"},
    {"LastFlag", [] { return HXDlsGetLastFlag(nullptr, &sink[0]); }, "HXSDLS",
     "HXDlsGetLastFlag"},
};

class NullMemory : public ::testing::TestWithParam<NullMemCase> {};

TEST_P(NullMemory, ReturnsMemNullAndWritesTheReport) {
  const NullMemCase &c = GetParam();
  ::testing::internal::CaptureStderr();
  const int flag = c.call();
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(flag, HXDLS_MEM_NULL);
  EXPECT_EQ(written, std::string("\n[") + c.module + " ERROR]  " + c.function +
                         "\n  Integrator memory is NULL.\n\n");
}

INSTANTIATE_TEST_SUITE_P(Table, NullMemory, ::testing::ValuesIn(NULL_MEM_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReturnFlagName, NamesTheSevenCodesAndNothingElse) {
  const std::pair<long, const char *> cases[] = {
      {0, "HXDLS_SUCCESS"},          {-1, "HXDLS_MEM_NULL"},       {-2, "HXDLS_LMEM_NULL"},
      {-3, "HXDLS_ILL_INPUT"},       {-4, "HXDLS_MEM_FAIL"},       {-5, "HXDLS_JACFUNC_UNRECVR"},
      {-6, "HXDLS_JACFUNC_RECVR"},   {-7, "NONE"},                 {1, "NONE"},
      {-101, "NONE"},                {-102, "NONE"},               {3, "NONE"}};
  for (const auto &c : cases) {
    std::unique_ptr<char, decltype(&std::free)> name(HXDlsGetReturnFlagName(c.first), std::free);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name.get(), c.second) << "flag " << c.first;
  }
}

} // namespace
