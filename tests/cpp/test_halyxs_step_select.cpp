/*
 * The step-selection settings: their range checks and reports, the
 * classical values when never set (also when set to those values), the
 * thresholds seen in the step sequence, the reductions after an
 * error-test and a corrector failure, and the shrinking of the step after
 * a success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_run.h"

using namespace hxtest;

namespace {

using Setter = int (*)(void *, realtype);

constexpr realtype NaN = std::numeric_limits<realtype>::quiet_NaN();
constexpr realtype Inf = std::numeric_limits<realtype>::infinity();

struct SetterCase {
  const char *name;
  Setter set;
  realtype HXStepSelect::*field;
  realtype classical;
  std::vector<realtype> good, bad;
  const char *message;
};

const SetterCase SETTERS[] = {
    {"HalyxSetStepChangeThreshold", HalyxSetStepChangeThreshold, &HXStepSelect::step_threshold,
     1.5, {1.0, 1.2, 10.0}, {0.999, 10.01, 0.0, -2.0, NaN, Inf},
     "The step-change threshold is not in [1, 10]."},
    {"HalyxSetOrderChangeThreshold", HalyxSetOrderChangeThreshold, &HXStepSelect::order_threshold,
     1.5, {1.0, 1.3, 10.0}, {0.5, 11.0, NaN, -Inf},
     "The order-change threshold is not in [1, 10]."},
    {"HalyxSetErrTestFailBias", HalyxSetErrTestFailBias, &HXStepSelect::etf_bias, 6.0,
     {1.0, 10.0, 100.0}, {0.99, 0.0, 100.5, NaN, Inf},
     "The error-test failure bias is not in [1, 100]."},
    {"HalyxSetConvFailReduction", HalyxSetConvFailReduction, &HXStepSelect::cf_reduction, 0.25,
     {1e-3, 0.5, 0.999}, {0.0, 1.0, -0.25, 1.5, NaN},
     "The corrector-failure reduction is not in (0, 1)."},
    {"HalyxSetStepDecreaseThreshold", HalyxSetStepDecreaseThreshold,
     &HXStepSelect::decrease_threshold, 0.0, {0.0, 0.9, 1.0}, {-1e-3, 1.001, NaN, Inf, -Inf},
     "The step-decrease threshold is not in [0, 1]."},
    {"HalyxSetOrderDecreaseBias", HalyxSetOrderDecreaseBias, &HXStepSelect::qm1_bias, 6.0,
     {1.0, 1.5, 100.0}, {0.5, 0.0, 101.0, NaN, Inf},
     "The order-decrease bias is not in [1, 100]."},
};

void PrintTo(const SetterCase &c, std::ostream *os) { *os << c.name; }

class SetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SetterTest, StoresValidValuesAndRefusesTheOthersWithAReport) {
  const SetterCase &c = GetParam();
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  ErrorLog log;
  log.Attach(mem.get());
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  EXPECT_EQ(m->hx_select.*c.field, c.classical);
  for (realtype v : c.good) {
    EXPECT_EQ(c.set(mem.get(), v), HX_SUCCESS) << v;
    EXPECT_EQ(m->hx_select.*c.field, v);
  }
  EXPECT_TRUE(log.Errors().empty());
  const realtype kept = m->hx_select.*c.field;
  for (realtype v : c.bad) {
    log.Clear();
    EXPECT_EQ(c.set(mem.get(), v), HX_ILL_INPUT) << v;
    EXPECT_TRUE(LastErrorIs(log, HX_ILL_INPUT, c.name, c.message)) << v;
    EXPECT_EQ(m->hx_select.*c.field, kept) << v;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(c.set(nullptr, c.good[0]), HX_MEM_NULL);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.name), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StepSelect, SetterTest, ::testing::ValuesIn(SETTERS),
                         [](const ::testing::TestParamInfo<SetterCase> &info) {
                           return std::string(info.param.name);
                         });

struct Step {
  realtype t, hu, hcur;
  int qu, qcur;
  long fails;  /* error-test and corrector failures so far */
  bool operator==(const Step &o) const {
    return t == o.t && hu == o.hu && hcur == o.hcur && qu == o.qu && qcur == o.qcur &&
           fails == o.fails;
  }
};

