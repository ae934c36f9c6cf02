// The three Krylov solvers under the Newton corrector, through the public
// interface: a 2-D Brusselator reaction-diffusion system by the method of
// lines with each solver, without and with a block-diagonal user
// preconditioner or the band preconditioner, against the band direct
// solver; the difference-quotient
// against the user's Jacobian-vector product; the reuse of the
// preconditioner, the statistics, and the error paths with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_spils_impl.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "halyxs/halyxs_sptfqmr.h"
#include "quandris/quandris_spbcgs.h"
#include "quandris/quandris_spgmr.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;
using Reals = std::vector<double>;

// Brusselator u' = a - (b + 1) u + u^2 v + d lap u, v' = b u - u^2 v + d lap v
// on an mx by mx grid of the unit square with zero-flux boundaries; the
// two species of a grid point are neighbours in y, so the half-bandwidth
// is 2 mx.
const long kMx = 6;
const long kN = 2 * kMx * kMx;
const double kA = 1.0, kB = 3.0, kDiff = 0.4;
const double kCoef = kDiff * (kMx - 1) * (kMx - 1);  // d / dx^2

struct User {
  long rhsCalls = 0;
  long psetCalls = 0, psolveCalls = 0, jtvCalls = 0;
  int psetResult = 0, psolveResult = 0, jtvResult = 0;
  std::vector<double> blocks;  // saved reaction Jacobians, 4 per point
  std::vector<double> lu;      // the 2x2 blocks of P = I - gamma J_block
  void *seenData = nullptr;
};

long Index(long i, long j) { return 2 * (j * kMx + i); }

// Sum of c's neighbours minus c times their number, for component s of point (i, j).
double Laplacian(const double *c, long i, long j, long s) {
  double sum = 0.0;
  const long here = Index(i, j) + s;
  const long di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
  for (int k = 0; k < 4; k++) {
    const long ii = i + di[k], jj = j + dj[k];
    if (ii < 0 || ii >= kMx || jj < 0 || jj >= kMx) continue;
    sum += c[Index(ii, jj) + s] - c[here];
  }
  return kCoef * sum;
}

long Neighbours(long i, long j) {
  return 4 - (i == 0) - (i == kMx - 1) - (j == 0) - (j == kMx - 1);
}

int Brusselator(realtype, N_Vector y, N_Vector ydot, void *data) {
  static_cast<User *>(data)->rhsCalls++;
  const double *c = NV_DATA_S(y);
  double *dc = NV_DATA_S(ydot);
  for (long j = 0; j < kMx; j++)
    for (long i = 0; i < kMx; i++) {
      const long k = Index(i, j);
      const double u = c[k], v = c[k + 1];
      dc[k] = kA - (kB + 1.0) * u + u * u * v + Laplacian(c, i, j, 0);
      dc[k + 1] = kB * u - u * u * v + Laplacian(c, i, j, 1);
    }
  return 0;
}

// Exact J v: the reaction Jacobian per point plus the diffusion of v.
int UserJtv(N_Vector v, N_Vector Jv, realtype, N_Vector y, N_Vector, void *data, N_Vector) {
  User &user = *static_cast<User *>(data);
  user.jtvCalls++;
  const double *c = NV_DATA_S(y), *w = NV_DATA_S(v);
  double *out = NV_DATA_S(Jv);
  for (long j = 0; j < kMx; j++)
    for (long i = 0; i < kMx; i++) {
      const long k = Index(i, j);
      const double u = c[k], vv = c[k + 1];
      out[k] = (-(kB + 1.0) + 2.0 * u * vv) * w[k] + u * u * w[k + 1] + Laplacian(w, i, j, 0);
      out[k + 1] = (kB - 2.0 * u * vv) * w[k] - u * u * w[k + 1] + Laplacian(w, i, j, 1);
    }
  return user.jtvResult;
}

