/*
 * Release of the adjoint memory on the paths that stop half-way: a
 * forward pass whose right-hand side fails, a re-integration that fails
 * during the backward pass, a failing backward problem, repeated
 * initialization and re-attached backward solvers. Each test ends with
 * HalyxFree; the sanitizer build finds what it leaves behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "halyxs/halyxs_dense.h"
#include "support/hx_adjoint.h"
#include "support/hx_krylov.h"
#include "support/hx_test_problems.h"

using namespace hxtest;

namespace {

const AdjointSetup SETUP{HX_HERMITE, 5, HX_BDF, HX_BDF, SolverB::Dense, 1e-6, 1e-2};

/* Decline with its right-hand side behind a fault injector. */
AdjointProblem FaultyDecline(RhsFault *fault) {
  AdjointProblem p = Decline();
  fault->inner = p.f;
  fault->sticky = true;
  fault->fail_value = -1;
  p.f = FaultyRhs;
  p.data = fault;
  return p;
}

/* The forward pass stops at a failing step; the checkpoints made up to
 * the last good step stay consistent and a backward pass from there works. */
TEST(AdjointRelease, ForwardFailureKeepsTheCheckpointsMade) {
  RhsFault fault;
  fault.fail_from_t = 2.0;
  AdjointRun run(FaultyDecline(&fault), SETUP);
  int ncheck = -1;
  EXPECT_EQ(run.Forward(&ncheck), HX_RHSFUNC_FAIL);
  ASSERT_GT(ncheck, 1);
  int n = 0;
  ASSERT_EQ(HalyxGetAdjNumCheckPoints(run.mem(), &n), HX_SUCCESS);
  EXPECT_EQ(n, ncheck + 1);
  realtype tcur = 0.0;
  HalyxGetCurrentTime(run.mem(), &tcur);
  ASSERT_LT(tcur, 2.0);

  fault.fail_from_t = 1.0e10;
  fault.failed = false;
  const int which = run.AddBackward(tcur, {1.0, 1.0});
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec yB = NewVec(2);
  realtype t;
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  EXPECT_NEAR(At(yB.get(), 1), 1.0 / (1.0 + 1.5 * tcur), 1e-5);
}

/* A right-hand side that fails only when the backward pass re-integrates
 * an interval: HalyxB ends with HX_FWD_FAIL, and a later call after the
 * fault is gone completes the pass. */
TEST(AdjointRelease, ReintegrationFailure) {
  RhsFault fault;
  AdjointRun run(FaultyDecline(&fault), SETUP);
  ASSERT_EQ(run.Forward(nullptr), HX_SUCCESS);
  const int which = run.AddBackward(3.0, {1.0, 1.0});
  fault.first_fail = fault.calls + 1;
  fault.fail_count = 1000000;
  EXPECT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_FWD_FAIL);

  fault.first_fail = 0;
  fault.failed = false;
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec yB = NewVec(2);
  realtype t;
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  EXPECT_EQ(t, 0.0);
  EXPECT_NEAR(At(yB.get(), 1), 1.0 / (1.0 + 1.5 * 3.0), 1e-5);
}

/* Fails unrecoverably below t = 1. */
int FailsLaterRhsB(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *problem) {
  if (t < 1.0) return -1;
  return AdjointRhsB(t, y, yB, yBdot, problem);
}

/* A backward problem failing in the middle of the walk, with a second
 * problem and several regenerated intervals behind it. */
TEST(AdjointRelease, BackwardFailureHalfWay) {
  AdjointProblem p = Decline();
  AdjointRun run(p, SETUP);
  ASSERT_EQ(run.Forward(nullptr), HX_SUCCESS);
  run.AddBackward(3.0, {1.0, 0.0});
  int which = -1;
  ASSERT_EQ(HalyxCreateB(run.mem(), HX_BDF, HX_NEWTON, &which), HX_SUCCESS);
  Vec yB0 = MakeVec({1.0, 1.0});
  ASSERT_EQ(HalyxInitB(run.mem(), which, FailsLaterRhsB, 3.0, yB0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSStolerancesB(run.mem(), which, 1e-6, 1e-8), HX_SUCCESS);
  ASSERT_EQ(HalyxSetUserDataB(run.mem(), which, &p), HX_SUCCESS);
  ASSERT_EQ(HXDenseB(run.mem(), which, 2), HXDLS_SUCCESS);
  EXPECT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_RHSFUNC_FAIL);

  /* The walk had left the newest interval when the problem failed. */
  int n = 0;
  HalyxGetAdjNumCheckPoints(run.mem(), &n);
  std::vector<HXadjCheckPointRec> list(static_cast<size_t>(n));
  HalyxGetAdjCheckPointsInfo(run.mem(), list.data());
  void *current = nullptr;
  HalyxGetAdjCurrentCheckPoint(run.mem(), &current);
  EXPECT_NE(current, list.front().my_addr);
}

