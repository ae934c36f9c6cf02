// The interface shared by the Krylov solvers, driven without a solver
// attachment: a record attached by the common attach path with stand-in
// slots, its defaults and optional inputs with their messages, the
// outputs, the return-code names, and the bridges to the kernels (the
// Newton-matrix product, the preconditioner solve and the
// difference-quotient Jacobian-vector product).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_spils_impl.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_spgmr.h"
#include "quandris/quandris_spbcgs.h"
#include "quandris/quandris_spgmr.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;
using Reals = std::vector<double>;

const long kN = 4;

// The autonomous linear right-hand side. Because it has no constant term, calling it on a vector x
// gives A x, which later tests use as the exact Jacobian product. For y = (1, 2, -1, 0.5) it gives
// (0, -7, 4.5, -1.5).
int linearRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  // f = A y with A = [[-2, 1, 0, 0], [0, -3, 1, 0], [0, 0, -4, 1], [1, 0, 0, -5]].
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  // The modulo keeps the index in range for the last row, and the zero factor drops that
  // superdiagonal term there. The corner entry of the last row is added separately below.
  for (long i = 0; i < kN; i++) du[i] = -(2.0 + i) * u[i] + u[(i + 1) % kN] * (i < kN - 1 ? 1.0 : 0.0);
  du[kN - 1] += u[0];
  return 0;
}

int noInit(HalyxMem) { return 0; }
int noSetup(HalyxMem, int, N_Vector, N_Vector, int *, N_Vector, N_Vector, N_Vector) { return 0; }
int noSolve(HalyxMem, N_Vector, N_Vector, N_Vector, N_Vector) { return 0; }
// Slots that report success and do nothing. They let the attach path fill in the integrator
// without a real solver, and their addresses can be compared afterwards.
const HXSpilsSlots kStandIn = {noInit, noSetup, noSolve};

// Indexed by the solver type passed to Attach. The types start at 1, so the first entry only fills
// the gap.
const char *const kModules[] = {"", "HXSPGMR", "HXSPBCG", "HXSPTFQMR"};

// An initialized integrator with an error log and, optionally, a Krylov
// record of the given kind attached by the common path.
class SpilsTest : public ::testing::Test {
 protected:
  // The log is attached before HalyxInit so that it also receives reports from the later setup
  // calls. The user data are set before any attachment, because the tests expect the new record to
  // hold that pointer.
  void SetUp() override
  {
    mem.reset(HalyxCreate(HX_BDF, HX_NEWTON));
    log.Attach(mem.get());
    y0 = MakeVec({1.0, 2.0, -1.0, 0.5});
    ASSERT_EQ(HalyxInit(mem.get(), linearRhs, 0.0, y0.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-4, 1e-8), HX_SUCCESS);
    ASSERT_EQ(HalyxSetUserData(mem.get(), &userData), HX_SUCCESS);
  }
  int Attach(int type, int pretype = PREC_LEFT, int maxl = 0)
  {
    return hxSpilsAttach(mem.get(), type, pretype, maxl, &kStandIn, kModules[type], "hxAttachTest");
  }
  HalyxMem hx() { return static_cast<HalyxMem>(mem.get()); }
  // Looks the record up afresh at each call. It yields null when the attached solver is not a
  // Krylov one, and a pointer kept from before a new attachment must not be reused.
  HXSpilsMem spils() { return hxSpilsMemOf(hx()); }
  ::testing::AssertionResult LastReport(int code, const std::string &module,
                                        const std::string &function, const std::string &message)
  {
    // Calling back() on an empty list is undefined, so a missing report has to become an ordinary
    // test failure first.
    if (log.reports().empty()) return ::testing::AssertionFailure() << "no report";
    const Report &r = log.reports().back();
    if (r.code == code && r.module == module && r.function == function && r.message == message)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.code << ", " << r.module << ", "
                                         << r.function << ", \"" << r.message << "\")";
  }

  // Its address serves as the user data. Being declared before mem, it is destroyed after the
  // integrator that holds that address.
  int userData = 0;
  Mem mem;
  ErrorLog log;
  Vec y0;
};

// ------------------------------------------------------------ attach

TEST_F(SpilsTest, AttachSetsTheDefaultsOfEachKind) {
  // The three kinds are attached in turn to one integrator, so the second and third passes also go
  // through the replacement of an earlier Krylov solver.
  for (int type : {SPILS_SPGMR, SPILS_SPBCG, SPILS_SPTFQMR}) {
    // A maxl of -2 is not an error: it selects the default of 5 checked below.
    ASSERT_EQ(Attach(type, PREC_RIGHT, -2), HXSPILS_SUCCESS) << type;
    HXSpilsMem s = spils();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_type, type);
    EXPECT_EQ(s->s_pretype, PREC_RIGHT);
    // The Gram-Schmidt type matters to SPGMR alone; for the other two kinds the field is expected
    // to be 0.
    EXPECT_EQ(s->s_gstype, type == SPILS_SPGMR ? MODIFIED_GS : 0);
    EXPECT_EQ(s->s_maxl, 5);
    EXPECT_EQ(s->s_eplifac, 0.05);
    EXPECT_EQ(s->s_jtimesDQ, 1);
    EXPECT_EQ(s->s_P_data, &userData);
    EXPECT_EQ(s->s_sqrtN, 2.0);
    EXPECT_NE(s->s_spils_mem, nullptr);
    // The attachment alone leaves the setup marked as absent, even though kStandIn supplies a
    // setup slot.
    EXPECT_EQ(hx()->hx_setupNonNull, 0);
    EXPECT_EQ(hx()->hx_lsolve, kStandIn.lsolve);
    EXPECT_EQ(hx()->hx_lfree, hxSpilsFree);
    // The integrator's solver kinds and the SPILS types must run in the same order, since one is
    // mapped to the other by a constant offset.
    EXPECT_EQ(hx()->hx_lskind, HX_LS_SPGMR + type - SPILS_SPGMR);
  }
  // The kernel memory is sized by maxl.
  ASSERT_EQ(Attach(SPILS_SPBCG, PREC_NONE, 7), HXSPILS_SUCCESS);
  EXPECT_EQ(static_cast<SpbcgMem>(spils()->s_spils_mem)->l_max, 7);
}

