/*
 * Set-up, first-call checks and failures of forward sensitivities and
 * quadrature sensitivities: every refusal with its code and message (one
 * table), faulty sensitivity and quadrature-sensitivity functions, the
 * restarts (re-initialization, toggling off and on), the per-sensitivity
 * counters of the one-at-a-time corrector, dense-output bounds, estimated
 * tolerances with a user weight function, the difference-quotient counts,
 * and the release of everything after any failed allocation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "halyxs/halyxs_dense.h"
#include "support/hx_krylov.h"
#include "support/hx_sens.h"

using namespace hxtest;

namespace {

/* y' = -p y with p = 1.5 and one or two sensitivities, set up step by step
 * by the rows of the tables. */
struct Rig {
  // Members are destroyed in reverse order, so mem goes before log and data, to which it was given
  // pointers. Keep data and log declared ahead of mem.
  SensData data;
  ErrorLog log;
  Mem mem;
  std::vector<Vec> yS;
  std::vector<N_Vector> raw;
  Vec y = NewVec(1);

  // The solution the tests expect is exp(-1.5 t), so only p[0] shapes it; the second entry gives
  // plist index 1 a parameter to refer to.
  explicit Rig(int ns = 1) {
    data.p = {1.5, 2.0};
    for (int i = 0; i < ns; i++) data.plist.push_back(i);
    mem.reset(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
    log.Attach(mem.get());
    Vec y0 = MakeVec({1.0});
    HalyxInit(mem.get(), DecayP, 0.0, y0.get());
    HalyxSStolerances(mem.get(), 1e-6, 1e-8);
    HalyxSetUserData(mem.get(), &data);
    for (int i = 0; i < ns; i++) {
      yS.push_back(NewVec(1, 0.0));
      // raw holds the pointers the solver calls take, yS owns the vectors. They start at zero and
      // serve both as initial values and as output buffers, so a getter that writes to raw changes
      // what a later Init would start from.
      raw.push_back(yS.back().get());
    }
  }
  void *m() { return mem.get(); }
  int Ns() const { return static_cast<int>(raw.size()); }
  // Passing nullptr for fS selects the internal difference quotients, which then need the
  // parameters from HalyxSetSensParams.
  int Init(HXSensRhsFn fS = DecaySensAll) { return HalyxSensInit(m(), Ns(), HX_STAGGERED, fS, raw.data()); }
  /* Sensitivities with tolerances and parameters, ready to integrate. */
  int Ready(HXSensRhsFn fS = DecaySensAll) {
    // Init has to come first, because setting tolerances without active sensitivities is refused
    // with HX_NO_SENS. Only the code of the last call is returned.
    Init(fS);
    HalyxSensEEtolerances(m());
    return HalyxSetSensParams(m(), data.p.data(), nullptr, data.plist.data());
  }
  // Needs Init or Ready beforehand, as HalyxQuadSensInit is refused without sensitivities. It sets
  // no tolerances, which some rows of the table rely on. raw can serve as initial values because
  // state and quadrature both have one component.
  int QuadReady(HXQuadSensRhsFn fQS) {
    Vec q0 = NewVec(1, 0.0);
    HalyxQuadInit(m(), FirstComponent, q0.get());
    return HalyxQuadSensInit(m(), fQS, raw.data());
  }
  int Solve(realtype tout = 1.0) {
    // The time reached is dropped; tests that need it ask HalyxGetCurrentTime or a getter.
    realtype t;
    return Halyx(m(), tout, y.get(), &t, HX_NORMAL);
  }
};

struct MessageCase {
  const char *name;
  // Brings a fresh rig into the wanted state and returns the code of the call under test.
  std::function<int(Rig &)> act;
  int code;
  const char *function;
  const char *message;
};

class SensMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SensMessages, AreReportedWithTheirCodes) {
  const MessageCase &c = GetParam();
  // Two sensitivities let a row put its bad value in the second place, behind a valid first one.
  Rig rig(2);
  EXPECT_EQ(c.act(rig), c.code);
  // Only the last report is compared, so the refused call has to be the last one in act that
  // reports anything.
  EXPECT_TRUE(LastErrorIs(rig.log, c.code, c.function, c.message));
}

