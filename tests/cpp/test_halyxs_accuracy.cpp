/*
 * Global accuracy against known solutions: the error at the output times
 * follows the tolerance for Adams with functional iteration and for BDF
 * with Newton iteration, and a periodic orbit closes after one period.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

realtype g_mild = -1.0;   /* Prothero-Robinson, non-stiff */
realtype g_stiff = -1e4;  /* Prothero-Robinson, stiff */

struct AccuracyCase {
  const char *name;
  Problem (*problem)();
  int lmm;
  int iter;
  realtype factor; /* allowed ratio of the global error to the tolerance */
};

Problem MildPR() { return ProtheroRobinson(&g_mild); }
Problem StiffPR() { return ProtheroRobinson(&g_stiff); }

/* The oscillator does not damp its errors, so its global error grows
 * over the ten time units more than that of the decaying problems. */
const AccuracyCase CASES[] = {
    {"AdamsDecay", Decay, HX_ADAMS, HX_FUNCTIONAL, 20},
    {"AdamsProtheroRobinson", MildPR, HX_ADAMS, HX_FUNCTIONAL, 20},
    {"AdamsOscillator", Oscillator, HX_ADAMS, HX_FUNCTIONAL, 1000},
    {"BdfDecay", Decay, HX_BDF, HX_NEWTON, 50},
    {"BdfStiffProtheroRobinson", StiffPR, HX_BDF, HX_NEWTON, 5},
    {"BdfOscillator", Oscillator, HX_BDF, HX_NEWTON, 1000},
};

class Accuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(Accuracy, GlobalErrorFollowsTheTolerance) {
  const AccuracyCase &c = GetParam();
  const Problem p = c.problem();
  std::vector<realtype> touts;
  for (int i = 1; i <= 10; i++) touts.push_back(i);

  realtype previous = INFINITY;
  for (realtype tol : {1e-4, 1e-6, 1e-8, 1e-10}) {
    const RunResult r = RunProblem(p, c.lmm, c.iter, tol, touts);
    ASSERT_EQ(r.flag, HX_SUCCESS) << "tol " << tol;
    EXPECT_LT(r.max_error, c.factor * tol) << "tol " << tol;
    EXPECT_LT(r.max_error, previous) << "tol " << tol;
    previous = r.max_error;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, Accuracy, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<AccuracyCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Arenstorf, OrbitClosesAfterOnePeriod) {
  const Problem p = Arenstorf();
  Integration s = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-12, 1e-12);
  HalyxSetMaxNumSteps(s.mem.get(), 20000);
  realtype t;
  ASSERT_EQ(Halyx(s.mem.get(), ARENSTORF_PERIOD, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(t, ARENSTORF_PERIOD);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(At(s.y.get(), i), p.y0[i], 1e-6) << "component " << i;
  /* Half a period away the orbit is far from its start. */
  ASSERT_EQ(Halyx(s.mem.get(), 1.5 * ARENSTORF_PERIOD, s.y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_GT(std::fabs(At(s.y.get(), 0) - p.y0[0]), 0.5);
}

}  // namespace
