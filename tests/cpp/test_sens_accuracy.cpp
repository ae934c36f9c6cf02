/*
 * Forward sensitivities against independent references: the exact
 * sensitivity of y' = -p y for every corrector and both iterations, and
 * Robertson's three rate constants against central differences of
 * tight-tolerance solutions, over one table of correctors, right-hand
 * sides and error control, with scaled parameters and a parameter subset,
 * and for every corrector under the Newton set-up options of a cheap
 * Jacobian; quadrature sensitivities against differences of the
 * quadrature.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "halyxs/halyxs_direct.h"
#include "support/hx_sens.h"

using namespace hxtest;

namespace {

// Names become part of the generated test names, where GoogleTest accepts only letters, digits and
// underscores. A value other than the first two reads as "Staggered1".
const char *IsmName(int ism) {
  return ism == HX_SIMULTANEOUS ? "Simultaneous" : ism == HX_STAGGERED ? "Staggered" : "Staggered1";
}

/* ---- y' = -p y ---- */

struct DecayCase {
  // The corrector, one of the three ism constants.
  int ism;
  int iter;
  SensRhs rhs;
};

class DecaySens : public ::testing::TestWithParam<DecayCase> {};

TEST_P(DecaySens, MatchesTheExactSensitivity) {
  const DecayCase c = GetParam();
  SensData data;
  data.p = {1.5};
  data.plist = {0};
  // Newton is paired with BDF and functional iteration with Adams, so both method families run
  // without another dimension in the case table.
  const int lmm = c.iter == HX_NEWTON ? HX_BDF : HX_ADAMS;
  Mem mem = MakeSensMem({DecayP, {1.0}, lmm, c.iter, 1e-8, {1e-10}, c.ism, c.rhs, true, {}},
                        &data);
  Vec y = NewVec(1), s = NewVec(1);
  for (realtype tout : {1.0, 2.0}) {
    realtype t;
    ASSERT_EQ(Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxGetSens1(mem.get(), &t, 0, s.get()), HX_SUCCESS);
    // Exact equality is intended: in HX_NORMAL mode the solution is delivered at tout itself, not
    // at the end of the internal step.
    EXPECT_EQ(t, tout);
    EXPECT_NEAR(At(s.get(), 0), -tout * std::exp(-1.5 * tout), 1e-6) << "t = " << tout;
  }
}

// The full product gives 3 * 2 * 2 = 12 cases; a new entry in one of the loops multiplies the
// number of runs.
std::vector<DecayCase> DecayCases() {
  std::vector<DecayCase> cases;
  for (int ism : {HX_SIMULTANEOUS, HX_STAGGERED, HX_STAGGERED1})
    for (int iter : {HX_FUNCTIONAL, HX_NEWTON})
      for (SensRhs rhs : {SensRhs::UserOne, SensRhs::DqCentered}) cases.push_back({ism, iter, rhs});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecaySens, ::testing::ValuesIn(DecayCases()),
                         [](const ::testing::TestParamInfo<DecayCase> &info) {
                           const DecayCase &c = info.param;
                           // Corrector, iteration and right-hand side all enter the name, because
                           // GoogleTest refuses duplicate names within a suite.
                           return std::string(IsmName(c.ism)) +
                                  (c.iter == HX_NEWTON ? "Newton" : "Functional") + Name(c.rhs);
                         });

/* ---- Robertson ---- */

const std::vector<realtype> RATES = {0.04, 1.0e4, 3.0e7};
const std::vector<realtype> Y0 = {1.0, 0.0, 0.0};
const std::vector<realtype> TOUTS = {0.4, 4.0, 40.0};
// The second component of Robertson's problem stays orders of magnitude below the others, hence
// its much smaller absolute tolerance.
const std::vector<realtype> ATOL = {1e-8, 1e-14, 1e-6};
// For the first rate the two runs use 0.040004 and 0.039996. A solution error e enters the
// quotient as up to e / 1e-4, so the runs behind it need tolerances far below those under test.
constexpr realtype FD_STEP = 1e-4;  /* relative change of a rate */

/* p_k dy/dp_k (and p_k dq/dp_k last) at the output times by central
 * differences of solutions at a tight tolerance: REFERENCE[k][t][i]. */
