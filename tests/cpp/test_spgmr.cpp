// SPGMR beyond the properties all Krylov solvers share: both Gram-Schmidt
// variants with restarts, the residual carried over a restart, the
// singular Hessenberg factor, and an exactly invariant Krylov space.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quandris/quandris_spgmr.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

const long kN = 20;

// One solve with both preconditioners and both scalings.
struct SpgmrCase {
  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  Vec s1, s2, b, x;
  int gstype = MODIFIED_GS;

  SpgmrCase()
  {
    Reals w1(kN), w2(kN), rhs(kN);
    for (long i = 0; i < kN; i++) {
      w1[i] = 1.0 + (i % 3);
      w2[i] = 0.5 + 0.25 * (i % 5);
      rhs[i] = std::sin(0.4 * i) + 1.0;
    }
    s1 = MakeVec(w1);
    s2 = MakeVec(w2);
    b = MakeVec(rhs);
    x = MakeVec(Reals(kN, 0.0));
  }

  KrylovOutcome Solve(int l_max, int max_restarts, double delta, int pretype = PREC_BOTH)
  {
    KrylovOutcome o{};
    SpgmrMem mem = SpgmrMalloc(l_max, b.get());
    o.flag = SpgmrSolve(mem, &pb, x.get(), b.get(), pretype, gstype, delta, max_restarts, &pb,
                        s1.get(), s2.get(), hxtest::KrylovAtimes, hxtest::KrylovPsolve,
                        &o.res_norm, &o.nli, &o.nps);
    SpgmrFree(mem);
    return o;
  }

  double Residual() { return hxtest::TransformedResidual(pb, PREC_BOTH, s1.get(), x.get(), b.get()); }
};

class SpgmrGramSchmidt : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { c.gstype = GetParam(); }
  SpgmrCase c;
};

TEST_P(SpgmrGramSchmidt, RestartsReachTheToleranceAShortCycleCannot) {
  const KrylovOutcome o = c.Solve(4, 40, 1e-10);
  ASSERT_EQ(o.flag, SPGMR_CONVERGED);
  EXPECT_GT(o.nli, 4);
  EXPECT_LE(c.Residual(), 1.01e-10);

  N_VConst(0.0, c.x.get());
  EXPECT_EQ(c.Solve(4, 0, 1e-10).flag, SPGMR_RESIDUAL_REDUCED);
}

// After restarts the reported norm comes from the rotations of the last
// cycle, started from the residual rebuilt from the previous one: it must
// be the residual of the iterate returned.
TEST_P(SpgmrGramSchmidt, ResidualCarriedOverRestartsIsTheTrueOne) {
  const KrylovOutcome o = c.Solve(3, 2, 1e-14);
  ASSERT_EQ(o.flag, SPGMR_RESIDUAL_REDUCED);
  EXPECT_EQ(o.nli, 9);
  EXPECT_NEAR(c.Residual(), o.res_norm, 1e-9 * o.res_norm);
}

TEST_P(SpgmrGramSchmidt, NegativeRestartCountMeansNone) {
  const KrylovOutcome o = c.Solve(3, -4, 1e-14);
  EXPECT_EQ(o.flag, SPGMR_RESIDUAL_REDUCED);
  EXPECT_EQ(o.nli, 3);
}

INSTANTIATE_TEST_SUITE_P(Variants, SpgmrGramSchmidt, ::testing::Values(MODIFIED_GS, CLASSICAL_GS),
                         [](const auto &info) {
                           return std::string(info.param == CLASSICAL_GS ? "classical" : "modified");
                         });

// A = 0: the first Hessenberg column vanishes and R is singular.
TEST(Spgmr, SingularHessenbergFactorLeavesXUnchanged) {
  KrylovProblem zero = hxtest::FromMatrix(3, Reals(9, 0.0));
  Vec b = MakeVec({1.0, 2.0, 3.0}), x = MakeVec({0.5, 0.0, -1.0});
  double res = 0.0;
  int nli = 0, nps = 0;
  SpgmrMem mem = SpgmrMalloc(3, b.get());
  EXPECT_EQ(SpgmrSolve(mem, &zero, x.get(), b.get(), PREC_NONE, MODIFIED_GS, 1e-8, 0, &zero,
                       nullptr, nullptr, hxtest::KrylovAtimes, hxtest::KrylovPsolve, &res, &nli,
                       &nps),
            SPGMR_QRFACT_SINGULAR);
  SpgmrFree(mem);
  EXPECT_EQ(nli, 1);
  EXPECT_EQ(hxtest::Values(x.get()), (Reals{0.5, 0.0, -1.0}));
}

// An exactly invariant Krylov space (A = I, b of exact norm) leaves a zero
// remainder to normalize; even a tolerance no residual can meet must not
// turn that into a division by zero: the cycle ends with the exact solution.
TEST(Spgmr, InvariantKrylovSpaceEndsTheCycleWithoutDividingByZero) {
  Reals eye(9, 0.0);
  for (int i = 0; i < 3; i++) eye[i * 3 + i] = 1.0;
  KrylovProblem id = hxtest::FromMatrix(3, eye);
  Vec b = MakeVec({0.0, 4.0, 0.0}), x = MakeVec(Reals(3, 0.0));
  double res = 1.0;
  int nli = 0, nps = 0;
  SpgmrMem mem = SpgmrMalloc(3, b.get());
  EXPECT_EQ(SpgmrSolve(mem, &id, x.get(), b.get(), PREC_NONE, MODIFIED_GS, -1.0, 0, &id, nullptr,
                       nullptr, hxtest::KrylovAtimes, hxtest::KrylovPsolve, &res, &nli, &nps),
            SPGMR_CONVERGED);
  SpgmrFree(mem);
  EXPECT_EQ(nli, 1);
  EXPECT_EQ(res, 0.0);
  EXPECT_EQ(hxtest::Values(x.get()), (Reals{0.0, 4.0, 0.0}));
}

}  // namespace
