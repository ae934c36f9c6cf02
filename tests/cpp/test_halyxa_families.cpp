/*
 * Checkpoints keep every history that steers the forward steps or that
 * backward problems read: the sensitivities, and the quadratures and
 * quadrature sensitivities under error control. The re-integration of an
 * interval from its checkpoint then takes exactly the steps of the
 * forward pass; from stale sensitivity or quadrature histories it would
 * choose other step sizes. Backward problems and integrands that read
 * the interpolated sensitivities.
 */
#include <gtest/gtest.h>

#include <vector>

#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_sens.h"
#include "support/hx_adjoint.h"

using namespace hxtest;

namespace {

/* Decline's sensitivities to y(0): s_i' = J(y) s_i. */
int DeclineSens(int ns, realtype, N_Vector y, N_Vector, N_Vector *yS, N_Vector *ySdot, void *,
                N_Vector, N_Vector) {
  const realtype y1 = NV_Ith_S(y, 0), y2 = NV_Ith_S(y, 1);
  for (int i = 0; i < ns; i++) {
    const realtype s1 = NV_Ith_S(yS[i], 0), s2 = NV_Ith_S(yS[i], 1);
    NV_Ith_S(ySdot[i], 0) = -2.0 * y1 * s1;
    NV_Ith_S(ySdot[i], 1) = -y2 * s1 - y1 * s2;
  }
  return 0;
}

int DeclineQuad(realtype, N_Vector y, N_Vector yQdot, void *) {
  NV_Ith_S(yQdot, 0) = NV_Ith_S(y, 0) * NV_Ith_S(y, 1);
  return 0;
}

struct FamilyCase {
  const char *name;
  bool sens;
  bool quad;
};

const FamilyCase FAMILY_CASES[] = {
    {"Sensitivities", true, false},
    {"ControlledQuadrature", false, true},
    {"Both", true, true},
};

class CheckpointFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

/* The times and states of the data points of the current interval. */
void ExpectPointsOfSteps(void *mem, const std::vector<realtype> &times, size_t first) {
  Vec y = NewVec(2);
  realtype t = 0.0;
  size_t count = 0;
  for (int i = 0; HalyxGetAdjDataPointHermite(mem, i, &t, y.get(), nullptr) == HX_SUCCESS; i++) {
    ASSERT_LT(first + i, times.size());
    EXPECT_EQ(t, times[first + i]) << "point " << i << " of the interval from step " << first;
    count++;
  }
  EXPECT_GT(count, 1u);
}

TEST_P(CheckpointFamilyTest, ReintegrationRepeatsTheForwardSteps) {
  const FamilyCase &c = GetParam();
  const AdjointProblem p = Decline();
  constexpr long Nd = 5;
  AdjointRun run(p, {HX_HERMITE, Nd, HX_BDF, HX_BDF, SolverB::Dense, 1e-6, 1e-2});
  void *mem = run.mem();
  Vec s0 = MakeVec({1.0, 0.0}), s1 = MakeVec({0.0, 1.0});
  N_Vector yS0[2] = {s0.get(), s1.get()};
  if (c.sens) {
    realtype atolS[2] = {1e-8, 1e-8};
    ASSERT_EQ(HalyxSensInit(mem, 2, HX_STAGGERED, DeclineSens, yS0), HX_SUCCESS);
    ASSERT_EQ(HalyxSensSStolerances(mem, 1e-6, atolS), HX_SUCCESS);
    ASSERT_EQ(HalyxSetSensErrCon(mem, 1), HX_SUCCESS);
  }
  Vec q0 = MakeVec({0.0});
  if (c.quad) {
    ASSERT_EQ(HalyxQuadInit(mem, DeclineQuad, q0.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxQuadSStolerances(mem, 1e-7, 1e-12), HX_SUCCESS);
    ASSERT_EQ(HalyxSetQuadErrCon(mem, 1), HX_SUCCESS);
  }
  /* The forward pass step by step, keeping the time of every step. */
  std::vector<realtype> times{0.0};
  Vec y = NewVec(2);
  realtype t = 0.0;
  while (t < p.T) {
    int ncheck;
    ASSERT_GE(HalyxF(mem, p.T, y.get(), &t, HX_ONE_STEP, &ncheck), 0);
    times.push_back(t);
  }
  ASSERT_GT(times.size(), 4 * Nd);
  const int which = run.AddBackward(p.T, p.c);
  ASSERT_GE(which, 0);

  /* Into the interval of the third checkpoint after the initial one,
   * then into the initial interval: both re-integrated. */
  ASSERT_GE(HalyxB(mem, times[3 * Nd + 2], HX_NORMAL), 0);
  ExpectPointsOfSteps(mem, times, 3 * Nd);
  ASSERT_GE(HalyxB(mem, 0.0, HX_NORMAL), 0);
  ExpectPointsOfSteps(mem, times, 0);

  /* The gradient is right as well. */
  Vec yB = NewVec(2);
  ASSERT_EQ(HalyxGetB(mem, which, &t, yB.get()), HX_SUCCESS);
  const std::vector<realtype> g = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g[0], 1e-4);
  EXPECT_NEAR(At(yB.get(), 1), g[1], 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Families, CheckpointFamilyTest, ::testing::ValuesIn(FAMILY_CASES),
                         [](const ::testing::TestParamInfo<FamilyCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

/* Backward problems that read the forward sensitivities s_i = dy/dy0_i
 * of Decline. With lambda the adjoint of c^T y(T), lambda^T s_i is
 * constant in time and equals the gradient component g_i; so
 *   mu' = lambda^T s_0, mu(T) = 0            ends at mu(0) = -T g_0, and
 *   qB' = (lambda^T s_0, lambda^T s_1), 0    ends at qB(0) = -T g. */
int LambdaMuRhs(realtype, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yBdot, void *) {
  const realtype y1 = NV_Ith_S(y, 0), y2 = NV_Ith_S(y, 1);
  const realtype l1 = NV_Ith_S(yB, 0), l2 = NV_Ith_S(yB, 1);
  /* -J^T lambda with J = [-2 y1, 0; -y2, -y1]. */
  NV_Ith_S(yBdot, 0) = 2.0 * y1 * l1 + y2 * l2;
  NV_Ith_S(yBdot, 1) = y1 * l2;
  NV_Ith_S(yBdot, 2) = l1 * NV_Ith_S(yS[0], 0) + l2 * NV_Ith_S(yS[0], 1);
  return 0;
}

int LambdaTimesS(realtype, N_Vector, N_Vector *yS, N_Vector yB, N_Vector qBdot, void *) {
  for (int i = 0; i < 2; i++)
    NV_Ith_S(qBdot, i) = NV_Ith_S(yB, 0) * NV_Ith_S(yS[i], 0) + NV_Ith_S(yB, 1) * NV_Ith_S(yS[i], 1);
  return 0;
}

/* The forward pass of Decline with its two sensitivities. */
void ForwardWithSensitivities(AdjointRun &run, bool store) {
  void *mem = run.mem();
  Vec s0 = MakeVec({1.0, 0.0}), s1 = MakeVec({0.0, 1.0});
  N_Vector yS0[2] = {s0.get(), s1.get()};
  realtype atolS[2] = {1e-10, 1e-10};
  ASSERT_EQ(HalyxSensInit(mem, 2, HX_STAGGERED, DeclineSens, yS0), HX_SUCCESS);
  ASSERT_EQ(HalyxSensSStolerances(mem, 1e-8, atolS), HX_SUCCESS);
  if (!store) {
    ASSERT_EQ(HalyxSetAdjNoSensi(mem), HX_SUCCESS);
  }
  ASSERT_GE(run.Forward(nullptr), 0);
}

/* The backward problem [lambda; mu] from (c, 0) at T with its quadrature;
 * its index. */
int SensDependentBackward(AdjointRun &run, const AdjointProblem &p) {
  void *mem = run.mem();
  int which = -1;
  EXPECT_EQ(HalyxCreateB(mem, HX_BDF, HX_NEWTON, &which), HX_SUCCESS);
  Vec yB0 = MakeVec({p.c[0], p.c[1], 0.0});
  Vec q0 = MakeVec({0.0, 0.0});
  EXPECT_EQ(HalyxInitBS(mem, which, LambdaMuRhs, p.T, yB0.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSStolerancesB(mem, which, 1e-9, 1e-11), HX_SUCCESS);
  EXPECT_EQ(HXDenseB(mem, which, 3), HXDLS_SUCCESS);
  EXPECT_EQ(HalyxQuadInitBS(mem, which, LambdaTimesS, q0.get()), HX_SUCCESS);
  return which;
}

class SensDependentTest : public ::testing::TestWithParam<int> {};

TEST_P(SensDependentTest, ReadsTheInterpolatedSensitivities) {
  const AdjointProblem p = Decline();
  AdjointRun run(p, {GetParam(), 8, HX_BDF, HX_BDF, SolverB::Dense, 1e-9, 1e-2});
  ForwardWithSensitivities(run, true);
  const int which = SensDependentBackward(run, p);
  ASSERT_GE(HalyxB(run.mem(), 0.0, HX_NORMAL), 0);
  Vec yB = NewVec(3), q = NewVec(2);
  realtype t;
  ASSERT_EQ(HalyxGetB(run.mem(), which, &t, yB.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxGetQuadB(run.mem(), which, &t, q.get()), HX_SUCCESS);
  const std::vector<realtype> g = DeclineGradient(p);
  EXPECT_NEAR(At(yB.get(), 0), g[0], 1e-6);
  EXPECT_NEAR(At(yB.get(), 1), g[1], 1e-6);
  EXPECT_NEAR(At(yB.get(), 2), -p.T * g[0], 1e-5);
  EXPECT_NEAR(At(q.get(), 0), -p.T * g[0], 1e-5);
  EXPECT_NEAR(At(q.get(), 1), -p.T * g[1], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SensDependentTest, ::testing::Values(HX_HERMITE, HX_POLYNOMIAL),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::string(info.param == HX_HERMITE ? "Hermite"
                                                                       : "Polynomial");
                         });

/* Without stored sensitivities (switched off, or a forward pass without
 * any) such a problem is refused by the backward solve. */
TEST(SensDependent, RefusedWithoutStoredSensitivities) {
  const AdjointProblem p = Decline();
  for (const bool sens : {true, false}) {
    AdjointRun run(p, {HX_HERMITE, 8, HX_BDF, HX_BDF, SolverB::Dense, 1e-8, 1e-2});
    if (sens) {
      ForwardWithSensitivities(run, false);
    } else {
      ASSERT_GE(run.Forward(nullptr), 0);
    }
    SensDependentBackward(run, p);
    run.log().Clear();
    EXPECT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_ILL_INPUT);
    const std::vector<Report> errors = run.log().Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().module, "HALYXA");
    EXPECT_EQ(errors.back().function, "HalyxB");
    EXPECT_EQ(errors.back().message,
              "At least one backward problem requires sensitivities, but they were not stored "
              "for interpolation.");
  }
}

}  // namespace