const std::vector<std::vector<std::vector<realtype>>> &Reference() {
  // Built on first use and then shared by the tests of this process, since it costs six tight
  // solves, two per rate. The returned reference stays valid because the table is static.
  static const std::vector<std::vector<std::vector<realtype>>> ref = [] {
    std::vector<std::vector<std::vector<realtype>>> r(3);
    for (int k = 0; k < 3; k++) {
      SensData up, down;
      up.p = down.p = RATES;
      up.p[k] *= 1.0 + FD_STEP;
      down.p[k] *= 1.0 - FD_STEP;
      // Each entry is 1e-8 times the matching one in ATOL, so the reference error is negligible
      // beside that of the tested runs.
      const std::vector<realtype> tight = {1e-16, 1e-22, 1e-14};
      const auto yu = SolveStates(RobertsonP, Y0, &up, TOUTS, tight, 1e-12);
      const auto yd = SolveStates(RobertsonP, Y0, &down, TOUTS, tight, 1e-12);
      for (size_t j = 0; j < TOUTS.size(); j++) {
        std::vector<realtype> d(yu[j].size());
        // Dividing by 2 FD_STEP rather than by the change of the rate itself leaves the factor p_k
        // in the result. For y = p and p = 0.04: (0.040004 - 0.039996) / 2e-4 = 0.04, which is p
        // dy/dp.
        for (size_t i = 0; i < d.size(); i++) d[i] = (yu[j][i] - yd[j][i]) / (2.0 * FD_STEP);
        r[k].push_back(d);
      }
    }
    return r;
  }();
  return ref;
}

/* A scaled sensitivity matches the reference within a relative error and
 * an absolute floor per component. */
void ExpectNearReference(const std::vector<realtype> &got, const std::vector<realtype> &want,
                         const std::vector<realtype> &floor, realtype rel, const std::string &what) {
  // The loop follows got, so want and floor need at least as many entries. With want = 2, rel =
  // 1e-3 and floor = 1e-9 the allowed error is 0.002000001; the floor keeps the bound above zero
  // where want vanishes.
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_NEAR(got[i], want[i], rel * std::fabs(want[i]) + floor[i]) << what << " [" << i << "]";
}

/* Absolute floors, far below the sizes of the scaled sensitivities;
 * under error control they are met to 1e-3, without it to 1e-2. */
const std::vector<realtype> SENS_FLOOR = {1e-9, 1e-13, 1e-9};

struct RobertsonCase {
  int ism;
  SensRhs rhs;
  bool errcon;
  bool subset;  /* sensitivities of p2 and p0 only, in this order */
};

