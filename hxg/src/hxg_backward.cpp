/*
 * The adjoint set-up (modes 4 and 14) and the set-up of backward problems
 * (modes 5 and 15). A backward record is linked into the list before its
 * inputs are read, so that a report that ends the call leaves nothing
 * behind that the registry release would not find. A record whose
 * creation in the integrator failed has no index and is unlinked again;
 * once the integrator holds the problem, the record keeps its index, so
 * that the list and the integrator's backward problems stay in step.
 */
#include "hxgOpts.h"
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"
#include "hxg_inputs.h"
#include "hxg_linsol.h"
#include "hxg_ops.h"
#include "hxg_vector.h"
#include "nvm.h"

namespace {

const hxgKeyword INTERP_KEYWORDS[] = {{"Hermite", HX_HERMITE}, {"Polynomial", HX_POLYNOMIAL},
                                      {nullptr, 0}};

int fail(const char *function, const char *msg) {
  hxgReport(HXG_ERROR, function, "%s", msg);
  return -1;
}

/* Forward monitoring ends when backward problems are set up. */
bool endForwardMonitor(const char *function) {
  hxgPbData fwd = hxgData->fwdPb;
  if (fwd == nullptr || !fwd->Mon) return true;
  fwd->Mon = 0;
  if (mxW_HalyxMonitor(HXG_MON_END, 0.0, nullptr, nullptr, nullptr, fwd)) return true;
  hxgRaisePendingHostError(function);
  return false;
}

int adjInit(const mxArray *prhs[]) {
  int nd = 0;
  if (!hxgInputInt(prhs[0], &nd)) return fail("HalyxAdjInit", "Nd is not a real scalar.");
  int interp = 0;
  int r = hxgInputKeyword(prhs[1], INTERP_KEYWORDS, &interp);
  if (r == HXG_KEYWORD_UNREADABLE) return fail("HalyxAdjInit", "Could not parse InterpType.");
  if (r == HXG_KEYWORD_ILLEGAL) return fail("HalyxAdjInit", "Interp. type has an illegal value.");
  hxgData->Nd = nd;
  return HalyxAdjInit(hxgData->halyx_mem, nd, interp) == HX_SUCCESS ? 0 : -1;
}

int setTolerancesB(void *mem, hxgPbData pb, const hxgIntgrOptions &o) {
  if (o.itol == 0)
    return HalyxSStolerancesB(mem, pb->index, o.reltol, o.Sabstol) == HX_SUCCESS ? 0 : -1;
  hxgOwnedVector abstol(N_VClone(pb->Y));
  if (!abstol) return fail("HalyxInitB/HalyxReInitB", "A memory request failed.");
  PutData(abstol.get(), o.Vabstol.data(), pb->n);
  return HalyxSVtolerancesB(mem, pb->index, o.reltol, abstol.get()) == HX_SUCCESS ? 0 : -1;
}

int setOptionalInputsB(void *mem, hxgPbData pb, const hxgIntgrOptions &o) {
  int b = pb->index;
  if (HalyxSetMaxOrdB(mem, b, o.maxord) != HX_SUCCESS) return -1;
  if (HalyxSetInitStepB(mem, b, o.hin) != HX_SUCCESS) return -1;
  if (HalyxSetMaxStepB(mem, b, o.hmax) != HX_SUCCESS) return -1;
  if (HalyxSetMinStepB(mem, b, o.hmin) != HX_SUCCESS) return -1;
  if (HalyxSetMaxNumStepsB(mem, b, o.mxsteps) != HX_SUCCESS) return -1;
  /* The backward integrator takes them as a forward one does. */
  return hxgSetCorrectorOptions(HalyxGetAdjHalyxBmem(mem, b), o);
}


/* The monitor's first call once the problem is complete; a monitor that
 * fails ends the call with its error. */
int startMonitorB(hxgPbData pb, double tB0, const char *function) {
  if (!pb->Mon || mxW_HalyxMonitorB(HXG_MON_INIT, pb->index, tB0, nullptr, nullptr, pb))
    return 0;
  hxgRaisePendingHostError(function);
  return -1;
}

/* Monitoring of the problem ends before it is set up again; Mon is
 * cleared first so that a failing monitor cannot block the set-up. */
bool endMonitorB(hxgPbData pb, const char *function) {
  if (!pb->Mon) return true;
  pb->Mon = 0;
  if (mxW_HalyxMonitorB(HXG_MON_END, pb->index, 0.0, nullptr, nullptr, pb)) return true;
  hxgRaisePendingHostError(function);
  return false;
}

/* The steps shared by both actions. */
int finishB(void *mem, hxgPbData pb, const hxgIntgrOptions &o, const mxArray *options,
            const char *function) {
  if (setTolerancesB(mem, pb, o) != 0) return -1;
  if (setOptionalInputsB(mem, pb, o) != 0) return -1;
  if (pb->iter != HX_NEWTON) {
    pb->LS = HXG_LS_NONE;
    return 0;
  }
  hxgLinSolvOptions lo;
  if (get_LinSolvOptions(options, pb, 0, &lo) != 0) return -1;
  return hxgAttachLinearSolverB(mem, pb, lo, function);
}

/* The initial values into the record: yB0 fixes nB on the first call. */
int readValuesB(const mxArray *t_in, const mxArray *y_in, hxgPbData pb, const char *function,
                double *tB0) {
  if (!hxgReadInitialValues(t_in, y_in, function, "tB0", "yB0", tB0)) return -1;
  if (mxGetNumberOfElements(y_in) == 0) return fail(function, "yB0 has no elements.");
  long int n = static_cast<long int>(mxGetM(y_in));
  if (pb->Y == nullptr) {
    pb->n = n;
    pb->Y = NewVector(n);
    if (pb->Y == nullptr) return fail(function, "A memory request failed.");
  } else if (n != pb->n) {
    return fail(function, "Size of yB0 changed from HalyxInitB call.");
  }
  PutData(pb->Y, mxGetPr(y_in), pb->n);
  return 0;
}


/* Up to the integrator's creation of the problem; -1 leaves the record
 * to be unlinked. */
int createB(const mxArray *prhs[], hxgPbData pb, hxgIntgrOptions *o, double *tB0) {
  const char *function = "HalyxInitB";
  hxgStoreHostValue(&pb->RHSfct, prhs[0]);
  if (hxgReadMethods(prhs[1], prhs[2], function, &pb->lmm, &pb->iter) != 0) return -1;
  if (readValuesB(prhs[3], prhs[4], pb, function, tB0) != 0) return -1;
  if (get_IntgrOptions(prhs[5], pb, 0, pb->lmm, o) != 0) return -1;
  int idxB = 0;
  if (HalyxCreateB(hxgData->halyx_mem, pb->lmm, pb->iter, &idxB) != HX_SUCCESS) return -1;
  pb->index = idxB;
  hxgData->NbckPb++;
  return 0;
}

int firstInitializationB(const mxArray *prhs[], int *idxB) {
  hxgDropUncreatedBackward();
  hxgPbData pb = hxgNewPbData();
  pb->index = -1;
  pb->next = hxgData->bckPb;
  hxgData->bckPb = pb;
  hxgIntgrOptions o;
  double tB0 = 0.0;
  if (createB(prhs, pb, &o, &tB0) != 0) {
    hxgDropUncreatedBackward();
    return -1;
  }
  *idxB = pb->index;
  void *mem = hxgData->halyx_mem;
  if (HalyxSetUserDataB(mem, pb->index, pb) != HX_SUCCESS) return -1;
  /* "SensDependent": the right-hand side also gets the forward
   * sensitivities. */
  const int flag = o.rhs_s ? HalyxInitBS(mem, pb->index, mxW_HalyxRhsBS, tB0, pb->Y)
                           : HalyxInitB(mem, pb->index, mxW_HalyxRhsB, tB0, pb->Y);
  if (flag != HX_SUCCESS) return -1;
  if (finishB(mem, pb, o, prhs[5], "HalyxInitB") != 0) return -1;
  pb->readyB = 1;
  return startMonitorB(pb, tB0, "HalyxInitB");
}

int reInitializeB(const mxArray *prhs[], hxgPbData pb, const char *function) {
  double tB0 = 0.0;
  if (readValuesB(prhs[1], prhs[2], pb, function, &tB0) != 0) return -1;
  hxgIntgrOptions o;
  if (get_IntgrOptions(prhs[3], pb, 0, pb->lmm, &o) != 0) return -1;
  void *mem = hxgData->halyx_mem;
  if (HalyxReInitB(mem, pb->index, tB0, pb->Y) != HX_SUCCESS) return -1;
  if (finishB(mem, pb, o, prhs[3], function) != 0) return -1;
  pb->readyB = 1;
  return startMonitorB(pb, tB0, function);
}

int reInitializationB(const mxArray *prhs[]) {
  const char *function = "HalyxReInitB";
  hxgPbData pb = hxgFindBackward(prhs[0], function);
  if (pb == nullptr || !endMonitorB(pb, function)) return -1;
  pb->readyB = 0;
  return reInitializeB(prhs, pb, function);
}


}  // namespace

