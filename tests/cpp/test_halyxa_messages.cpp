/*
 * Every failure the adjoint module reports: its code, module tag,
 * function and message, from one table of bad calls made at each stage
 * of the adjoint workflow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_diag.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "halyxs/halyxs_sptfqmr.h"
#include "support/hx_adjoint.h"

extern "C" int HXArhs(realtype t, N_Vector yB, N_Vector yBdot, void *forward_mem);

using namespace hxtest;

namespace {

/* How far the workflow has gone before the bad call. */
enum class Stage {
  Forward,     /* forward problem initialized, no adjoint memory */
  Adjoint,     /* adjoint memory, no forward pass */
  AdjointB,    /* adjoint memory and backward problem 0, no forward pass */
  Checkpointed, /* forward pass to T done */
  Backward     /* forward pass and backward problem 0 from T with a dense solver */
};

struct Context {
  AdjointRun &run;
  N_Vector y;  /* a state-sized vector */
};

struct BadCall {
  const char *name;
  Stage stage;
  std::function<int(Context &)> call;
  int code;
  const char *module;
  const char *function;
  const char *message;
};

const AdjointSetup SETUP{HX_HERMITE, 10, HX_BDF, HX_BDF, SolverB::Dense, 1e-6, 1e-2};
constexpr realtype T = 3.0;  /* Decline's final time */

int FailingRhsB(realtype, N_Vector, N_Vector, N_Vector, void *) { return -1; }
int QuadRhsB(realtype, N_Vector, N_Vector, N_Vector qBdot, void *) {
  N_VConst(1.0, qBdot);
  return 0;
}

int LocalB(long int, realtype, N_Vector, N_Vector, N_Vector, void *) { return 0; }

/* Problem 0 with GMRES, then call. */
int WithGmresB(Context &c, const std::function<int(void *mem)> &call) {
  HXSpgmrB(c.run.mem(), 0, PREC_LEFT, 0);
  return call(c.run.mem());
}

constexpr const char *SPILS_LMEM_NULL =
    "Linear solver memory is NULL. One of the SPILS linear solvers must be attached.";

