/*
 * The integrator memory: creation, initialization, re-initialization,
 * tolerances and error weights, optional inputs, release, workspace
 * accounting and the error-reporting path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "halyxs/halyxs.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_problems.h"
#include "support/hx_test_util.h"

using namespace hxtest;

namespace {

// N_VSpace fills both totals at once, so the flag picks which to return: real words when true,
// integer words when false.
long VectorWords(N_Vector v, bool real) {
  long lrw = 0, liw = 0;
  N_VSpace(v, &lrw, &liw);
  return real ? lrw : liw;
}

// The ASSERT returns only from this helper, so the calling test goes on after a failed query. The
// outputs start at -1, a value no expected count can equal, so an output left unwritten shows up
// as a mismatch.
void ExpectWorkSpace(void *mem, long lrw, long liw) {
  long got_lrw = -1, got_liw = -1;
  ASSERT_EQ(HalyxGetWorkSpace(mem, &got_lrw, &got_liw), HX_SUCCESS);
  EXPECT_EQ(got_lrw, lrw);
  EXPECT_EQ(got_liw, liw);
}

/* One call that must fail, with the report it must make. */
struct BadCall {
  // Becomes the last part of the test name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char *name;
  // Matters where a limit depends on the method: the table has order 13 refused for HX_ADAMS but
  // order 6 already refused for HX_BDF.
  int lmm;
  // The same call can fail differently on either side of HalyxInit. HalyxWFtolerances with a null
  // function must give HX_NO_MALLOC when this is false and HX_ILL_INPUT when it is true, so the
  // check for initialization has to come before the check of the argument.
  bool init;  /* HalyxInit with y' = -y, y0 = (1, 1) before the call */
  // May make preparatory calls of its own; only the value it returns is compared with the expected
  // code. The vector it receives is the (1, 1) state built by the test body.
  std::function<int(void *mem, N_Vector y)> call;
  // Checked twice, against the return value and against the code in the logged report.
  int code;
  const char *function;
  const char *message;
};

// Reads neither the time nor the user data, so a test can attach a user data pointer of its choice
// for the weight function without disturbing the right-hand side.
int DecayRhs2(realtype, N_Vector y, N_Vector ydot, void *) {
  N_VScale(-1.0, y, ydot);
  return 0;
}