/* The settings of one run: 0 leaves a setting alone (a negative value the
 * decrease threshold, for which 0 is a setting). */
struct Settings {
  realtype step_threshold = 0, order_threshold = 0, etf_bias = 0, cf_reduction = 0;
  realtype decrease_threshold = -1;
  realtype qm1_bias = 0;
};

void Apply(void *mem, const Settings &s) {
  const struct {
    Setter set;
    realtype value;
  } settings[] = {{HalyxSetStepChangeThreshold, s.step_threshold},
                  {HalyxSetOrderChangeThreshold, s.order_threshold},
                  {HalyxSetErrTestFailBias, s.etf_bias},
                  {HalyxSetConvFailReduction, s.cf_reduction},
                  {HalyxSetOrderDecreaseBias, s.qm1_bias}};
  for (const auto &one : settings) {
    if (one.value > 0) {
      ASSERT_EQ(one.set(mem, one.value), HX_SUCCESS);
    }
  }
  if (s.decrease_threshold >= 0) {
    ASSERT_EQ(HalyxSetStepDecreaseThreshold(mem, s.decrease_threshold), HX_SUCCESS);
  }
}

/* Every step of p up to tend (the last one passes it), one step per
 * call. */
std::vector<Step> Steps(const Problem &p, int lmm, int iter, realtype tol, realtype tend,
                        const Settings &s) {
  Integration run = MakeIntegration(p, lmm, iter, tol, tol);
  void *mem = run.mem.get();
  Apply(mem, s);
  std::vector<Step> steps;
  realtype t = 0.0;
  while (t < tend) {
    const int flag = Halyx(mem, tend, run.y.get(), &t, HX_ONE_STEP);
    EXPECT_GE(flag, 0);
    if (flag < 0) break;
    Step st{t, 0, 0, 0, 0, 0};
    long netf = 0, ncfn = 0;
    HalyxGetLastStep(mem, &st.hu);
    HalyxGetCurrentStep(mem, &st.hcur);
    HalyxGetLastOrder(mem, &st.qu);
    HalyxGetCurrentOrder(mem, &st.qcur);
    HalyxGetNumErrTestFails(mem, &netf);
    HalyxGetNumNonlinSolvConvFails(mem, &ncfn);
    st.fails = netf + ncfn;
    steps.push_back(st);
  }
  return steps;
}

struct Method {
  const char *name;
  Problem (*problem)();
  int lmm, iter;
  realtype tol, tend;
};

const Method METHODS[] = {
    {"AdamsArenstorf", Arenstorf, HX_ADAMS, HX_FUNCTIONAL, 1e-8, ARENSTORF_PERIOD},
    {"BdfOscillator", Oscillator, HX_BDF, HX_NEWTON, 1e-7, 20.0},
};

void PrintTo(const Method &m, std::ostream *os) { *os << m.name; }

class SequenceTest : public ::testing::TestWithParam<Method> {};

TEST_P(SequenceTest, ClassicalValuesSetExplicitlyChangeNoStep) {
  const Method &m = GetParam();
  const Problem p = m.problem();
  const std::vector<Step> never = Steps(p, m.lmm, m.iter, m.tol, m.tend, Settings{});
  const std::vector<Step> set =
      Steps(p, m.lmm, m.iter, m.tol, m.tend, Settings{1.5, 1.5, 6.0, 0.25, 0.0, 6.0});
  ASSERT_GT(never.size(), 50u);
  EXPECT_TRUE(never == set);
}

/* After a step without a failed attempt the step changes by 1 or by at
 * least the step threshold, and the order only with a ratio of at least
 * the larger threshold; after a failed attempt it does not grow. */
