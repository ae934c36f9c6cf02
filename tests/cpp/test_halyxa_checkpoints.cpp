/*
 * The checkpointed forward pass: how many checkpoints a pass makes for a
 * given spacing and where, the list as the query returns it, the data
 * points of the newest interval, a second pass after re-initialization,
 * and a stop time that the re-integration honours too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/hx_adjoint.h"

using namespace hxtest;

namespace {

std::vector<HXadjCheckPointRec> CheckPoints(void *mem) {
  int n = 0;
  EXPECT_EQ(HalyxGetAdjNumCheckPoints(mem, &n), HX_SUCCESS);
  std::vector<HXadjCheckPointRec> list(static_cast<size_t>(n));
  if (n > 0) {
    EXPECT_EQ(HalyxGetAdjCheckPointsInfo(mem, list.data()), HX_SUCCESS);
  }
  return list;
}

AdjointSetup Spaced(long Nd, int interp = HX_HERMITE) {
  return {interp, Nd, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2};
}

class CheckpointSpacingTest : public ::testing::TestWithParam<long> {};

/* One checkpoint every Nd steps after the initial one; newest first, the
 * initial one last with step count 0, order 1 and step 0; the intervals
 * join without gaps and end where the forward pass ended. */
TEST_P(CheckpointSpacingTest, EveryNdStepsNewestFirst) {
  const long Nd = GetParam();
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(Nd));
  int ncheck = -1;
  ASSERT_EQ(run.Forward(&ncheck), HX_SUCCESS);
  long nst = 0;
  realtype tcur = 0.0;
  ASSERT_EQ(HalyxGetNumSteps(run.mem(), &nst), HX_SUCCESS);
  ASSERT_EQ(HalyxGetCurrentTime(run.mem(), &tcur), HX_SUCCESS);
  ASSERT_GT(nst, 2 * Nd);
  EXPECT_EQ(ncheck, nst / Nd);

  const std::vector<HXadjCheckPointRec> list = CheckPoints(run.mem());
  ASSERT_EQ(list.size(), static_cast<size_t>(ncheck) + 1);
  EXPECT_EQ(list.front().t1, tcur);
  for (size_t k = 0; k < list.size(); k++) {
    EXPECT_EQ(list[k].nstep, (ncheck - static_cast<long>(k)) * Nd) << k;
    if (k + 1 < list.size()) {
      EXPECT_EQ(list[k].next_addr, list[k + 1].my_addr);
      EXPECT_EQ(list[k].t0, list[k + 1].t1);
      EXPECT_GT(list[k].t0, list[k + 1].t0);
      EXPECT_NE(list[k].step, 0.0);
    }
  }
  const HXadjCheckPointRec &initial = list.back();
  EXPECT_EQ(initial.next_addr, nullptr);
  EXPECT_EQ(initial.t0, 0.0);
  EXPECT_EQ(initial.order, 1);
  EXPECT_EQ(initial.step, 0.0);
  void *current = nullptr;
  ASSERT_EQ(HalyxGetAdjCurrentCheckPoint(run.mem(), &current), HX_SUCCESS);
  EXPECT_EQ(current, list.front().my_addr);
}

INSTANTIATE_TEST_SUITE_P(Nd, CheckpointSpacingTest, ::testing::Values(1L, 3L, 10L));

/* A pass of exactly 2 Nd single steps: two checkpoints, the newest
 * interval holds its start alone, and the backward pass regenerates the
 * older intervals down to the initial one. */
TEST(CheckpointEdges, PassEndingOnACheckpoint) {
  const long Nd = 4;
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(Nd, HX_POLYNOMIAL));
  Vec y = NewVec(2);
  realtype t = 0.0;
  int ncheck = -1;
  for (long i = 0; i < 2 * Nd; i++)
    ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_ONE_STEP, &ncheck), HX_SUCCESS);
  EXPECT_EQ(ncheck, 2);
  realtype tp;
  int order;
  EXPECT_EQ(HalyxGetAdjDataPointPolynomial(run.mem(), 0, &tp, &order, nullptr), HX_SUCCESS);
  EXPECT_EQ(tp, t);
  EXPECT_EQ(HalyxGetAdjDataPointPolynomial(run.mem(), 1, &tp, &order, nullptr), HX_ILL_INPUT);

  /* d y1(t) / d(a, b) and d y2(t) / d b from the exact solution. */
  const int which = run.AddBackward(t, {1.0, 1.0});
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec yB = NewVec(2);
  realtype tB;
  ASSERT_EQ(HalyxGetB(run.mem(), which, &tB, yB.get()), HX_SUCCESS);
  const realtype a = p.y0[0], b = p.y0[1], d = 1.0 + a * t;
  EXPECT_NEAR(At(yB.get(), 0), (1.0 - b * t) / (d * d), 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), 1.0 / d, 1e-6);
  const std::vector<HXadjCheckPointRec> list = CheckPoints(run.mem());
  void *current = nullptr;
  HalyxGetAdjCurrentCheckPoint(run.mem(), &current);
  EXPECT_EQ(current, list.back().my_addr);
}

