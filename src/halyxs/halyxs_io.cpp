/*
 * Optional inputs of the integrator core: each Set function checks its
 * one value and stores it in the memory.
 */
#include <cstring>

#include "halyxs_impl.h"

namespace {

// Reports a refused value with HX_ILL_INPUT and passes on what hxFail returns, so a check can
// refuse in one return statement. Setters call it before their store, which leaves the previous
// setting in force after a bad value.
int hxIllegal(HalyxMem mem, const char *fname, const char *msg) {
  return hxFail(mem, HX_ILL_INPUT, fname, msg);
}

}  // namespace

extern "C" {

int HalyxSetErrHandlerFn(void *halyx_mem, HXErrHandlerFn ehfun, void *eh_data) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetErrHandlerFn");
  if (mem == nullptr) return HX_MEM_NULL;
  /* Every report calls the handler, so a null one means the default. */
  if (ehfun == nullptr) {
    mem->hx_ehfun = hxErrHandler;
    // The default handler is given the memory record itself as its data, so a caller's eh_data is
    // ignored when ehfun is null.
    mem->hx_eh_data = mem;
    return HX_SUCCESS;
  }
  mem->hx_ehfun = ehfun;
  mem->hx_eh_data = eh_data;
  return HX_SUCCESS;
}

int HalyxSetErrFile(void *halyx_mem, FILE *errfp) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetErrFile");
  if (mem == nullptr) return HX_MEM_NULL;
  // Only the stream pointer is stored; nothing is opened or closed here, and null is stored like
  // any other value.
  mem->hx_errfp = errfp;
  return HX_SUCCESS;
}

int HalyxSetIterType(void *halyx_mem, int iter) {
  const char *fname = "HalyxSetIterType";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (iter != HX_FUNCTIONAL && iter != HX_NEWTON) return hxIllegal(mem, fname, MSGHX_BAD_ITER);
  mem->hx_iter = iter;
  return HX_SUCCESS;
}

// Keeps the pointer and not a copy, so later changes to the object show through it. Null is
// accepted.
int HalyxSetUserData(void *halyx_mem, void *user_data) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetUserData");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_user_data = user_data;
  return HX_SUCCESS;
}

// Accepts 1 up to hxQmaxAllocated(mem), both ends included. With a bound of 5, the values 0 and 6
// are refused and 5 is stored.
int HalyxSetMaxOrd(void *halyx_mem, int maxord) {
  const char *fname = "HalyxSetMaxOrd";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (maxord <= 0) return hxIllegal(mem, fname, MSGHX_NEG_MAXORD);
  /* The order can only be lowered below what was allocated. */
  if (maxord > hxQmaxAllocated(mem)) return hxIllegal(mem, fname, MSGHX_BAD_MAXORD);
  mem->hx_qmax = maxord;
  return HX_SUCCESS;
}

// No value is refused: 500 is stored as 500 and -1 as -1, so code that reads hx_mxstep has to
// recognise the negative case itself.
int HalyxSetMaxNumSteps(void *halyx_mem, long int mxsteps) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetMaxNumSteps");
  if (mem == nullptr) return HX_MEM_NULL;
  /* 0 restores the default; a negative value removes the limit. */
  mem->hx_mxstep = (mxsteps == 0) ? HX_MXSTEP_DEFAULT : mxsteps;
  return HX_SUCCESS;
}

int HalyxSetMaxHnilWarns(void *halyx_mem, int mxhnil) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetMaxHnilWarns");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_mxhnil = mxhnil;
  return HX_SUCCESS;
}

int HalyxSetStabLimDet(void *halyx_mem, int sldet) {
  const char *fname = "HalyxSetStabLimDet";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  // Detection can be switched on only when the method is HX_BDF, while switching it off works with
  // any method. A nonzero sldet is stored as given, so readers must test for nonzero and not for
  // 1.
  if (sldet && mem->hx_lmm != HX_BDF) return hxIllegal(mem, fname, MSGHX_SET_SLDET);
  mem->hx_sldeton = sldet;
  return HX_SUCCESS;
}

int HalyxSetInitStep(void *halyx_mem, realtype hin) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetInitStep");
  if (mem == nullptr) return HX_MEM_NULL;
  // The step is not compared with hx_hmin or hx_hmax_inv here, and its sign is kept.
  mem->hx_hin = hin;
  return HX_SUCCESS;
}

int HalyxSetMinStep(void *halyx_mem, realtype hmin) {
  const char *fname = "HalyxSetMinStep";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (hmin < 0.0) return hxIllegal(mem, fname, MSGHX_NEG_HMIN);
  if (hmin == 0.0) {
    mem->hx_hmin = 0.0;
    return HX_SUCCESS;
  }
  // The upper limit is held as a reciprocal, so the comparison is a product. With a maximum of 0.5
  // the reciprocal is 2: hmin 1.0 gives 2.0 and is refused, 0.5 gives exactly 1.0 and passes. With
  // no maximum the reciprocal is 0 and any finite hmin passes.
  if (hmin * mem->hx_hmax_inv > 1.0) return hxIllegal(mem, fname, MSGHX_BAD_HMIN_HMAX);
  mem->hx_hmin = hmin;
  return HX_SUCCESS;
}