const BadCall BAD_CALLS[] = {
    {"IterType", HX_ADAMS, false, [](void *m, N_Vector) { return HalyxSetIterType(m, 3); },
     HX_ILL_INPUT, "HalyxSetIterType",
     "Illegal value for iter. The legal values are HX_FUNCTIONAL and HX_NEWTON."},
    {"MaxOrdZero", HX_ADAMS, false, [](void *m, N_Vector) { return HalyxSetMaxOrd(m, 0); },
     HX_ILL_INPUT, "HalyxSetMaxOrd", "maxord <= 0 illegal."},
    {"MaxOrdAdams13", HX_ADAMS, false, [](void *m, N_Vector) { return HalyxSetMaxOrd(m, 13); },
     HX_ILL_INPUT, "HalyxSetMaxOrd", "Illegal attempt to increase maximum method order."},
    {"MaxOrdBdf6", HX_BDF, false, [](void *m, N_Vector) { return HalyxSetMaxOrd(m, 6); },
     HX_ILL_INPUT, "HalyxSetMaxOrd", "Illegal attempt to increase maximum method order."},
    {"MaxOrdAboveAllocation", HX_ADAMS, false,
     [](void *m, N_Vector y) {
       // The order in force when HalyxInit runs fixes the size of the history. Order 4 is well
       // within the Adams range, yet it must be refused here because the history was allocated for
       // order 3.
       HalyxSetMaxOrd(m, 3);
       HalyxInit(m, DecayRhs2, 0.0, y);
       return HalyxSetMaxOrd(m, 4);
     },
     HX_ILL_INPUT, "HalyxSetMaxOrd", "Illegal attempt to increase maximum method order."},
    {"StabLimDetAdams", HX_ADAMS, false, [](void *m, N_Vector) { return HalyxSetStabLimDet(m, 1); },
     HX_ILL_INPUT, "HalyxSetStabLimDet",
     "Attempt to use stability limit detection with the HX_ADAMS method illegal."},
    {"NegativeHmin", HX_BDF, false, [](void *m, N_Vector) { return HalyxSetMinStep(m, -1.0); },
     HX_ILL_INPUT, "HalyxSetMinStep", "hmin < 0 illegal."},
    {"NegativeHmax", HX_BDF, false, [](void *m, N_Vector) { return HalyxSetMaxStep(m, -1.0); },
     HX_ILL_INPUT, "HalyxSetMaxStep", "hmax < 0 illegal."},
    {"HminAboveHmax", HX_BDF, false,
     [](void *m, N_Vector) {
       // The maximum has to be in place first, so that the minimum of 2 is the value that breaks
       // the ordering and HalyxSetMinStep is the function that reports it.
       HalyxSetMaxStep(m, 1.0);
       return HalyxSetMinStep(m, 2.0);
     },
     HX_ILL_INPUT, "HalyxSetMinStep", "Inconsistent step size limits: hmin > hmax."},
    {"HmaxBelowHmin", HX_BDF, false,
     [](void *m, N_Vector) {
       // The same conflict met from the other side: whichever limit is set second gets the error.
       HalyxSetMinStep(m, 2.0);
       return HalyxSetMaxStep(m, 1.0);
     },
     HX_ILL_INPUT, "HalyxSetMaxStep", "Inconsistent step size limits: hmin > hmax."},
    {"NegativeSetupPeriod", HX_BDF, false,
     [](void *m, N_Vector) { return HalyxSetNewtonSetupPeriod(m, -1); }, HX_ILL_INPUT,
     "HalyxSetNewtonSetupPeriod", "msbp < 0 illegal."},
    {"SetupRateZero", HX_BDF, false,
     [](void *m, N_Vector) { return HalyxSetNewtonSetupRate(m, 0.0); }, HX_ILL_INPUT,
     "HalyxSetNewtonSetupRate", "crate outside (0, 1] illegal."},
    {"SetupRateAboveOne", HX_BDF, false,
     [](void *m, N_Vector) { return HalyxSetNewtonSetupRate(m, 1.0 + 1e-15); }, HX_ILL_INPUT,
     "HalyxSetNewtonSetupRate", "crate outside (0, 1] illegal."},
    {"SetupRateNaN", HX_BDF, false,
     [](void *m, N_Vector) { return HalyxSetNewtonSetupRate(m, std::nan("")); }, HX_ILL_INPUT,
     "HalyxSetNewtonSetupRate", "crate outside (0, 1] illegal."},
    {"RootDirectionWithoutRoots", HX_BDF, false,
     [](void *m, N_Vector) {
       // The direction itself is a plain legal value, so the error can come only from the absence
       // of root functions.
       int dir[1] = {1};
       return HalyxSetRootDirection(m, dir);
     },
     HX_ILL_INPUT, "HalyxSetRootDirection", "Rootfinding was not initialized."},
    {"TolerancesBeforeInit", HX_ADAMS, false,
     [](void *m, N_Vector) { return HalyxSStolerances(m, 1e-4, 1e-6); }, HX_NO_MALLOC,
     "HalyxSStolerances", "Attempt to call before HalyxInit."},
    {"WFBeforeInit", HX_ADAMS, false,
     [](void *m, N_Vector) { return HalyxWFtolerances(m, nullptr); }, HX_NO_MALLOC,
     "HalyxWFtolerances", "Attempt to call before HalyxInit."},
    {"ReInitBeforeInit", HX_ADAMS, false,
     [](void *m, N_Vector y) { return HalyxReInit(m, 0.0, y); }, HX_NO_MALLOC, "HalyxReInit",
     "Attempt to call before HalyxInit."},
    {"NegativeReltol", HX_ADAMS, true,
     [](void *m, N_Vector) { return HalyxSStolerances(m, -1e-4, 1e-6); }, HX_ILL_INPUT,
     "HalyxSStolerances", "reltol < 0 illegal."},
    {"NegativeAbstol", HX_ADAMS, true,
     [](void *m, N_Vector) { return HalyxSStolerances(m, 1e-4, -1e-6); }, HX_ILL_INPUT,
     "HalyxSStolerances", "abstol has negative component(s) (illegal)."},
    {"NegativeVectorAbstol", HX_ADAMS, true,
     [](void *m, N_Vector) {
       // One negative component is enough to reject the whole vector, even next to a legal 1e-6.
       Vec abstol = MakeVec({1e-6, -1e-9});
       return HalyxSVtolerances(m, 1e-4, abstol.get());
     },
     HX_ILL_INPUT, "HalyxSVtolerances", "abstol has negative component(s) (illegal)."},
    {"NullVectorAbstol", HX_ADAMS, true,
     [](void *m, N_Vector) { return HalyxSVtolerances(m, 1e-4, nullptr); }, HX_ILL_INPUT,
     "HalyxSVtolerances", "abstol = NULL illegal."},
    {"NullWeightFunction", HX_ADAMS, true,
     [](void *m, N_Vector) { return HalyxWFtolerances(m, nullptr); }, HX_ILL_INPUT,
     "HalyxWFtolerances", "efun = NULL illegal."},
    {"InitNullY0", HX_ADAMS, false,
     [](void *m, N_Vector) { return HalyxInit(m, DecayRhs2, 0.0, nullptr); }, HX_ILL_INPUT,
     "HalyxInit", "y0 = NULL illegal."},
    {"InitNullF", HX_ADAMS, false, [](void *m, N_Vector y) { return HalyxInit(m, nullptr, 0.0, y); },
     HX_ILL_INPUT, "HalyxInit", "f = NULL illegal."},
    {"InitMissingVectorOperation", HX_ADAMS, false,
     [](void *m, N_Vector y) {
       // One operation is removed from an otherwise complete clone, so the missing entry is the
       // only thing HalyxInit can object to.
       Vec v(N_VClone(y));
       v->ops->nvwrmsnorm = nullptr;
       return HalyxInit(m, DecayRhs2, 0.0, v.get());
     },
     HX_ILL_INPUT, "HalyxInit", "A required vector operation is not implemented."},
    {"InitTwice", HX_ADAMS, true, [](void *m, N_Vector y) { return HalyxInit(m, DecayRhs2, 0.0, y); },
     HX_ILL_INPUT, "HalyxInit", "HalyxInit was already called for this memory; use HalyxReInit."},
    {"ReInitNullY0", HX_ADAMS, true, [](void *m, N_Vector) { return HalyxReInit(m, 0.0, nullptr); },
     HX_ILL_INPUT, "HalyxReInit", "y0 = NULL illegal."},
    {"ErrWeightsBeforeInit", HX_ADAMS, false,
     [](void *m, N_Vector y) { return HalyxGetErrWeights(m, y); }, HX_NO_MALLOC,
     "HalyxGetErrWeights", "Attempt to call before HalyxInit."},
    {"LocalErrorsIntoNull", HX_ADAMS, true,
     [](void *m, N_Vector) { return HalyxGetEstLocalErrors(m, nullptr); }, HX_ILL_INPUT,
     "HalyxGetEstLocalErrors", "The output vector is NULL (illegal)."},
};