TEST_P(SequenceTest, RatiosFollowTheThresholds) {
  const Method &m = GetParam();
  const Problem p = m.problem();
  struct Case { realtype step, order; };
  for (const Case c : {Case{1.5, 1.5}, Case{1.2, 1.3}, Case{1.1, 3.0}, Case{2.0, 1.0}}) {
    const std::vector<Step> steps =
        Steps(p, m.lmm, m.iter, m.tol, m.tend, Settings{c.step, c.order, 0, 0});
    ASSERT_GT(steps.size(), 50u);
    const realtype order_ratio = std::fmax(c.step, c.order);
    int small_changes = 0, order_changes = 0;
    for (size_t i = 2; i < steps.size(); i++) {
      const Step &now = steps[i], &before = steps[i - 1];
      const realtype ratio = now.hcur / now.hu;
      const std::string where = "t = " + std::to_string(now.t) + ", thresholds " +
                                std::to_string(c.step) + ", " + std::to_string(c.order);
      if (now.fails != before.fails) {
        EXPECT_LE(ratio, 1.0) << where;
        continue;
      }
      if (ratio != 1.0) {
        EXPECT_GE(ratio, c.step * (1 - 1e-12)) << where;
      }
      if (ratio > 1.0 && ratio < 1.5) small_changes++;
      /* The order a step chose is the one the next step takes unless it
       * fails. */
      const Step &next = i + 1 < steps.size() ? steps[i + 1] : now;
      if (next.fails == now.fails && next.qu != now.qu) {
        order_changes++;
        EXPECT_GE(ratio, order_ratio * (1 - 1e-12)) << where;
      }
    }
    if (c.order <= 1.5) {
      EXPECT_GT(order_changes, 0);
    }
    /* A threshold below 1.5 shows in the sequence. */
    if (c.step < 1.5) {
      EXPECT_GT(small_changes, 0) << c.step;
    } else {
      EXPECT_EQ(small_changes, 0) << c.step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StepSelect, SequenceTest, ::testing::ValuesIn(METHODS),
                         [](const ::testing::TestParamInfo<Method> &info) {
                           return std::string(info.param.name);
                         });

/* With a decrease threshold a step without a failed attempt may also
 * shrink the next one, by a ratio below the threshold. Where the step has
 * to shrink steadily, as in the orbit's close approaches, it follows the
 * error instead of failing first and being cut by a fixed factor: far
 * fewer attempts fail. */
TEST(DecreaseThreshold, ShrinksAfterSuccessAndSavesFailures) {
  const Problem p = Arenstorf();
  Settings on;
  on.decrease_threshold = 0.9;
  const std::vector<Step> without =
      Steps(p, HX_ADAMS, HX_FUNCTIONAL, 1e-8, ARENSTORF_PERIOD, Settings{});
  const std::vector<Step> with = Steps(p, HX_ADAMS, HX_FUNCTIONAL, 1e-8, ARENSTORF_PERIOD, on);
  ASSERT_GT(with.size(), 50u);
  int shrinks = 0;
  for (size_t i = 2; i < with.size(); i++) {
    const Step &now = with[i], &before = with[i - 1];
    const realtype ratio = now.hcur / now.hu;
    if (now.fails != before.fails || ratio >= 1.0) continue;
    shrinks++;
    EXPECT_LT(ratio, 0.9) << "t = " << now.t;
  }
  EXPECT_GT(shrinks, 10);
  EXPECT_LT(with.back().fails, without.back().fails / 4);
}

/* The step shrunk after a success is never below the minimum step. Set
 * past the start, a minimum above what the orbit's last close approach
 * needs ends the solve there, at the minimum, and not below it. */
TEST(DecreaseThreshold, ShrinksNoFurtherThanTheMinimumStep) {
  const Problem p = Arenstorf();
  realtype smallest[2];
  int flags[2];
  const realtype hmins[2] = {0.0, 1e-3};
  for (int k = 0; k < 2; k++) {
    Integration run = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-8, 1e-8);
    void *mem = run.mem.get();
    ErrorLog log;
    log.Attach(mem);
    Apply(mem, Settings{0, 0, 0, 0, 1.0});
    realtype t = 0.0;
    ASSERT_EQ(Halyx(mem, 1.0, run.y.get(), &t, HX_NORMAL), HX_SUCCESS);
    ASSERT_EQ(HalyxSetMinStep(mem, hmins[k]), HX_SUCCESS);
    smallest[k] = INFINITY;
    int flag = HX_SUCCESS;
    while (t < ARENSTORF_PERIOD && flag >= 0) {
      flag = Halyx(mem, ARENSTORF_PERIOD, run.y.get(), &t, HX_ONE_STEP);
      realtype hcur;
      HalyxGetCurrentStep(mem, &hcur);
      smallest[k] = std::fmin(smallest[k], std::fabs(hcur));
    }
    flags[k] = flag;
  }
  EXPECT_EQ(flags[0], HX_SUCCESS);
  ASSERT_LT(smallest[0], 0.5 * hmins[1]) << "the minimum would not bind";
  EXPECT_EQ(flags[1], HX_ERR_FAILURE);
  EXPECT_GE(smallest[1], hmins[1] * (1 - 1e-12));
}

/* Order decreases of a step sequence: a step without a failed attempt
 * whose next step has a lower order. */
int OrderDecreases(const std::vector<Step> &steps) {
  int n = 0;
  for (size_t i = 1; i + 1 < steps.size(); i++)
    if (steps[i + 1].fails == steps[i].fails && steps[i + 1].qu < steps[i].qu) n++;
  return n;
}

/* A smaller error bias of order q-1 lowers the order more often, a larger
 * one less often. */
TEST(OrderDecreaseBias, MovesTheOrderDecreases) {
  const Problem p = Arenstorf();
  std::vector<int> decreases;
  for (realtype bias : {1.5, 6.0, 30.0}) {
    Settings s;
    s.qm1_bias = bias;
    decreases.push_back(
        OrderDecreases(Steps(p, HX_ADAMS, HX_FUNCTIONAL, 1e-8, ARENSTORF_PERIOD, s)));
  }
  EXPECT_GT(decreases[0], decreases[1]);
  EXPECT_GT(decreases[1], decreases[2]);
}

/* The first step, begun far too large at order 1, fails the error test
 * once; the step it is retried with is 1 / (bias dsm)^(1/2) times as large,
 * so a four times larger bias halves it. */
TEST(FailureReduction, ErrTestFailBiasScalesTheRetriedStep) {
  const Problem p = Decay();
  realtype retried[2];
  const realtype biases[2] = {6.0, 24.0};
  for (int k = 0; k < 2; k++) {
    Integration run = MakeIntegration(p, HX_BDF, HX_NEWTON, 1e-6, 1e-6);
    Apply(run.mem.get(), Settings{0, 0, biases[k], 0});
    HalyxSetInitStep(run.mem.get(), 3e-3);
    realtype t;
    ASSERT_EQ(Halyx(run.mem.get(), 1.0, run.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    long netf;
    HalyxGetNumErrTestFails(run.mem.get(), &netf);
    ASSERT_EQ(netf, 1);
    HalyxGetLastStep(run.mem.get(), &retried[k]);
    ASSERT_GT(retried[k], 0.1 * 3e-3 * (1 + 1e-9)) << "the floor of the reduction hides the bias";
  }
  EXPECT_NEAR(retried[0] / retried[1], 2.0, 1e-5);
}

/* A stiff problem under functional iteration: the corrector fails at the
 * initial step until the step is small enough, each time reducing it by
 * the set factor, without an error-test failure. */
TEST(FailureReduction, ConvFailReductionScalesEachRetry) {
  realtype lambda = -1e4;
  const Problem p = ProtheroRobinson(&lambda);
  for (realtype reduction : {0.25, 0.5, 0.7}) {
    Integration run = MakeIntegration(p, HX_ADAMS, HX_FUNCTIONAL, 1e-6, 1e-6);
    Apply(run.mem.get(), Settings{0, 0, 0, reduction});
    HalyxSetMaxConvFails(run.mem.get(), 50);
    HalyxSetInitStep(run.mem.get(), 2e-3);
    realtype t, hu;
    long ncfn, netf;
    ASSERT_EQ(Halyx(run.mem.get(), 1.0, run.y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
    HalyxGetNumNonlinSolvConvFails(run.mem.get(), &ncfn);
    HalyxGetNumErrTestFails(run.mem.get(), &netf);
    HalyxGetLastStep(run.mem.get(), &hu);
    ASSERT_GE(ncfn, 1);
    ASSERT_EQ(netf, 0);
    EXPECT_NEAR(hu, 2e-3 * std::pow(reduction, static_cast<double>(ncfn)), 1e-12 * hu)
        << reduction;
  }
}

}  // namespace