TEST_F(SpilsTest, BadPretypeLeavesNoSolverAttached) {
  // A working dense solver is attached first, so the null slots below show that a refused
  // attachment has also removed the previous solver.
  ASSERT_EQ(HXDense(mem.get(), kN), 0);
  EXPECT_EQ(Attach(SPILS_SPGMR, 4), HXSPILS_ILL_INPUT);
  EXPECT_TRUE(LastReport(HXSPILS_ILL_INPUT, "HXSPGMR", "hxAttachTest", MSGS_BAD_PRETYPE));
  EXPECT_EQ(hx()->hx_lmem, nullptr);
  EXPECT_EQ(hx()->hx_lfree, nullptr);
  EXPECT_EQ(hx()->hx_lsolve, nullptr);
  // The values 4 and -1 test both sides of the accepted range.
  EXPECT_EQ(Attach(SPILS_SPGMR, -1), HXSPILS_ILL_INPUT);
}

TEST_F(SpilsTest, TemplateWithoutDotProductIsRefused) {
  // The operation is taken out of the table of the integrator's own template vector, which is what
  // the attach path inspects.
  N_Vector_Ops ops = hx()->hx_tempv->ops;
  auto dot = ops->nvdotprod;
  ops->nvdotprod = nullptr;
  // EXPECT is used rather than ASSERT so that a failure here still reaches the next line, which
  // puts the dot product back before other code needs it.
  EXPECT_EQ(Attach(SPILS_SPTFQMR), HXSPILS_ILL_INPUT);
  ops->nvdotprod = dot;
  EXPECT_TRUE(LastReport(HXSPILS_ILL_INPUT, "HXSPTFQMR", "hxAttachTest", MSGS_BAD_NVECTOR));
  EXPECT_EQ(hx()->hx_lmem, nullptr);

  // This integrator never went through HalyxInit, so it was given no vector to serve as a
  // template. That counts as ill input, whereas a null integrator has its own code.
  Mem fresh(HalyxCreate(HX_BDF, HX_NEWTON));
  EXPECT_EQ(hxSpilsAttach(fresh.get(), SPILS_SPGMR, PREC_NONE, 5, &kStandIn, "HXSPGMR", "x"),
            HXSPILS_ILL_INPUT);
  EXPECT_EQ(hxSpilsAttach(nullptr, SPILS_SPGMR, PREC_NONE, 5, &kStandIn, "HXSPGMR", "x"),
            HXSPILS_MEM_NULL);
}

// Every allocation of the attachment failing in turn: each failure is
// reported, leaves no solver attached and no vector allocated.
TEST_F(SpilsTest, FailedAllocationLeavesNothingBehind) {
  // From here on, clones made from the template draw on Budget(), which sets how many may succeed
  // and counts those still alive.
  UseCloneBudget(hx()->hx_tempv);
  // For maxl = 3 the basis has 3 + 1 vectors, which gives 2 + 4 + 2 = 8 clones. The number has to
  // be exact: if fewer were needed, the round with 7 allowed would succeed and fail its check.
  const int vectors = 2 + (3 + 1) + 2;  // ytemp, x, the SPGMR basis, xcor, vtemp
  for (int allowed = 0; allowed < vectors; allowed++) {
    // The live count restarts at 0 in each round, so a nonzero value afterwards belongs to this
    // round's attachment.
    Budget() = CloneBudget{allowed, 0};
    EXPECT_EQ(Attach(SPILS_SPGMR, PREC_NONE, 3), HXSPILS_MEM_FAIL) << allowed;
    EXPECT_TRUE(LastReport(HXSPILS_MEM_FAIL, "HXSPGMR", "hxAttachTest", MSGS_MEM_FAIL));
    EXPECT_EQ(Budget().live, 0) << allowed;
    EXPECT_EQ(hx()->hx_lmem, nullptr);
    EXPECT_EQ(hx()->hx_lfree, nullptr);
  }
  // With all 8 clones allowed the attachment succeeds, which confirms the count from the other
  // side. Freeing the solver must then bring the live count back to 0.
  Budget() = CloneBudget{vectors, 0};
  EXPECT_EQ(Attach(SPILS_SPGMR, PREC_NONE, 3), HXSPILS_SUCCESS);
  hxSpilsFree(hx());
  EXPECT_EQ(Budget().live, 0);
  Budget() = CloneBudget{};
}

// A preconditioner module's data go with the solver, once, whether the
// integrator frees it or another solver replaces it.
int pfreeCalls = 0;
void countingPfree(HalyxMem) { pfreeCalls++; }

