/*
 * Backward problems with the Krylov solvers, their preconditioners and
 * the diagonal solver: the adjoint gradient of g = c^T y(T) with respect
 * to y(0) (the backward solution lambda' = -J^T lambda at t = 0) with each
 * Krylov solver, with the user's backward preconditioner and product,
 * the band and the band-block-diagonal preconditioner, equals the one of
 * the dense backward solver, on Robertson's kinetics and on a 2-D
 * Brusselator by the method of lines; the diagonal solver on a weakly
 * coupled problem; replacing a backward solver or preconditioner releases
 * the old one and the gradient stays right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_diag.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "halyxs/halyxs_sptfqmr.h"
#include "support/hx_adjoint.h"

using namespace hxtest;

namespace {

using Reals = std::vector<realtype>;

/* ---- a 2-D Brusselator on a 4 x 4 grid, zero-flux boundaries ----
 * u' = a - (b + 1) u + u^2 v + d lap u, v' = b u - u^2 v + d lap v; the
 * two species of a point are neighbours in y, half-bandwidth 2 mx. */
constexpr long MX = 4;
constexpr long NB = 2 * MX * MX;
constexpr realtype BA = 1.0, BB = 3.0, COEF = 0.1 * (MX - 1) * (MX - 1);

long Point(long i, long j) { return 2 * (j * MX + i); }

template <typename Each>
void ForNeighbours(long i, long j, Each each) {
  const long di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
  for (int k = 0; k < 4; k++) {
    const long ii = i + di[k], jj = j + dj[k];
    if (ii >= 0 && ii < MX && jj >= 0 && jj < MX) each(Point(ii, jj));
  }
}

int BrusselatorRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  const realtype *c = NV_DATA_S(y);
  realtype *dc = NV_DATA_S(ydot);
  for (long j = 0; j < MX; j++)
    for (long i = 0; i < MX; i++) {
      const long k = Point(i, j);
      const realtype u = c[k], v = c[k + 1];
      realtype lu = 0.0, lv = 0.0;
      ForNeighbours(i, j, [&](long q) {
        lu += c[q] - u;
        lv += c[q + 1] - v;
      });
      dc[k] = BA - (BB + 1.0) * u + u * u * v + COEF * lu;
      dc[k + 1] = BB * u - u * u * v + COEF * lv;
    }
  return 0;
}

void BrusselatorJac(const realtype *c, realtype *J) {
  std::fill(J, J + NB * NB, 0.0);
  for (long j = 0; j < MX; j++)
    for (long i = 0; i < MX; i++) {
      const long k = Point(i, j);
      const realtype u = c[k], v = c[k + 1];
      realtype *ru = J + k * NB, *rv = J + (k + 1) * NB;
      ru[k] = -(BB + 1.0) + 2.0 * u * v;
      ru[k + 1] = u * u;
      rv[k] = BB - 2.0 * u * v;
      rv[k + 1] = -u * u;
      ForNeighbours(i, j, [&](long q) {
        ru[q] += COEF;
        ru[k] -= COEF;
        rv[q + 1] += COEF;
        rv[k + 1] -= COEF;
      });
    }
}

AdjointProblem Brusselator() {
  AdjointProblem p{"Brusselator", Reals(NB), 1.0, BrusselatorRhs, BrusselatorJac, Reals(NB)};
  for (long j = 0; j < MX; j++)
    for (long i = 0; i < MX; i++) {
      const realtype x = realtype(i) / (MX - 1), y = realtype(j) / (MX - 1);
      p.y0[Point(i, j)] = BA + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * y);
      p.y0[Point(i, j) + 1] = BB / BA + 0.3 * x * y;
      p.c[Point(i, j)] = 1.0 + x; /* a weighted total of u */
    }
  return p;
}