const char *NOT_ACTIVE = "Forward sensitivity analysis not activated.";
const char *QS_NOT_ACTIVE = "Forward sensitivity analysis for quadrature variables not activated.";
const char *BAD_ISM =
    "Illegal value for ism. Legal values are: HX_SIMULTANEOUS, HX_STAGGERED and HX_STAGGERED1.";

// A negative result is unrecoverable and ends the integration with HX_SRHSFUNC_FAIL even at the
// first call.
int NegativeSens(int, realtype, N_Vector, N_Vector, N_Vector *, N_Vector *, void *, N_Vector,
                 N_Vector) {
  return -1;
}
// A positive result is recoverable, but at the very first call there is no smaller step to fall
// back on, hence the separate code HX_FIRST_SRHSFUNC_ERR.
int PositiveSens(int, realtype, N_Vector, N_Vector, N_Vector *, N_Vector *, void *, N_Vector,
                 N_Vector) {
  return 1;
}

// Each row should have just one thing wrong, so that its message is unambiguous.
// DkyOrderBeforeIndex is the exception: k = -1 and is = 2 are both out of range and HX_BAD_K is
// expected, which fixes the order of those checks.
const MessageCase MESSAGE_CASES[] = {
    {"SecondInit", [](Rig &r) { r.Init(); return r.Init(); }, HX_ILL_INPUT, "HalyxSensInit",
     "Sensitivity analysis already initialized."},
    {"NoSensitivities",
     [](Rig &r) { return HalyxSensInit(r.m(), 0, HX_STAGGERED, nullptr, r.raw.data()); },
     HX_ILL_INPUT, "HalyxSensInit", "NS <= 0 illegal."},
    {"Staggered1AllAtOnce",
     [](Rig &r) { return HalyxSensInit(r.m(), 2, HX_STAGGERED1, nullptr, r.raw.data()); },
     HX_ILL_INPUT, "HalyxSensInit", "Illegal ism = HX_STAGGERED1 for HalyxSensInit."},
    {"BadIsm", [](Rig &r) { return HalyxSensInit(r.m(), 2, 7, nullptr, r.raw.data()); },
     HX_ILL_INPUT, "HalyxSensInit", BAD_ISM},
    {"BadIsmOneAtATime", [](Rig &r) { return HalyxSensInit1(r.m(), 2, 4, nullptr, r.raw.data()); },
     HX_ILL_INPUT, "HalyxSensInit1", BAD_ISM},
    {"NullInitialValues",
     [](Rig &r) { return HalyxSensInit(r.m(), 2, HX_SIMULTANEOUS, nullptr, nullptr); },
     HX_ILL_INPUT, "HalyxSensInit", "yS0 = NULL illegal."},
    {"InitAfterAStep", [](Rig &r) { r.Solve(); return r.Init(); }, HX_ILL_INPUT, "HalyxSensInit",
     "Sensitivities must be initialized before the first step; call HalyxReInit first."},
    {"ReInitWithout",
     [](Rig &r) { return HalyxSensReInit(r.m(), HX_STAGGERED, r.raw.data()); }, HX_NO_SENS,
     "HalyxSensReInit", NOT_ACTIVE},
    {"ReInitToStaggered1",
     [](Rig &r) { r.Init(); return HalyxSensReInit(r.m(), HX_STAGGERED1, r.raw.data()); },
     HX_ILL_INPUT, "HalyxSensReInit", "Illegal ism = HX_STAGGERED1 for HalyxSensInit."},
    {"TolerancesWithout",
     [](Rig &r) {
       // The tolerances are valid, so the missing initialization is the only ground for refusal.
       realtype a[2] = {1e-6, 1e-6};
       return HalyxSensSStolerances(r.m(), 1e-6, a);
     },
     HX_NO_SENS, "HalyxSensSStolerances", NOT_ACTIVE},
    {"NegativeReltolS",
     [](Rig &r) {
       r.Init();
       // Valid absolute tolerances leave reltolS as the only fault.
       realtype a[2] = {1e-6, 1e-6};
       return HalyxSensSStolerances(r.m(), -1.0, a);
     },
     HX_ILL_INPUT, "HalyxSensSStolerances", "reltolS < 0 illegal."},
    {"NullAbstolS", [](Rig &r) { r.Init(); return HalyxSensSStolerances(r.m(), 1e-6, nullptr); },
     HX_ILL_INPUT, "HalyxSensSStolerances", "abstolS = NULL illegal."},
    {"NegativeAbstolS",
     [](Rig &r) {
       r.Init();
       // The negative value comes second, so a check of the first entry alone would miss it.
       realtype a[2] = {1e-6, -1e-6};
       return HalyxSensSStolerances(r.m(), 1e-6, a);
     },
     HX_ILL_INPUT, "HalyxSensSStolerances", "abstolS has negative component(s) (illegal)."},
    {"NegativeVectorAbstolS",
     [](Rig &r) {
       r.Init();
       Vec a = MakeVec({1e-6}), b = MakeVec({-1e-6});
       // Here each sensitivity has a whole vector of tolerances, and the fault is in the vector of
       // the second one.
       N_Vector v[2] = {a.get(), b.get()};
       return HalyxSensSVtolerances(r.m(), 1e-6, v);
     },
     HX_ILL_INPUT, "HalyxSensSVtolerances", "abstolS has negative component(s) (illegal)."},
    {"ZeroScale",
     [](Rig &r) {
       r.Init();
       // Zero is refused as a scale, while the sign is left free; again the fault is in the second
       // entry.
       realtype pbar[2] = {2.0, 0.0};
       return HalyxSetSensParams(r.m(), r.data.p.data(), pbar, nullptr);
     },
     HX_ILL_INPUT, "HalyxSetSensParams", "pbar has zero component(s) (illegal)."},
    {"NegativeIndex",
     [](Rig &r) {
       r.Init();
       int plist[2] = {0, -1};
       return HalyxSetSensParams(r.m(), r.data.p.data(), nullptr, plist);
     },
     HX_ILL_INPUT, "HalyxSetSensParams", "plist has negative component(s) (illegal)."},
    {"BadDQType", [](Rig &r) { return HalyxSetSensDQMethod(r.m(), 3, 0.0); }, HX_ILL_INPUT,
     "HalyxSetSensDQMethod", "Illegal value for DQtype. Legal values are: HX_CENTERED and HX_FORWARD."},
    {"NegativeDQrhomax", [](Rig &r) { return HalyxSetSensDQMethod(r.m(), HX_FORWARD, -1.0); },
     HX_ILL_INPUT, "HalyxSetSensDQMethod", "DQrhomax < 0 illegal."},
    {"DkyIndexPastNs",
     [](Rig &r) { r.Ready(); r.Solve(); return HalyxGetSensDky1(r.m(), 1.0, 0, 2, r.raw[0]); },
     HX_BAD_IS, "HalyxGetSensDky1", "Illegal value for is."},
    {"DkyOrderBeforeIndex",
     [](Rig &r) { r.Ready(); r.Solve(); return HalyxGetSensDky1(r.m(), 1.0, -1, 2, r.raw[0]); },
     HX_BAD_K, "HalyxGetSensDky1", "Illegal value for k."},
    {"DkyAllNull",
     [](Rig &r) { r.Ready(); r.Solve(); return HalyxGetSensDky(r.m(), 1.0, 0, nullptr); },
     HX_BAD_DKY, "HalyxGetSensDky", "dkyA = NULL illegal."},
    {"OutputsAfterToggleOff",
     [](Rig &r) {
       // A complete run comes first, so outputs would be available if the sensitivities had not
       // been toggled off.
       r.Ready();
       r.Solve();
       HalyxSensToggleOff(r.m());
       realtype t;
       return HalyxGetSens(r.m(), &t, r.raw.data());
     },
     HX_NO_SENS, "HalyxGetSens", NOT_ACTIVE},
    {"NoSensTolerances", [](Rig &r) { r.Init(); return r.Solve(); }, HX_ILL_INPUT, "Halyx",
     "No integration tolerances for sensitivity variables have been specified."},
    {"DqWithoutParameters",
     [](Rig &r) {
       // With a null fS the parameters are needed, but they may be set at any time before
       // integrating, so the refusal comes from Halyx and not from the set-up calls.
       r.Init(nullptr);
       HalyxSensEEtolerances(r.m());
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx", "p = NULL when using internal DQ for sensitivity RHS illegal."},
    {"ZeroSensWeight",
     [](Rig &r) {
       r.Init();
       // The initial sensitivities are zero, so the second weight would be the inverse of 1e-6 * 0
       // + 0. The first has 1e-6 * 0 + 1e-6 and is fine.
       realtype a[2] = {1e-6, 0.0};
       HalyxSensSStolerances(r.m(), 1e-6, a);
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx", "Initial ewtS has component(s) equal to zero (illegal)."},
    {"SensRhsFirstRecoverable", [](Rig &r) { r.Ready(PositiveSens); return r.Solve(); },
     HX_FIRST_SRHSFUNC_ERR, "Halyx",
     "The sensitivity right-hand side routine failed at the first call."},
    {"SensRhsFirstUnrecoverable", [](Rig &r) { r.Ready(NegativeSens); return r.Solve(); },
     HX_SRHSFUNC_FAIL, "Halyx",
     "At t = 0, the sensitivity right-hand side routine failed in an unrecoverable manner."},
    {"QuadSensWithoutSens",
     [](Rig &r) { return HalyxQuadSensInit(r.m(), FirstComponentSens, r.raw.data()); },
     HX_ILL_INPUT, "HalyxQuadSensInit", NOT_ACTIVE},
    {"QuadSensNullInitialValues",
     [](Rig &r) { r.Init(); return HalyxQuadSensInit(r.m(), nullptr, nullptr); }, HX_ILL_INPUT,
     "HalyxQuadSensInit", "yQS0 = NULL illegal."},
    {"QuadSensTolerancesBeforeInit",
     [](Rig &r) {
       // Sensitivities are active but their quadrature counterpart is not, which has its own code,
       // HX_NO_QUADSENS.
       r.Init();
       realtype a[2] = {1e-6, 1e-6};
       return HalyxQuadSensSStolerances(r.m(), 1e-6, a);
     },
     HX_NO_QUADSENS, "HalyxQuadSensSStolerances", QS_NOT_ACTIVE},
    {"QuadSensNegativeAbstol",
     [](Rig &r) {
       r.Ready();
       r.QuadReady(FirstComponentSens);
       realtype a[2] = {1e-6, -1.0};
       return HalyxQuadSensSStolerances(r.m(), 1e-6, a);
     },
     HX_ILL_INPUT, "HalyxQuadSensSStolerances", "abstolQS has negative component(s) (illegal)."},
    {"QuadSensDqWithoutQuadratures",
     [](Rig &r) {
       r.Ready();
       // HalyxQuadInit is left out on purpose. The initialization itself succeeds, and the gap is
       // found at the first call of Halyx.
       HalyxQuadSensInit(r.m(), nullptr, r.raw.data());
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx",
     "HALYXS is expected to use DQ to evaluate the RHS of quad. sensi., but quadratures were not "
     "initialized."},
    {"QuadSensUserWithoutQuadratures",
     [](Rig &r) {
       r.Ready();
       // Same gap as in the row before, but a user fQS leads to a different message.
       HalyxQuadSensInit(r.m(), FirstComponentSens, r.raw.data());
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx",
     "Quadrature sensitivities need the quadrature variables; call HalyxQuadInit first."},
    {"QuadSensNoTolerances",
     [](Rig &r) {
       r.Ready();
       r.QuadReady(FirstComponentSens);
       // Error control is what makes the tolerances necessary: SensFaults below runs the same kind
       // of set-up without it and is not refused.
       HalyxSetQuadSensErrCon(r.m(), 1);
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx",
     "No integration tolerances for quadrature sensitivity variables have been specified."},
    {"QuadSensEstimatedWithoutQuadTolerances",
     [](Rig &r) {
       r.Ready();
       r.QuadReady(FirstComponentSens);
       // Estimated tolerances are taken from those of the quadrature, which QuadReady does not
       // set, so the message names the quadrature variables and not their sensitivities.
       HalyxQuadSensEEtolerances(r.m());
       HalyxSetQuadSensErrCon(r.m(), 1);
       return r.Solve();
     },
     HX_ILL_INPUT, "Halyx",
     "No integration tolerances for quadrature variables have been specified."},
};

INSTANTIATE_TEST_SUITE_P(Table, SensMessages, ::testing::ValuesIn(MESSAGE_CASES),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                           return std::string(info.param.name);
                         });

/* The dense output accepts exactly the last step: its left end, and k up
 * to the current order. */
TEST(SensDky, BoundsOfTheLastStep) {
  Rig rig(2);
  rig.Ready();
  ASSERT_EQ(rig.Solve(), HX_SUCCESS);
  realtype tcur = 0.0, hlast = 0.0;
  int q = 0;
  // In HX_NORMAL mode the solver may step past tout, so the bounds and the exact values below use
  // its internal time and not 1.0.
  HalyxGetCurrentTime(rig.m(), &tcur);
  HalyxGetLastStep(rig.m(), &hlast);
  HalyxGetCurrentOrder(rig.m(), &q);
  // The left end of the step still belongs to the accepted range.
  EXPECT_EQ(HalyxGetSensDky1(rig.m(), tcur - hlast, 0, 1, rig.raw[1]), HX_SUCCESS);
  EXPECT_EQ(HalyxGetSensDky(rig.m(), tcur, q, rig.raw.data()), HX_SUCCESS);
  // The interpolating polynomial has degree q, so q is the highest derivative on offer and q + 1
  // is refused.
  EXPECT_EQ(HalyxGetSensDky1(rig.m(), tcur, q + 1, 0, rig.raw[0]), HX_BAD_K);
  // One whole step beyond the current time lies clearly outside, whatever rounding margin the
  // range check allows.
  EXPECT_EQ(HalyxGetSensDky1(rig.m(), tcur + hlast, 0, 0, rig.raw[0]), HX_BAD_T);
  /* The first derivative of the sensitivity is its right-hand side. */
  ASSERT_EQ(HalyxGetSensDky1(rig.m(), tcur, 1, 0, rig.raw[0]), HX_SUCCESS);
  // Differentiating y' = -p y by p gives s' = -p s - y. At t = 1, for example, s = -0.2231 and y =
  // 0.2231, so s' = 0.3347 - 0.2231 = 0.1116.
  const realtype s = -tcur * std::exp(-1.5 * tcur), y = std::exp(-1.5 * tcur);
  EXPECT_NEAR(At(rig.raw[0], 0), -1.5 * s - y, 1e-4);
}

/* A user sensitivity function that fails: recoverably once (the step is
 * retried and the run completes), recoverably for good, or
 * unrecoverably; the same for the quadrature sensitivities. */
struct FaultCase {
  const char *name;
  bool quadsens;      /* the fault is in fQS, else in fS */
  int ism;
  long count;         /* failing calls; 0: all from the first failure on */
  // What the faulty function returns: positive for recoverable, negative for unrecoverable.
  int value;
  int expected;
};

class SensFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SensFaults, EndOrRecoverAsTheirResultSays) {
  const FaultCase &c = GetParam();
  Rig rig(2);
  rig.Init();
  // Init always selects the staggered corrector, so the re-initialization switches to that of the
  // case. raw still holds zeros here, since nothing has been read into it.
  ASSERT_EQ(HalyxSensReInit(rig.m(), c.ism, rig.raw.data()), HX_SUCCESS);
  HalyxSensEEtolerances(rig.m());
  HalyxSetSensParams(rig.m(), rig.data.p.data(), nullptr, rig.data.plist.data());
  ASSERT_EQ(rig.QuadReady(FirstComponentSens), HX_SUCCESS);
  // Failures start at 5, not at the first call, because a recoverable failure there would give the
  // first-call code instead of a retry.
  long *from = c.quadsens ? &rig.data.fqs_fail_from : &rig.data.fs_fail_from;
  *from = 5;
  (c.quadsens ? rig.data.fqs_fail_count : rig.data.fs_fail_count) = c.count;
  (c.quadsens ? rig.data.fqs_fail_value : rig.data.fs_fail_value) = c.value;
  EXPECT_EQ(rig.Solve(2.0), c.expected);
  realtype tcur = -1.0;
  HalyxGetCurrentTime(rig.m(), &tcur);
  Vec ys = NewVec(1);
  realtype t;
  if (c.expected == HX_SUCCESS) {
    long ncfn = 0;
    HalyxGetNumNonlinSolvConvFails(rig.m(), &ncfn);
    // The two counters are added because the failure may be booked on the state's or on the
    // sensitivities' side, depending on the corrector.
    long ncfnS = 0;
    HalyxGetSensNumNonlinSolvConvFails(rig.m(), &ncfnS);
    /* The failure cost a retried step. */
    EXPECT_GT(ncfn + ncfnS, 0);
    ASSERT_EQ(HalyxGetSens1(rig.m(), &t, 0, ys.get()), HX_SUCCESS);
    // The exact value at t = 2 is -2 exp(-3), about -0.0996.
    EXPECT_NEAR(At(ys.get(), 0), -2.0 * std::exp(-3.0), 1e-4);
  } else {
    /* The failed step left the last successful point behind. */
    EXPECT_LT(tcur, 2.0);
    // After a failure y holds the solution at the internal time reached, so the comparison uses
    // tcur and not the requested 2.0.
    EXPECT_NEAR(At(rig.y.get(), 0), std::exp(-1.5 * tcur), 1e-5);
    ASSERT_EQ(HalyxGetSens1(rig.m(), &t, 0, ys.get()), HX_SUCCESS);
    // The getter reports the same point, so state and sensitivities belong to one time even after
    // a failed step.
    EXPECT_EQ(t, tcur);
    EXPECT_NEAR(At(ys.get(), 0), -tcur * std::exp(-1.5 * tcur), 1e-4);
  }
}

// One recoverable failure is survived, endless ones exhaust the retries and give the HX_REPTD
// codes, and -1 ends the run at once. HX_STAGGERED1 cannot be added here, because HalyxSensReInit
// refuses it after HalyxSensInit.
const FaultCase FAULT_CASES[] = {
    {"SensOnceSimultaneous", false, HX_SIMULTANEOUS, 1, 1, HX_SUCCESS},
    {"SensOnceStaggered", false, HX_STAGGERED, 1, 1, HX_SUCCESS},
    {"SensForeverStaggered", false, HX_STAGGERED, 0, 1, HX_REPTD_SRHSFUNC_ERR},
    {"SensForeverSimultaneous", false, HX_SIMULTANEOUS, 0, 1, HX_REPTD_SRHSFUNC_ERR},
    {"SensUnrecoverable", false, HX_STAGGERED, 0, -1, HX_SRHSFUNC_FAIL},
    {"QuadSensOnce", true, HX_STAGGERED, 1, 1, HX_SUCCESS},
    {"QuadSensForever", true, HX_SIMULTANEOUS, 0, 1, HX_REPTD_QSRHSFUNC_ERR},
    {"QuadSensUnrecoverable", true, HX_STAGGERED, 0, -1, HX_QSRHSFUNC_FAIL},
};

INSTANTIATE_TEST_SUITE_P(Table, SensFaults, ::testing::ValuesIn(FAULT_CASES),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                           // The names must be unique and free of spaces and punctuation to be
                           // valid test names.
                           return std::string(info.param.name);
                         });

}  // namespace
