/*
 * Gradients by the adjoint method: the gradient of c^T y(T) with respect
 * to y(0) is the backward solution at t = 0. Checked against the exact
 * gradient of a problem with a known solution and against central
 * differences of tight forward solutions of Robertson's problem, for
 * both interpolations, the backward correctors and checkpoint spacings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/hx_adjoint.h"

using namespace hxtest;

namespace {

struct GradientCase {
  const char *name;
  bool robertson;
  AdjointSetup setup;
  realtype relTol;  /* largest relative error of a gradient component */
  realtype T = 0.0; /* final time of the forward pass; 0: the problem's own */
};

const GradientCase GRADIENT_CASES[] = {
    {"DeclineHermiteBdfDense", false,
     {HX_HERMITE, 10, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2}, 1e-5},
    {"DeclinePolynomialAdamsFunctional", false,
     {HX_POLYNOMIAL, 7, HX_ADAMS, HX_ADAMS, SolverB::Functional, 1e-8, 1e-2}, 1e-5},
    {"DeclineHermiteEveryStepBand", false,
     {HX_HERMITE, 1, HX_ADAMS, HX_BDF, SolverB::Band, 1e-8, 1e-2}, 1e-5},
    {"DeclinePolynomialBandUserJac", false,
     {HX_POLYNOMIAL, 3, HX_BDF, HX_BDF, SolverB::BandUserJac, 1e-8, 1e-2}, 1e-5},
    {"RobertsonHermiteDenseUserJac", true,
     {HX_HERMITE, 50, HX_BDF, HX_BDF, SolverB::DenseUserJac, 1e-8, 1e-6}, 1e-4},
    {"RobertsonPolynomialBand", true,
     {HX_POLYNOMIAL, 20, HX_BDF, HX_BDF, SolverB::Band, 1e-8, 1e-6}, 1e-4},
    {"RobertsonPolynomialOneInterval", true,
     {HX_POLYNOMIAL, 5000, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-6}, 1e-4},
    {"DeclineHermiteTowardNegativeTime", false,
     {HX_HERMITE, 6, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2}, 1e-5, -0.4},
    {"DeclinePolynomialTowardNegativeTime", false,
     {HX_POLYNOMIAL, 6, HX_ADAMS, HX_ADAMS, SolverB::Functional, 1e-8, 1e-2}, 1e-5, -0.4},
};

class AdjointGradientTest : public ::testing::TestWithParam<GradientCase> {};