// Each step limit is checked against the other one's current value, so the order of calls matters.
// To go from limits 0.1 and 1 to 2 and 10, set the maximum first; setting the minimum to 2 first
// would be refused.
int HalyxSetMaxStep(void *halyx_mem, realtype hmax) {
  const char *fname = "HalyxSetMaxStep";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (hmax < 0.0) return hxIllegal(mem, fname, MSGHX_NEG_HMAX);
  // Zero means no upper limit and is stored as a reciprocal of 0, which also keeps it away from
  // the division below.
  if (hmax == 0.0) {
    mem->hx_hmax_inv = 0.0;
    return HX_SUCCESS;
  }
  const realtype hmax_inv = 1.0 / hmax;
  if (mem->hx_hmin * hmax_inv > 1.0) return hxIllegal(mem, fname, MSGHX_BAD_HMIN_HMAX);
  mem->hx_hmax_inv = hmax_inv;
  return HX_SUCCESS;
}

// The sign of the product tells whether tstop lies behind the current time in the direction of
// integration. At time 5 with step 0.1, tstop 4 gives -0.1 and is refused; with step -0.1 it gives
// 0.1 and is accepted. A tstop equal to the current time gives 0 and passes.
int HalyxSetStopTime(void *halyx_mem, realtype tstop) {
  const char *fname = "HalyxSetStopTime";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  /* Before the first step the driver checks it against the direction. */
  if (mem->hx_nst > 0 && (tstop - mem->hx_tn) * mem->hx_h < 0.0) {
    // Calls hxProcessError directly because this message takes two values, which hxIllegal has no
    // parameters for.
    hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, fname, MSGHX_BAD_TSTOP, tstop, mem->hx_tn);
    return HX_ILL_INPUT;
  }
  mem->hx_tstop = tstop;
  // A separate flag marks the stop time as set, since every number, 0 included, can be a real
  // time.
  mem->hx_tstopset = 1;
  return HX_SUCCESS;
}

// Stores the limit without a range check, as do the three setters that follow, so zero and
// negative values reach the record unchanged.
int HalyxSetMaxErrTestFails(void *halyx_mem, int maxnef) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetMaxErrTestFails");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_maxnef = maxnef;
  return HX_SUCCESS;
}

int HalyxSetMaxConvFails(void *halyx_mem, int maxncf) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetMaxConvFails");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_maxncf = maxncf;
  return HX_SUCCESS;
}

int HalyxSetMaxNonlinIters(void *halyx_mem, int maxcor) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetMaxNonlinIters");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_maxcor = maxcor;
  return HX_SUCCESS;
}

int HalyxSetNonlinConvCoef(void *halyx_mem, realtype nlscoef) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetNonlinConvCoef");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_nlscoef = nlscoef;
  return HX_SUCCESS;
}

int HalyxSetNewtonSetupPeriod(void *halyx_mem, long int msbp) {
  const char *fname = "HalyxSetNewtonSetupPeriod";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (msbp < 0) return hxIllegal(mem, fname, MSGHX_NEG_MSBP);
  // Zero selects the default here as in HalyxSetMaxNumSteps, but a negative period has no special
  // meaning and is refused above.
  mem->hx_msbp = (msbp == 0) ? HX_MSBP_DEFAULT : msbp;
  return HX_SUCCESS;
}

// Accepts values above 0 up to and including 1. Zero is refused and does not select a default,
// unlike in HalyxSetNewtonSetupPeriod.
int HalyxSetNewtonSetupRate(void *halyx_mem, realtype crate) {
  const char *fname = "HalyxSetNewtonSetupRate";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  /* Written so that NaN is refused too. */
  if (!(crate > 0.0 && crate <= 1.0)) return hxIllegal(mem, fname, MSGHX_BAD_CRATE);
  mem->hx_crsetup = crate;
  return HX_SUCCESS;
}

int HalyxSetRootDirection(void *halyx_mem, int *rootdir) {
  const char *fname = "HalyxSetRootDirection";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  // The root count is tested before the pointer, so a call without root functions gets
  // MSGHX_NO_ROOT even if rootdir is null.
  if (mem->hx_nrtfn == 0) return hxIllegal(mem, fname, MSGHX_NO_ROOT);
  if (rootdir == nullptr) return hxIllegal(mem, fname, MSGHX_NULL_ROOTDIR);
  // Copies one int per root function, so rootdir must hold at least hx_nrtfn entries; the caller
  // may reuse the array afterwards.
  std::memcpy(mem->hx_rootdir, rootdir, sizeof(int) * static_cast<size_t>(mem->hx_nrtfn));
  return HX_SUCCESS;
}

int HalyxSetNoInactiveRootWarn(void *halyx_mem) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxSetNoInactiveRootWarn");
  if (mem == nullptr) return HX_MEM_NULL;
  mem->hx_mxgnull = 0;
  return HX_SUCCESS;
}

}  // extern "C"