class BadCallTest : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCallTest, FailsWithItsCodeAndMessage) {
  const BadCall &c = GetParam();
  Mem mem(HalyxCreate(c.lmm, HX_FUNCTIONAL));
  ASSERT_NE(mem, nullptr);
  ErrorLog log;
  // The log must be attached before the call under test, since it is what captures the function
  // name and message compared at the end.
  log.Attach(mem.get());
  Vec y = MakeVec({1.0, 1.0});
  // This setup has to succeed, or a row that expects HX_ILL_INPUT from an initialized memory would
  // be testing a different state.
  if (c.init) {
    ASSERT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
  }
  EXPECT_EQ(c.call(mem.get(), y.get()), c.code);
  EXPECT_TRUE(LastErrorIs(log, c.code, c.function, c.message));
}

// Each row becomes a separate test with its own memory, named for example
// Memory/BadCallTest.FailsWithItsCodeAndMessage/IterType, so a single row can be run with a
// filter.
INSTANTIATE_TEST_SUITE_P(Memory, BadCallTest, ::testing::ValuesIn(BAD_CALLS),
                         [](const ::testing::TestParamInfo<BadCall> &info) {
                           return std::string(info.param.name);
                         });

// When creation fails there is no memory to carry an error handler or file, so the report must
// reach standard error. Each of the two calls has exactly one bad argument, which ties each
// message to its cause.
TEST(Create, RejectsBadMethodAndIterationOnStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(HalyxCreate(3, HX_FUNCTIONAL), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\n[HALYXS ERROR]  HalyxCreate\n  Illegal value for lmm. The legal values are "
            "HX_ADAMS and HX_BDF.\n\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(HalyxCreate(HX_BDF, 0), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\n[HALYXS ERROR]  HalyxCreate\n  Illegal value for iter. The legal values are "
            "HX_FUNCTIONAL and HX_NEWTON.\n\n");
}