// Block-diagonal preconditioner: per point the reaction Jacobian and the
// diagonal of the diffusion; the reaction part is saved for reuse.
int UserPset(realtype, N_Vector y, N_Vector, booleantype jok, booleantype *jcurPtr,
             realtype gamma, void *data, N_Vector, N_Vector, N_Vector) {
  User &user = *static_cast<User *>(data);
  user.psetCalls++;
  user.seenData = data;
  if (user.psetResult != 0) return user.psetResult;
  const double *c = NV_DATA_S(y);
  const long points = kMx * kMx;
  user.blocks.resize(4 * points);
  user.lu.resize(4 * points);
  *jcurPtr = jok ? 0 : 1;
  for (long j = 0; j < kMx; j++)
    for (long i = 0; i < kMx; i++) {
      const long p = j * kMx + i;
      double *J = &user.blocks[4 * p];
      if (!jok) {
        const double u = c[2 * p], v = c[2 * p + 1];
        J[0] = -(kB + 1.0) + 2.0 * u * v;
        J[1] = u * u;
        J[2] = kB - 2.0 * u * v;
        J[3] = -u * u;
      }
      const double diag = -kCoef * Neighbours(i, j);
      double *P = &user.lu[4 * p];
      P[0] = 1.0 - gamma * (J[0] + diag);
      P[1] = -gamma * J[1];
      P[2] = -gamma * J[2];
      P[3] = 1.0 - gamma * (J[3] + diag);
    }
  return 0;
}

int UserPsolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype, int,
               void *data, N_Vector) {
  User &user = *static_cast<User *>(data);
  user.psolveCalls++;
  user.seenData = data;
  if (user.psolveResult != 0) return user.psolveResult;
  const double *rr = NV_DATA_S(r);
  double *zz = NV_DATA_S(z);
  for (long p = 0; p < kMx * kMx; p++) {
    const double *P = &user.lu[4 * p];
    const double det = P[0] * P[3] - P[1] * P[2];
    const double r0 = rr[2 * p], r1 = rr[2 * p + 1];
    zz[2 * p] = (P[3] * r0 - P[1] * r1) / det;
    zz[2 * p + 1] = (P[0] * r1 - P[2] * r0) / det;
  }
  return 0;
}

Reals InitialValue() {
  Reals y(kN);
  for (long j = 0; j < kMx; j++)
    for (long i = 0; i < kMx; i++) {
      const double x = double(i) / (kMx - 1), yy = double(j) / (kMx - 1);
      y[Index(i, j)] = kA + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * yy);
      y[Index(i, j) + 1] = kB / kA + 0.3 * x * yy;
    }
  return y;
}

const double kTend = 2.0;
const double kRtol = 1e-8, kAtol = 1e-10;

struct Brusselator2D {
  Mem mem;
  Vec y;
  User user;
  ErrorLog log;
  Brusselator2D() : mem(HalyxCreate(HX_BDF, HX_NEWTON)), y(MakeVec(InitialValue()))
  {
    log.Attach(mem.get());
    HalyxInit(mem.get(), Brusselator, 0.0, y.get());
    HalyxSStolerances(mem.get(), kRtol, kAtol);
    HalyxSetUserData(mem.get(), &user);
    HalyxSetMaxNumSteps(mem.get(), 20000);
  }
  int Solve(double tout = kTend)
  {
    double t = 0.0;
    return Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL);
  }
  long Stat(int (*get)(void *, long int *))
  {
    long v = -1;
    EXPECT_EQ(get(mem.get(), &v), HXSPILS_SUCCESS);
    return v;
  }
  HXSpilsMem spils() { return hxSpilsMemOf(static_cast<HalyxMem>(mem.get())); }
};

// The reference: the band direct solver at the same tolerances.
const Reals &BandSolution() {
  static const Reals ref = [] {
    Brusselator2D run;
    EXPECT_EQ(HXBand(run.mem.get(), kN, 2 * kMx, 2 * kMx), HXDLS_SUCCESS);
    EXPECT_EQ(run.Solve(), HX_SUCCESS);
    return Values(run.y.get());
  }();
  return ref;
}