/* ---- the user's backward functions, JB = -J(y)^T ---- */
struct BackwardUser {
  const AdjointProblem *p = nullptr;
  long block = 1; /* block size of the block-diagonal preconditioner */
  Reals J;        /* df/dy at the last y, row-major */
  Reals P;        /* the diagonal blocks of I - gammaB JB */
  long psetCalls = 0, psolveCalls = 0, jtvCalls = 0, glocCalls = 0, commCalls = 0;
};

long Size(const BackwardUser &u) { return static_cast<long>(u.p->y0.size()); }

/* out = -J(y)^T w. */
void MinusJT(BackwardUser &u, N_Vector y, N_Vector w, N_Vector out) {
  const long n = Size(u);
  u.J.resize(n * n);
  u.p->jac(NV_DATA_S(y), u.J.data());
  for (long i = 0; i < n; i++) {
    realtype s = 0.0;
    for (long j = 0; j < n; j++) s -= u.J[j * n + i] * NV_Ith_S(w, j);
    NV_Ith_S(out, i) = s;
  }
}

int RhsB(realtype, N_Vector y, N_Vector yB, N_Vector yBdot, void *data) {
  MinusJT(*static_cast<BackwardUser *>(data), y, yB, yBdot);
  return 0;
}

int JtvB(N_Vector vB, N_Vector JvB, realtype, N_Vector y, N_Vector, N_Vector, void *data,
         N_Vector) {
  auto &u = *static_cast<BackwardUser *>(data);
  u.jtvCalls++;
  MinusJT(u, y, vB, JvB);
  return 0;
}

/* The diagonal blocks of I - gammaB JB, always evaluated anew. */
int PsetB(realtype, N_Vector y, N_Vector, N_Vector, booleantype, booleantype *jcurPtrB,
          realtype gammaB, void *data, N_Vector, N_Vector, N_Vector) {
  auto &u = *static_cast<BackwardUser *>(data);
  u.psetCalls++;
  const long n = Size(u), bs = u.block;
  u.J.resize(n * n);
  u.p->jac(NV_DATA_S(y), u.J.data());
  u.P.assign(n * bs, 0.0);
  for (long i = 0; i < n; i++)
    for (long k = 0; k < bs; k++) {
      const long j = (i / bs) * bs + k; /* column of the block row i lies in */
      u.P[i * bs + k] = (i == j ? 1.0 : 0.0) + gammaB * u.J[j * n + i];
    }
  *jcurPtrB = 1;
  return 0;
}

/* Gaussian elimination on each diagonal block. */
int PsolveB(realtype, N_Vector, N_Vector, N_Vector, N_Vector rB, N_Vector zB, realtype, realtype,
            int, void *data, N_Vector) {
  auto &u = *static_cast<BackwardUser *>(data);
  u.psolveCalls++;
  const long n = Size(u), bs = u.block;
  for (long b0 = 0; b0 < n; b0 += bs) {
    Reals a(bs * bs), x(bs);
    for (long r = 0; r < bs; r++) {
      x[r] = NV_Ith_S(rB, b0 + r);
      for (long k = 0; k < bs; k++) a[r * bs + k] = u.P[(b0 + r) * bs + k];
    }
    for (long col = 0; col < bs; col++)
      for (long r = col + 1; r < bs; r++) {
        const realtype f = a[r * bs + col] / a[col * bs + col];
        for (long k = col; k < bs; k++) a[r * bs + k] -= f * a[col * bs + k];
        x[r] -= f * x[col];
      }
    for (long r = bs - 1; r >= 0; r--) {
      for (long k = r + 1; k < bs; k++) x[r] -= a[r * bs + k] * x[k];
      NV_Ith_S(zB, b0 + r) = x[r] / a[r * bs + r];
    }
  }
  return 0;
}

int GlocB(long int, realtype t, N_Vector y, N_Vector yB, N_Vector gB, void *data) {
  static_cast<BackwardUser *>(data)->glocCalls++;
  return RhsB(t, y, yB, gB, data);
}