/* tune, when given, sets further options before the first step. */
void ExpectRobertsonSensMatch(const RobertsonCase &c,
                              const std::function<void(void *)> &tune = nullptr) {
  SensData data;
  data.p = RATES;
  // The reversed order {2, 0} makes position and parameter index differ, so a mix-up of the two
  // shows as a wrong sensitivity.
  data.plist = c.subset ? std::vector<int>{2, 0} : std::vector<int>{0, 1, 2};
  std::vector<realtype> pbar;
  // The scales follow the order of plist, not that of the rates: the subset gives {3e7, 0.04}.
  for (int k : data.plist) pbar.push_back(RATES[k]);
  Mem mem = MakeSensMem(
      {RobertsonP, Y0, HX_BDF, HX_NEWTON, 1e-6, ATOL, c.ism, c.rhs, c.errcon, pbar}, &data);
  if (tune) tune(mem.get());
  const int ns = static_cast<int>(data.plist.size());
  Vec y = NewVec(3);
  std::vector<Vec> s;
  // HalyxGetSens takes an array of plain vectors; s owns them and has to live as long as raw is
  // used.
  std::vector<N_Vector> raw;
  for (int i = 0; i < ns; i++) {
    s.push_back(NewVec(3));
    raw.push_back(s.back().get());
  }
  for (size_t j = 0; j < TOUTS.size(); j++) {
    realtype t;
    ASSERT_EQ(Halyx(mem.get(), TOUTS[j], y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxGetSens(mem.get(), &t, raw.data()), HX_SUCCESS);
    for (int is = 0; is < ns; is++) {
      // is counts positions in plist, k is the parameter behind it. The rate and the reference are
      // both looked up by k.
      const int k = data.plist[is];
      std::vector<realtype> scaled = Values(raw[is]);
      // The solver returns dy/dp_k, while the reference holds p_k dy/dp_k.
      for (realtype &v : scaled) v *= RATES[k];
      std::vector<realtype> want = Reference()[k][j];
      // The last reference entry belongs to the quadrature, which this run does not integrate.
      want.pop_back();
      ExpectNearReference(scaled, want, SENS_FLOOR, c.errcon ? 1e-3 : 1e-2,
                          "p" + std::to_string(k) + " at t = " + std::to_string(TOUTS[j]));
    }
  }
  /* The difference quotients never leave a parameter perturbed. */
  EXPECT_EQ(data.p, RATES);
  // -1 is no valid count, so a counter left unwritten fails the checks on nfSe and netfS.
  long nfSe = -1, nfeS = -1, netfS = -1, nsetupsS = -1;
  ASSERT_EQ(HalyxGetSensStats(mem.get(), &nfSe, &nfeS, &netfS, &nsetupsS), HX_SUCCESS);
  EXPECT_GT(nfSe, 0);
  // Comparing two truth values checks both directions: difference quotients must call f, and user
  // functions must cause no extra calls.
  EXPECT_EQ(nfeS > 0, IsDq(c.rhs));
  // Only a staggered corrector under error control may have error test failures of its own, so
  // nothing is asserted about netfS there.
  if (!c.errcon || c.ism == HX_SIMULTANEOUS) {
    EXPECT_EQ(netfS, 0);
  }
}

class RobertsonSens : public ::testing::TestWithParam<RobertsonCase> {};

TEST_P(RobertsonSens, MatchCentralDifferences) { ExpectRobertsonSensMatch(GetParam()); }

/* The rate assumed after a set-up holds for the sensitivity correctors
 * too, the staggered ones included. */
TEST(RobertsonSensCheapJacobian, MatchCentralDifferencesForEveryCorrector) {
  for (int ism : {HX_SIMULTANEOUS, HX_STAGGERED, HX_STAGGERED1}) {
    SCOPED_TRACE(IsmName(ism));
    // A fatal assertion returns from the helper only, so the loop still reaches the remaining
    // correctors.
    ExpectRobertsonSensMatch({ism, SensRhs::UserOne, true, false}, [](void *mem) {
      EXPECT_EQ(HXDlsSetJacMaxAge(mem, 4), HXDLS_SUCCESS);
      EXPECT_EQ(HalyxSetNonlinConvCoef(mem, 1.0), HX_SUCCESS);
      EXPECT_EQ(HalyxSetNewtonSetupPeriod(mem, 4), HX_SUCCESS);
      EXPECT_EQ(HalyxSetNewtonSetupRate(mem, 0.1), HX_SUCCESS);
    });
  }
}

std::vector<RobertsonCase> RobertsonCases() {
  std::vector<RobertsonCase> cases;
  // subset flips after each added case. As errcon is the innermost loop and the skip below drops
  // both its values, the cases without error control take all three rates and those with it take
  // the subset.
  bool subset = false;
  for (int ism : {HX_SIMULTANEOUS, HX_STAGGERED, HX_STAGGERED1})
    for (SensRhs rhs : {SensRhs::UserAll, SensRhs::UserOne, SensRhs::DqCentered, SensRhs::DqForward,
                        SensRhs::DqCenteredSplit, SensRhs::DqForwardSplit})
      for (bool errcon : {false, true}) {
        // The one-at-a-time corrector cannot work with a function that returns all sensitivities
        // at once; HalyxSensInit refuses that pairing. This leaves 36 - 2 = 34 cases.
        if (ism == HX_STAGGERED1 && rhs == SensRhs::UserAll) continue;
        cases.push_back({ism, rhs, errcon, subset});
        subset = !subset;
      }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, RobertsonSens, ::testing::ValuesIn(RobertsonCases()),
                         [](const ::testing::TestParamInfo<RobertsonCase> &info) {
                           const RobertsonCase &c = info.param;
                           return std::string(IsmName(c.ism)) + Name(c.rhs) +
                                  (c.errcon ? "ErrCon" : "NoErrCon") +
                                  (c.subset ? "Subset" : "All");
                         });

/* ---- quadrature sensitivities ---- */

struct QuadSensCase {
  bool user;      /* user fQS, else the difference quotient of fQ */
  int dqtype;
  bool errconQS;
};

class RobertsonQuadSens : public ::testing::TestWithParam<QuadSensCase> {};

TEST_P(RobertsonQuadSens, MatchDifferencesOfTheQuadrature) {
  const QuadSensCase c = GetParam();
  SensData data;
  data.p = RATES;
  data.plist = {0, 1, 2};
  Mem mem = MakeSensMem(
      {RobertsonP, Y0, HX_BDF, HX_NEWTON, 1e-6, ATOL, HX_STAGGERED, SensRhs::UserAll, true, RATES},
      &data);
  // The state sensitivities use a user function here, so the difference type matters only for the
  // quotient of fQ, that is, when fQS is null below.
  ASSERT_EQ(HalyxSetSensDQMethod(mem.get(), c.dqtype, 0.0), HX_SUCCESS);
  Vec q0 = NewVec(1, 0.0);
  ASSERT_EQ(HalyxQuadInit(mem.get(), FirstComponent, q0.get()), HX_SUCCESS);
  std::vector<Vec> qs;
  std::vector<N_Vector> raw;
  for (int i = 0; i < 3; i++) {
    qs.push_back(NewVec(1, 0.0));
    raw.push_back(qs.back().get());
  }
  ASSERT_EQ(HalyxQuadSensInit(mem.get(), c.user ? FirstComponentSens : nullptr, raw.data()),
            HX_SUCCESS);
  // The estimated tolerances on the next line are derived from these, so the quadrature needs its
  // own tolerances even though only its sensitivities are checked.
  ASSERT_EQ(HalyxQuadSStolerances(mem.get(), 1e-6, 1e-8), HX_SUCCESS);
  ASSERT_EQ(HalyxQuadSensEEtolerances(mem.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSetQuadSensErrCon(mem.get(), c.errconQS), HX_SUCCESS);
  Vec y = NewVec(3);
  for (size_t j = 0; j < TOUTS.size(); j++) {
    realtype t;
    ASSERT_EQ(Halyx(mem.get(), TOUTS[j], y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxGetQuadSens(mem.get(), &t, raw.data()), HX_SUCCESS);
    for (int k = 0; k < 3; k++) {
      // back() is the quadrature entry, stored after the three state components and already scaled
      // by the rate.
      const realtype want = Reference()[k][j].back();
      EXPECT_NEAR(At(raw[k], 0) * RATES[k], want, 1e-2 * std::fabs(want) + 1e-9)
          << "p" << k << " at " << TOUTS[j];
    }
  }
  long nfQSe = -1, netfQS = -1;
  ASSERT_EQ(HalyxGetQuadSensStats(mem.get(), &nfQSe, &netfQS), HX_SUCCESS);
  EXPECT_GT(nfQSe, 0);
  if (!c.errconQS) {
    EXPECT_EQ(netfQS, 0);
  }
  // The counter sits in the user function, so it must stay at zero when the solver forms
  // difference quotients instead.
  EXPECT_EQ(data.fqs_calls > 0, c.user);
}

// Four chosen cases instead of the full product: the difference type is varied only where a
// quotient is formed.
INSTANTIATE_TEST_SUITE_P(Cases, RobertsonQuadSens,
                         ::testing::Values(QuadSensCase{true, HX_CENTERED, false},
                                           QuadSensCase{true, HX_CENTERED, true},
                                           QuadSensCase{false, HX_CENTERED, true},
                                           QuadSensCase{false, HX_FORWARD, false}),
                         [](const ::testing::TestParamInfo<QuadSensCase> &info) {
                           const QuadSensCase &c = info.param;
                           return std::string(c.user ? "User" : "Dq") +
                                  (c.dqtype == HX_FORWARD ? "Forward" : "Centered") +
                                  (c.errconQS ? "ErrCon" : "NoErrCon");
                         });

}  // namespace
