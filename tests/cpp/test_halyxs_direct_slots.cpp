// The dense and band solvers seen from the integrator's side of the
// linear-solver slots, with the step data set by hand: when a saved
// Jacobian is reused, how a solve corrects for a changed gamma, and the
// difference-quotient Jacobians themselves (their accuracy, their
// increments, the grouping of band columns, and what they leave behind when
// the right-hand side fails).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../../src/halyxs/halyxs_direct_impl.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_problems.h"
#include "support/hx_test_util.h"
#include "quandris/quandris_direct.h"

namespace {

using Values = std::vector<double>;

using VecPtr = hxtest::Vec;

using MatPtr = hxtest::Mat;

// What the right-hand sides and Jacobians see through the user data.
struct Calls {
  long rhs = 0;
  long jac = 0;
  long failAtRhsCall = 0;        // > 0: that call returns 1
  std::vector<Values> rhsInputs; // y of every rhs call
  std::vector<double> rhsTimes;  // t of every rhs call (relaxRhs only)
};

int recordCall(N_Vector y, void *data) {
  Calls *calls = static_cast<Calls *>(data);
  calls->rhs++;
  calls->rhsInputs.emplace_back(NV_DATA_S(y), NV_DATA_S(y) + NV_LENGTH_S(y));
  return (calls->rhs == calls->failAtRhsCall) ? 1 : 0;
}

// y_i' = -(i + 1) (y_i - 1): diagonal, at rest at y = 1.
int relaxRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  for (long i = 0; i < NV_LENGTH_S(y); i++)
    NV_Ith_S(ydot, i) = -(i + 1.0) * (NV_Ith_S(y, i) - 1.0);
  static_cast<Calls *>(data)->rhsTimes.push_back(t);
  return recordCall(y, data);
}

double relaxDiagonal(long j) { return -(j + 1.0); }

int relaxDenseJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                  N_Vector, N_Vector, N_Vector) {
  for (long j = 0; j < N; j++) DENSE_ELEM(J, j, j) = relaxDiagonal(j);
  static_cast<Calls *>(data)->jac++;
  return 0;
}

int relaxBandJac(long int N, long int mu, long int ml, realtype t, N_Vector y, N_Vector fy,
                 DlsMat J, void *data, N_Vector, N_Vector, N_Vector) {
  for (long j = 0; j < N; j++) BAND_ELEM(J, j, j) = relaxDiagonal(j);
  static_cast<Calls *>(data)->jac++;
  return 0;
}

// Robertson kinetics, quadratic, with its exact Jacobian.
int robertsonRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  hxtest::RobertsonDerivative(NV_DATA_S(y), NV_DATA_S(ydot));
  return recordCall(y, data);
}

// Second differences with zero ends, scaled by (N + 1)^2: tridiagonal.
int heatRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const long N = NV_LENGTH_S(y);
  const double c = (N + 1.0) * (N + 1.0);
  const double *u = NV_DATA_S(y);
  for (long i = 0; i < N; i++) {
    const double left = (i > 0) ? u[i - 1] : 0.0;
    const double right = (i < N - 1) ? u[i + 1] : 0.0;
    NV_Ith_S(ydot, i) = c * (left - 2.0 * u[i] + right);
  }
  return recordCall(y, data);
}

double heatJacobian(long N, long i, long j) {
  const double c = (N + 1.0) * (N + 1.0);
  if (i == j) return -2.0 * c;
  return (i == j + 1 || j == i + 1) ? c : 0.0;
}

enum class Kind { Dense, Band };

// An integrator memory with a direct solver attached and initialized, and
// the step data that the solver reads set by hand.
struct SlotRig {
  HalyxMem m;
  Calls calls;
  VecPtr y0;
  VecPtr yout; // the caller's output vector, a work vector during a step

