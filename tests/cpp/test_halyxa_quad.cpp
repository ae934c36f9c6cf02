/*
 * Quadratures of backward problems. For y' = p f(y) the solution is
 * y(t; p) = Y(p t), so d/dp c^T y(T) at p = 1 is T c^T f(y(T)); by the
 * adjoint method it is int_0^T lambda^T f(y) dt. The backward quadrature
 * qB' = lambda^T f(y), qB(T) = 0, integrated from T to 0, ends at minus
 * that integral. Checked for both interpolations, dense and band
 * backward solvers, with and without quadrature error control.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/hx_adjoint.h"

using namespace hxtest;

namespace {

/* qBdot = yB^T f(y); user data the problem. */
int SensitivityIntegrand(realtype t, N_Vector y, N_Vector yB, N_Vector qBdot, void *problem) {
  const AdjointProblem &p = *static_cast<const AdjointProblem *>(problem);
  Vec f = NewVec(static_cast<long>(p.y0.size()));
  p.f(t, y, f.get(), p.data);
  NV_Ith_S(qBdot, 0) = N_VDotProd(yB, f.get());
  return 0;
}

int FailingIntegrand(realtype, N_Vector, N_Vector, N_Vector, void *) { return -1; }

/* T c^T f(y(T)) for Decline with c = (1, 1), negated: qB(0). */
realtype ExpectedQuadrature(const AdjointProblem &p) {
  const realtype d = 1.0 + p.y0[0] * p.T;
  const realtype y1 = p.y0[0] / d, y2 = p.y0[1] / d;
  return p.T * (y1 * y1 + y1 * y2);
}

struct QuadCase {
  const char *name;
  AdjointSetup setup;
  bool errcon;
};

const QuadCase QUAD_CASES[] = {
    {"HermiteDense", {HX_HERMITE, 10, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2}, false},
    {"PolynomialDense", {HX_POLYNOMIAL, 7, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2}, false},
    {"HermiteBandErrCon", {HX_HERMITE, 5, HX_BDF, HX_BDF, SolverB::Band, 1e-8, 1e-2}, true},
    {"PolynomialBandErrCon",
     {HX_POLYNOMIAL, 12, HX_BDF, HX_BDF, SolverB::BandUserJac, 1e-8, 1e-2}, true},
    {"PolynomialFunctional",
     {HX_POLYNOMIAL, 9, HX_ADAMS, HX_ADAMS, SolverB::Functional, 1e-8, 1e-2}, true},
};

class AdjointQuadratureTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(AdjointQuadratureTest, GivesTheParameterGradient) {
  const QuadCase &c = GetParam();
  const AdjointProblem p = Decline();
  AdjointRun run(p, c.setup);
  ASSERT_GE(run.Forward(nullptr), 0);
  const int which = run.AddBackward(p.T, p.c);
  ASSERT_GE(which, 0);
  Vec q0 = MakeVec({0.0});
  ASSERT_EQ(HalyxQuadInitB(run.mem(), which, SensitivityIntegrand, q0.get()), HX_SUCCESS);
  if (c.errcon) {
    ASSERT_EQ(HalyxSetQuadErrConB(run.mem(), which, 1), HX_SUCCESS);
    Vec atol = MakeVec({1e-10});
    ASSERT_EQ(HalyxQuadSVtolerancesB(run.mem(), which, 1e-8, atol.get()), HX_SUCCESS);
  }
  /* Before the first backward step: the initial value at tB0. */
  Vec q = NewVec(1, -1.0);
  realtype t = -1.0;
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  EXPECT_EQ(t, p.T);
  EXPECT_EQ(At(q.get(), 0), 0.0);

  ASSERT_GE(HalyxB(run.mem(), p.T / 2, HX_NORMAL), 0);
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  EXPECT_EQ(t, p.T / 2);
  const realtype half = At(q.get(), 0);
  ASSERT_GE(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  EXPECT_EQ(t, 0.0);
  const realtype expected = ExpectedQuadrature(p);
  EXPECT_NEAR(At(q.get(), 0), expected, 1e-5 * expected);
  /* Part of the integral lies on each half. */
  EXPECT_GT(half, 0.0);
  EXPECT_LT(half, At(q.get(), 0));

  void *bmem = HalyxGetAdjHalyxBmem(run.mem(), which);
  long nfQ = 0;
  ASSERT_EQ(HalyxGetQuadNumRhsEvals(bmem, &nfQ), HX_SUCCESS);
  EXPECT_GT(nfQ, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjointQuadratureTest, ::testing::ValuesIn(QUAD_CASES),
                         [](const ::testing::TestParamInfo<QuadCase> &info) {
                           return std::string(info.param.name);
                         });

/* A re-initialized backward problem restarts its quadrature from the new
 * value and integrates it again to the same increment. */
TEST(AdjointQuadrature, ReInitializedProblemIntegratesAgain) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, {HX_HERMITE, 10, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2});
  ASSERT_GE(run.Forward(nullptr), 0);
  const int which = run.AddBackward(p.T, p.c);
  Vec q0 = MakeVec({0.0});
  ASSERT_EQ(HalyxQuadInitB(run.mem(), which, SensitivityIntegrand, q0.get()), HX_SUCCESS);
  ASSERT_GE(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);
  Vec q = NewVec(1);
  realtype t;
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  const realtype first = At(q.get(), 0);

  Vec yB0 = MakeVec(p.c);
  Vec q1 = MakeVec({1.0});
  ASSERT_EQ(HalyxReInitB(run.mem(), which, p.T, yB0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxQuadReInitB(run.mem(), which, q1.get()), HX_SUCCESS);
  ASSERT_GE(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  EXPECT_NEAR(At(q.get(), 0), 1.0 + first, 1e-8);
}

/* An integrand that fails unrecoverably ends the backward solve with a
 * failure; the other problem of the pass is not the one reported. */
TEST(AdjointQuadrature, FailingIntegrandFailsTheBackwardSolve) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, {HX_HERMITE, 10, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2});
  ASSERT_GE(run.Forward(nullptr), 0);
  const int good = run.AddBackward(p.T, p.c);
  const int bad = run.AddBackward(p.T, p.c);
  Vec q0 = MakeVec({0.0});
  ASSERT_EQ(HalyxQuadInitB(run.mem(), good, SensitivityIntegrand, q0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxQuadInitB(run.mem(), bad, FailingIntegrand, q0.get()), HX_SUCCESS);
  run.log().Clear();
  EXPECT_LT(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);
  const std::vector<Report> errors = run.log().Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().message, "Error occured while integrating backward problem # 1");
}

}  // namespace
