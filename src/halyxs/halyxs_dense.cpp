/*
 * The dense direct solver: attaches itself to the integrator and fills its
 * four linear-solver slots. The iteration matrix M = I - gamma J is a full
 * N by N matrix factored by LU with partial pivoting; J is the user's or
 * the dense difference-quotient Jacobian and is reused while current.
 */
#include "halyxs/halyxs_dense.h"

#include "halyxs_direct_impl.h"

namespace {

int hxDenseInit(HalyxMem hx_mem) { return hxDlsInit(hx_mem); }

int hxDenseSetup(HalyxMem hx_mem, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
                 N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3) {
  return hxDlsSetup(hx_mem, convfail, ypred, fpred, jcurPtr, vtemp1, vtemp2, vtemp3,
                    HXDENSE_MODULE, "hxDenseSetup");
}

/* weight, ycur and fcur are not needed by a direct solve. */
int hxDenseSolve(HalyxMem hx_mem, N_Vector b, N_Vector weight, N_Vector ycur, N_Vector fcur) {
  return hxDlsSolve(hx_mem, b);
}

void hxDenseFree(HalyxMem hx_mem) { hxDlsFree(hx_mem); }

}  // namespace

const HXLinSolSlots hxDenseSlots = {HX_LS_DENSE, hxDenseInit, hxDenseSetup, hxDenseSolve,
                                    hxDenseFree};

extern "C" int HXDense(void *halyx_mem, long int N) {
  const char *fname = "HXDense";
  int flag;
  /* The dense difference quotient lends J's columns to a vector, hence the
   * need for N_VSetArrayPointer. */
  HXDlsMem d = hxDlsAttachBegin(halyx_mem, DLS_DENSE, N, 1, HXDENSE_MODULE, fname, &flag);
  if (d == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* A non-positive N makes the first allocation fail. */
  d->d_M = NewDenseMat(N, N);
  if (d->d_M != nullptr) d->d_savedJ = NewDenseMat(N, N);
  if (d->d_savedJ != nullptr) d->d_lpivots = NewLintArray(N);
  return hxDlsAttachEnd(m, d, &hxDenseSlots, HXDENSE_MODULE, fname);
}