  SlotRig(HXRhsFn f, const Values &y, int lmm, Kind kind, long mu = 0, long ml = 0)
      : y0(hxtest::MakeVec(y)), yout(hxtest::MakeVec(y))
  {
    const long N = static_cast<long>(y.size());
    m = static_cast<HalyxMem>(HalyxCreate(lmm, HX_NEWTON));
    HalyxInit(m, f, 0.0, y0.get());
    HalyxSStolerances(m, 1e-5, 1e-9);
    HalyxSetUserData(m, &calls);
    EXPECT_EQ(kind == Kind::Dense ? HXDense(m, N) : HXBand(m, N, mu, ml), HXDLS_SUCCESS);
    // Weights 1 / (rtol |y_i| + atol) as the driver sets them, and the step
    // data of a BDF step.
    for (long i = 0; i < N; i++) NV_Ith_S(m->hx_ewt, i) = 1.0 / (1e-5 * std::fabs(y[i]) + 1e-9);
    m->hx_y = yout.get();
    m->hx_h = 1.0e-3;
    m->hx_gamma = m->hx_gammap = 1.0e-3;
    m->hx_gamrat = 1.0;
    EXPECT_EQ(m->hx_linit(m), 0);
  }
  ~SlotRig()
  {
    void *mem = m;
    HalyxFree(&mem);
  }

  HXDlsMem solver() const { return static_cast<HXDlsMem>(m->hx_lmem); }

  // The exact Jacobian of relaxRhs, in the form the attached solver takes.
  void useRelaxJacobian(Kind kind)
  {
    if (kind == Kind::Dense)
      HXDlsSetDenseJacFn(m, relaxDenseJac);
    else
      HXDlsSetBandJacFn(m, relaxBandJac);
  }

  // fy = f(t, y) as the corrector leaves it for a Jacobian, then a clean
  // call record, so that only the Jacobian's own calls are seen.
  void baseValues(double t, N_Vector y, N_Vector fy)
  {
    m->hx_f(t, y, fy, m->hx_user_data);
    calls = Calls();
  }

  // Calls the setup slot as the corrector does; returns its result and
  // the value it gave jcur.
  int setup(int convfail, int *jcur)
  {
    m->hx_f(m->hx_tn, m->hx_zn[0], m->hx_ftemp, m->hx_user_data);
    *jcur = -1;
    return m->hx_lsetup(m, convfail, m->hx_zn[0], m->hx_ftemp, jcur, m->hx_acor, m->hx_y,
                        m->hx_tempv);
  }
};

// Test names of a table case crossed with the solver kind.
template <typename Info> std::string caseAndKindName(const Info &info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == Kind::Dense ? "Dense" : "Band");
}

// ---------------------------------------------------------------------------
// Reuse of the saved Jacobian.

struct ReuseCase {
  const char *name;
  long nst;        // step count at the second setup (the first was at 0)
  int convfail;
  double gammaRatio; // gamma / gammap at the second setup
  int expectJcur;
};
void PrintTo(const ReuseCase &c, std::ostream *os) { *os << c.name; }

class JacobianReuse : public ::testing::TestWithParam<std::tuple<ReuseCase, Kind>> {};

