/*
 * The dense direct solver: the iteration matrix M = I - gamma J is a full
 * N by N matrix factored by LU with partial pivoting; J is the user's or
 * the dense difference-quotient Jacobian, one rhs call per column. This
 * file holds the dense row of the direct solvers' kind table and the
 * attach function HXDense; the slots are the common ones of
 * halyxs_direct.cpp.
 */
#include "halyxs/halyxs_dense.h"

#include "halyxs_direct_impl.h"
#include "quandris/quandris_dense.h"

namespace {

/* A non-positive N makes the first allocation fail. */
void hxDenseAllocate(HXDlsMem d) {
  d->d_M = NewDenseMat(d->d_n, d->d_n);
  if (d->d_M != nullptr) d->d_savedJ = NewDenseMat(d->d_n, d->d_n);
  if (d->d_savedJ != nullptr) d->d_lpivots = NewLintArray(d->d_n);
}

int hxDenseJac(HalyxMem m, HXDlsMem d, realtype t, N_Vector y, N_Vector fy, N_Vector tmp1,
               N_Vector tmp2, N_Vector tmp3) {
  if (d->d_jacDQ || d->d_djac == nullptr)
    return hxDlsDenseDQJac(m, d->d_n, t, y, fy, d->d_M, &d->d_nfeDQ, tmp1, tmp2);
  return d->d_djac(d->d_n, t, y, fy, d->d_M, m->hx_user_data, tmp1, tmp2, tmp3);
}

void hxDenseCopy(HXDlsMem d, DlsMat from, DlsMat to) { DenseCopy(from, to); }

/* M and the saved J; the pivots. */
void hxDenseWorkSpace(HXDlsMem d, long int *lenrw, long int *leniw) {
  *lenrw = 2 * d->d_n * d->d_n;
  *leniw = d->d_n;
}

}  // namespace

const HXDlsKind hxDenseKind = {DLS_DENSE,       HX_LS_DENSE, HXDENSE_MODULE, "hxDenseSetup",
                               hxDenseAllocate, hxDenseJac,  hxDenseCopy,    DenseScale,
                               DenseGETRF,      DenseGETRS,  hxDenseWorkSpace};

extern "C" {

int hxDlsDenseDQJac(HalyxMem m, long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J,
                    long int *nfeDQ, N_Vector tmp1, N_Vector tmp2) {
  N_Vector ftemp = tmp1;
  N_Vector jthCol = tmp2; /* a window onto column j of J */

  realtype *tmp2Data = N_VGetArrayPointer(tmp2);
  realtype *ydata = N_VGetArrayPointer(y);
  realtype *ewt = N_VGetArrayPointer(m->hx_ewt);
  const HXDqScale s = hxDqScale(m, N, fy);

  for (long int j = 0; j < N; j++) {
    N_VSetArrayPointer(DENSE_COL(J, j), jthCol);

    /* Column j = (f(t, y + inc e_j) - f(t, y)) / inc; y_j is restored
     * before the result is looked at. */
    const realtype yjsaved = ydata[j];
    const realtype inc = hxDqIncrement(&s, yjsaved, ewt[j]);
    ydata[j] += inc;
    const int retval = m->hx_f(t, y, ftemp, m->hx_user_data);
    (*nfeDQ)++;
    ydata[j] = yjsaved;
    if (retval != 0) {
      N_VSetArrayPointer(tmp2Data, tmp2);
      return retval;
    }

    const realtype inc_inv = 1.0 / inc;
    N_VLinearSum(inc_inv, ftemp, -inc_inv, fy, jthCol);
  }

  N_VSetArrayPointer(tmp2Data, tmp2);
  return 0;
}

int HXDense(void *halyx_mem, long int N) {
  const char *fname = "HXDense";
  int flag;
  /* The dense difference quotient lends J's columns to a vector, hence the
   * need for N_VSetArrayPointer. */
  HXDlsMem d = hxDlsAttachBegin(halyx_mem, &hxDenseKind, N, 1, fname, &flag);
  if (d == nullptr) return flag;
  return hxDlsAttachEnd(static_cast<HalyxMem>(halyx_mem), d, fname);
}

}  // extern "C"