int CommB(long int, realtype, N_Vector, N_Vector, void *data) {
  static_cast<BackwardUser *>(data)->commCalls++;
  return 0;
}

/* ---- the backward solvers of the cases ---- */
enum class Prec { None, User, Band, BBD };
using AttachB = int (*)(void *mem, int which, int pretype, int maxl);

struct KrylovCase {
  const char *name;
  bool brusselator; /* else Robertson */
  AttachB attach;
  int pretype;
  Prec prec;
  bool userJtv;
  long bandwidth = 0; /* band preconditioner; BBD: the grouping band */
  long kept = 0;      /* BBD: the kept band */
};

/* A backward problem from T with lambda(T) = c and the solver of the case
 * (dense when attach is null); its index, or a negative code. */
int AddBackward(AdjointRun &run, BackwardUser &u, const KrylovCase *c) {
  const AdjointProblem &p = run.problem();
  const long n = static_cast<long>(p.y0.size());
  void *mem = run.mem();
  int which = -1;
  Vec yB0 = MakeVec(p.c);
  int flag = HalyxCreateB(mem, HX_BDF, HX_NEWTON, &which);
  if (flag == 0) flag = HalyxInitB(mem, which, RhsB, p.T, yB0.get());
  if (flag == 0) flag = HalyxSStolerancesB(mem, which, 1e-8, 1e-10);
  if (flag == 0) flag = HalyxSetUserDataB(mem, which, &u);
  if (flag == 0) flag = HalyxSetMaxNumStepsB(mem, which, 100000);
  if (flag != 0) return flag;
  if (c == nullptr) return HXDenseB(mem, which, n) == HXDLS_SUCCESS ? which : -1;
  flag = c->attach(mem, which, c->pretype, 0);
  if (flag == 0 && c->userJtv) flag = HXSpilsSetJacTimesVecFnB(mem, which, JtvB);
  if (flag == 0 && c->prec == Prec::User)
    flag = HXSpilsSetPreconditionerB(mem, which, PsetB, PsolveB);
  if (flag == 0 && c->prec == Prec::Band)
    flag = HXBandPrecInitB(mem, which, n, c->bandwidth, c->bandwidth);
  if (flag == 0 && c->prec == Prec::BBD)
    flag = HXBBDPrecInitB(mem, which, n, c->bandwidth, c->bandwidth, c->kept, c->kept, 0.0, GlocB,
                          CommB);
  return flag == 0 ? which : flag;
}

const AdjointSetup FORWARD{HX_HERMITE, 25, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2};

AdjointProblem ProblemOf(bool brusselator) {
  return brusselator ? Brusselator() : RobertsonAdjoint();
}

/* lambda(0) and the backward memory's Krylov counters, in a run that the
 * caller keeps. */
Reals Gradient(AdjointRun &run, BackwardUser &u, const KrylovCase *c, int *which) {
  if (run.Forward(nullptr) < 0) return {};
  *which = AddBackward(run, u, c);
  if (*which < 0 || HalyxB(run.mem(), 0.0, HX_NORMAL) < 0) return {};
  Vec yB = NewVec(static_cast<long>(run.problem().y0.size()));
  realtype t = -1.0;
  if (HalyxGetB(run.mem(), *which, &t, yB.get()) != HX_SUCCESS || t != 0.0) return {};
  return Values(yB.get());
}

const Reals &DenseGradient(bool brusselator) {
  static Reals ref[2];
  Reals &r = ref[brusselator ? 1 : 0];
  if (r.empty()) {
    AdjointRun run(ProblemOf(brusselator), FORWARD);
    BackwardUser u;
    u.p = &run.problem();
    int which = -1;
    r = Gradient(run, u, nullptr, &which);
  }
  return r;
}

void ExpectSameGradient(const Reals &got, const Reals &want, realtype rel) {
  ASSERT_EQ(got.size(), want.size());
  realtype scale = 0.0;
  for (realtype w : want) scale = std::max(scale, std::fabs(w));
  ASSERT_GT(scale, 0.0);
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_NEAR(got[i], want[i], rel * scale) << "component " << i;
}