// The handle must be checked before the other arguments: HalyxInit also gets a null y0 and Halyx
// gets null vectors, yet the result expected is still HX_MEM_NULL.
TEST(Create, NullHandleIsReportedWithoutRecord) {
  using NullCall = std::function<int()>;
  // The first member is spliced into the expected text, so it must match the name the library
  // reports letter for letter.
  const std::pair<const char *, NullCall> calls[] = {
      {"HalyxSetMaxOrd", [] { return HalyxSetMaxOrd(nullptr, 2); }},
      {"HalyxSetNewtonSetupPeriod", [] { return HalyxSetNewtonSetupPeriod(nullptr, 5); }},
      {"HalyxSetNewtonSetupRate", [] { return HalyxSetNewtonSetupRate(nullptr, 0.5); }},
      {"HalyxInit", [] { return HalyxInit(nullptr, DecayRhs2, 0.0, nullptr); }},
      {"HalyxSStolerances", [] { return HalyxSStolerances(nullptr, 1.0, 1.0); }},
      {"Halyx", [] { return Halyx(nullptr, 1.0, nullptr, nullptr, HX_NORMAL); }},
      {"HalyxGetDky", [] { return HalyxGetDky(nullptr, 0.0, 0, nullptr); }},
      {"HalyxGetNumSteps", [] {
         long n;
         return HalyxGetNumSteps(nullptr, &n);
       }},
  };
  for (const auto &c : calls) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.second(), HX_MEM_NULL) << c.first;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("\n[HALYXS ERROR]  ") + c.first + "\n  halyx_mem = NULL illegal.\n\n");
  }
}

TEST(ErrorReporting, DefaultHandlerWritesItsFormatToTheErrorFile) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  MemStream stream;
  ASSERT_EQ(HalyxSetErrFile(mem.get(), stream.file()), HX_SUCCESS);
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 0), HX_ILL_INPUT);
  EXPECT_EQ(stream.Text(), "\n[HALYXS ERROR]  HalyxSetMaxOrd\n  maxord <= 0 illegal.\n\n");
}

// Only the text is suppressed; the error code still comes back to the caller.
TEST(ErrorReporting, NullFileSilencesTheDefaultHandler) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  ASSERT_EQ(HalyxSetErrFile(mem.get(), nullptr), HX_SUCCESS);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 0), HX_ILL_INPUT);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A working log is attached first, so its staying empty shows that the null handler really
// replaced it, while the text in the stream shows that the default took over with the file already
// set.
TEST(ErrorReporting, NullHandlerFallsBackToTheDefault) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  ErrorLog log;
  log.Attach(mem.get());
  MemStream stream;
  HalyxSetErrFile(mem.get(), stream.file());
  ASSERT_EQ(HalyxSetErrHandlerFn(mem.get(), nullptr, nullptr), HX_SUCCESS);
  EXPECT_EQ(HalyxSetMinStep(mem.get(), -1.0), HX_ILL_INPUT);
  EXPECT_TRUE(log.reports().empty());
  EXPECT_EQ(stream.Text(), "\n[HALYXS ERROR]  HalyxSetMinStep\n  hmin < 0 illegal.\n\n");
}