const BadCall BAD_CALLS[] = {
    {"AdjInitSteps", Stage::Forward,
     [](Context &c) { return HalyxAdjInit(c.run.mem(), 0, HX_HERMITE); }, HX_ILL_INPUT,
     "HALYXA", "HalyxAdjInit", "Steps nonpositive illegal."},
    {"AdjInitInterp", Stage::Forward, [](Context &c) { return HalyxAdjInit(c.run.mem(), 5, 3); },
     HX_ILL_INPUT, "HALYXA", "HalyxAdjInit", "Illegal value for interp."},
    {"AdjReInitNoAdj", Stage::Forward, [](Context &c) { return HalyxAdjReInit(c.run.mem()); },
     HX_NO_ADJ, "HALYXA", "HalyxAdjReInit",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"ForwardNoAdj", Stage::Forward,
     [](Context &c) {
       realtype t;
       return HalyxF(c.run.mem(), T, c.y, &t, HX_NORMAL, nullptr);
     },
     HX_NO_ADJ, "HALYXA", "HalyxF", "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"ForwardNullYout", Stage::Adjoint,
     [](Context &c) {
       realtype t;
       return HalyxF(c.run.mem(), T, nullptr, &t, HX_NORMAL, nullptr);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxF", "yout = NULL illegal."},
    {"ForwardNullTret", Stage::Adjoint,
     [](Context &c) { return HalyxF(c.run.mem(), T, c.y, nullptr, HX_NORMAL, nullptr); },
     HX_ILL_INPUT, "HALYXA", "HalyxF", "tret = NULL illegal."},
    {"ForwardItask", Stage::Adjoint,
     [](Context &c) {
       realtype t;
       return HalyxF(c.run.mem(), T, c.y, &t, 3, nullptr);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxF", "Illegal value for itask."},
    {"CreateBNoAdj", Stage::Forward,
     [](Context &c) {
       int which;
       return HalyxCreateB(c.run.mem(), HX_BDF, HX_NEWTON, &which);
     },
     HX_NO_ADJ, "HALYXA", "HalyxCreateB",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"ForwardBeforeInit", Stage::Adjoint,
     [](Context &c) {
       Mem fresh(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
       c.run.log().Attach(fresh.get());
       HalyxAdjInit(fresh.get(), 4, HX_HERMITE);
       realtype t;
       return HalyxF(fresh.get(), T, c.y, &t, HX_NORMAL, nullptr);
     },
     HX_NO_MALLOC, "HALYXA", "HalyxF", "Attempt to call before HalyxInit."},
    {"CreateBNullWhich", Stage::Adjoint,
     [](Context &c) { return HalyxCreateB(c.run.mem(), HX_BDF, HX_NEWTON, nullptr); },
     HX_ILL_INPUT, "HALYXA", "HalyxCreateB", "which = NULL illegal."},
    {"GetBBeforeInitB", Stage::Adjoint,
     [](Context &c) {
       int which;
       realtype t;
       HalyxCreateB(c.run.mem(), HX_BDF, HX_NEWTON, &which);
       return HalyxGetB(c.run.mem(), which, &t, c.y);
     },
     HX_NO_MALLOC, "HALYXA", "HalyxGetB",
     "The backward problem has not been initialized with HalyxInitB."},
    {"CheckPointsInfoNull", Stage::Checkpointed,
     [](Context &c) { return HalyxGetAdjCheckPointsInfo(c.run.mem(), nullptr); }, HX_ILL_INPUT,
     "HALYXA", "HalyxGetAdjCheckPointsInfo", "ckpnt = NULL illegal."},
    {"CreateBBadLmm", Stage::Adjoint,
     [](Context &c) {
       int which;
       return HalyxCreateB(c.run.mem(), 7, HX_NEWTON, &which);
     },
     HX_MEM_FAIL, "HALYXA", "HalyxCreateB", "A memory request failed."},
    {"InitBWhichTooLarge", Stage::AdjointB,
     [](Context &c) { return HalyxInitB(c.run.mem(), 1, AdjointRhsB, T, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxInitB", "Illegal value for which."},
    {"InitBWhichNegative", Stage::AdjointB,
     [](Context &c) { return HalyxReInitB(c.run.mem(), -1, T, c.y); }, HX_ILL_INPUT, "HALYXA",
     "HalyxReInitB", "Illegal value for which."},
    {"SetMaxOrdBWhich", Stage::AdjointB,
     [](Context &c) { return HalyxSetMaxOrdB(c.run.mem(), 2, 3); }, HX_ILL_INPUT, "HALYXA",
     "HalyxSetMaxOrdB", "Illegal value for which."},
    {"SetMaxOrdBForwarded", Stage::AdjointB,
     [](Context &c) { return HalyxSetMaxOrdB(c.run.mem(), 0, 9); }, HX_ILL_INPUT, "HALYXS",
     "HalyxSetMaxOrd", "Illegal attempt to increase maximum method order."},
    {"BackwardNoAdj", Stage::Forward, [](Context &c) { return HalyxB(c.run.mem(), 0.0, 1); },
     HX_NO_ADJ, "HALYXA", "HalyxB", "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"BackwardNoProblem", Stage::Checkpointed,
     [](Context &c) { return HalyxB(c.run.mem(), 0.0, HX_NORMAL); }, HX_NO_BCK, "HALYXA",
     "HalyxB", "No backward problems have been defined yet."},
    {"BackwardBeforeForward", Stage::AdjointB,
     [](Context &c) { return HalyxB(c.run.mem(), 0.0, HX_NORMAL); }, HX_NO_FWD, "HALYXA",
     "HalyxB", "Illegal attempt to call before calling HalyxF."},
    {"BackwardItask", Stage::Backward, [](Context &c) { return HalyxB(c.run.mem(), 0.0, 7); },
     HX_ILL_INPUT, "HALYXA", "HalyxB",
     "Illegal value for itaskB. Legal values are HX_NORMAL and HX_ONE_STEP."},
    {"BackwardPastTheEnd", Stage::Backward,
     [](Context &c) { return HalyxB(c.run.mem(), T + 1.0, HX_NORMAL); }, HX_ILL_INPUT,
     "HALYXA", "HalyxB",
     "The final time tBout is outside the interval over which the forward problem was solved."},
    {"BackwardBeforeTheStart", Stage::Backward,
     [](Context &c) {
       HalyxB(c.run.mem(), 1.0, HX_NORMAL);
       return HalyxB(c.run.mem(), -1.0, HX_NORMAL);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxB",
     "The final time tBout is outside the interval over which the forward problem was solved."},
    {"BackwardTB0Outside", Stage::Checkpointed,
     [](Context &c) {
       c.run.AddBackward(T + 1.0, {1.0, 1.0});
       return HalyxB(c.run.mem(), 0.0, HX_NORMAL);
     },
     HX_BAD_TB0, "HALYXA", "HalyxB",
     "The initial time tB0 for problem 0 is outside the interval over which the forward "
     "problem was solved."},
    {"InitBTwice", Stage::Backward,
     [](Context &c) { return HalyxInitB(c.run.mem(), 0, FailingRhsB, T, c.y); }, HX_ILL_INPUT,
     "HALYXS", "HalyxInit", "HalyxInit was already called for this memory; use HalyxReInit."},
    {"InitBNullRhs", Stage::AdjointB,
     [](Context &c) { return HalyxInitB(c.run.mem(), 0, nullptr, T, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxInitB", "fB = NULL illegal."},
    {"BadTimeForInterpolation", Stage::Backward,
     [](Context &c) { return HXArhs(-1.0, c.y, c.y, c.run.mem()); }, -1, "HALYXA", "HXArhs",
     "Bad t = -1 for interpolation."},
    {"GetAdjYBeforeForward", Stage::Adjoint,
     [](Context &c) { return HalyxGetAdjY(c.run.mem(), 0.0, c.y); }, HX_NO_FWD, "HALYXA",
     "HalyxGetAdjY", "Illegal attempt to call before calling HalyxF."},
    {"DataPointWrongKind", Stage::Checkpointed,
     [](Context &c) {
       realtype t;
       int order;
       return HalyxGetAdjDataPointPolynomial(c.run.mem(), 0, &t, &order, c.y);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxGetAdjDataPointPolynomial",
     "This function cannot be called for the specified interp type."},
    {"DataPointOutOfRange", Stage::Checkpointed,
     [](Context &c) {
       realtype t;
       return HalyxGetAdjDataPointHermite(c.run.mem(), 10000, &t, c.y, c.y);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxGetAdjDataPointHermite",
     "Illegal value for which: no such stored data point."},
    {"GetBNullVector", Stage::Backward,
     [](Context &c) {
       realtype t;
       return HalyxGetB(c.run.mem(), 0, &t, nullptr);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxGetB", "yB = NULL illegal."},
    {"GetBmemWhich", Stage::Backward,
     [](Context &c) { return HalyxGetAdjHalyxBmem(c.run.mem(), 1) == nullptr ? 0 : 1; }, 0,
     "HALYXA", "HalyxGetAdjHalyxBmem", "Illegal value for which."},
    {"DenseBNoAdj", Stage::Forward, [](Context &c) { return HXDenseB(c.run.mem(), 0, 2); },
     HXDLS_NO_ADJ, "HXSDENSE", "HXDenseB",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"BandBWhich", Stage::Backward, [](Context &c) { return HXBandB(c.run.mem(), 1, 2, 1, 1); },
     HXDLS_ILL_INPUT, "HXSBAND", "HXBandB", "Illegal value for which."},
    {"BandBBandwidth", Stage::Backward,
     [](Context &c) { return HXBandB(c.run.mem(), 0, 2, 2, 0); }, HXDLS_ILL_INPUT, "HXSBAND",
     "HXBand", "Illegal bandwidth parameter(s). Must have 0 <=  ml, mu <= N-1."},
    {"JacFnBNoSolver", Stage::Adjoint,
     [](Context &c) {
       int which;
       HalyxCreateB(c.run.mem(), HX_ADAMS, HX_FUNCTIONAL, &which);
       return HXDlsSetDenseJacFnB(c.run.mem(), which, nullptr);
     },
     HXDLS_LMEMB_NULL,
     "HXSDLS", "HXDlsSetDenseJacFnB",
     "Linear solver memory is NULL for the backward integration."},
    {"QuadInitBNullIntegrand", Stage::AdjointB,
     [](Context &c) { return HalyxQuadInitB(c.run.mem(), 0, nullptr, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxQuadInitB", "fQB = NULL illegal."},
    {"QuadInitBWhich", Stage::AdjointB,
     [](Context &c) { return HalyxQuadInitB(c.run.mem(), 1, QuadRhsB, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxQuadInitB", "Illegal value for which."},
    {"QuadInitBNoAdj", Stage::Forward,
     [](Context &c) { return HalyxQuadInitB(c.run.mem(), 0, QuadRhsB, c.y); }, HX_NO_ADJ,
     "HALYXA", "HalyxQuadInitB", "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"QuadReInitBWithoutInit", Stage::AdjointB,
     [](Context &c) { return HalyxQuadReInitB(c.run.mem(), 0, c.y); }, HX_NO_QUAD, "HALYXS",
     "HalyxQuadReInit", "Quadrature integration not activated."},
    {"QuadTolerancesBForwarded", Stage::AdjointB,
     [](Context &c) {
       HalyxQuadInitB(c.run.mem(), 0, QuadRhsB, c.y);
       return HalyxQuadSStolerancesB(c.run.mem(), 0, -1.0, 1.0);
     },
     HX_ILL_INPUT, "HALYXS", "HalyxQuadSStolerances", "reltolQ < 0 illegal."},
    {"QuadErrConBWhich", Stage::AdjointB,
     [](Context &c) { return HalyxSetQuadErrConB(c.run.mem(), -1, 1); }, HX_ILL_INPUT,
     "HALYXA", "HalyxSetQuadErrConB", "Illegal value for which."},
    {"GetQuadBWithoutQuadratures", Stage::Backward,
     [](Context &c) {
       realtype t;
       return HalyxGetQuadB(c.run.mem(), 0, &t, c.y);
     },
     HX_NO_QUAD, "HALYXS", "HalyxGetQuad", "Quadrature integration not activated."},
    {"GetQuadBNullOutput", Stage::Backward,
     [](Context &c) {
       realtype t;
       return HalyxGetQuadB(c.run.mem(), 0, &t, nullptr);
     },
     HX_ILL_INPUT, "HALYXA", "HalyxGetQuadB", "qB = NULL illegal."},
    {"InitBSNullRhs", Stage::AdjointB,
     [](Context &c) { return HalyxInitBS(c.run.mem(), 0, nullptr, T, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxInitBS", "fB = NULL illegal."},
    {"QuadInitBSNullIntegrand", Stage::AdjointB,
     [](Context &c) { return HalyxQuadInitBS(c.run.mem(), 0, nullptr, c.y); }, HX_ILL_INPUT,
     "HALYXA", "HalyxQuadInitBS", "fQB = NULL illegal."},
    {"NoSensiNoAdj", Stage::Forward, [](Context &c) { return HalyxSetAdjNoSensi(c.run.mem()); },
     HX_NO_ADJ, "HALYXA", "HalyxSetAdjNoSensi",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"JacFnBWhich", Stage::Backward,
     [](Context &c) { return HXDlsSetBandJacFnB(c.run.mem(), 1, nullptr); }, HXDLS_ILL_INPUT,
     "HXSDLS", "HXDlsSetBandJacFnB", "Illegal value for which."},
    {"SpgmrBNoAdj", Stage::Forward, [](Context &c) { return HXSpgmrB(c.run.mem(), 0, 0, 0); },
     HXSPILS_NO_ADJ, "HXSPGMR", "HXSpgmrB",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"SpbcgBWhich", Stage::Backward, [](Context &c) { return HXSpbcgB(c.run.mem(), 1, 0, 0); },
     HXSPILS_ILL_INPUT, "HXSPBCG", "HXSpbcgB", "Illegal value for which."},
    {"SptfqmrBPretype", Stage::Backward,
     [](Context &c) { return HXSptfqmrB(c.run.mem(), 0, 4, 0); }, HXSPILS_ILL_INPUT,
     "HXSPTFQMR", "HXSptfqmr",
     "Illegal value for pretype. Legal values are PREC_NONE, PREC_LEFT, PREC_RIGHT, and "
     "PREC_BOTH."},
    {"SpilsSetPrecTypeBWhich", Stage::Backward,
     [](Context &c) { return HXSpilsSetPrecTypeB(c.run.mem(), 1, PREC_LEFT); },
     HXSPILS_ILL_INPUT, "HXSPILS", "HXSpilsSetPrecTypeB", "Illegal value for which."},
    {"SpilsSetGSTypeBWithDense", Stage::Backward,
     [](Context &c) { return HXSpilsSetGSTypeB(c.run.mem(), 0, MODIFIED_GS); },
     HXSPILS_LMEM_NULL, "HXSPILS", "HXSpilsSetGSType", "Linear solver memory is NULL."},
    {"SpilsSetMaxlBOnGmres", Stage::Backward,
     [](Context &c) {
       return WithGmresB(c, [](void *mem) { return HXSpilsSetMaxlB(mem, 0, 3); });
     },
     HXSPILS_ILL_INPUT, "HXSPILS", "HXSpilsSetMaxl", "Incompatible linear solver type."},
    {"SpilsSetEpsLinBNegative", Stage::Backward,
     [](Context &c) {
       return WithGmresB(c, [](void *mem) { return HXSpilsSetEpsLinB(mem, 0, -1.0); });
     },
     HXSPILS_ILL_INPUT, "HXSPILS", "HXSpilsSetEpsLin", "eplifac < 0 illegal."},
    {"SpilsSetPreconditionerBNoAdj", Stage::Forward,
     [](Context &c) { return HXSpilsSetPreconditionerB(c.run.mem(), 0, nullptr, nullptr); },
     HXSPILS_NO_ADJ, "HXSPILS", "HXSpilsSetPreconsitionerB",
     "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"SpilsSetPreconditionerBWithDense", Stage::Backward,
     [](Context &c) { return HXSpilsSetPreconditionerB(c.run.mem(), 0, nullptr, nullptr); },
     HXSPILS_LMEMB_NULL, "HXSPILS", "HXSpilsSetPreconditonerB",
     "Linear solver memory is NULL for the backward integration."},
    {"SpilsSetJacTimesVecFnBWhich", Stage::Backward,
     [](Context &c) { return HXSpilsSetJacTimesVecFnB(c.run.mem(), -1, nullptr); },
     HXSPILS_ILL_INPUT, "HXSPILS", "HXSpilsSetJacTimesVecFnB", "Illegal value for which."},
    {"SpilsSetJacTimesVecFnBWithDense", Stage::Backward,
     [](Context &c) { return HXSpilsSetJacTimesVecFnB(c.run.mem(), 0, nullptr); },
     HXSPILS_LMEMB_NULL, "HXSPILS", "HXSpilsSetJacTimesVecFnB",
     "Linear solver memory is NULL for the backward integration."},
    {"DiagBNoAdj", Stage::Forward, [](Context &c) { return HXDiagB(c.run.mem(), 0); },
     HXDIAG_NO_ADJ, "HXSDIAG", "HXDiagB", "Illegal attempt to call before calling HalyxAdjMalloc."},
    {"DiagBWhich", Stage::Backward, [](Context &c) { return HXDiagB(c.run.mem(), 1); },
     HXDIAG_ILL_INPUT, "HXSDIAG", "HXDiagB", "Illegal value for which."},
    {"BandPrecInitBNoAdj", Stage::Forward,
     [](Context &c) { return HXBandPrecInitB(c.run.mem(), 0, 2, 1, 1); }, HXSPILS_NO_ADJ,
     "HXBANDPRE", "HXBandPrecInitB", "Illegal attempt to call before calling HalyxAdjInit."},
    {"BandPrecInitBWhich", Stage::Backward,
     [](Context &c) { return HXBandPrecInitB(c.run.mem(), 1, 2, 1, 1); }, HXSPILS_ILL_INPUT,
     "HXBANDPRE", "HXBandPrecInitB", "Illegal value for parameter which."},
    {"BandPrecInitBWithDense", Stage::Backward,
     [](Context &c) { return HXBandPrecInitB(c.run.mem(), 0, 2, 1, 1); }, HXSPILS_LMEM_NULL,
     "HXBANDPRE", "HXBandPrecInit", SPILS_LMEM_NULL},
    {"BBDPrecInitBNoAdj", Stage::Forward,
     [](Context &c) {
       return HXBBDPrecInitB(c.run.mem(), 0, 2, 1, 1, 1, 1, 0.0, LocalB, nullptr);
     },
     HXSPILS_NO_ADJ, "HXBBDPRE", "HXBBDPrecInitB",
     "Illegal attempt to call before calling HalyxAdjInit."},
    {"BBDPrecInitBWhich", Stage::Backward,
     [](Context &c) {
       return HXBBDPrecInitB(c.run.mem(), 2, 2, 1, 1, 1, 1, 0.0, LocalB, nullptr);
     },
     HXSPILS_ILL_INPUT, "HXBBDPRE", "HXBBDPrecInitB", "Illegal value for the which parameter."},
    {"BBDPrecInitBWithDense", Stage::Backward,
     [](Context &c) {
       return HXBBDPrecInitB(c.run.mem(), 0, 2, 1, 1, 1, 1, 0.0, LocalB, nullptr);
     },
     HXSPILS_LMEM_NULL, "HXBBDPRE", "HXBBDPrecInit", SPILS_LMEM_NULL},
    {"BBDPrecInitBNoLocalFunction", Stage::Backward,
     [](Context &c) {
       return WithGmresB(c, [](void *mem) {
         return HXBBDPrecInitB(mem, 0, 2, 1, 1, 1, 1, 0.0, nullptr, nullptr);
       });
     },
     HXSPILS_ILL_INPUT, "HXBBDPRE", "HXBBDPrecInitB", "The local function gloc is NULL."},
    {"BBDPrecReInitBBeforeInit", Stage::Backward,
     [](Context &c) {
       return WithGmresB(c, [](void *mem) { return HXBBDPrecReInitB(mem, 0, 1, 1, 0.0); });
     },
     HXSPILS_PMEM_NULL, "HXBBDPRE", "HXBBDPrecReInit",
     "BBD peconditioner memory is NULL. HXBBDPrecInit must be called."},
    {"BBDPrecReInitBWhich", Stage::Backward,
     [](Context &c) { return HXBBDPrecReInitB(c.run.mem(), 1, 1, 1, 0.0); }, HXSPILS_ILL_INPUT,
     "HXBBDPRE", "HXBBDPrecReInitB", "Illegal value for the which parameter."},
};

class AdjointMessageTest : public ::testing::TestWithParam<BadCall> {};

TEST_P(AdjointMessageTest, ReportsTheFailure) {
  const BadCall &bc = GetParam();
  AdjointProblem p = Decline();
  AdjointRun run(p, SETUP);
  if (bc.stage == Stage::Forward) HalyxAdjFree(run.mem());
  const bool forward = bc.stage == Stage::Checkpointed || bc.stage == Stage::Backward;
  const bool backward = bc.stage == Stage::AdjointB || bc.stage == Stage::Backward;
  if (forward) {
    ASSERT_GE(run.Forward(nullptr), 0);
  }
  if (backward) {
    ASSERT_EQ(run.AddBackward(T, {1.0, 1.0}), 0);
  }
  Vec y = MakeVec({1.0, 1.0});
  Context c{run, y.get()};
  run.log().Clear();

  EXPECT_EQ(bc.call(c), bc.code);
  const std::vector<Report> errors = run.log().Errors();
  ASSERT_FALSE(errors.empty());
  const Report &r = errors.back();
  EXPECT_EQ(r.code, bc.code);
  EXPECT_EQ(r.module, bc.module);
  EXPECT_EQ(r.function, bc.function);
  EXPECT_EQ(r.message, bc.message);
}

INSTANTIATE_TEST_SUITE_P(Calls, AdjointMessageTest, ::testing::ValuesIn(BAD_CALLS),
                         [](const ::testing::TestParamInfo<BadCall> &info) {
                           return std::string(info.param.name);
                         });

/* A failing backward integration is reported by its own driver first,
 * then by HalyxB naming the problem. */
TEST(AdjointMessages, BackwardFailureIsReportedTwice) {
  AdjointProblem p = Decline();
  AdjointRun run(p, SETUP);
  ASSERT_GE(run.Forward(nullptr), 0);
  int which = -1;
  ASSERT_EQ(HalyxCreateB(run.mem(), HX_BDF, HX_FUNCTIONAL, &which), HX_SUCCESS);
  Vec yB0 = MakeVec({1.0, 1.0});
  ASSERT_EQ(HalyxInitB(run.mem(), which, FailingRhsB, T, yB0.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSStolerancesB(run.mem(), which, 1e-6, 1e-8), HX_SUCCESS);
  run.log().Clear();
  EXPECT_EQ(HalyxB(run.mem(), 0.0, HX_NORMAL), HX_RHSFUNC_FAIL);
  const std::vector<Report> errors = run.log().Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].module, "HALYXS");
  EXPECT_EQ(errors[0].function, "Halyx");
  EXPECT_EQ(errors[1].module, "HALYXA");
  EXPECT_EQ(errors[1].code, HX_RHSFUNC_FAIL);
  EXPECT_EQ(errors[1].message, "Error occured while integrating backward problem # 0");
}

}  // namespace