void hxgDropUncreatedBackward(void) {
  hxgPbData *link = &hxgData->bckPb;
  while (*link != nullptr) {
    hxgPbData pb = *link;
    if (pb->index >= 0) {
      link = &pb->next;
      continue;
    }
    *link = pb->next;
    hxgFinalPbData(pb);
    mxFree(pb);
  }
}

hxgPbData hxgFindBackward(const mxArray *idxB, const char *function) {
  int idx = 0;
  if (hxgInputInt(idxB, &idx) && idx >= 0)
    for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next)
      if (pb->index == idx) return pb;
  hxgReport(HXG_ERROR, function, "idxB has an illegal value.");
  return nullptr;
}

int hxgForwardStep(void *mem, double tout, N_Vector yout, double *tret, int itask) {
  if (!hxgData->asa) return Halyx(mem, tout, yout, tret, itask);
  return HalyxF(mem, tout, yout, tret, itask, &hxgData->Nc);
}

int HXG_AdjInitialization(int action, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  int status = action == 0 ? adjInit(prhs)
                           : (HalyxAdjReInit(hxgData->halyx_mem) == HX_SUCCESS ? 0 : -1);
  if (status == 0) {
    hxgData->asa = 1;
    hxgData->Nc = 0;
  }
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}

int HXG_InitializationB(int action, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  const char *function = action == 0 ? "HalyxInitB" : "HalyxReInitB";
  int status = -1, idxB = -1;
  if (endForwardMonitor(function))
    status = action == 0 ? firstInitializationB(prhs, &idxB) : reInitializationB(prhs);
  if (action == 0) hxgSetStatus(nlhs, plhs, 0, idxB);
  hxgSetStatus(nlhs, plhs, action == 0 ? 1 : 0, status);
  return status;
}