TEST(Workspace, CountsTheRecordAndEveryOwnedVector) {
  Vec y = MakeVec({1.0, 2.0, 3.0});
  // Taken from the vector itself, so the expected totals hold whatever a serial vector of length 3
  // costs.
  const long lrw1 = VectorWords(y.get(), true), liw1 = VectorWords(y.get(), false);
  struct Case {
    int lmm;
    int maxord; /* 0: default */
    // One vector more than the maximum order: 12 + 1 = 13 for Adams, 5 + 1 = 6 for BDF and 3 + 1 =
    // 4 when the order is lowered to 3.
    int history;
  };
  for (const Case c : {Case{HX_ADAMS, 0, 13}, Case{HX_BDF, 0, 6}, Case{HX_ADAMS, 3, 4}}) {
    Mem mem(HalyxCreate(c.lmm, HX_FUNCTIONAL));
    // Before HalyxInit no vector is owned, so this is the cost of the record alone and the base
    // for the later totals.
    ExpectWorkSpace(mem.get(), 96, 52);
    if (c.maxord > 0) {
      // Has to come before HalyxInit, because the history is sized there.
      ASSERT_EQ(HalyxSetMaxOrd(mem.get(), c.maxord), HX_SUCCESS);
    }
    ASSERT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
    /* The history vectors plus ewt, acor, tempv and ftemp. */
    const long vectors = c.history + 4;
    // For default Adams this is 13 + 4 = 17 vectors, so 96 + 17 * lrw1 real words.
    ExpectWorkSpace(mem.get(), 96 + vectors * lrw1, 52 + vectors * liw1);
    /* The vector of absolute tolerances is made once. */
    Vec abstol = MakeVec({1e-6, 1e-7, 1e-8});
    ASSERT_EQ(HalyxSVtolerances(mem.get(), 1e-4, abstol.get()), HX_SUCCESS);
    // A second call with another reltol must reuse the existing tolerance vector: the total grows
    // by one vector, not two.
    ASSERT_EQ(HalyxSVtolerances(mem.get(), 1e-5, abstol.get()), HX_SUCCESS);
    ExpectWorkSpace(mem.get(), 96 + (vectors + 1) * lrw1, 52 + (vectors + 1) * liw1);
  }
}

// Before HalyxInit, lowering the order to 3 does not bar a later rise to 12. Once the history is
// allocated the same kind of rise is refused, as the MaxOrdAboveAllocation row checks.
TEST(MaxOrd, TheLimitIsTheAllocationOrderNotTheCurrentMaximum) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 3), HX_SUCCESS);
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 12), HX_SUCCESS);
}

/* The clone operation of this vector fails on one chosen call. */
int g_clones_before_failure = 0;
// The counter is compared before it is decremented. Starting at 6, six calls succeed and the
// seventh finds 0 and returns null; after that the counter is negative and cloning works again.
// The counter is global, so a test must set it just before use.
N_Vector FailingClone(N_Vector w) {
  if (g_clones_before_failure-- == 0) return nullptr;
  return N_VClone_Serial(w);
}