TEST_P(JacobianReuse, FollowsAgeConvergenceHintAndGammaChange) {
  const ReuseCase &c = std::get<0>(GetParam());
  const Kind kind = std::get<1>(GetParam());
  SlotRig rig(relaxRhs, Values(5, 2.0), HX_BDF, kind, 1, 1);
  rig.useRelaxJacobian(kind);

  int jcur;
  rig.m->hx_nst = 0;
  ASSERT_EQ(rig.setup(HX_CONVFAIL_NONE, &jcur), 0);
  EXPECT_EQ(jcur, 1); // nothing saved yet
  EXPECT_EQ(rig.solver()->d_nstlj, 0);

  rig.m->hx_nst = c.nst;
  rig.m->hx_gamma = c.gammaRatio * rig.m->hx_gammap;
  ASSERT_EQ(rig.setup(c.convfail, &jcur), 0);
  EXPECT_EQ(jcur, c.expectJcur);
  EXPECT_EQ(rig.calls.jac, 1 + c.expectJcur);
  EXPECT_EQ(rig.solver()->d_nje, 1 + c.expectJcur);
  EXPECT_EQ(rig.solver()->d_nstlj, c.expectJcur ? c.nst : 0);

  // Reused or not, M is I - gamma J for the current gamma: a solve of
  // M x = b gives x_i = b_i / (1 + gamma (i + 1)).
  rig.m->hx_gamrat = 1.0;
  VecPtr b = hxtest::MakeVec(Values(5, 1.0));
  ASSERT_EQ(rig.m->hx_lsolve(rig.m, b.get(), rig.m->hx_ewt, rig.m->hx_y, rig.m->hx_ftemp), 0);
  for (long i = 0; i < 5; i++)
    EXPECT_NEAR(NV_Ith_S(b.get(), i), 1.0 / (1.0 - rig.m->hx_gamma * relaxDiagonal(i)), 1e-14);
}

