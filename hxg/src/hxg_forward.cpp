/*
 * Set-up of the forward problem (modes 1 and 11): the first initialization
 * creates the record and the integrator memory, a re-initialization
 * restarts the same memory with new initial values; both then apply the
 * tolerances, the optional inputs, the root functions, the linear solver
 * and the monitor. Every integrator call is checked: a failure has already
 * been reported through hxgErrHandler and gives status -1.
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "hxgOpts.h"
#include "hxgWrap.h"
#include "hxg_hostcall.h"
#include "hxg_inputs.h"
#include "hxg_linsol.h"
#include "hxg_ops.h"
#include "hxg_sens.h"
#include "hxg_vector.h"
#include "nvm.h"

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_root.h"

namespace {

const hxgKeyword LMM_KEYWORDS[] = {{"Adams", HX_ADAMS}, {"BDF", HX_BDF}, {nullptr, 0}};
const hxgKeyword NLS_KEYWORDS[] = {{"Functional", HX_FUNCTIONAL}, {"Newton", HX_NEWTON},
                                   {nullptr, 0}};

int fail(const char *function, const char *msg) {
  hxgReport(HXG_ERROR, function, "%s", msg);
  return -1;
}

/* A user function failed in the host during a monitor call: its error
 * ends the call (or, for a bad result with error messages off, status -1). */
int hostFailure(const char *function) {
  hxgRaisePendingHostError(function);
  return -1;
}

int readMethod(const mxArray *a, const hxgKeyword *table, const char *function,
               const char *unreadable, const char *illegal, int *value) {
  int r = hxgInputKeyword(a, table, value);
  if (r == HXG_KEYWORD_UNREADABLE) return fail(function, unreadable);
  if (r == HXG_KEYWORD_ILLEGAL) return fail(function, illegal);
  return 0;
}

bool readInitialValues(const mxArray *t0_in, const mxArray *y0_in, const char *function,
                       double *t0) {
  return hxgReadInitialValues(t0_in, y0_in, function, "t0", "y0", t0);
}

/* The rows of y0 are the problem size, and as many values are read: y0
 * needs at least one column. */
bool hasValues(const mxArray *y0) { return mxGetNumberOfElements(y0) > 0; }

int setTolerances(void *mem, hxgPbData pb, const hxgIntgrOptions &o) {
  if (o.itol == 0) return HalyxSStolerances(mem, o.reltol, o.Sabstol) == HX_SUCCESS ? 0 : -1;
  hxgOwnedVector abstol(N_VClone(pb->Y));
  if (!abstol) return fail("HalyxInit/HalyxReInit", "A memory request failed.");
  PutData(abstol.get(), o.Vabstol.data(), pb->n);
  return HalyxSVtolerances(mem, o.reltol, abstol.get()) == HX_SUCCESS ? 0 : -1;
}

/* The components of "NonNegative" as the integrator's mask; none switches
 * the constraints off, also those of an earlier set-up. */
int setNonNegative(void *mem, hxgPbData pb, const hxgIntgrOptions &o) {
  if (o.nonneg.empty()) return HalyxSetNonNegative(mem, nullptr) == HX_SUCCESS ? 0 : -1;
  std::vector<double> flags(pb->n, 0.0);
  for (long int i : o.nonneg) flags[i] = 1.0;
  hxgOwnedVector mask(N_VClone(pb->Y));
  if (!mask) return fail("HalyxInit/HalyxReInit", "A memory request failed.");
  PutData(mask.get(), flags.data(), pb->n);
  return HalyxSetNonNegative(mem, mask.get()) == HX_SUCCESS ? 0 : -1;
}

/* The integrator's own number of steps per output time when "MaxNumSteps"
 * is 0. */
constexpr long int HXG_MXSTEP_DEFAULT = 500;

int setOptionalInputs(void *mem, hxgPbData pb, const hxgIntgrOptions &o) {
  if (HalyxSetMaxOrd(mem, o.maxord) != HX_SUCCESS) return -1;
  if (HalyxSetInitStep(mem, o.hin) != HX_SUCCESS) return -1;
  if (HalyxSetMaxStep(mem, o.hmax) != HX_SUCCESS) return -1;
  if (HalyxSetMinStep(mem, o.hmin) != HX_SUCCESS) return -1;
  if (HalyxSetMaxNumSteps(mem, o.mxsteps) != HX_SUCCESS) return -1;
  hxgData->mxsteps = o.mxsteps > 0 ? o.mxsteps : HXG_MXSTEP_DEFAULT;
  if (pb->TstopSet && HalyxSetStopTime(mem, o.tstop) != HX_SUCCESS) return -1;
  if (HalyxSetStabLimDet(mem, o.sld) != HX_SUCCESS) return -1;
  if (hxgSetCorrectorOptions(mem, o) != 0) return -1;
  return setNonNegative(mem, pb, o);
}

/* Rootfinding on, or off: a problem that had root functions and has none
 * now also switches them off in the integrator, which would otherwise go
 * on calling the root wrapper for functions that no longer exist. The
 * record's ng changes with the integrator's number of root functions. */
int setRoots(void *mem, hxgPbData pb, int ng) {
  if (!mxIsEmpty(pb->Gfct) && ng > 0) {
    if (HalyxRootInit(mem, ng, mxW_HalyxGfct) != HX_SUCCESS) return -1;
    pb->ng = ng;
    pb->RootSet = 1;
    return 0;
  }
  if (pb->RootSet && HalyxRootInit(mem, 0, nullptr) != HX_SUCCESS) return -1;
  pb->ng = 0;
  pb->RootSet = 0;
  return 0;
}