const KrylovCase KRYLOV_CASES[] = {
    {"RobertsonGmres", false, HXSpgmrB, PREC_NONE, Prec::None, false},
    {"RobertsonGmresUserLeft", false, HXSpgmrB, PREC_LEFT, Prec::User, false},
    {"RobertsonBicgstabUserRightJtv", false, HXSpbcgB, PREC_RIGHT, Prec::User, true},
    {"RobertsonTfqmrUserBoth", false, HXSptfqmrB, PREC_BOTH, Prec::User, false},
    {"RobertsonGmresBand", false, HXSpgmrB, PREC_LEFT, Prec::Band, false, 2},
    {"RobertsonBicgstabBBD", false, HXSpbcgB, PREC_LEFT, Prec::BBD, false, 2, 2},
    {"BrusselatorGmres", true, HXSpgmrB, PREC_NONE, Prec::None, false},
    {"BrusselatorGmresUserLeft", true, HXSpgmrB, PREC_LEFT, Prec::User, false},
    {"BrusselatorGmresBandFull", true, HXSpgmrB, PREC_LEFT, Prec::Band, false, 2 * MX},
    {"BrusselatorGmresBBDNarrowKept", true, HXSpgmrB, PREC_RIGHT, Prec::BBD, false, 2 * MX, 1},
    {"BrusselatorBicgstabBandNarrowJtv", true, HXSpbcgB, PREC_RIGHT, Prec::Band, true, 2},
    {"BrusselatorBicgstabBBD", true, HXSpbcgB, PREC_LEFT, Prec::BBD, false, 2 * MX, 2 * MX},
    {"BrusselatorTfqmrUserRightJtv", true, HXSptfqmrB, PREC_RIGHT, Prec::User, true},
    {"BrusselatorTfqmrBand", true, HXSptfqmrB, PREC_LEFT, Prec::Band, false, 2 * MX},
    {"BrusselatorTfqmrBBDJtv", true, HXSptfqmrB, PREC_BOTH, Prec::BBD, true, 2, 2},
};

class BackwardKrylovTest : public ::testing::TestWithParam<KrylovCase> {};