/* Backward solvers attached over each other, a failed attachment, and a
 * second HalyxAdjInit that replaces the adjoint memory with its backward
 * problems; the module stays usable. */
TEST(AdjointRelease, ReattachedSolversAndRepeatedInit) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, SETUP);
  ASSERT_EQ(run.Forward(nullptr), HX_SUCCESS);
  const int which = run.AddBackward(3.0, {1.0, 1.0});
  ASSERT_EQ(HXBandB(run.mem(), which, 2, 1, 1), HXDLS_SUCCESS);
  ASSERT_EQ(HXDenseB(run.mem(), which, 2), HXDLS_SUCCESS);
  ASSERT_EQ(HXBandB(run.mem(), which, 2, 5, 0), HXDLS_ILL_INPUT);
  EXPECT_EQ(HXDlsSetDenseJacFnB(run.mem(), which, nullptr), HXDLS_LMEMB_NULL);

  ASSERT_EQ(HalyxAdjInit(run.mem(), 3, HX_POLYNOMIAL), HX_SUCCESS);
  EXPECT_EQ(HalyxGetAdjHalyxBmem(run.mem(), which), nullptr);
  Vec y0 = MakeVec(p.y0);
  ASSERT_EQ(HalyxReInit(run.mem(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(run.Forward(nullptr), HX_SUCCESS);
  EXPECT_EQ(run.AddBackward(3.0, {1.0, 1.0}), 0);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  HalyxAdjFree(run.mem());
  EXPECT_EQ(HalyxAdjReInit(run.mem()), HX_NO_ADJ);
}

}  // namespace

namespace {

/* The whole workflow (forward set-up, checkpointed pass, backward problem
 * with a dense solver, backward pass) with vectors whose clones fail once
 * a budget is spent: for every budget the run either completes or stops
 * with an allocation failure, and HalyxFree leaves no clone alive. */
TEST(AdjointRelease, EveryAllocationFailureIsReleased) {
  AdjointProblem p = Decline();
  bool completed = false;
  for (int budget = 0; budget < 5000 && !completed; budget++) {
    Budget() = CloneBudget();
    Vec y = MakeVec(p.y0), yB0 = MakeVec(p.c);
    UseCloneBudget(y.get());
    UseCloneBudget(yB0.get());
    Budget().left = budget;
    ErrorLog log;
    {
      Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
      log.Attach(mem.get());
      void *m = mem.get();
      realtype t;
      int which = -1;
      int flag = HalyxInit(m, p.f, 0.0, y.get());
      if (flag == HX_SUCCESS) flag = HalyxSStolerances(m, 1e-6, 1e-8);
      if (flag == HX_SUCCESS) flag = HXDense(m, 2);
      if (flag == HX_SUCCESS) flag = HalyxAdjInit(m, 5, HX_HERMITE);
      if (flag == HX_SUCCESS) flag = HalyxF(m, p.T, y.get(), &t, HX_NORMAL, nullptr);
      if (flag == HX_SUCCESS) flag = HalyxCreateB(m, HX_BDF, HX_NEWTON, &which);
      if (flag == HX_SUCCESS) flag = HalyxInitB(m, which, AdjointRhsB, p.T, yB0.get());
      if (flag == HX_SUCCESS) flag = HalyxSStolerancesB(m, which, 1e-6, 1e-8);
      if (flag == HX_SUCCESS) flag = HalyxSetUserDataB(m, which, &p);
      if (flag == HX_SUCCESS) flag = HXDenseB(m, which, 2);
      if (flag == HX_SUCCESS) flag = HalyxB(m, 0.0, HX_NORMAL);
      completed = flag == HX_SUCCESS;
      if (!completed) {
        EXPECT_TRUE(flag == HX_MEM_FAIL || flag == HXDLS_MEM_FAIL) << budget << ": " << flag;
      }
    }
    EXPECT_EQ(Budget().live, 0) << "budget " << budget;
  }
  EXPECT_TRUE(completed);
  Budget() = CloneBudget();
}

}  // namespace