TEST_P(AdjointGradientTest, MatchesReferenceGradient) {
  const GradientCase &c = GetParam();
  AdjointProblem p = c.robertson ? RobertsonAdjoint() : Decline();
  if (c.T != 0.0) p.T = c.T;
  const std::vector<realtype> expected =
      c.robertson ? FiniteDifferenceGradient(p, 1e-6) : DeclineGradient(p);
  int ncheck = -1;
  const std::vector<realtype> grad = AdjointGradient(p, c.setup, &ncheck);
  ASSERT_EQ(grad.size(), expected.size());
  realtype scale = 0.0;
  for (realtype e : expected) scale = std::max(scale, std::fabs(e));
  for (size_t i = 0; i < grad.size(); i++)
    EXPECT_NEAR(grad[i], expected[i], c.relTol * scale) << "component " << i;
  EXPECT_GE(ncheck, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjointGradientTest, ::testing::ValuesIn(GRADIENT_CASES),
                         [](const ::testing::TestParamInfo<GradientCase> &info) {
                           return std::string(info.param.name);
                         });

/* The backward Jacobian is the user's where one is set, and difference
 * quotients (rhs calls of the solver) otherwise. */
struct JacobianCase {
  const char *name;
  SolverB solver;
  bool user;
};

const JacobianCase JACOBIAN_CASES[] = {{"DenseDQ", SolverB::Dense, false},
                                       {"DenseUser", SolverB::DenseUserJac, true},
                                       {"BandDQ", SolverB::Band, false},
                                       {"BandUser", SolverB::BandUserJac, true}};

class AdjointJacobianTest : public ::testing::TestWithParam<JacobianCase> {};

TEST_P(AdjointJacobianTest, UsesTheChosenJacobian) {
  const JacobianCase &c = GetParam();
  const AdjointProblem p = RobertsonAdjoint();
  AdjointRun run(p, {HX_HERMITE, 30, HX_BDF, HX_BDF, c.solver, 1e-6, 1e-6});
  ASSERT_GE(run.Forward(nullptr), 0);
  const int which = run.AddBackward(p.T, p.c);
  ASSERT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_SUCCESS);
  void *bmem = HalyxGetAdjHalyxBmem(run.mem(), which);
  ASSERT_NE(bmem, nullptr);
  long nje = 0, nfeDQ = -1;
  ASSERT_EQ(HXDlsGetNumJacEvals(bmem, &nje), HXDLS_SUCCESS);
  ASSERT_EQ(HXDlsGetNumRhsEvals(bmem, &nfeDQ), HXDLS_SUCCESS);
  EXPECT_GT(nje, 0);
  if (c.user) {
    EXPECT_EQ(nfeDQ, 0);
  } else {
    EXPECT_GE(nfeDQ, nje);
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, AdjointJacobianTest, ::testing::ValuesIn(JACOBIAN_CASES),
                         [](const ::testing::TestParamInfo<JacobianCase> &info) {
                           return std::string(info.param.name);
                         });

/* Two backward problems over one forward pass, the second starting at
 * T/2: it is left alone in the intervals after its start, and each gives
 * the gradient of its own functional at its own final time. */
TEST(AdjointTwoProblems, EachGivesItsOwnGradient) {
  AdjointProblem p = Decline();
  const AdjointSetup s{HX_HERMITE, 8, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2};
  AdjointRun run(p, s);
  int ncheck = 0;
  ASSERT_GE(run.Forward(&ncheck), 0);
  ASSERT_GT(ncheck, 2);
  const int first = run.AddBackward(p.T, {1.0, 1.0});
  const int second = run.AddBackward(p.T / 2, {1.0, 0.0});
  ASSERT_EQ(first, 0);
  ASSERT_EQ(second, 1);
  ASSERT_GE(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);

  Vec yB = NewVec(2);
  realtype t = -1.0;
  ASSERT_EQ(HalyxGetB(run.mem(), first, &t, yB.get()), HX_SUCCESS);
  EXPECT_EQ(t, 0.0);
  const std::vector<realtype> g1 = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g1[0], 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), g1[1], 1e-6);

  /* d y1(T/2) / d(a, b) = (1 / (1 + a T/2)^2, 0). */
  ASSERT_EQ(HalyxGetB(run.mem(), second, &t, yB.get()), HX_SUCCESS);
  EXPECT_EQ(t, 0.0);
  const realtype d = 1.0 + p.y0[0] * p.T / 2;
  EXPECT_NEAR(At(yB.get(), 0), 1.0 / (d * d), 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), 0.0, 1e-9);
}

/* Stepping backward one step at a time reaches t = 0 through every
 * interval and ends at the same gradient as a single HX_NORMAL call. */
TEST(AdjointOneStep, ReachesTheSameGradient) {
  const AdjointProblem p = Decline();
  const AdjointSetup s{HX_POLYNOMIAL, 4, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2};
  AdjointRun run(p, s);
  ASSERT_GE(run.Forward(nullptr), 0);
  const int which = run.AddBackward(p.T, p.c);
  Vec yB = NewVec(2);
  realtype t = p.T, tprev = p.T;
  for (int calls = 0; calls < 100000 && t > 0.0; calls++) {
    ASSERT_GE(HalyxB(run.mem(), 0.0, HX_ONE_STEP), 0);
    ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
    ASSERT_LE(t, tprev);
    tprev = t;
  }
  EXPECT_EQ(t, 0.0);
  const std::vector<realtype> g = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g[0], 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), g[1], 1e-6);
}

/* The interpolated forward state agrees with the exact solution inside
 * the newest interval, and reproduces the stored points. */