TEST(Init, FailedAllocationLeavesNothingBehind) {
  Mem mem(HalyxCreate(HX_BDF, HX_FUNCTIONAL));
  ErrorLog log;
  log.Attach(mem.get());
  Vec y = MakeVec({1.0, 2.0});
  Vec failing(N_VClone(y.get()));
  // Replaced only after the vector itself has been cloned, so making it does not use up one of the
  // counted calls.
  failing->ops->nvclone = FailingClone;
  // The default BDF history has six vectors, so the failure falls at zn[2], partway through the
  // history, and both the work vectors and a partial history have to be undone.
  g_clones_before_failure = 6; /* ewt, acor, tempv, ftemp, zn[0], zn[1], then failure */
  EXPECT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, failing.get()), HX_MEM_FAIL);
  EXPECT_TRUE(LastErrorIs(log, HX_MEM_FAIL, "HalyxInit", "A memory request failed."));
  // The totals are back to the bare record, so none of the six vectors already made is still
  // counted.
  ExpectWorkSpace(mem.get(), 96, 52);
  realtype t;
  // After the failure the memory must count as never initialized, not as half ready.
  EXPECT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_NO_MALLOC);
  /* The record is still usable. */
  EXPECT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
}

// Each weight is 1 / (reltol * |y| + abstol). For y = -3 and tolerances 1e-4 and 1e-6 that is 1 /
// (3e-4 + 1e-6), so the sign of the component must not matter.
TEST(Tolerances, BuiltInWeightsAreInverseMixedTolerances) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec({2.0, -3.0, 0.0});
  ASSERT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
  Vec w = NewVec(3);
  realtype t;

  ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-4, 1e-6), HX_SUCCESS);
  // A single step is taken so that the weights read back are still those formed from the initial
  // values, not from a later solution.
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  ASSERT_EQ(HalyxGetErrWeights(mem.get(), w.get()), HX_SUCCESS);
  /* The first call forms the weights from y0. */
  EXPECT_DOUBLE_EQ(At(w.get(), 0), 1.0 / (2e-4 + 1e-6));
  EXPECT_DOUBLE_EQ(At(w.get(), 1), 1.0 / (3e-4 + 1e-6));
  // With y = 0 the relative term vanishes and the absolute tolerance alone keeps the weight
  // finite.
  EXPECT_DOUBLE_EQ(At(w.get(), 2), 1.0 / 1e-6);

  // The previous call wrote its result into y, so the initial values are built afresh.
  Vec y0 = MakeVec({2.0, -3.0, 0.0});
  Vec abstol = MakeVec({1e-6, 1e-5, 1e-7});
  // Makes the next Halyx call a first call again, so the weights are formed from y0 with the new
  // tolerances.
  ASSERT_EQ(HalyxReInit(mem.get(), 0.0, y0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSVtolerances(mem.get(), 1e-3, abstol.get()), HX_SUCCESS);
  At(abstol.get(), 0) = 99.0; /* the record keeps its own copy */
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_ONE_STEP), HX_SUCCESS);
  ASSERT_EQ(HalyxGetErrWeights(mem.get(), w.get()), HX_SUCCESS);
  // Had the record kept the caller's vector, this would be 1 / (2e-3 + 99).
  EXPECT_DOUBLE_EQ(At(w.get(), 0), 1.0 / (2e-3 + 1e-6));
  EXPECT_DOUBLE_EQ(At(w.get(), 1), 1.0 / (3e-3 + 1e-5));
  EXPECT_DOUBLE_EQ(At(w.get(), 2), 1.0 / 1e-7);
}

int HalfWeights(N_Vector y, N_Vector ewt, void *data) {
  *static_cast<int *>(data) += 1;
  N_VConst(0.5, ewt);
  return 0;
}

TEST(Tolerances, UserWeightFunctionReceivesTheUserData) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec({2.0});
  int calls = 0;
  ASSERT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSetUserData(mem.get(), &calls), HX_SUCCESS);
  ASSERT_EQ(HalyxWFtolerances(mem.get(), HalfWeights), HX_SUCCESS);
  realtype t;
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  // More than one call shows that the weights are formed again after the initial evaluation.
  EXPECT_GT(calls, 1);
  Vec w = NewVec(1);
  HalyxGetErrWeights(mem.get(), w.get());
  EXPECT_EQ(At(w.get(), 0), 0.5);
}