/* HX_ONE_STEP stores one data point per call; a later call whose tout was
 * already passed answers by interpolation without a step. */
TEST(CheckpointEdges, OneStepAndToutAlreadyPassed) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(100, HX_POLYNOMIAL));
  Vec y = NewVec(2);
  realtype t = 0.0;
  int ncheck;
  for (int i = 1; i <= 5; i++) {
    ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_ONE_STEP, &ncheck), HX_SUCCESS);
    realtype tp;
    EXPECT_EQ(HalyxGetAdjDataPointPolynomial(run.mem(), i, &tp, nullptr, nullptr), HX_SUCCESS);
    EXPECT_EQ(tp, t);
    EXPECT_EQ(HalyxGetAdjDataPointPolynomial(run.mem(), i + 1, &tp, nullptr, nullptr),
              HX_ILL_INPUT);
  }
  long nst = 0;
  HalyxGetNumSteps(run.mem(), &nst);
  realtype hlast = 0.0;
  HalyxGetLastStep(run.mem(), &hlast);
  const realtype tback = t - hlast / 2;  /* within the last step */
  realtype tret = 0.0;
  ASSERT_EQ(HalyxF(run.mem(), tback, y.get(), &tret, HX_NORMAL, &ncheck), HX_SUCCESS);
  long nst_after = 0;
  HalyxGetNumSteps(run.mem(), &nst_after);
  EXPECT_EQ(nst_after, nst);
  EXPECT_EQ(tret, tback);
  EXPECT_NEAR(At(y.get(), 0), p.y0[0] / (1 + p.y0[0] * tback), 1e-7);
}

/* After HalyxAdjReInit and a restart of the forward problem, a second
 * pass makes the same checkpoints, and the kept backward problem,
 * restarted, gives the same gradient. */
TEST(CheckpointEdges, SecondPassAfterReInit) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(6));
  int ncheck1 = -1, ncheck2 = -1;
  ASSERT_EQ(run.Forward(&ncheck1), HX_SUCCESS);
  const std::vector<HXadjCheckPointRec> first = CheckPoints(run.mem());
  const int which = run.AddBackward(p.T, p.c);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec g1 = NewVec(2), g2 = NewVec(2);
  realtype t;
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, g1.get()), HX_SUCCESS);

  Vec y0 = MakeVec(p.y0), cB = MakeVec(p.c);
  ASSERT_EQ(HalyxReInit(run.mem(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxAdjReInit(run.mem()), HX_SUCCESS);
  EXPECT_TRUE(CheckPoints(run.mem()).empty());
  ASSERT_EQ(run.Forward(&ncheck2), HX_SUCCESS);
  EXPECT_EQ(ncheck2, ncheck1);
  const std::vector<HXadjCheckPointRec> second = CheckPoints(run.mem());
  ASSERT_EQ(second.size(), first.size());
  for (size_t k = 0; k < first.size(); k++) {
    EXPECT_EQ(second[k].nstep, first[k].nstep);
    EXPECT_NEAR(second[k].t0, first[k].t0, 1e-12);
  }
  ASSERT_EQ(HalyxReInitB(run.mem(), which, p.T, cB.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, g2.get()), HX_SUCCESS);
  EXPECT_EQ(t, p.T);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, g2.get()), HX_SUCCESS);
  EXPECT_EQ(t, 0.0);
  for (long i = 0; i < 2; i++) EXPECT_NEAR(At(g2.get(), i), At(g1.get(), i), 1e-10);
}

/* A stop time ends the forward pass there (as it ends an ordinary driver
 * call) and holds again when the intervals are re-integrated: the
 * gradient is that of the solution at the stop time. */