TEST_F(SpilsTest, ReleaseFreesThePreconditionerDataOnce) {
  // The counter is a global that outlives the fixture, so it is cleared here instead of relying on
  // its initial value.
  pfreeCalls = 0;
  ASSERT_EQ(Attach(SPILS_SPGMR), HXSPILS_SUCCESS);
  spils()->s_pfree = countingPfree;
  // Attaching the dense solver replaces the Krylov one, which must run s_pfree on the way out.
  ASSERT_EQ(HXDense(mem.get(), kN), 0);
  EXPECT_EQ(pfreeCalls, 1);
  EXPECT_EQ(spils(), nullptr);

  ASSERT_EQ(Attach(SPILS_SPBCG), HXSPILS_SUCCESS);
  spils()->s_pfree = countingPfree;
  // Destroying the integrator is the second way of release. The count is cumulative, so 2 means
  // one call for each attachment.
  mem.reset();
  EXPECT_EQ(pfreeCalls, 2);
}

// ------------------------------------------------------------ inputs

struct SetCase {
  // Becomes part of the gtest name, so it must be unique and consist of letters, digits and
  // underscores.
  const char *name;
  int type;                      // solver attached
  int (*set)(void *mem);         // the call
  int code;                      // its result
  const char *function;          // reporting function, for a failure
  const char *message;           // its message
};

int epsZero(void *m) { return HXSpilsSetEpsLin(m, 0.0); }
int epsNegative(void *m) { return HXSpilsSetEpsLin(m, -1e-3); }
// Comparisons with NaN are false, so a plain test for a negative value would let it through. This
// case makes sure it is refused as well.
int epsNaN(void *m) { return HXSpilsSetEpsLin(m, std::numeric_limits<double>::quiet_NaN()); }
int maxlZero(void *m) { return HXSpilsSetMaxl(m, 0); }
int gsClassical(void *m) { return HXSpilsSetGSType(m, CLASSICAL_GS); }
int gsThree(void *m) { return HXSpilsSetGSType(m, 3); }
int preFour(void *m) { return HXSpilsSetPrecType(m, 4); }
int preBoth(void *m) { return HXSpilsSetPrecType(m, PREC_BOTH); }

// In the two wrong-solver cases the value itself is acceptable: maxl 0 and the classical type
// succeed elsewhere in the table. The refusal there can therefore only come from the solver type.
const SetCase kSetCases[] = {
    {"epslin_zero_is_default", SPILS_SPGMR, epsZero, HXSPILS_SUCCESS, "", ""},
    {"epslin_negative", SPILS_SPGMR, epsNegative, HXSPILS_ILL_INPUT, "HXSpilsSetEpsLin", MSGS_BAD_EPLIN},
    {"epslin_nan", SPILS_SPBCG, epsNaN, HXSPILS_ILL_INPUT, "HXSpilsSetEpsLin", MSGS_BAD_EPLIN},
    {"maxl_on_spgmr", SPILS_SPGMR, maxlZero, HXSPILS_ILL_INPUT, "HXSpilsSetMaxl", MSGS_BAD_LSTYPE},
    {"maxl_zero_on_spbcg", SPILS_SPBCG, maxlZero, HXSPILS_SUCCESS, "", ""},
    {"gstype_on_sptfqmr", SPILS_SPTFQMR, gsClassical, HXSPILS_ILL_INPUT, "HXSpilsSetGSType", MSGS_BAD_LSTYPE},
    {"gstype_three", SPILS_SPGMR, gsThree, HXSPILS_ILL_INPUT, "HXSpilsSetGSType", MSGS_BAD_GSTYPE},
    {"gstype_classical", SPILS_SPGMR, gsClassical, HXSPILS_SUCCESS, "", ""},
    {"pretype_four", SPILS_SPTFQMR, preFour, HXSPILS_ILL_INPUT, "HXSpilsSetPrecType", MSGS_BAD_PRETYPE},
    {"pretype_both", SPILS_SPTFQMR, preBoth, HXSPILS_SUCCESS, "", ""},
};