double MaxDeviation(const Reals &a, const Reals &b) {
  double d = 0.0;
  for (size_t i = 0; i < a.size(); i++) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

using Attach = int (*)(void *mem, int pretype, int maxl);

// The solver with the block-diagonal user preconditioner.
void AttachPreconditioned(Brusselator2D &run, Attach attach, int pretype) {
  ASSERT_EQ(attach(run.mem.get(), pretype, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsSetPreconditioner(run.mem.get(), UserPset, UserPsolve), HXSPILS_SUCCESS);
}

const long kNoBandPre = -1;

struct SolverCase {
  const char *name;
  Attach attach;
  int lskind;
  int pretype;
  bool userJtv;
  long bandPre = kNoBandPre;  // half-bandwidth of the band preconditioner
};

const SolverCase kSolverCases[] = {
    {"gmres", HXSpgmr, HX_LS_SPGMR, PREC_NONE, false},
    {"gmres_left", HXSpgmr, HX_LS_SPGMR, PREC_LEFT, false},
    {"gmres_right_user_jtv", HXSpgmr, HX_LS_SPGMR, PREC_RIGHT, true},
    {"bicgstab", HXSpbcg, HX_LS_SPBCG, PREC_NONE, false},
    {"bicgstab_left", HXSpbcg, HX_LS_SPBCG, PREC_LEFT, false},
    {"bicgstab_both_user_jtv", HXSpbcg, HX_LS_SPBCG, PREC_BOTH, true},
    {"tfqmr", HXSptfqmr, HX_LS_SPTFQMR, PREC_NONE, false},
    {"tfqmr_right", HXSptfqmr, HX_LS_SPTFQMR, PREC_RIGHT, false},
    {"tfqmr_left_user_jtv", HXSptfqmr, HX_LS_SPTFQMR, PREC_LEFT, true},
    {"gmres_bandpre_full", HXSpgmr, HX_LS_SPGMR, PREC_LEFT, false, 2 * kMx},
    {"bicgstab_bandpre_narrow", HXSpbcg, HX_LS_SPBCG, PREC_RIGHT, false, 2},
    {"tfqmr_bandpre_diagonal_user_jtv", HXSptfqmr, HX_LS_SPTFQMR, PREC_LEFT, true, 0},
};

class KrylovAgainstBand : public ::testing::TestWithParam<SolverCase> {};

TEST_P(KrylovAgainstBand, AgreesAtTightTolerance) {
  const SolverCase &c = GetParam();
  Brusselator2D run;
  ASSERT_EQ(c.attach(run.mem.get(), c.pretype, 0), HXSPILS_SUCCESS);
  EXPECT_EQ(static_cast<HalyxMem>(run.mem.get())->hx_lskind, c.lskind);
  if (c.bandPre != kNoBandPre) {
    ASSERT_EQ(HXBandPrecInit(run.mem.get(), kN, c.bandPre, c.bandPre), HXSPILS_SUCCESS);
  } else if (c.pretype != PREC_NONE) {
    ASSERT_EQ(HXSpilsSetPreconditioner(run.mem.get(), UserPset, UserPsolve), HXSPILS_SUCCESS);
  }
  if (c.userJtv) {
    ASSERT_EQ(HXSpilsSetJacTimesVecFn(run.mem.get(), UserJtv), HXSPILS_SUCCESS);
  }
  ASSERT_EQ(run.Solve(), HX_SUCCESS);
  EXPECT_LT(MaxDeviation(Values(run.y.get()), BandSolution()), 2e-6);

  const long nli = run.Stat(HXSpilsGetNumLinIters);
  const long njv = run.Stat(HXSpilsGetNumJtimesEvals);
  EXPECT_GT(nli, 0);
  EXPECT_GE(njv, nli);
  // Only the difference quotient calls the rhs, once per product here.
  EXPECT_EQ(run.Stat(HXSpilsGetNumRhsEvals), c.userJtv ? 0 : njv);
  EXPECT_EQ(run.user.jtvCalls, c.userJtv ? njv : 0);
  if (c.bandPre != kNoBandPre) {
    // Each evaluation: one rhs call per group of columns 2 bw + 1 apart.
    long nfeBP = -1;
    EXPECT_EQ(HXBandPrecGetNumRhsEvals(run.mem.get(), &nfeBP), HXSPILS_SUCCESS);
    EXPECT_GT(run.Stat(HXSpilsGetNumPrecEvals), 0);
    EXPECT_EQ(nfeBP, run.Stat(HXSpilsGetNumPrecEvals) * (2 * c.bandPre + 1));
    EXPECT_GT(run.Stat(HXSpilsGetNumPrecSolves), 0);
    EXPECT_EQ(run.user.psetCalls + run.user.psolveCalls, 0);
  } else if (c.pretype == PREC_NONE) {
    EXPECT_EQ(run.Stat(HXSpilsGetNumPrecEvals), 0);
    EXPECT_EQ(run.Stat(HXSpilsGetNumPrecSolves), 0);
    EXPECT_EQ(run.user.psetCalls, 0);
  } else {
    EXPECT_GT(run.Stat(HXSpilsGetNumPrecEvals), 0);
    EXPECT_LE(run.Stat(HXSpilsGetNumPrecEvals), run.user.psetCalls);
    EXPECT_EQ(run.Stat(HXSpilsGetNumPrecSolves), run.user.psolveCalls);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KrylovAgainstBand, ::testing::ValuesIn(kSolverCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The preconditioner's saved Jacobian data are reused between
// evaluations, and every evaluation the solver counts took place.
TEST(KrylovSolvers, PreconditionerIsReusedBetweenEvaluations) {
  Brusselator2D run;
  ASSERT_NO_FATAL_FAILURE(AttachPreconditioned(run, HXSpgmr, PREC_LEFT));
  ASSERT_EQ(run.Solve(), HX_SUCCESS);
  const long npe = run.Stat(HXSpilsGetNumPrecEvals);
  long nsetups = 0;
  HalyxGetNumLinSolvSetups(run.mem.get(), &nsetups);
  EXPECT_EQ(nsetups, run.user.psetCalls);
  EXPECT_GT(npe, 0);
  EXPECT_LT(npe, run.user.psetCalls);
  EXPECT_EQ(run.Stat(HXSpilsGetNumPrecSolves), run.user.psolveCalls);
}

// The user data reach the preconditioner as they are at the call, not as
// they were when the solver was attached.
TEST(KrylovSolvers, PreconditionerSeesTheCurrentUserData) {
  Brusselator2D run;
  ASSERT_NO_FATAL_FAILURE(AttachPreconditioned(run, HXSptfqmr, PREC_LEFT));
  User other;
  ASSERT_EQ(HalyxSetUserData(run.mem.get(), &other), HX_SUCCESS);
  ASSERT_EQ(run.Solve(0.1), HX_SUCCESS);
  EXPECT_EQ(run.user.psolveCalls, 0);
  EXPECT_GT(other.psolveCalls, 0);
  EXPECT_GT(other.psetCalls, 0);
}

// A product changed in the middle of a solve sequence gets the user data
// at once (the difference quotient's data are the integrator memory), and
// the difference quotient comes back just as well.
TEST(KrylovSolvers, ProductChangedDuringASolveSequence) {
  Brusselator2D run;
  ASSERT_EQ(HXSpgmr(run.mem.get(), PREC_NONE, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(run.Solve(0.5), HX_SUCCESS);
  ASSERT_EQ(HXSpilsSetJacTimesVecFn(run.mem.get(), UserJtv), HXSPILS_SUCCESS);
  const long nfes = run.Stat(HXSpilsGetNumRhsEvals);
  ASSERT_EQ(run.Solve(1.0), HX_SUCCESS);
  EXPECT_GT(run.user.jtvCalls, 0);
  EXPECT_EQ(run.Stat(HXSpilsGetNumRhsEvals), nfes);
  ASSERT_EQ(HXSpilsSetJacTimesVecFn(run.mem.get(), nullptr), HXSPILS_SUCCESS);
  const long jtvCalls = run.user.jtvCalls;
  ASSERT_EQ(run.Solve(), HX_SUCCESS);
  EXPECT_EQ(run.user.jtvCalls, jtvCalls);
  EXPECT_GT(run.Stat(HXSpilsGetNumRhsEvals), nfes);
  EXPECT_LT(MaxDeviation(Values(run.y.get()), BandSolution()), 2e-6);
}

// With a solve routine and no setup routine the corrector never calls the
// setup slot.
TEST(KrylovSolvers, SolveWithoutSetupRunsNoSetup) {
  Brusselator2D run;
  ASSERT_EQ(HXSpgmr(run.mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  booleantype jcur = 0;  // blocks for gamma = 0: the identity
  UserPset(0.0, run.y.get(), run.y.get(), 0, &jcur, 0.0, &run.user, nullptr, nullptr, nullptr);
  ASSERT_EQ(HXSpilsSetPreconditioner(run.mem.get(), nullptr, UserPsolve), HXSPILS_SUCCESS);
  ASSERT_EQ(run.Solve(0.1), HX_SUCCESS);
  EXPECT_EQ(static_cast<HalyxMem>(run.mem.get())->hx_setupNonNull, 0);
  EXPECT_EQ(run.Stat(HXSpilsGetNumPrecEvals), 0);
  EXPECT_GT(run.Stat(HXSpilsGetNumPrecSolves), 0);
}

// A new iteration limit of Bi-CGStab reaches the kernel at the next
// initialization; SPGMR's dimension is fixed by its basis.
TEST(KrylovSolvers, IterationLimitTakesEffectAtTheNextSolveSequence) {
  Brusselator2D run;
  ASSERT_EQ(HXSpbcg(run.mem.get(), PREC_NONE, 3), HXSPILS_SUCCESS);
  SpbcgMem kernel = static_cast<SpbcgMem>(run.spils()->s_spils_mem);
  ASSERT_EQ(HXSpilsSetMaxl(run.mem.get(), 9), HXSPILS_SUCCESS);
  EXPECT_EQ(kernel->l_max, 3);
  ASSERT_EQ(run.Solve(0.05), HX_SUCCESS);
  EXPECT_EQ(kernel->l_max, 9);
}

// Attaching another solver releases the Krylov record; a failed attach
// leaves none, and the integrator reports the missing solver.
TEST(KrylovSolvers, BadPretypeLeavesNoSolver) {
  Brusselator2D run;
  ASSERT_EQ(HXSpgmr(run.mem.get(), PREC_NONE, 0), HXSPILS_SUCCESS);
  run.log.Clear();
  EXPECT_EQ(HXSptfqmr(run.mem.get(), 4, 0), HXSPILS_ILL_INPUT);
  ASSERT_FALSE(run.log.reports().empty());
  EXPECT_EQ(run.log.reports()[0].module, "HXSPTFQMR");
  EXPECT_EQ(run.log.reports()[0].function, "HXSptfqmr");
  EXPECT_EQ(run.log.reports()[0].message, MSGS_BAD_PRETYPE);
  HalyxMem m = static_cast<HalyxMem>(run.mem.get());
  EXPECT_EQ(m->hx_lmem, nullptr);
  EXPECT_EQ(m->hx_lskind, HX_LS_NONE);
  EXPECT_EQ(run.Solve(0.1), HX_ILL_INPUT);
  long nst = -1;
  EXPECT_EQ(HXSpilsGetNumLinIters(run.mem.get(), &nst), HXSPILS_LMEM_NULL);
  EXPECT_EQ(HXSpgmr(nullptr, PREC_NONE, 0), HXSPILS_MEM_NULL);
}

// The failures of the solve sequence: each reported once with its module,
// function, code and message, and the integrator's own failure code.
struct FailCase {
  const char *name;
  Attach attach;
  int pretype;
  bool withPsolve;
  int psetResult, psolveResult, jtvResult;
  int solveFlag;          // HalyxSolve's result
  const char *module;
  const char *function;
  int code;               // code of the solver's report
  const char *message;
  long lastFlag;          // HXSpilsGetLastFlag afterwards
};

const FailCase kFailCases[] = {
    {"psolve_missing", HXSpgmr, PREC_LEFT, false, 0, 0, 0, HX_LINIT_FAIL, "HXSPGMR",
     "HXSpgmrInit", -1, MSGS_PSOLVE_REQ, HXSPILS_ILL_INPUT},
    {"pset_unrecoverable_gmres", HXSpgmr, PREC_LEFT, true, -1, 0, 0, HX_LSETUP_FAIL, "HXSPGMR",
     "HXSpgmrSetup", SPGMR_PSET_UNRECOVERABLE, MSGS_PSET_FAILED, SPGMR_PSET_UNRECOVERABLE},
    {"pset_unrecoverable_bicgstab", HXSpbcg, PREC_RIGHT, true, -2, 0, 0, HX_LSETUP_FAIL,
     "HXSPBCG", "HXSpbcgSetup", SPBCG_PSET_UNRECOVERABLE, MSGS_PSET_FAILED,
     SPBCG_PSET_UNRECOVERABLE},
    {"psolve_unrecoverable_tfqmr", HXSptfqmr, PREC_LEFT, true, 0, -1, 0, HX_LSOLVE_FAIL,
     "HXSPTFQMR", "HXSptfqmrSolve", -3, MSGS_PSOLVE_FAILED, -3},
    {"jtv_unrecoverable_gmres", HXSpgmr, PREC_NONE, false, 0, 0, -1, HX_LSOLVE_FAIL, "HXSPGMR",
     "HXSpgmrSolve", -2, MSGS_JTIMES_FAILED, -2},
    {"jtv_unrecoverable_bicgstab", HXSpbcg, PREC_NONE, false, 0, 0, -4, HX_LSOLVE_FAIL,
     "HXSPBCG", "HXSpbcgSolve", -2, MSGS_JTIMES_FAILED, -2},
};

class KrylovFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(KrylovFailure, IsReportedByTheSolver) {
  const FailCase &c = GetParam();
  Brusselator2D run;
  ASSERT_EQ(c.attach(run.mem.get(), c.pretype, 0), HXSPILS_SUCCESS);
  if (c.withPsolve) {
    ASSERT_EQ(HXSpilsSetPreconditioner(run.mem.get(), UserPset, UserPsolve), HXSPILS_SUCCESS);
  }
  ASSERT_EQ(HXSpilsSetJacTimesVecFn(run.mem.get(), UserJtv), HXSPILS_SUCCESS);
  run.user.psetResult = c.psetResult;
  run.user.psolveResult = c.psolveResult;
  run.user.jtvResult = c.jtvResult;
  EXPECT_EQ(run.Solve(), c.solveFlag);
  const std::vector<Report> errors = run.log.Errors();
  ASSERT_GE(errors.size(), 2u);
  const Report &r = errors[errors.size() - 2];  // before the integrator's own
  EXPECT_EQ(r.module, c.module);
  EXPECT_EQ(r.function, c.function);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(run.Stat(HXSpilsGetLastFlag), c.lastFlag);
}

INSTANTIATE_TEST_SUITE_P(Cases, KrylovFailure, ::testing::ValuesIn(kFailCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Recoverable failures of the user routines are retried and, when they
// persist, end in the integrator's convergence failure, never in success.
TEST(KrylovSolvers, PersistentRecoverableFailureIsNotSuccess) {
  Brusselator2D run;
  ASSERT_NO_FATAL_FAILURE(AttachPreconditioned(run, HXSpgmr, PREC_LEFT));
  run.user.psolveResult = 1;
  EXPECT_LT(run.Solve(), 0);
  long ncfl = run.Stat(HXSpilsGetNumConvFails);
  EXPECT_GT(ncfl, 0);
}

}  // namespace