TEST(CheckpointEdges, StopTimeEndsThePassAndTheReintegration) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(5));
  const realtype tstop = 1.25;
  ASSERT_EQ(HalyxSetStopTime(run.mem(), tstop), HX_SUCCESS);
  Vec y = NewVec(2);
  realtype t = 0.0;
  int ncheck;
  ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_NORMAL, &ncheck), HX_TSTOP_RETURN);
  EXPECT_EQ(t, tstop);
  ASSERT_GT(ncheck, 1);
  const int which = run.AddBackward(tstop, {1.0, 1.0});
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec yB = NewVec(2);
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  const realtype a = p.y0[0], b = p.y0[1], d = 1.0 + a * tstop;
  EXPECT_NEAR(At(yB.get(), 0), (1.0 - b * tstop) / (d * d), 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), 1.0 / d, 1e-6);
}

/* A pass continued past its stop time: the intervals after the stop are
 * re-integrated without it, silently, and the gradient is that at T. */
TEST(CheckpointEdges, PassContinuedPastItsStopTime) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, Spaced(5));
  ASSERT_EQ(HalyxSetStopTime(run.mem(), 1.25), HX_SUCCESS);
  Vec y = NewVec(2);
  realtype t = 0.0;
  ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_NORMAL, nullptr), HX_TSTOP_RETURN);
  ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_NORMAL, nullptr), HX_SUCCESS);
  EXPECT_EQ(t, p.T);
  const int which = run.AddBackward(p.T, p.c);
  run.log().Clear();
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  EXPECT_TRUE(run.log().reports().empty());
  Vec yB = NewVec(2);
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  const std::vector<realtype> g = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g[0], 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), g[1], 1e-6);
}

/* A forward pass continued after a backward pass: the integrator is
 * brought back to where the pass ended, so the continued pass makes the
 * checkpoints of an uninterrupted one and a backward problem from the new
 * end gets the full gradient. */
TEST(CheckpointEdges, ForwardContinuedAfterBackward) {
  const AdjointProblem p = Decline();
  int ncheck_whole = -1;
  {
    AdjointRun whole(p, Spaced(5));
    ASSERT_EQ(whole.Forward(&ncheck_whole), HX_SUCCESS);
  }
  AdjointRun run(p, Spaced(5));
  Vec y = NewVec(2);
  realtype t = 0.0;
  int ncheck = -1;
  ASSERT_EQ(HalyxF(run.mem(), p.T / 2, y.get(), &t, HX_NORMAL, &ncheck), HX_SUCCESS);
  run.AddBackward(p.T / 2, p.c);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);

  ASSERT_EQ(HalyxF(run.mem(), p.T, y.get(), &t, HX_NORMAL, &ncheck), HX_SUCCESS);
  EXPECT_EQ(ncheck, ncheck_whole);
  EXPECT_NEAR(At(y.get(), 0), p.y0[0] / (1 + p.y0[0] * p.T), 1e-6);
  const int which = run.AddBackward(p.T, p.c);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  Vec yB = NewVec(2);
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  const std::vector<realtype> g = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g[0], 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), g[1], 1e-6);
}

/* Interpolating between two forward calls leaves the forward integration
 * as it was: the continued pass ends exactly where one without the
 * interpolation does. */
TEST(CheckpointEdges, InterpolationBetweenForwardCallsChangesNothing) {
  const AdjointProblem p = Decline();
  AdjointRun plain(p, Spaced(5, HX_POLYNOMIAL)), split(p, Spaced(5, HX_POLYNOMIAL));
  Vec yw = NewVec(2), ys = NewVec(2), yi = NewVec(2);
  realtype t;
  ASSERT_EQ(HalyxF(plain.mem(), p.T / 2, yw.get(), &t, HX_NORMAL, nullptr), HX_SUCCESS);
  ASSERT_EQ(HalyxF(plain.mem(), p.T, yw.get(), &t, HX_NORMAL, nullptr), HX_SUCCESS);
  ASSERT_EQ(HalyxF(split.mem(), p.T / 2, ys.get(), &t, HX_NORMAL, nullptr), HX_SUCCESS);
  ASSERT_EQ(HalyxGetAdjY(split.mem(), t * 0.99, yi.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxF(split.mem(), p.T, ys.get(), &t, HX_NORMAL, nullptr), HX_SUCCESS);
  EXPECT_EQ(At(ys.get(), 0), At(yw.get(), 0));
  EXPECT_EQ(At(ys.get(), 1), At(yw.get(), 1));
}

}  // namespace
