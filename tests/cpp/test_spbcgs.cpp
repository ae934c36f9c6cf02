// SPBCG beyond the properties all Krylov solvers share: the counting of an
// iteration that fails in its second product, an iteration limit changed
// in the record between solves, and a stabilizing step that vanishes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quandris/quandris_spbcgs.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

const long kN = 12;

KrylovOutcome solve(SpbcgMem mem, KrylovProblem &pb, N_Vector x, N_Vector b) {
  KrylovOutcome r{};
  r.flag = SpbcgSolve(mem, &pb, x, b, PREC_NONE, 1e-12, &pb, nullptr, nullptr, hxtest::KrylovAtimes,
                      hxtest::KrylovPsolve, &r.res_norm, &r.nli, &r.nps);
  return r;
}

struct SpbcgFixture : ::testing::Test {
  void TearDown() override { SpbcgFree(mem); }
  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  Vec b = MakeVec(Reals(kN, 1.0));
  Vec x = MakeVec(Reals(kN, 0.0));
  SpbcgMem mem = SpbcgMalloc(10, b.get());
};

// Each iteration makes two products (p, then q); a failure in the second
// counts its iteration.
TEST_F(SpbcgFixture, FailureInTheSecondProductCountsItsIteration) {
  for (int call : {2, 4}) {
    pb = hxtest::ConvectionDiffusion(kN);
    pb.atimes_fail_at = call;
    pb.atimes_fail_value = 1;
    N_VConst(0.0, x.get());
    const KrylovOutcome r = solve(mem, pb, x.get(), b.get());
    EXPECT_EQ(r.flag, SPBCG_ATIMES_RECOVERABLE) << "call " << call;
    EXPECT_EQ(r.nli, call / 2) << "call " << call;
  }
}

TEST_F(SpbcgFixture, IterationLimitFollowsTheRecord) {
  mem->l_max = 2;
  const KrylovOutcome r = solve(mem, pb, x.get(), b.get());
  EXPECT_EQ(r.flag, SPBCG_RESIDUAL_REDUCED);
  EXPECT_EQ(r.nli, 2);
  EXPECT_EQ(pb.atimes_calls, 4);

  mem->l_max = 60;
  N_VConst(0.0, x.get());
  EXPECT_EQ(solve(mem, pb, x.get(), b.get()).flag, SPBCG_CONVERGED);
}

// A = diag(1, -1) plus a rotation, b = (2, 1, 2, 0): in exact arithmetic
// alpha = 3, q = (-4, 4, 2, 6) and u = A q is orthogonal to q, so omega = 0
// and the next beta would divide by it. The iteration must stop there,
// finite, instead of carrying infinities on.
TEST(Spbcg, VanishingStabilizingStepStopsTheIteration) {
  const Reals a = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0};
  KrylovProblem pb = FromMatrix(4, a);
  Vec b = MakeVec({2.0, 1.0, 2.0, 0.0}), x = MakeVec(Reals(4, 0.0));
  SpbcgMem mem = SpbcgMalloc(10, b.get());
  const KrylovOutcome r = solve(mem, pb, x.get(), b.get());
  SpbcgFree(mem);
  EXPECT_EQ(r.flag, SPBCG_NOT_CONVERGED);
  EXPECT_EQ(r.nli, 1);
  EXPECT_EQ(r.res_norm, std::sqrt(72.0));
  for (double xi : hxtest::Values(x.get())) EXPECT_TRUE(std::isfinite(xi));
}

}  // namespace
