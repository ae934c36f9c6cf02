// SPTFQMR beyond the properties all Krylov solvers share: convergence by
// the quasi-residual estimate without a true residual, the transformed
// right-hand side formed once per solve, failures inside the true
// residual, and a Lanczos breakdown.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quandris/quandris_sptfqmr.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

const long kN = 12;

KrylovOutcome solve(KrylovProblem &pb, int pretype, double delta, N_Vector x, N_Vector b) {
  KrylovOutcome r{};
  SptfqmrMem mem = SptfqmrMalloc(30, b);
  r.flag = SptfqmrSolve(mem, &pb, x, b, pretype, delta, &pb, nullptr, nullptr,
                        hxtest::KrylovAtimes, hxtest::KrylovPsolve, &r.res_norm, &r.nli, &r.nps);
  SptfqmrFree(mem);
  return r;
}

// A = 2 I: the first half-step's estimate is zero, so no true residual is
// formed: one product for v, one inside the iteration.
TEST(Sptfqmr, EstimateConvergesWithoutATrueResidual) {
  Reals twice(9, 0.0);
  for (int i = 0; i < 3; i++) twice[i * 3 + i] = 2.0;
  KrylovProblem pb = hxtest::FromMatrix(3, twice);
  Vec b = MakeVec({2.0, -4.0, 6.0}), x = MakeVec(Reals(3, 0.0));
  const KrylovOutcome r = solve(pb, PREC_NONE, 1e-12, x.get(), b.get());
  EXPECT_EQ(r.flag, SPTFQMR_CONVERGED);
  EXPECT_EQ(r.nli, 1);
  EXPECT_EQ(pb.atimes_calls, 2);
  EXPECT_EQ(hxtest::Values(x.get()), (Reals{1.0, -2.0, 3.0}));
}

// With a nonzero guess the initial residual is not b, so the only left
// solve of b itself is the one that forms the transformed right-hand side.
TEST(Sptfqmr, PreconditionedRightHandSideIsFormedOnce) {
  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  Vec b = MakeVec(Reals(kN, 1.0)), x = MakeVec(Reals(kN, 0.1));
  pb.b_watch = Reals(kN, 1.0);
  const KrylovOutcome r = solve(pb, PREC_LEFT, 1e-12, x.get(), b.get());
  EXPECT_EQ(r.flag, SPTFQMR_CONVERGED);
  EXPECT_GT(pb.atimes_calls, 2 * r.nli + 2);  // several true residuals
  EXPECT_EQ(pb.psolve_on_watch, 1);
}

// With left preconditioning and x = 0 the calls run: 1 initial residual,
// 2 operator on r_star, 3 operator on u + q, 4 true residual of x, 5 the
// right-hand side.
TEST(Sptfqmr, FailuresInsideTheTrueResidualAreReported) {
  for (int call : {4, 5}) {
    KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
    pb.psolve_fail_at = call;
    pb.psolve_fail_value = 3;
    Vec b = MakeVec(Reals(kN, 1.0)), x = MakeVec(Reals(kN, 0.0));
    const KrylovOutcome r = solve(pb, PREC_LEFT, 1e-12, x.get(), b.get());
    EXPECT_EQ(r.flag, SPTFQMR_PSOLVE_RECOVERABLE) << "call " << call;
    EXPECT_EQ(r.nps, call);
    EXPECT_EQ(pb.atimes_calls, 3) << "call " << call;
  }
}

// A = [[2, 1, 1], [0, 1, 0], [-2, 2, 2]], b = (2, 2, 0): in exact binary
// arithmetic alpha = 1/2 and the new residual (-1/2, 1/2, -2) is
// orthogonal to b, so rho and with it the next alpha vanish; the next
// half-step would divide by that alpha. The solve must stop with the
// iterate it has and its true residual.
TEST(Sptfqmr, VanishingRhoStopsTheIteration) {
  KrylovProblem pb = FromMatrix(3, {2, 1, 1, 0, 1, 0, -2, 2, 2});
  Vec b = MakeVec({2.0, 2.0, 0.0}), x = MakeVec(Reals(3, 0.0));
  const KrylovOutcome r = solve(pb, PREC_NONE, 1e-12, x.get(), b.get());
  EXPECT_EQ(r.flag, SPTFQMR_RESIDUAL_REDUCED);
  EXPECT_EQ(r.nli, 2);
  EXPECT_TRUE(std::isfinite(r.res_norm));
  EXPECT_NEAR(TransformedResidual(pb, PREC_NONE, nullptr, x.get(), b.get()), r.res_norm,
              1e-12 * r.res_norm);
}

}  // namespace