TEST_P(BackwardKrylovTest, GradientEqualsTheDenseOne) {
  const KrylovCase &c = GetParam();
  AdjointRun run(ProblemOf(c.brusselator), FORWARD);
  BackwardUser u;
  u.p = &run.problem();
  u.block = c.brusselator ? 2 : 3;
  int which = -1;
  const Reals grad = Gradient(run, u, &c, &which);
  ASSERT_NO_FATAL_FAILURE(ExpectSameGradient(grad, DenseGradient(c.brusselator), 1e-5));

  /* The backward solver did the work, through the routines chosen. */
  void *bmem = HalyxGetAdjHalyxBmem(run.mem(), which);
  long nli = -1, njv = -1, nfeSG = -1, npe = -1, nps = -1;
  ASSERT_EQ(HXSpilsGetNumLinIters(bmem, &nli), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetNumJtimesEvals(bmem, &njv), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetNumRhsEvals(bmem, &nfeSG), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetNumPrecEvals(bmem, &npe), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetNumPrecSolves(bmem, &nps), HXSPILS_SUCCESS);
  EXPECT_GT(nli, 0);
  EXPECT_EQ(u.jtvCalls, c.userJtv ? njv : 0);
  EXPECT_EQ(nfeSG, c.userJtv ? 0 : njv);
  EXPECT_EQ(npe > 0, c.prec != Prec::None);
  EXPECT_EQ(nps > 0, c.prec != Prec::None);
  EXPECT_EQ(u.psolveCalls, c.prec == Prec::User ? nps : 0);
  const long groups = std::min(2 * c.bandwidth + 1, static_cast<long>(u.p->y0.size()));
  if (c.prec == Prec::BBD) {
    /* Per evaluation: the communication once, g at y and once per group. */
    long nge = -1;
    ASSERT_EQ(HXBBDPrecGetNumGfnEvals(bmem, &nge), HXSPILS_SUCCESS);
    EXPECT_EQ(nge, npe * (1 + groups));
    EXPECT_EQ(u.glocCalls, nge);
    EXPECT_EQ(u.commCalls, npe);
  } else if (c.prec == Prec::Band) {
    long nfeBP = -1;
    ASSERT_EQ(HXBandPrecGetNumRhsEvals(bmem, &nfeBP), HXSPILS_SUCCESS);
    EXPECT_EQ(nfeBP, npe * groups);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackwardKrylovTest, ::testing::ValuesIn(KRYLOV_CASES),
                         [](const ::testing::TestParamInfo<KrylovCase> &info) {
                           return std::string(info.param.name);
                         });

/* ---- the diagonal solver ----
 * y_i' = -k_i y_i + eps (y_{i+1} - 2 y_i + y_{i-1}), k from 1 to 1000: a
 * stiff diagonal and a weak coupling that the diagonal estimate ignores. */
constexpr long ND = 4;
constexpr realtype KD[ND] = {1.0, 10.0, 100.0, 1000.0};
constexpr realtype EPS = 0.01;

int WeakRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  for (long i = 0; i < ND; i++) {
    const realtype left = i > 0 ? NV_Ith_S(y, i - 1) : 0.0;
    const realtype right = i + 1 < ND ? NV_Ith_S(y, i + 1) : 0.0;
    NV_Ith_S(ydot, i) = -KD[i] * NV_Ith_S(y, i) + EPS * (left - 2.0 * NV_Ith_S(y, i) + right);
  }
  return 0;
}

void WeakJac(const realtype *, realtype *J) {
  std::fill(J, J + ND * ND, 0.0);
  for (long i = 0; i < ND; i++) {
    J[i * ND + i] = -KD[i] - 2.0 * EPS;
    if (i > 0) J[i * ND + i - 1] = EPS;
    if (i + 1 < ND) J[i * ND + i + 1] = EPS;
  }
}

TEST(BackwardDiag, GradientOfAWeaklyCoupledProblemEqualsTheDenseOne) {
  const AdjointProblem p{"Weak", {1.0, 1.0, 1.0, 1.0}, 0.5, WeakRhs, WeakJac, {1.0, 1.0, 1.0, 1.0}};
  Reals grad[2];
  long nfeDI = -1;
  for (int diag = 0; diag < 2; diag++) {
    AdjointRun run(p, FORWARD);
    BackwardUser u;
    u.p = &run.problem();
    ASSERT_GE(run.Forward(nullptr), 0);
    const int which = AddBackward(run, u, nullptr);
    ASSERT_EQ(which, 0);
    if (diag) {
      ASSERT_EQ(HXDiagB(run.mem(), which), HXDIAG_SUCCESS);
    }
    ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
    Vec yB = NewVec(ND);
    realtype t = -1.0;
    ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
    grad[diag] = Values(yB.get());
    if (diag) {
      ASSERT_EQ(HXDiagGetNumRhsEvals(HalyxGetAdjHalyxBmem(run.mem(), which), &nfeDI),
                HXDIAG_SUCCESS);
    }
  }
  ExpectSameGradient(grad[1], grad[0], 1e-5);
  EXPECT_GT(nfeDI, 0);
}

/* ---- replacing solvers and preconditioners ----
 * Every backward record replaced on the way is released (the sanitizer
 * build reports a leak otherwise), none of the replaced functions is
 * called again, and a refused attachment leaves the one before working. */