// The user data were handed to the weight function once, at the first
// call: after HalyxSetUserData it kept receiving the old pointer.
TEST(Tolerances, UserWeightFunctionFollowsUserDataReplacedMidIntegration) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec({2.0});
  int before = 0, after = 0;
  ASSERT_EQ(HalyxInit(mem.get(), DecayRhs2, 0.0, y.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSetUserData(mem.get(), &before), HX_SUCCESS);
  ASSERT_EQ(HalyxWFtolerances(mem.get(), HalfWeights), HX_SUCCESS);
  realtype t;
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  // Saved after the first leg; if this count still stands at the end, no later evaluation received
  // the old pointer.
  const int callsBefore = before;
  ASSERT_EQ(HalyxSetUserData(mem.get(), &after), HX_SUCCESS);
  // Continues from t = 1 without HalyxReInit, so the new pointer has to take effect in a running
  // integration.
  ASSERT_EQ(Halyx(mem.get(), 2.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(before, callsBefore);
  EXPECT_GT(after, 0);
}

// Both a null address and the address of a null handle must be accepted. The second half frees a
// memory that also owns a tolerance vector, and the caller's handle must come back null.
TEST(Free, AcceptsNullAndClearsTheHandle) {
  HalyxFree(nullptr);
  void *none = nullptr;
  HalyxFree(&none);
  EXPECT_EQ(none, nullptr);

  // A raw handle is used because HalyxFree takes its address and the test inspects it afterwards.
  void *mem = HalyxCreate(HX_BDF, HX_NEWTON);
  Vec y = MakeVec({1.0});
  ASSERT_EQ(HalyxInit(mem, DecayRhs2, 0.0, y.get()), HX_SUCCESS);
  Vec abstol = MakeVec({1e-8});
  ASSERT_EQ(HalyxSVtolerances(mem, 1e-4, abstol.get()), HX_SUCCESS);
  HalyxFree(&mem);
  EXPECT_EQ(mem, nullptr);
}

TEST(ReInit, RestartsFromANewStateKeepingTolerances) {
  Problem p = Decay();
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec(p.y0);
  ASSERT_EQ(HalyxInit(mem.get(), p.f, 0.0, y.get()), HX_SUCCESS);
  // Set only once: the run after HalyxReInit has no tolerance call of its own and depends on these
  // values surviving.
  ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-8, 1e-10), HX_SUCCESS);
  realtype t;
  ASSERT_EQ(Halyx(mem.get(), 5.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);

  Vec y0 = MakeVec({2.0});
  // The restart goes back to t = 1 although the first run had reached t = 5, and with a different
  // initial value, so nothing of the old solution can pass for the new one.
  ASSERT_EQ(HalyxReInit(mem.get(), 1.0, y0.get()), HX_SUCCESS);
  long nst = -1, nfe = -1;
  HalyxGetNumSteps(mem.get(), &nst);
  HalyxGetNumRhsEvals(mem.get(), &nfe);
  EXPECT_EQ(nst, 0);
  EXPECT_EQ(nfe, 0);
  /* Back to the state after initialization: only y0 is known. */
  Vec dky = NewVec(1);
  EXPECT_EQ(HalyxGetDky(mem.get(), 1.0, 0, dky.get()), HX_SUCCESS);
  EXPECT_EQ(At(dky.get(), 0), 2.0);
  // The next call is meant to fail, so its message is kept out of the test output.
  HalyxSetErrFile(mem.get(), nullptr);
  // The first derivative is refused because no step has been taken since the restart.
  EXPECT_EQ(HalyxGetDky(mem.get(), 1.0, 1, dky.get()), HX_BAD_K);
  ASSERT_EQ(Halyx(mem.get(), 3.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(t, 3.0);
  // The time elapsed since the restart is 3 - 1 = 2, so the exact solution is 2 * exp(-2), about
  // 0.2707.
  EXPECT_NEAR(At(y.get(), 0), 2.0 * std::exp(-2.0), 1e-7);
}

}  // namespace
