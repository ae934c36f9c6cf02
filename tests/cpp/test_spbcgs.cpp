// SPBCG beyond the properties all Krylov solvers share: the counting of an
// iteration that fails in its second product, and an iteration limit
// changed in the record between solves.
#include <gtest/gtest.h>

#include <vector>

#include "quandris/quandris_spbcgs.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

const long kN = 12;

KrylovOutcome solve(SpbcgMem mem, KrylovProblem &pb, N_Vector x, N_Vector b)
{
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
TEST_F(SpbcgFixture, FailureInTheSecondProductCountsItsIteration)
{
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

TEST_F(SpbcgFixture, IterationLimitFollowsTheRecord)
{
  mem->l_max = 2;
  const KrylovOutcome r = solve(mem, pb, x.get(), b.get());
  EXPECT_EQ(r.flag, SPBCG_RESIDUAL_REDUCED);
  EXPECT_EQ(r.nli, 2);
  EXPECT_EQ(pb.atimes_calls, 4);

  mem->l_max = 60;
  N_VConst(0.0, x.get());
  EXPECT_EQ(solve(mem, pb, x.get(), b.get()).flag, SPBCG_CONVERGED);
}

}  // namespace