TEST(BackwardKrylovReplacement, OnlyTheLastChoiceIsUsed) {
  AdjointRun run(Brusselator(), FORWARD);
  BackwardUser u;
  u.p = &run.problem();
  u.block = 2;
  void *mem = run.mem();
  ASSERT_GE(run.Forward(nullptr), 0);
  const KrylovCase bbd{"bbd", true, HXSpgmrB, PREC_LEFT, Prec::BBD, false, 2 * MX, 2 * MX};
  const int which = AddBackward(run, u, &bbd);
  ASSERT_EQ(which, 0);
  ASSERT_EQ(HXBandPrecInitB(mem, which, NB, 2 * MX, 2 * MX), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBBDPrecInitB(mem, which, NB, 2, 2, 2, 2, 0.0, GlocB, nullptr), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsSetPreconditionerB(mem, which, PsetB, PsolveB), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpbcgB(mem, which, PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBBDPrecInitB(mem, which, NB, 2 * MX, 2 * MX, 2 * MX, 2 * MX, 0.0, GlocB, CommB),
            HXSPILS_SUCCESS);
  /* A refused preconditioner keeps the one before. */
  ASSERT_EQ(HXBBDPrecInitB(mem, which, NB, 1, 1, 1, 1, 0.0, nullptr, CommB), HXSPILS_ILL_INPUT);

  Vec yB = NewVec(NB);
  realtype t = -1.0;
  ASSERT_EQ(HalyxB(mem, 0.0, HX_NORMAL), HX_SUCCESS);
  ASSERT_EQ(HalyxGetB(mem, which, &t, yB.get()), HX_SUCCESS);
  ExpectSameGradient(Values(yB.get()), DenseGradient(true), 1e-5);
  EXPECT_GT(u.glocCalls, 0);
  EXPECT_GT(u.commCalls, 0);
  EXPECT_EQ(u.psetCalls + u.psolveCalls, 0);

  /* Again with the dense solver: the preconditioner's functions went
   * with the Krylov solver. */
  ASSERT_EQ(HXDenseB(mem, which, NB), HXDLS_SUCCESS);
  Vec c = MakeVec(run.problem().c);
  ASSERT_EQ(HalyxReInitB(mem, which, run.problem().T, c.get()), HX_SUCCESS);
  const long gloc = u.glocCalls;
  ASSERT_EQ(HalyxB(mem, 0.0, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(u.glocCalls, gloc);
  ASSERT_EQ(HalyxGetB(mem, which, &t, yB.get()), HX_SUCCESS);
  ExpectSameGradient(Values(yB.get()), DenseGradient(true), 1e-5);
}

/* A backward preconditioner without a setup routine is used as it is:
 * the solver never calls a setup. */
TEST(BackwardKrylov, SolveWithoutSetupRunsNoSetup) {
  AdjointRun run(RobertsonAdjoint(), FORWARD);
  BackwardUser u;
  u.p = &run.problem();
  u.block = 3;
  const KrylovCase none{"gmres", false, HXSpgmrB, PREC_LEFT, Prec::None, false};
  ASSERT_GE(run.Forward(nullptr), 0);
  const int which = AddBackward(run, u, &none);
  ASSERT_EQ(which, 0);
  /* The identity as P: the solve without a setup copies r. */
  const auto identity = [](realtype, N_Vector, N_Vector, N_Vector, N_Vector rB, N_Vector zB,
                           realtype, realtype, int, void *, N_Vector) {
    N_VScale(1.0, rB, zB);
    return 0;
  };
  ASSERT_EQ(HXSpilsSetPreconditionerB(run.mem(), which, nullptr, identity), HXSPILS_SUCCESS);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  long npe = -1, nps = -1;
  void *bmem = HalyxGetAdjHalyxBmem(run.mem(), which);
  ASSERT_EQ(HXSpilsGetNumPrecEvals(bmem, &npe), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetNumPrecSolves(bmem, &nps), HXSPILS_SUCCESS);
  EXPECT_EQ(npe, 0);
  EXPECT_GT(nps, 0);
  EXPECT_EQ(u.psetCalls, 0);
}

}  // namespace