class AdjointInterpolationTest : public ::testing::TestWithParam<int> {};

TEST_P(AdjointInterpolationTest, FollowsTheExactSolution) {
  const AdjointProblem p = Decline();
  const AdjointSetup s{GetParam(), 1000, HX_BDF, HX_BDF, SolverB::Dense, 1e-9, 1e-2};
  AdjointRun run(p, s);
  ASSERT_GE(run.Forward(nullptr), 0);
  Vec y = NewVec(2);
  const realtype a = p.y0[0], b = p.y0[1];
  for (realtype t = p.T; t >= 0.0; t -= 0.01) {
    ASSERT_EQ(HalyxGetAdjY(run.mem(), t, y.get()), HX_SUCCESS) << t;
    EXPECT_NEAR(At(y.get(), 0), a / (1 + a * t), 1e-6) << t;
    EXPECT_NEAR(At(y.get(), 1), b / (1 + a * t), 1e-6) << t;
  }
  /* At t = 0 the stored initial value comes back exactly. */
  ASSERT_EQ(HalyxGetAdjY(run.mem(), 0.0, y.get()), HX_SUCCESS);
  EXPECT_EQ(At(y.get(), 0), a);
  EXPECT_EQ(At(y.get(), 1), b);
  /* Before the first point there are no data. */
  EXPECT_EQ(HalyxGetAdjY(run.mem(), -0.1, y.get()), HX_GETY_BADT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdjointInterpolationTest,
                         ::testing::Values(HX_HERMITE, HX_POLYNOMIAL),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == HX_HERMITE ? "Hermite"
                                                                       : "Polynomial");
                         });

}  // namespace

namespace {

/* The Hermite interpolant matches the stored values and derivatives at
 * both ends of every interval: one-sided differences of the interpolated
 * state next to each stored point give the stored derivative. */
TEST(AdjointHermite, MatchesStoredDerivativesAtBothEnds) {
  const AdjointProblem p = Decline();
  const AdjointSetup s{HX_HERMITE, 1000, HX_BDF, HX_BDF, SolverB::Dense, 1e-4, 1e-2};
  AdjointRun run(p, s);
  ASSERT_GE(run.Forward(nullptr), 0);
  Vec y0 = NewVec(2), yd0 = NewVec(2), y1 = NewVec(2), yd1 = NewVec(2), yi = NewVec(2);
  realtype t0 = 0.0, t1 = 0.0;
  ASSERT_EQ(HalyxGetAdjDataPointHermite(run.mem(), 0, &t0, y0.get(), yd0.get()), HX_SUCCESS);
  /* One-sided slope of the interpolant at t from t + eps, against yd. */
  auto expectSlope = [&](realtype t, realtype eps, N_Vector ystored, N_Vector yd) {
    ASSERT_EQ(HalyxGetAdjY(run.mem(), t + eps, yi.get()), HX_SUCCESS);
    for (long k = 0; k < 2; k++) {
      const realtype slope = (At(yi.get(), k) - At(ystored, k)) / eps;
      EXPECT_NEAR(slope, At(yd, k), 1e-4 * std::fabs(At(yd, k)) + 1e-8) << "at t = " << t;
    }
  };
  int intervals = 0;
  for (int i = 1; HalyxGetAdjDataPointHermite(run.mem(), i, &t1, y1.get(), yd1.get()) == 0;
       i++, intervals++) {
    const realtype eps = 1e-6 * (t1 - t0);
    ASSERT_EQ(HalyxGetAdjY(run.mem(), t1, yi.get()), HX_SUCCESS);
    for (long k = 0; k < 2; k++) EXPECT_NEAR(At(yi.get(), k), At(y1.get(), k), 1e-12);
    expectSlope(t0, eps, y0.get(), yd0.get());
    expectSlope(t1, -eps, y1.get(), yd1.get());
    t0 = t1;
    N_VScale(1.0, y1.get(), y0.get());
    N_VScale(1.0, yd1.get(), yd0.get());
  }
  EXPECT_GT(intervals, 5);
}

}  // namespace
