/*
 * Quadratures of the forward problem (modes 2 and 12): the first
 * initialization hands the integrand and yQ0 to the integrator, a
 * re-initialization restarts the quadratures from new values of the same
 * size; both then apply the error-control switch and, under it, the
 * tolerances. The record keeps the integrand, the size and the vector
 * that the solve fills; it marks the quadratures active (Quadr) only when
 * everything succeeded.
 */
#include "hxgOpts.h"
#include "hxgWrap.h"
#include "hxg_inputs.h"
#include "hxg_ops.h"
#include "hxg_vector.h"
#include "nvm.h"

#include "halyxs/halyxs.h"

namespace {

const char *const QUAD_INIT = "HalyxQuadInit";
const char *const QUAD_REINIT = "HalyxQuadReInit";

int fail(const char *function, const char *msg) {
  hxgReport(HXG_ERROR, function, "%s", msg);
  return -1;
}

/* yQ0 is a real double array with at least one element; its rows are the
 * number of quadratures. */
bool readYQ0(const mxArray *a, const char *function) {
  const char *bad = nullptr;
  if (!hxgInputDoubleArray(a))
    bad = "yQ0 is not a real double array.";
  else if (mxGetNumberOfElements(a) == 0)
    bad = "yQ0 has no elements.";
  if (bad != nullptr) fail(function, bad);
  return bad == nullptr;
}

int setTolerances(void *mem, hxgPbData pb, const hxgQuadOptions &o) {
  if (HalyxSetQuadErrCon(mem, o.errconQ) != HX_SUCCESS) return -1;
  if (!o.errconQ) return 0;
  if (o.itolQ == 0)
    return HalyxQuadSStolerances(mem, o.reltolQ, o.SabstolQ) == HX_SUCCESS ? 0 : -1;
  hxgOwnedVector abstol(N_VClone(pb->YQ));
  if (!abstol) return fail("HalyxQuadInit/HalyxQuadReInit", "A memory request failed.");
  PutData(abstol.get(), o.VabstolQ.data(), pb->nq);
  return HalyxQuadSVtolerances(mem, o.reltolQ, abstol.get()) == HX_SUCCESS ? 0 : -1;
}

/* Inputs: the integrand, yQ0, the options. The record takes the new
 * integrand, size and vector only once the integrator has the new
 * quadratures, so that a failure (which may end the host call) never
 * leaves the record and the integrator with different sizes. */
int firstInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  void *mem = hxgData->halyx_mem;
  if (!readYQ0(prhs[1], QUAD_INIT)) return -1;
  const long int nq = static_cast<long int>(mxGetM(prhs[1]));
  hxgQuadOptions o;
  if (get_QuadOptions(prhs[2], pb, 1, nq, &o) != 0) return -1;

  hxgOwnedVector yq(NewVector(nq));
  if (!yq) return fail(QUAD_INIT, "A memory request failed.");
  PutData(yq.get(), mxGetPr(prhs[1]), nq);
  /* Before the first step the integrator replaces its quadratures, and
   * has none until that succeeded; later it refuses and keeps them. */
  long int nst = 0;
  if (HalyxGetNumSteps(mem, &nst) != HX_SUCCESS) return -1;
  if (nst == 0) pb->Quadr = 0;
  if (HalyxQuadInit(mem, mxW_HalyxQUADfct, yq.get()) != HX_SUCCESS) return -1;
  hxgStoreHostValue(&pb->QUADfct, prhs[0]);
  if (pb->YQ != nullptr) N_VDestroy(pb->YQ);
  pb->YQ = yq.release();
  pb->nq = nq;
  return setTolerances(mem, pb, o);
}

/* Inputs: yQ0 of the size given before, the options. */
int reInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  void *mem = hxgData->halyx_mem;
  if (pb->YQ == nullptr) return fail(QUAD_REINIT, "Quadrature integration not activated.");
  if (!readYQ0(prhs[0], QUAD_REINIT)) return -1;
  if (static_cast<long int>(mxGetM(prhs[0])) != pb->nq)
    return fail(QUAD_REINIT, "Size of yQ0 changed from HalyxQuadInit call.");
  hxgQuadOptions o;
  if (get_QuadOptions(prhs[1], pb, 1, pb->nq, &o) != 0) return -1;
  PutData(pb->YQ, mxGetPr(prhs[0]), pb->nq);
  if (HalyxQuadReInit(mem, pb->YQ) != HX_SUCCESS) return -1;
  return setTolerances(mem, pb, o);
}

}  // namespace

int HXG_QuadInitialization(int action, int nlhs, mxArray *plhs[], int nrhs,
                           const mxArray *prhs[]) {
  int status = action == 0 ? firstInitialization(prhs) : reInitialization(prhs);
  if (status == 0) hxgData->fwdPb->Quadr = 1;
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}