int setLinearSolver(void *mem, hxgPbData pb, const mxArray *options, const char *function) {
  hxgLinSolvOptions lo;
  if (get_LinSolvOptions(options, pb, 1, &lo) != 0) return -1;
  return hxgAttachLinearSolver(mem, pb, lo, function);
}

/* The steps shared by both actions, in order. */
int finishInitialization(void *mem, hxgPbData pb, const hxgIntgrOptions &o,
                         const mxArray *options, double t0, const char *function) {
  if (setTolerances(mem, pb, o) != 0) return -1;
  if (setOptionalInputs(mem, pb, o) != 0) return -1;
  if (setRoots(mem, pb, o.ng) != 0) return -1;
  if (hxgData->iter == HX_NEWTON) {
    if (setLinearSolver(mem, pb, options, function) != 0) return -1;
  } else {
    pb->LS = HXG_LS_NONE;
  }
  /* The problem is complete; a monitor that fails now only ends
   * monitoring. */
  hxgData->ready = 1;
  if (pb->Mon && !mxW_HalyxMonitor(HXG_MON_INIT, t0, nullptr, nullptr, nullptr, pb))
    return hostFailure(function);
  hxgData->errMsg = o.errmsg;
  return 0;
}

int firstInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgNewPbData();
  hxgData->fwdPb = pb;
  InitVectors();
  hxgStoreHostValue(&pb->RHSfct, prhs[0]);

  int lmm = 0, iter = 0;
  if (hxgReadMethods(prhs[1], prhs[2], "HalyxInit", &lmm, &iter) != 0) return -1;

  double t0 = 0.0;
  if (!readInitialValues(prhs[3], prhs[4], "HalyxInit", &t0)) return -1;
  if (!hasValues(prhs[4])) return fail("HalyxInit", "y0 has no elements.");
  long int n = static_cast<long int>(mxGetM(prhs[4]));
  pb->n = n;
  pb->Y = NewVector(n);
  if (pb->Y == nullptr) return fail("HalyxInit", "A memory request failed.");
  PutData(pb->Y, mxGetPr(prhs[4]), n);

  hxgIntgrOptions o;
  o.tstop = 0.0;
  if (get_IntgrOptions(prhs[5], pb, 1, lmm, &o) != 0) return -1;

  void *mem = HalyxCreate(lmm, iter);
  if (mem == nullptr) return fail("HalyxInit", "A memory request failed.");
  hxgData->halyx_mem = mem;
  hxgData->lmm = lmm;
  hxgData->iter = iter;

  if (HalyxSetUserData(mem, pb) != HX_SUCCESS) return -1;
  if (HalyxSetErrHandlerFn(mem, hxgErrHandler, nullptr) != HX_SUCCESS) return -1;
  if (HalyxInit(mem, mxW_HalyxRhs, t0, pb->Y) != HX_SUCCESS) return -1;
  if (HalyxSetErrFile(mem, stdout) != HX_SUCCESS) return -1;
  return finishInitialization(mem, pb, o, prhs[5], t0, "HalyxInit");
}

int reInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  void *mem = hxgData->halyx_mem;
  hxgSensMarkStale(pb);

  /* Monitoring ends here; the options decide whether it starts again. Mon
   * is cleared first so that a monitor that fails cannot block every
   * later re-initialization. */
  if (pb->Mon) {
    pb->Mon = 0;
    if (!mxW_HalyxMonitor(HXG_MON_END, 0.0, nullptr, nullptr, nullptr, pb))
      return hostFailure("HalyxReInit");
  }

  double t0 = 0.0;
  if (!readInitialValues(prhs[0], prhs[1], "HalyxReInit", &t0)) return -1;
  if (static_cast<long int>(mxGetM(prhs[1])) != pb->n)
    return fail("HalyxReInit", "Size of y0 changed from HalyxInit call.");
  if (!hasValues(prhs[1])) return fail("HalyxReInit", "y0 has no elements.");
  PutData(pb->Y, mxGetPr(prhs[1]), pb->n);

  hxgIntgrOptions o;
  o.tstop = 0.0;
  if (get_IntgrOptions(prhs[2], pb, 1, hxgData->lmm, &o) != 0) return -1;
  if (HalyxReInit(mem, t0, pb->Y) != HX_SUCCESS) return -1;
  return finishInitialization(mem, pb, o, prhs[2], t0, "HalyxReInit");
}

}  // namespace

int hxgReadMethods(const mxArray *lmm_in, const mxArray *nls_in, const char *function, int *lmm,
                   int *iter) {
  if (readMethod(lmm_in, LMM_KEYWORDS, function, "Cannot parse LMM input argument.",
                 "LMM has an illegal value.", lmm) != 0)
    return -1;
  return readMethod(nls_in, NLS_KEYWORDS, function, "Cannot parse NLS input argument.",
                    "NLS has an illegal value.", iter);
}

bool hxgReadInitialValues(const mxArray *t0_in, const mxArray *y0_in, const char *function,
                          const char *t_name, const char *y_name, double *t0) {
  if (!hxgInputScalar(t0_in, t0)) {
    hxgReport(HXG_ERROR, function, "%s is not a real scalar.", t_name);
    return false;
  }
  if (!std::isfinite(*t0)) {
    hxgReport(HXG_ERROR, function, "%s is not finite.", t_name);
    return false;
  }
  if (!hxgInputDoubleArray(y0_in)) {
    hxgReport(HXG_ERROR, function, "%s is not a real double array.", y_name);
    return false;
  }
  return true;
}

int HXG_Initialization(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* Whatever fails from here on leaves a problem that is neither the old
   * one nor the new one (new initial values with old options, or a record
   * ahead of the integrator): it must not be solved. */
  hxgData->ready = 0;
  int status = action == 0 ? firstInitialization(prhs) : reInitialization(prhs);
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}
