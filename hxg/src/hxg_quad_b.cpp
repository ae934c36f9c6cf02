/*
 * Quadratures of backward problems (modes 6 and 16): the first
 * initialization hands the integrand and yQB0 of problem idxB to the
 * adjoint module, a re-initialization restarts them from new values of
 * the same size; both then apply the error-control switch and, under it,
 * the tolerances. As for the forward quadratures, the record takes the
 * new integrand, size and vector only once the integrator has them, and
 * marks the quadratures active (Quadr) only when everything succeeded.
 */
#include "hxgOpts.h"
#include "hxg_backward.h"
#include "hxg_inputs.h"
#include "hxg_vector.h"
#include "nvm.h"

namespace {

const char *const QUAD_INIT_B = "HalyxQuadInitB";
const char *const QUAD_REINIT_B = "HalyxQuadReInitB";
const char *const QUAD_B = "HalyxQuadInitB/HalyxQuadReInitB";

int fail(const char *function, const char *msg) {
  hxgReport(HXG_ERROR, function, "%s", msg);
  return -1;
}

/* yQB0 is a real double array with at least one element; its rows are
 * the number of quadratures. */
bool readYQB0(const mxArray *a, const char *function) {
  const char *bad = nullptr;
  if (!hxgInputDoubleArray(a))
    bad = "yQB0 is not a real double array.";
  else if (mxGetNumberOfElements(a) == 0)
    bad = "yQB0 has no elements.";
  if (bad != nullptr) fail(function, bad);
  return bad == nullptr;
}

int setTolerancesQB(void *mem, hxgPbData pb, const hxgQuadOptions &o) {
  if (HalyxSetQuadErrConB(mem, pb->index, o.errconQ) != HX_SUCCESS) return -1;
  if (!o.errconQ) return 0;
  if (o.itolQ == 0)
    return HalyxQuadSStolerancesB(mem, pb->index, o.reltolQ, o.SabstolQ) == HX_SUCCESS ? 0 : -1;
  hxgOwnedVector abstol(N_VClone(pb->YQ));
  if (!abstol) return fail(QUAD_B, "A memory request failed.");
  PutData(abstol.get(), o.VabstolQ.data(), pb->nq);
  return HalyxQuadSVtolerancesB(mem, pb->index, o.reltolQ, abstol.get()) == HX_SUCCESS ? 0 : -1;
}

/* Inputs: idxB, the integrand, yQB0, the options. */
int firstInitialization(hxgPbData pb, const mxArray *prhs[]) {
  void *mem = hxgData->halyx_mem;
  if (!readYQB0(prhs[2], QUAD_INIT_B)) return -1;
  const long int nq = static_cast<long int>(mxGetM(prhs[2]));
  hxgQuadOptions o;
  if (get_QuadOptions(prhs[3], pb, 0, nq, &o) != 0) return -1;

  hxgOwnedVector yq(NewVector(nq));
  if (!yq) return fail(QUAD_INIT_B, "A memory request failed.");
  PutData(yq.get(), mxGetPr(prhs[2]), nq);
  /* Before the problem's first step the integrator replaces its
   * quadratures, and has none until that succeeded; later it refuses and
   * keeps them. */
  void *memB = HalyxGetAdjHalyxBmem(mem, pb->index);
  long int nst = 0;
  if (memB == nullptr || HalyxGetNumSteps(memB, &nst) != HX_SUCCESS) return -1;
  if (nst == 0) pb->Quadr = 0;
  /* "SensDependent": the integrand also gets the forward sensitivities. */
  const int flag = o.rhs_s ? HalyxQuadInitBS(mem, pb->index, mxW_HalyxQUADfctBS, yq.get())
                           : HalyxQuadInitB(mem, pb->index, mxW_HalyxQUADfctB, yq.get());
  if (flag != HX_SUCCESS) return -1;
  hxgStoreHostValue(&pb->QUADfct, prhs[1]);
  if (pb->YQ != nullptr) N_VDestroy(pb->YQ);
  pb->YQ = yq.release();
  pb->nq = nq;
  return setTolerancesQB(mem, pb, o);
}

/* Inputs: idxB, yQB0 of the size given before, the options. */
int reInitialization(hxgPbData pb, const mxArray *prhs[]) {
  void *mem = hxgData->halyx_mem;
  if (pb->YQ == nullptr) return fail(QUAD_REINIT_B, "Quadrature integration not activated.");
  if (!readYQB0(prhs[1], QUAD_REINIT_B)) return -1;
  if (static_cast<long int>(mxGetM(prhs[1])) != pb->nq)
    return fail(QUAD_REINIT_B, "Size of yQB0 changed from HalyxQuadInitB call.");
  hxgQuadOptions o;
  if (get_QuadOptions(prhs[2], pb, 0, pb->nq, &o) != 0) return -1;
  PutData(pb->YQ, mxGetPr(prhs[1]), pb->nq);
  if (HalyxQuadReInitB(mem, pb->index, pb->YQ) != HX_SUCCESS) return -1;
  return setTolerancesQB(mem, pb, o);
}

}  // namespace

int HXG_QuadInitializationB(int action, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  hxgPbData pb = hxgFindBackward(prhs[0], QUAD_B);
  int status = -1;
  if (pb != nullptr)
    status = action == 0 ? firstInitialization(pb, prhs) : reInitialization(pb, prhs);
  if (status == 0) pb->Quadr = 1;
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}