const ReuseCase REUSE_CASES[] = {
    {"FreshEnoughIsReused", 10, HX_CONVFAIL_NONE, 1.0, 0},
    {"FiftyStepsOldIsStillReused", 50, HX_CONVFAIL_NONE, 1.0, 0},
    {"FiftyOneStepsOldIsRenewed", 51, HX_CONVFAIL_NONE, 1.0, 1},
    {"BadJacobianWithSmallGammaChangeIsRenewed", 10, HX_CONVFAIL_BAD_J, 1.1, 1},
    {"BadJacobianWithLargeGammaChangeIsReused", 10, HX_CONVFAIL_BAD_J, 1.25, 0},
    {"BadJacobianWithLargeGammaDecreaseIsReused", 10, HX_CONVFAIL_BAD_J, 0.75, 0},
    {"OtherFailureIsRenewed", 10, HX_CONVFAIL_OTHER, 1.0, 1},
    {"OtherFailureIsRenewedDespiteGammaChange", 10, HX_CONVFAIL_OTHER, 1.5, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, JacobianReuse,
                         ::testing::Combine(::testing::ValuesIn(REUSE_CASES),
                                            ::testing::Values(Kind::Dense, Kind::Band)),
                         [](const auto &info) { return caseAndKindName(info); });

TEST(JacobianReuse, FirstSetupEvaluatesWhateverTheHint) {
  for (int convfail : {HX_CONVFAIL_NONE, HX_CONVFAIL_BAD_J, HX_CONVFAIL_OTHER}) {
    SlotRig rig(relaxRhs, Values(3, 2.0), HX_BDF, Kind::Dense);
    int jcur;
    rig.m->hx_gamma = 1.5 * rig.m->hx_gammap;
    ASSERT_EQ(rig.setup(convfail, &jcur), 0);
    EXPECT_EQ(jcur, 1) << "convfail " << convfail;
  }
}

// A step size that overflowed makes gamma and gammap infinite and their
// ratio NaN. Reusing the Jacobian then left jcur 0 after every setup, and
// the Newton iteration retried the same failure for ever.
TEST(JacobianReuse, BadJacobianIsRenewedWhenTheGammaRatioIsNaN) {
  for (Kind kind : {Kind::Dense, Kind::Band}) {
    SlotRig rig(relaxRhs, Values(3, 2.0), HX_BDF, kind, 1, 1);
    rig.useRelaxJacobian(kind);
    int jcur;
    rig.m->hx_nst = 0;
    ASSERT_EQ(rig.setup(HX_CONVFAIL_NONE, &jcur), 0);
    rig.m->hx_nst = 10;
    rig.m->hx_gamma = rig.m->hx_gammap = INFINITY;
    rig.setup(HX_CONVFAIL_BAD_J, &jcur);  // M = I - gamma J may have no LU factors
    EXPECT_EQ(jcur, 1);
    EXPECT_EQ(rig.calls.jac, 2);
  }
}

// ---------------------------------------------------------------------------
// The solve's correction for a gamma that changed since the setup.

struct SolveScaleCase {
  const char *name;
  int lmm;
  double gamrat;
  double factor; // expected multiple of M^-1 b
};
void PrintTo(const SolveScaleCase &c, std::ostream *os) { *os << c.name; }

class SolveScaling : public ::testing::TestWithParam<std::tuple<SolveScaleCase, Kind>> {};

TEST_P(SolveScaling, ScalesOnlyBdfSolutionsWithChangedGamma) {
  const SolveScaleCase &c = std::get<0>(GetParam());
  const Kind kind = std::get<1>(GetParam());
  SlotRig rig(relaxRhs, Values(4, 2.0), c.lmm, kind);
  rig.useRelaxJacobian(kind);
  int jcur;
  ASSERT_EQ(rig.setup(HX_CONVFAIL_NONE, &jcur), 0);
  const double gammaAtSetup = rig.m->hx_gamma;

  rig.m->hx_gamrat = c.gamrat;
  VecPtr b = hxtest::MakeVec({1.0, -2.0, 3.0, 0.5});
  const Values b0 = {1.0, -2.0, 3.0, 0.5};
  ASSERT_EQ(rig.m->hx_lsolve(rig.m, b.get(), rig.m->hx_ewt, rig.m->hx_y, rig.m->hx_ftemp), 0);
  for (long i = 0; i < 4; i++) {
    const double x = b0[i] / (1.0 - gammaAtSetup * relaxDiagonal(i));
    EXPECT_NEAR(NV_Ith_S(b.get(), i), c.factor * x, 1e-14) << "component " << i;
  }
  EXPECT_EQ(rig.solver()->d_last_flag, HXDLS_SUCCESS);
}

const SolveScaleCase SOLVE_SCALE_CASES[] = {
    {"BdfSameGamma", HX_BDF, 1.0, 1.0},
    {"BdfLargerGamma", HX_BDF, 1.5, 2.0 / 2.5},
    {"BdfSmallerGamma", HX_BDF, 0.5, 2.0 / 1.5},
    {"AdamsNeverScaled", HX_ADAMS, 1.5, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SolveScaling,
                         ::testing::Combine(::testing::ValuesIn(SOLVE_SCALE_CASES),
                                            ::testing::Values(Kind::Dense, Kind::Band)),
                         [](const auto &info) { return caseAndKindName(info); });

// ---------------------------------------------------------------------------
// Difference-quotient Jacobians.

// Largest absolute entry of the true Jacobian column j, for error scales.
template <typename Exact>
double columnScale(long N, long j, Exact exact) {
  double s = 0.0;
  for (long i = 0; i < N; i++) s = std::fmax(s, std::fabs(exact(i, j)));
  return s;
}

// The vectors a difference-quotient Jacobian takes: y, f(y) (zero until
// set) and its two work vectors.
struct DQArgs {
  VecPtr y, fy, t1, t2;

  explicit DQArgs(const Values &y0)
      : y(hxtest::MakeVec(y0)), fy(hxtest::MakeVec(Values(y0.size(), 0.0))),
        t1(hxtest::MakeVec(Values(y0.size()))), t2(hxtest::MakeVec(Values(y0.size())))
  {
  }

  int dense(HalyxMem m, DlsMat J, double t, long *nfe)
  {
    return hxDlsDenseDQJac(m, NV_LENGTH_S(y.get()), t, y.get(), fy.get(), J, nfe, t1.get(),
                           t2.get());
  }

  int band(HalyxMem m, long mu, long ml, DlsMat J, double t, long *nfe)
  {
    return hxDlsBandDQJac(m, NV_LENGTH_S(y.get()), mu, ml, t, y.get(), fy.get(), J, nfe,
                          t1.get(), t2.get());
  }
};

TEST(DenseDQJacobian, MatchesTheExactJacobianAndLeavesItsInputsAlone) {
  const Values y = {0.9, 3.0e-5, 0.1};
  SlotRig rig(robertsonRhs, y, HX_BDF, Kind::Dense);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  realtype *t2Data = N_VGetArrayPointer(a.t2.get());
  MatPtr J(NewDenseMat(3, 3));
  SetToZero(J.get());

  ASSERT_EQ(a.dense(rig.m, J.get(), 0.0, &rig.solver()->d_nfeDQ), 0);
  for (long j = 0; j < 3; j++) {
    const double scale = columnScale(3, j, [&](long r, long c) {
      return hxtest::RobertsonJacobian(y.data(), r, c);
    });
    for (long i = 0; i < 3; i++)
      EXPECT_NEAR(DENSE_ELEM(J.get(), i, j), hxtest::RobertsonJacobian(y.data(), i, j),
                  1e-6 * scale)
          << "(" << i << ", " << j << ")";
  }
  EXPECT_EQ(rig.calls.rhs, 3);
  EXPECT_EQ(rig.solver()->d_nfeDQ, 3);
  for (long i = 0; i < 3; i++) EXPECT_EQ(NV_Ith_S(a.y.get(), i), y[i]);
  EXPECT_EQ(N_VGetArrayPointer(a.t2.get()), t2Data);
}

TEST(DenseDQJacobian, FailingRhsLeavesYAndTheWindowVectorAsTheyWere) {
  const Values y = {0.9, 3.0e-5, 0.1};
  SlotRig rig(robertsonRhs, y, HX_BDF, Kind::Dense);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  rig.calls.failAtRhsCall = 2; // while column 1 is perturbed
  realtype *t2Data = N_VGetArrayPointer(a.t2.get());
  MatPtr J(NewDenseMat(3, 3));
  SetToZero(J.get());

  EXPECT_EQ(a.dense(rig.m, J.get(), 0.0, &rig.solver()->d_nfeDQ), 1);
  EXPECT_EQ(rig.calls.rhs, 2);
  EXPECT_EQ(rig.solver()->d_nfeDQ, 2); // the failed call is counted too
  for (long i = 0; i < 3; i++) EXPECT_EQ(NV_Ith_S(a.y.get(), i), y[i]);
  EXPECT_EQ(N_VGetArrayPointer(a.t2.get()), t2Data);
}

// With f(y) = 0 the increments are 1 / ewt_j: one unit of the weighted
// norm. A component at 0 gets minInc / ewt_j whatever f is.
TEST(DenseDQJacobian, IncrementsAreOneWeightedUnitWhenFIsZero) {
  const Values y(4, 1.0);
  SlotRig rig(relaxRhs, y, HX_BDF, Kind::Dense);
  DQArgs a(y); // f(y) stays zero
  MatPtr J(NewDenseMat(4, 4));
  SetToZero(J.get());
  ASSERT_EQ(a.dense(rig.m, J.get(), 0.0, &rig.solver()->d_nfeDQ), 0);
  ASSERT_EQ(rig.calls.rhsInputs.size(), 4u);
  for (long j = 0; j < 4; j++) {
    const double ewt = NV_Ith_S(rig.m->hx_ewt, j);
    EXPECT_NEAR(rig.calls.rhsInputs[j][j] - 1.0, 1.0 / ewt, 1e-9 / ewt) << "column " << j;
    EXPECT_NEAR(DENSE_ELEM(J.get(), j, j), relaxDiagonal(j), 1e-9);
  }
}

TEST(DenseDQJacobian, ZeroComponentGetsTheMinimumIncrement) {
  const Values y = {0.0, 2.0};
  SlotRig rig(relaxRhs, y, HX_BDF, Kind::Dense);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  MatPtr J(NewDenseMat(2, 2));
  SetToZero(J.get());
  ASSERT_EQ(a.dense(rig.m, J.get(), 0.0, &rig.solver()->d_nfeDQ), 0);
  // minInc = 1000 |h| uround N ||f||_wrms.
  const double fnorm = N_VWrmsNorm(a.fy.get(), rig.m->hx_ewt);
  const double minInc = 1000.0 * 1.0e-3 * UNIT_ROUNDOFF * 2.0 * fnorm;
  const double ewt0 = NV_Ith_S(rig.m->hx_ewt, 0);
  EXPECT_DOUBLE_EQ(rig.calls.rhsInputs[0][0], minInc / ewt0);
  // Component 1 is far from 0: its increment is relative.
  EXPECT_NEAR(rig.calls.rhsInputs[1][1] - 2.0, std::sqrt(UNIT_ROUNDOFF) * 2.0, 1e-15);
}

struct BandDQCase {
  const char *name;
  long N, mu, ml;
};
void PrintTo(const BandDQCase &c, std::ostream *os) { *os << c.name; }

class BandDQJacobian : public ::testing::TestWithParam<BandDQCase> {};

TEST_P(BandDQJacobian, GroupsColumnsAndFillsExactlyTheBand) {
  const BandDQCase &c = GetParam();
  Values y(c.N);
  for (long i = 0; i < c.N; i++) y[i] = 1.0 + 0.1 * i;
  SlotRig rig(heatRhs, y, HX_BDF, Kind::Band, c.mu, c.ml);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  const long smu = std::min(c.N - 1, c.mu + c.ml);
  MatPtr J(NewBandMat(c.N, c.mu, c.ml, smu));
  SetToZero(J.get());

  ASSERT_EQ(a.band(rig.m, c.mu, c.ml, J.get(), 0.0, &rig.solver()->d_nfeDQ), 0);
  const long groups = std::min(c.mu + c.ml + 1, c.N);
  EXPECT_EQ(rig.calls.rhs, groups);
  EXPECT_EQ(rig.solver()->d_nfeDQ, groups);
  const double scale = (c.N + 1.0) * (c.N + 1.0);
  for (long j = 0; j < c.N; j++)
    for (long i = std::max(0L, j - c.mu); i <= std::min(c.N - 1, j + c.ml); i++)
      EXPECT_NEAR(BAND_ELEM(J.get(), i, j), heatJacobian(c.N, i, j), 1e-6 * scale)
          << "(" << i << ", " << j << ")";
  // Rows outside the true tridiagonal band see no perturbation of their
  // group, so their quotients are exactly zero; y itself never moves.
  for (long j = 0; j < c.N; j++)
    for (long i = std::max(0L, j - c.mu); i <= std::min(c.N - 1, j + c.ml); i++)
      if (std::labs(i - j) > 1) {
        EXPECT_EQ(BAND_ELEM(J.get(), i, j), 0.0) << "(" << i << ", " << j << ")";
      }
  for (long i = 0; i < c.N; i++) EXPECT_EQ(NV_Ith_S(a.y.get(), i), y[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, BandDQJacobian,
                         ::testing::Values(BandDQCase{"Tridiagonal", 12, 1, 1},
                                           BandDQCase{"WiderUneven", 12, 3, 2},
                                           BandDQCase{"FullWidth", 5, 4, 4},
                                           BandDQCase{"BandWiderThanItNeedsToBe", 4, 3, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BandDQJacobian, DiagonalBandNeedsOneRhsCall) {
  const Values y = {1.5, 2.5, 3.5, 4.5, 5.5};
  SlotRig rig(relaxRhs, y, HX_BDF, Kind::Band, 0, 0);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  MatPtr J(NewBandMat(5, 0, 0, 0));
  SetToZero(J.get());
  ASSERT_EQ(a.band(rig.m, 0, 0, J.get(), 0.0, &rig.solver()->d_nfeDQ), 0);
  EXPECT_EQ(rig.calls.rhs, 1);
  for (long j = 0; j < 5; j++) EXPECT_NEAR(BAND_ELEM(J.get(), j, j), relaxDiagonal(j), 1e-6);
}

TEST(BandDQJacobian, FailingRhsIsPassedOnAndYStays) {
  const Values y = {1.0, 2.0, 3.0, 4.0};
  SlotRig rig(heatRhs, y, HX_BDF, Kind::Band, 1, 1);
  DQArgs a(y);
  rig.baseValues(0.0, a.y.get(), a.fy.get());
  rig.calls.failAtRhsCall = 2;
  MatPtr J(NewBandMat(4, 1, 1, 2));
  SetToZero(J.get());
  EXPECT_EQ(a.band(rig.m, 1, 1, J.get(), 0.0, &rig.solver()->d_nfeDQ), 1);
  EXPECT_EQ(rig.solver()->d_nfeDQ, 2);
  for (long i = 0; i < 4; i++) EXPECT_EQ(NV_Ith_S(a.y.get(), i), y[i]);
}

// ---------------------------------------------------------------------------
// Another kind of linear solver in the slots.

struct ForeignSolver {
  int freed = 0;
};

void foreignFree(HalyxMem m) {
  static_cast<ForeignSolver *>(m->hx_lmem)->freed++;
  m->hx_lmem = nullptr;
}

TEST(ForeignSolver, IsNeitherReadNorLeftAttachedByTheDirectInterface) {
  SlotRig rig(relaxRhs, Values(3, 2.0), HX_BDF, Kind::Dense);
  HalyxSetErrFile(rig.m, nullptr);
  ForeignSolver foreign;
  const HXLinSolSlots slots = {HX_LS_CUSTOM, nullptr, nullptr, nullptr, foreignFree};
  hxAttachLinearSolver(rig.m, &slots, &foreign);

  long value = -1;
  EXPECT_EQ(HXDlsGetNumJacEvals(rig.m, &value), HXDLS_LMEM_NULL);
  EXPECT_EQ(HXDlsSetDenseJacFn(rig.m, relaxDenseJac), HXDLS_LMEM_NULL);
  EXPECT_EQ(value, -1);

  // Attaching a direct solver releases the other one first.
  ASSERT_EQ(HXBand(rig.m, 3, 1, 1), HXDLS_SUCCESS);
  EXPECT_EQ(foreign.freed, 1);
  EXPECT_EQ(HXDlsGetNumJacEvals(rig.m, &value), HXDLS_SUCCESS);
  EXPECT_EQ(value, 0);
}

// A band preconditioner evaluates the band difference quotient at its own
// time, away from the integrator's current one: both routines must call f
// at the t they are given (the band one used to take hx_tn).
TEST(DQJacobians, CallTheRhsAtTheirTimeArgumentAndCountIntoTheGivenCounter) {
  for (Kind kind : {Kind::Dense, Kind::Band}) {
    const Values y = {1.5, 2.5, 3.5};
    SlotRig rig(relaxRhs, y, HX_BDF, kind, 1, 1);
    rig.m->hx_tn = 0.25;
    DQArgs a(y);
    rig.baseValues(7.0, a.y.get(), a.fy.get());
    MatPtr J(kind == Kind::Dense ? NewDenseMat(3, 3) : NewBandMat(3, 1, 1, 2));
    SetToZero(J.get());
    long nfe = 40;
    const int ret = (kind == Kind::Dense) ? a.dense(rig.m, J.get(), 7.0, &nfe)
                                          : a.band(rig.m, 1, 1, J.get(), 7.0, &nfe);
    ASSERT_EQ(ret, 0);
    ASSERT_EQ(rig.calls.rhsTimes.size(), 3u);
    for (double t : rig.calls.rhsTimes) EXPECT_EQ(t, 7.0);
    EXPECT_EQ(nfe, 43);
    EXPECT_EQ(rig.solver()->d_nfeDQ, 0);
  }
}

} // namespace