class SpilsSet : public SpilsTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SpilsSet, ChecksItsInputAndLeavesTheRecordAloneOnFailure) {
  const SetCase &c = GetParam();
  ASSERT_EQ(Attach(c.type, PREC_LEFT, 3), HXSPILS_SUCCESS);
  // The fields get values that differ from the defaults, such as 0.3 against 0.05 and 3 against 5.
  // A setter that stored a default before rejecting its input would then be noticed.
  spils()->s_eplifac = 0.3;
  spils()->s_maxl = 3;
  spils()->s_gstype = 17;
  // A shallow copy of the whole record. The byte comparison below covers each field, including
  // pointers, but not what the pointers refer to.
  const HXSpilsMemRec before = *spils();
  // Clearing the log ties the checks below to this one call: a success must leave it empty.
  log.Clear();
  EXPECT_EQ(c.set(mem.get()), c.code);
  if (c.code != HXSPILS_SUCCESS) {
    // The option functions report under the shared module name, unlike the attachment, which
    // reports under the name of the particular solver.
    EXPECT_TRUE(LastReport(c.code, HXSPILS_MODULE, c.function, c.message));
    EXPECT_EQ(std::memcmp(&before, spils(), sizeof before), 0);
  } else {
    EXPECT_TRUE(log.reports().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpilsSet, ::testing::ValuesIn(kSetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SpilsTest, SuccessfulInputsTakeEffect) {
  ASSERT_EQ(Attach(SPILS_SPBCG), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsSetEpsLin(mem.get(), 0.0), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_eplifac, 0.05);
  ASSERT_EQ(HXSpilsSetEpsLin(mem.get(), 0.2), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_eplifac, 0.2);
  // Zero or negative is a request for the default, so -1 gives 5 again and does not count as an
  // error.
  ASSERT_EQ(HXSpilsSetMaxl(mem.get(), -1), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_maxl, 5);
  ASSERT_EQ(HXSpilsSetMaxl(mem.get(), 12), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_maxl, 12);
  ASSERT_EQ(HXSpilsSetPrecType(mem.get(), PREC_BOTH), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_pretype, PREC_BOTH);

  // The user's product replaces the difference quotient, and NULL brings
  // it back, each at once with its data.
  auto jtv = [](N_Vector, N_Vector, realtype, N_Vector, N_Vector, void *, N_Vector) { return 0; };
  ASSERT_EQ(HXSpilsSetJacTimesVecFn(mem.get(), jtv), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_jtimesDQ, 0);
  // The cast turns the captureless lambda into its function pointer, so that it can be compared
  // with the stored one.
  EXPECT_EQ(spils()->s_jtimes, static_cast<HXSpilsJacTimesVecFn>(jtv));
  EXPECT_EQ(spils()->s_j_data, &userData);
  ASSERT_EQ(HXSpilsSetJacTimesVecFn(mem.get(), nullptr), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_jtimesDQ, 1);
  EXPECT_EQ(spils()->s_jtimes, HXSpilsDQJtimes);
  // The difference quotient needs the integrator itself as its data, while a user's routine gets
  // the user data. Function and data must be switched together, or one would be called with the
  // other's pointer.
  EXPECT_EQ(spils()->s_j_data, mem.get());

  // The preconditioner routines change; their data do not.
  auto psolve = [](realtype, N_Vector, N_Vector, N_Vector, N_Vector, realtype, realtype, int,
                   void *, N_Vector) { return 0; };
  // A null setup routine next to a solve routine is accepted: a preconditioner may need no setup.
  ASSERT_EQ(HXSpilsSetPreconditioner(mem.get(), nullptr, psolve), HXSPILS_SUCCESS);
  EXPECT_EQ(spils()->s_pset, nullptr);
  EXPECT_EQ(spils()->s_psolve, static_cast<HXSpilsPrecSolveFn>(psolve));
  EXPECT_EQ(spils()->s_P_data, &userData);
}

// Every Set and Get function refuses a missing memory and a solver that
// is not a Krylov one.
using AnyCall = int (*)(void *mem);
// Shared output target for the getters below; its value is not examined.
long int sink;
// Wrapping each call as a function of the memory pointer alone lets one loop test them all. A new
// Set or Get function needs an entry here to be covered.
const AnyCall kAllCalls[] = {
    [](void *m) { return HXSpilsSetPrecType(m, 0); },
    [](void *m) { return HXSpilsSetGSType(m, 1); },
    [](void *m) { return HXSpilsSetMaxl(m, 3); },
    [](void *m) { return HXSpilsSetEpsLin(m, 0.1); },
    [](void *m) { return HXSpilsSetPreconditioner(m, nullptr, nullptr); },
    [](void *m) { return HXSpilsSetJacTimesVecFn(m, nullptr); },
    [](void *m) { return HXSpilsGetWorkSpace(m, &sink, &sink); },
    [](void *m) { return HXSpilsGetNumPrecEvals(m, &sink); },
    [](void *m) { return HXSpilsGetNumPrecSolves(m, &sink); },
    [](void *m) { return HXSpilsGetNumLinIters(m, &sink); },
    [](void *m) { return HXSpilsGetNumConvFails(m, &sink); },
    [](void *m) { return HXSpilsGetNumJtimesEvals(m, &sink); },
    [](void *m) { return HXSpilsGetNumRhsEvals(m, &sink); },
    [](void *m) { return HXSpilsGetLastFlag(m, &sink); },
};

TEST_F(SpilsTest, MissingMemoryOrAnotherSolverIsReported) {
  // A record of another kind is not read as a Krylov one.
  int foreign = 0;
  // The record is a single int on the stack, so its free routine does nothing. The lookup must go
  // by the solver kind, since treating this record as a Krylov one would read past the int.
  const HXLinSolSlots custom = {HX_LS_CUSTOM, nullptr, nullptr, noSolve, [](HalyxMem) {}};
  ASSERT_EQ(hxAttachLinearSolver(hx(), &custom, &foreign), HX_SUCCESS);
  EXPECT_EQ(spils(), nullptr);
  // The dense solver replaces the custom one before the calls are tried. A solver is therefore
  // attached, and the expected code still says that no Krylov memory exists.
  ASSERT_EQ(HXDense(mem.get(), kN), 0);
  for (AnyCall call : kAllCalls) {
    EXPECT_EQ(call(nullptr), HXSPILS_MEM_NULL);
    // Cleared after the call with a null pointer, so that the single report counted below comes
    // from the second call.
    log.Clear();
    EXPECT_EQ(call(mem.get()), HXSPILS_LMEM_NULL);
    ASSERT_EQ(log.reports().size(), 1u);
    EXPECT_EQ(log.reports().back().module, HXSPILS_MODULE);
    EXPECT_EQ(log.reports().back().message, MSGS_LMEM_NULL);
  }
}

// ------------------------------------------------------------ outputs

TEST_F(SpilsTest, CountersAreReadFromTheirFields) {
  ASSERT_EQ(Attach(SPILS_SPTFQMR), HXSPILS_SUCCESS);
  HXSpilsMem s = spils();
  // Each field gets a different number, so a getter that reads a neighbouring field returns a
  // wrong value. The negative last flag shows that the sign is kept.
  s->s_npe = 11;
  s->s_nps = 12;
  s->s_nli = 13;
  s->s_ncfl = 14;
  s->s_njtimes = 15;
  s->s_nfes = 16;
  s->s_last_flag = -17;
  long int v[7];
  EXPECT_EQ(HXSpilsGetNumPrecEvals(mem.get(), &v[0]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetNumPrecSolves(mem.get(), &v[1]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetNumLinIters(mem.get(), &v[2]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetNumConvFails(mem.get(), &v[3]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetNumJtimesEvals(mem.get(), &v[4]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetNumRhsEvals(mem.get(), &v[5]), HXSPILS_SUCCESS);
  EXPECT_EQ(HXSpilsGetLastFlag(mem.get(), &v[6]), HXSPILS_SUCCESS);
  EXPECT_EQ(std::vector<long>(v, v + 7), (std::vector<long>{11, 12, 13, 14, 15, 16, -17}));
}

TEST_F(SpilsTest, WorkSpaceOfEachKind) {
  const long lrw1 = hx()->hx_lrw1, liw1 = hx()->hx_liw1;
  long lrw = 0, liw = 0;
  ASSERT_EQ(Attach(SPILS_SPGMR, PREC_NONE, 6), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetWorkSpace(mem.get(), &lrw, &liw), HXSPILS_SUCCESS);
  // With maxl = 6 there are 2 + (6 + 1) + 2 = 11 vectors, the same sum as in the allocation test.
  // The other 6 * 10 + 1 = 61 reals are storage outside the vectors.
  EXPECT_EQ(lrw, 11 * lrw1 + 6 * 10 + 1);
  EXPECT_EQ(liw, 11 * liw1);
  ASSERT_EQ(Attach(SPILS_SPBCG), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetWorkSpace(mem.get(), &lrw, &liw), HXSPILS_SUCCESS);
  EXPECT_EQ(lrw, 9 * lrw1);
  EXPECT_EQ(liw, 9 * liw1);
  ASSERT_EQ(Attach(SPILS_SPTFQMR), HXSPILS_SUCCESS);
  ASSERT_EQ(HXSpilsGetWorkSpace(mem.get(), &lrw, &liw), HXSPILS_SUCCESS);
  EXPECT_EQ(lrw, 11 * lrw1);
  EXPECT_EQ(liw, 11 * liw1);
}

TEST(SpilsNames, EveryCodeHasItsNameAndOthersNone) {
  // The codes expected to give NONE include the direct neighbours of the known ranges: -6 comes
  // after -5, and -100 comes before -101.
  const std::pair<long, const char *> names[] = {
      {0, "HXSPILS_SUCCESS"},      {-1, "HXSPILS_MEM_NULL"},   {-2, "HXSPILS_LMEM_NULL"},
      {-3, "HXSPILS_ILL_INPUT"},   {-4, "HXSPILS_MEM_FAIL"},   {-5, "HXSPILS_PMEM_NULL"},
      {-101, "HXSPILS_NO_ADJ"},    {-102, "HXSPILS_LMEMB_NULL"}, {2, "NONE"},
      {-6, "NONE"},                {-100, "NONE"}};
  for (const auto &entry : names) {
    char *name = HXSpilsGetReturnFlagName(entry.first);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, entry.second) << entry.first;
    // The name is heap memory owned by the caller, also for NONE.
    std::free(name);
  }
}

// ------------------------------------------------------------ bridges

// What the user routines saw.
struct Seen {
  int calls = 0;
  realtype t = 0.0, gamma = 0.0, delta = 0.0;
  int lr = 0;
  N_Vector y = nullptr, fy = nullptr, tmp = nullptr;
  void *data = nullptr;
  // An input, unlike the other fields: the test sets it and the recording routines return it.
  int result = 0;
};
// The record has to be global, because the data pointer handed to the routines is itself one of
// the things checked and cannot carry it.
Seen seen;

// Notes the step data common to both routines.
void note(realtype t, N_Vector y, N_Vector fy, void *data, N_Vector tmp) {
  seen.calls++;
  seen.t = t;
  seen.y = y;
  seen.fy = fy;
  seen.data = data;
  seen.tmp = tmp;
}

int recordingJtimes(N_Vector v, N_Vector Jv, realtype t, N_Vector y, N_Vector fy, void *data,
                    N_Vector tmp) {
  note(t, y, fy, data, tmp);
  N_VScale(3.0, v, Jv);  // J = 3 I
  return seen.result;
}

int recordingPsolve(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z, realtype gamma,
                    realtype delta, int lr, void *data, N_Vector tmp) {
  note(t, y, fy, data, tmp);
  seen.gamma = gamma;
  seen.delta = delta;
  seen.lr = lr;
  // Halving makes the output differ from the input. It is written before the result is returned,
  // so a test can check z together with a nonzero result.
  N_VScale(0.5, r, z);
  return seen.result;
}

class SpilsBridge : public SpilsTest {
 protected:
  void SetUp() override
  {
    SpilsTest::SetUp();
    ASSERT_EQ(Attach(SPILS_SPGMR), HXSPILS_SUCCESS);
    seen = Seen();
    s = spils();
    // The bridges take the current step from the solver record and the integrator, not from
    // arguments. These fields are therefore filled by hand, as no step is run.
    s->s_ycur = ycur.get();
    s->s_fcur = fcur.get();
    s->s_jtimes = recordingJtimes;
    s->s_j_data = &userData;
    s->s_psolve = recordingPsolve;
    s->s_delta = 0.125;
    // The time, gamma and delta are exactly representable in binary, so the results can be
    // compared with EXPECT_EQ.
    hx()->hx_tn = 2.5;
    hx()->hx_gamma = 0.25;
  }
  // The routine was called once with the current step's data.
  void ExpectStepData()
  {
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.t, 2.5);
    EXPECT_EQ(seen.y, ycur.get());
    EXPECT_EQ(seen.fy, fcur.get());
    EXPECT_EQ(seen.data, &userData);
    // The scratch vector offered to the user's routine must be the record's own s_ytemp.
    EXPECT_EQ(seen.tmp, s->s_ytemp);
  }
  HXSpilsMem s = nullptr;
  Vec ycur = MakeVec({1.0, 1.0, 1.0, 1.0}), fcur = MakeVec({0.0, 0.0, 0.0, 0.0});
  // The output starts at 9 in each entry, so an entry that was not written shows up, even the last
  // one, whose expected value is 0.
  Vec v = MakeVec({1.0, -2.0, 4.0, 0.0}), z = MakeVec(Reals(kN, 9.0));
};

TEST_F(SpilsBridge, AtimesAppliesTheNewtonMatrix) {
  EXPECT_EQ(HXSpilsAtimes(mem.get(), v.get(), z.get()), 0);
  // The product gives J v = (3, -6, 12, 0), and v - 0.25 J v is the result.
  EXPECT_EQ(Values(z.get()), (Reals{0.25, -0.5, 1.0, 0.0}));  // (1 - 0.25 * 3) v
  EXPECT_EQ(s->s_njtimes, 1);
  ExpectStepData();
}

TEST_F(SpilsBridge, AtimesPassesAFailureOnWithItsSignAndCountsIt) {
  for (int result : {-4, 3}) {
    seen.result = result;
    EXPECT_EQ(HXSpilsAtimes(mem.get(), v.get(), z.get()), result);
  }
  // Both calls failed, yet both count: the counter records calls made, not successes.
  EXPECT_EQ(s->s_njtimes, 2);
}

TEST_F(SpilsBridge, PsolveHandsOverTheStepData) {
  seen.result = 2;
  // The fixture attached with PREC_LEFT, so receiving PREC_RIGHT shows that the side comes from
  // the argument and not from the record.
  EXPECT_EQ(HXSpilsPSolve(mem.get(), v.get(), z.get(), PREC_RIGHT), 2);
  EXPECT_EQ(Values(z.get()), (Reals{0.5, -1.0, 2.0, 0.0}));
  EXPECT_EQ(seen.gamma, 0.25);
  EXPECT_EQ(seen.delta, 0.125);
  EXPECT_EQ(seen.lr, PREC_RIGHT);
  ExpectStepData();
}

// A solve routine removed between solves (after the initialization that
// checked it) must not be called through NULL.
TEST_F(SpilsBridge, PsolveWithoutARoutineFailsUnrecoverably) {
  ASSERT_EQ(HXSpilsSetPreconditioner(mem.get(), nullptr, nullptr), HXSPILS_SUCCESS);
  EXPECT_LT(HXSpilsPSolve(mem.get(), v.get(), z.get(), PREC_LEFT), 0);
}

// ------------------------------------------------------------ DQ product

// A nonlinear right-hand side that records its inputs and fails on the
// calls listed in the user data.
struct DqData {
  std::vector<Reals> inputs;
  std::vector<int> results;  // result of call k (0 beyond the list)
};

int dqRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  DqData &d = *static_cast<DqData *>(data);
  const double *u = NV_DATA_S(y);
  // The entries are copied because the vector passed in is a work vector that a later attempt may
  // overwrite.
  d.inputs.emplace_back(u, u + kN);
  double *du = NV_DATA_S(ydot);
  for (long i = 0; i < kN; i++) du[i] = std::sin(u[i]) + u[(i + 1) % kN] * u[i];
  // The index of the current call, as its input has just been appended. The derivatives are
  // written even when the call then reports a failure.
  const size_t k = d.inputs.size() - 1;
  return k < d.results.size() ? d.results[k] : 0;
}

class SpilsDq : public SpilsTest {
 protected:
  void SetUp() override
  {
    SpilsTest::SetUp();
    ASSERT_EQ(Attach(SPILS_SPBCG), HXSPILS_SUCCESS);
    // The function and its data are exchanged together, since dqRhs casts the data to DqData and
    // the fixture's own user data are an int.
    hx()->hx_f = dqRhs;
    hx()->hx_user_data = &dq;
    N_VConst(1e4, hx()->hx_ewt);  // ||v||_wrms = 1e4 * rms(v)
    N_VConst(0.0, fy.get());
    // The difference quotient subtracts f(y), so fy must hold it beforehand. This call is then
    // removed from the record, which makes entry 0 the first perturbed evaluation.
    dqRhs(0.0, y.get(), fy.get(), &dq);
    dq.inputs.clear();
  }
  // sig of the k-th call, from the perturbation it was given.
  double SigmaOf(size_t k) const { return (dq.inputs[k][0] - 0.3) / 1.0; }

  DqData dq;
  // SigmaOf recovers the increment from the first component, so y[0] = 0.3 and v[0] = 1.0 must
  // match the constants used there.
  Vec y = MakeVec({0.3, -0.2, 0.7, 1.1}), fy = MakeVec(Reals(kN, 0.0));
  // The entries all have magnitude 1, so rms(v) = 1, the weighted norm is 1e4 and the first
  // increment is 1e-4.
  Vec v = MakeVec({1.0, 1.0, -1.0, 1.0}), Jv = MakeVec(Reals(kN, 0.0));
  Vec work = MakeVec(Reals(kN, 0.0));
};

TEST_F(SpilsDq, ApproximatesJvWithAUnitPerturbation) {
  ASSERT_EQ(HXSpilsDQJtimes(v.get(), Jv.get(), 0.0, y.get(), fy.get(), hx(), work.get()), 0);
  ASSERT_EQ(dq.inputs.size(), 1u);
  EXPECT_NEAR(SigmaOf(0), 1e-4, 1e-12);  // 1 / (1e4 * 1)
  // The call made in SetUp went straight to dqRhs and is not counted, so the product accounts for
  // exactly one evaluation.
  EXPECT_EQ(spils()->s_nfes, 1);
  // Exact J v for f_i = sin(u_i) + u_(i+1) u_i; the error is of order sig.
  const Reals u = Values(y.get()), vv = Values(v.get());
  for (long i = 0; i < kN; i++) {
    const long n = (i + 1) % kN;
    // For i = 0 this is (cos 0.3 - 0.2) * 1 + 0.3 * 1, about 1.0553. The tolerance of 1e-3 leaves
    // a factor of ten over the increment of 1e-4.
    const double exact = (std::cos(u[i]) + u[n]) * vv[i] + u[i] * vv[n];
    EXPECT_NEAR(At(Jv.get(), i), exact, 1e-3) << i;
  }
}

struct RetryCase {
  const char *name;
  std::vector<int> results;
  int expected;
  size_t calls;
};

// A positive result leads to another try, up to three calls in all, and then gives 1. A negative
// result stops at once and comes back as -1 whatever its value, as with -5 and -2.
const RetryCase kRetries[] = {
    {"recovered_on_second_try", {1}, 0, 2},
    {"recovered_on_third_try", {2, 1}, 0, 3},
    {"three_recoverable_failures", {1, 1, 1}, 1, 3},
    {"unrecoverable_at_once", {-5}, -1, 1},
    {"unrecoverable_after_a_retry", {1, -2}, -1, 2},
};

class SpilsDqRetry : public SpilsDq, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(SpilsDqRetry, RetriesWithAQuarterOfTheIncrement) {
  const RetryCase &c = GetParam();
  dq.results = c.results;
  EXPECT_EQ(HXSpilsDQJtimes(v.get(), Jv.get(), 0.0, y.get(), fy.get(), hx(), work.get()),
            c.expected);
  ASSERT_EQ(dq.inputs.size(), c.calls);
  // Failed evaluations are counted as well.
  EXPECT_EQ(spils()->s_nfes, static_cast<long>(c.calls));
  for (size_t k = 0; k < c.calls; k++) {
    // The increments are 1e-4, 2.5e-5 and 6.25e-6 for the first, second and third call.
    const double expected = 1e-4 * std::pow(0.25, k);
    EXPECT_NEAR(SigmaOf(k), expected, 1e-9 * expected) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpilsDqRetry, ::testing::ValuesIn(kRetries),
                         [](const auto &info) { return std::string(info.param.name); });

// J 0 = 0: an infinite increment would turn the product into NaN, which
// a kernel meets when a search vector vanishes.
TEST_F(SpilsDq, ZeroVectorGivesZeroWithoutARhsCall) {
  N_VConst(0.0, v.get());
  // A nonzero start shows that the zero result is really written and not just left over.
  N_VConst(7.0, Jv.get());
  EXPECT_EQ(HXSpilsDQJtimes(v.get(), Jv.get(), 0.0, y.get(), fy.get(), hx(), work.get()), 0);
  EXPECT_EQ(Values(Jv.get()), Reals(kN, 0.0));
  EXPECT_TRUE(dq.inputs.empty());
}

// ------------------------------------------------------------ together

// M = I - gamma diag(-2, -3, -4, -5) on the diagonal: its inverse as the
// preconditioner.
int diagonalPsolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype gamma,
                   realtype, int, void *, N_Vector) {
  // With gamma = 0.3 the divisors are 1.6, 1.9, 2.2 and 2.5. The off-diagonal entries of M are
  // ignored, so the kernel still has iterations to do.
  for (long i = 0; i < kN; i++) NV_Ith_S(z, i) = NV_Ith_S(r, i) / (1.0 + gamma * (2.0 + i));
  return 0;
}

// The kernel with the bridges as its callbacks and the difference quotient
// of a linear right-hand side solves the Newton system M x = b.
TEST_F(SpilsTest, KernelThroughTheBridgesSolvesTheNewtonSystem) {
  // A Krylov space of dimension 4 covers the whole system of size kN, so convergence needs no
  // larger basis.
  ASSERT_EQ(Attach(SPILS_SPGMR, PREC_LEFT, 4), HXSPILS_SUCCESS);
  HXSpilsMem s = spils();
  Vec fcur = MakeVec(Reals(kN, 0.0)), b = MakeVec({1.0, -1.0, 2.0, 0.5});
  Vec x = MakeVec(Reals(kN, 0.0)), w = MakeVec(Reals(kN, 1.0));
  // Must be f at s_ycur, because the difference quotient subtracts s_fcur from the perturbed
  // value.
  linearRhs(0.0, y0.get(), fcur.get(), nullptr);
  s->s_ycur = y0.get();
  s->s_fcur = fcur.get();
  s->s_jtimes = HXSpilsDQJtimes;
  s->s_j_data = hx();
  s->s_psolve = diagonalPsolve;
  // Both callbacks see this gamma: the product bridge forms M with it, and the preconditioner
  // bridge passes it to diagonalPsolve.
  hx()->hx_gamma = 0.3;
  N_VConst(1.0, hx()->hx_ewt);

  double res = 0.0;
  int nli = 0, nps = 0;
  // The integrator is passed twice, once as the data of the product callback and once as that of
  // the preconditioner callback, since both bridges expect it.
  EXPECT_EQ(SpgmrSolve(static_cast<SpgmrMem>(s->s_spils_mem), hx(), x.get(), b.get(), PREC_LEFT,
                       MODIFIED_GS, 1e-12, 0, hx(), w.get(), w.get(), HXSpilsAtimes,
                       HXSpilsPSolve, &res, &nli, &nps),
            SPGMR_CONVERGED);
  // One product per iteration: starting from x = 0 costs no extra product for the first residual.
  // Each product in turn costs one right-hand side call, as no retry happens.
  EXPECT_EQ(s->s_njtimes, nli);
  EXPECT_EQ(s->s_nfes, nli);

  // M x with the exact Jacobian of linearRhs.
  Vec ax = MakeVec(Reals(kN, 0.0));
  linearRhs(0.0, x.get(), ax.get(), nullptr);
  for (long i = 0; i < kN; i++)
    EXPECT_NEAR(At(x.get(), i) - 0.3 * At(ax.get(), i), At(b.get(), i), 1e-8) << i;
}

}  // namespace

// ------------------------------------------------------------ solve slot

// The solve slot of SPGMR on the 4-by-4 linear system: the early exit
// below the tolerance, a reduced residual accepted only at the first
// Newton iteration, and convergence.
struct SolveCase {
  const char *name;
  double bScale;   // b = bScale * (1, -1, 2, 0.5)
  double tq4;      // the tolerance is 0.05 tq4 in the weighted RMS norm
  int mnewt;
  int maxl;
  int result;      // of the slot
  const char *b;   // afterwards: "same", "zero", "partial" or "solution"
  long ncfl;
  // The value -99 means that the slot left the field untouched.
  long lastFlag;
};

// The weighted norm of b is 1.25 bScale, since sqrt((1 + 1 + 4 + 0.25) / 4) = 1.25. With bScale
// 0.01 that is 0.0125, below the tolerance 0.05; with bScale 1 it is far above 5e-12. A maxl of 1
// then allows too few iterations to converge, while 4 is enough.
const SolveCase kSolveCases[] = {
    {"below_tolerance_first_iteration", 0.01, 1.0, 0, 4, 0, "same", 0, -99},
    {"below_tolerance_later_iteration", 0.01, 1.0, 2, 4, 0, "zero", 0, -99},
    {"residual_reduced_first_iteration", 1.0, 1e-10, 0, 1, 0, "partial", 1, SPGMR_RESIDUAL_REDUCED},
    {"residual_reduced_later_iteration", 1.0, 1e-10, 1, 1, 1, "partial", 1, SPGMR_RESIDUAL_REDUCED},
    {"converged", 1.0, 1e-10, 1, 4, 0, "solution", 0, SPGMR_CONVERGED},
};

class SpilsSolveSlot : public SpilsTest, public ::testing::WithParamInterface<SolveCase> {};

TEST_P(SpilsSolveSlot, MapsTheKernelResult) {
  const SolveCase &c = GetParam();
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_NONE, c.maxl), HXSPILS_SUCCESS);
  HalyxMem m = hx();
  // No integration is started, so the initialization slot has to be called by hand before the
  // solve slot.
  ASSERT_EQ(m->hx_linit(m), 0);
  // Planted after the initialization, so that a change can only come from the solve.
  spils()->s_last_flag = -99;
  m->hx_gamma = 0.5;
  m->hx_tq[4] = c.tq4;
  m->hx_mnewt = c.mnewt;
  // Unit weights reduce the weighted norm to the plain root mean square.
  N_VConst(1.0, m->hx_ewt);
  Vec fcur = MakeVec(Reals(kN, 0.0)), w = MakeVec(Reals(kN, 1.0));
  linearRhs(0.0, y0.get(), fcur.get(), nullptr);
  const Reals b0 = {c.bScale, -c.bScale, 2 * c.bScale, 0.5 * c.bScale};
  Vec b = MakeVec(b0);

  // The vector b is both input and output: it holds the right-hand side before the call and the
  // computed correction after it.
  EXPECT_EQ(m->hx_lsolve(m, b.get(), w.get(), y0.get(), fcur.get()), c.result);
  EXPECT_EQ(spils()->s_ncfl, c.ncfl);
  EXPECT_EQ(spils()->s_last_flag, c.lastFlag);
  const std::string after = c.b;
  if (after == "same" || after == "zero") {
    // Below the tolerance the slot skips the kernel. At Newton iteration 0 it keeps b as the
    // correction; at a later iteration it sets it to zero.
    EXPECT_EQ(Values(b.get()), after == "same" ? b0 : Reals(kN, 0.0));
    EXPECT_EQ(spils()->s_njtimes, 0);
    return;
  }
  // M x = b with the exact Jacobian: to the kernel's tolerance, or not.
  Vec ax = MakeVec(Reals(kN, 0.0));
  linearRhs(0.0, b.get(), ax.get(), nullptr);
  double residual = 0.0;
  // Takes the largest entry of |M x - b0|, with gamma = 0.5 as set above. The original right-hand
  // side comes from b0, since b now holds x.
  for (long i = 0; i < kN; i++)
    residual = std::fmax(residual, std::fabs(At(b.get(), i) - 0.5 * At(ax.get(), i) - b0[i]));
  if (after == "solution") {
    EXPECT_LT(residual, 1e-8);
  } else {
    // The lower bound makes sure that the partial cases really stopped short of the solution.
    EXPECT_GT(residual, 1e-8);
    EXPECT_LT(residual, 2.0);  // reduced from |b| = 2
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpilsSolveSlot, ::testing::ValuesIn(kSolveCases),
                         [](const auto &info) { return std::string(info.param.name); });
