/*
 * Non-negativity constraints: components declared non-negative are kept
 * >= 0 at every internal step, not only in the output.
 *
 * After a step attempt has passed the error test, the constrained
 * components of the new solution y are checked. A negative one is an
 * error of the step like the local truncation error: measured in its
 * error weight, |y_i| * ewt_i, the largest of these ratios goes through
 * the error test, so a violation beyond the tolerance fails the attempt
 * and the step is retried smaller (and at a lower order after repeated
 * failures). A violation within the tolerance is accepted and moved onto
 * zero through the correction, acor_i <- acor_i - y_i, before the
 * Nordsieck history is corrected: every column then receives l_j times
 * the same adjusted correction, so the history stays the interpolating
 * polynomial of a corrected solution and its zeroth column is zero in
 * those components (made exact after the update). A solution that is
 * allowed to go negative, as that of Robertson's kinetics at long times,
 * can otherwise cross into a growing unstable mode.
 */
#include "halyxs_impl.h"

namespace {

/* v_i <- +0 where flags_i = 1, using hx_tempv; adding 0 turns the -0 of
 * a negative v_i times 0 into +0 and leaves every other value as it is. */
void hxZeroFlagged(HalyxMem mem, N_Vector v, N_Vector flags) {
  N_VScale(-1.0, flags, mem->hx_tempv);
  N_VAddConst(mem->hx_tempv, 1.0, mem->hx_tempv);
  N_VProd(v, mem->hx_tempv, v);
  N_VAddConst(v, 0.0, v);
}

/* The operations the constraints use beyond those HalyxInit requires. */
bool hxHasConstraintOps(N_Vector v) {
  return v->ops != nullptr && v->ops->nvconstrmask != nullptr && v->ops->nvdotprod != nullptr;
}

/* Every component 0 or 1: sum of (m_i (m_i - 1))^2 is 0, and NaN or Inf
 * make it so too. */
bool hxIsMask(HalyxMem mem, N_Vector mask) {
  N_VAddConst(mask, -1.0, mem->hx_tempv);
  N_VProd(mask, mem->hx_tempv, mem->hx_tempv);
  return N_VDotProd(mem->hx_tempv, mem->hx_tempv) == 0.0;
}

bool hxNonNegAlloc(HalyxMem mem, N_Vector tmpl) {
  if (mem->hx_nonneg != nullptr) return true;
  mem->hx_nonneg = N_VClone(tmpl);
  mem->hx_nnviol = N_VClone(tmpl);
  if (mem->hx_nonneg == nullptr || mem->hx_nnviol == nullptr) {
    N_VDestroy(mem->hx_nonneg);
    N_VDestroy(mem->hx_nnviol);
    mem->hx_nonneg = mem->hx_nnviol = nullptr;
    return false;
  }
  mem->hx_lrw += 2 * mem->hx_lrw1;
  mem->hx_liw += 2 * mem->hx_liw1;
  return true;
}

}  // namespace

extern "C" {

int HalyxSetNonNegative(void *halyx_mem, N_Vector mask) {
  const char *fname = "HalyxSetNonNegative";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (!mem->hx_MallocDone) return hxFail(mem, HX_NO_MALLOC, fname, MSGHX_NO_MALLOC);
  if (mask == nullptr) {
    hxNonNegFree(mem);
    return HX_SUCCESS;
  }
  if (!hxHasConstraintOps(mask)) return hxFail(mem, HX_ILL_INPUT, fname, MSGHX_BAD_NVECTOR);
  if (!hxIsMask(mem, mask)) return hxFail(mem, HX_ILL_INPUT, fname, MSGHX_NNEG_MASK);
  /* Steps keep a constraint, they cannot restore one. */
  if (hxNonNegCheckState(mem, mask, fname) != HX_SUCCESS) return HX_ILL_INPUT;
  if (N_VDotProd(mask, mask) == 0.0) {
    hxNonNegFree(mem);
    return HX_SUCCESS;
  }
  if (!hxNonNegAlloc(mem, mask)) return hxFail(mem, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
  N_VScale(1.0, mask, mem->hx_nonneg);
  return HX_SUCCESS;
}

int HalyxGetNumNonNegFails(void *halyx_mem, long int *nnegfails) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetNumNonNegFails");
  if (mem == nullptr) return HX_MEM_NULL;
  *nnegfails = mem->hx_nnegf;
  return HX_SUCCESS;
}

void hxNonNegFree(HalyxMem mem) {
  if (mem->hx_nonneg == nullptr) return;
  N_VDestroy(mem->hx_nonneg);
  N_VDestroy(mem->hx_nnviol);
  mem->hx_nonneg = mem->hx_nnviol = nullptr;
  mem->hx_lrw -= 2 * mem->hx_lrw1;
  mem->hx_liw -= 2 * mem->hx_liw1;
}

int hxNonNegCheckState(HalyxMem mem, N_Vector mask, const char *fname) {
  if (mask == nullptr) return HX_SUCCESS;
  if (N_VConstrMask(mask, mem->hx_zn[0], mem->hx_tempv)) return HX_SUCCESS;
  hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, fname, MSGHX_NNEG_STATE, mem->hx_tn);
  return HX_ILL_INPUT;
}

int hxNonNegTest(HalyxMem mem, int *nflagPtr, realtype saved_t, int *nefPtr) {
  mem->hx_nnmoved = 0;
  if (mem->hx_nonneg == nullptr) return HX_SUCCESS;
  if (N_VConstrMask(mem->hx_nonneg, mem->hx_y, mem->hx_nnviol)) return HX_SUCCESS;

  /* 1. The largest violation in units of the error weights. */
  N_VProd(mem->hx_nnviol, mem->hx_y, mem->hx_tempv);
  N_VProd(mem->hx_tempv, mem->hx_ewt, mem->hx_tempv);
  const realtype ratio = N_VMaxNorm(mem->hx_tempv);

  /* 2. Beyond the tolerance the attempt fails as an error test does. */
  realtype dsm = 0.0;
  const int eflag =
      hxDoErrorTest(mem, nflagPtr, saved_t, ratio / mem->hx_tq[2], nefPtr, &mem->hx_nnegf, &dsm);
  if (eflag != HX_SUCCESS) return eflag;

  /* 3. Within it the correction takes those components to zero. */
  N_VProd(mem->hx_nnviol, mem->hx_y, mem->hx_tempv);
  N_VLinearSum(1.0, mem->hx_acor, -1.0, mem->hx_tempv, mem->hx_acor);
  mem->hx_nnmoved = 1;
  return HX_SUCCESS;
}

void hxNonNegSettle(HalyxMem mem) {
  /* zn[0] = zpred + (acor - y) leaves a rounding residue; the value is 0. */
  if (mem->hx_nnmoved) hxZeroFlagged(mem, mem->hx_zn[0], mem->hx_nnviol);
}

void hxNonNegClipOutput(HalyxMem mem, N_Vector yout) {
  if (mem->hx_nonneg == nullptr) return;
  if (N_VConstrMask(mem->hx_nonneg, yout, mem->hx_nnviol)) return;
  hxZeroFlagged(mem, yout, mem->hx_nnviol);
}

}  // extern "C"
