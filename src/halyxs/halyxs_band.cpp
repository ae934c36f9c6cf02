/*
 * The band direct solver: the iteration matrix M = I - gamma J is stored
 * as a band with half-bandwidths mupper and mlower plus min(N-1, mu+ml) - mu
 * rows of room for the fill-in that row interchanges create, and factored
 * by banded LU with partial pivoting. J is the user's or the grouped
 * difference-quotient Jacobian, which needs only min(mu + ml + 1, N)
 * rhs calls: it perturbs together all columns that lie more than
 * mupper + mlower apart (Curtis, Powell and Reid, "On the estimation of
 * sparse Jacobian matrices", J. Inst. Maths Applics 13 (1974)). This file
 * holds the band row of the direct solvers' kind table and the attach
 * function HXBand; the slots are the common ones of halyxs_direct.cpp.
 */
#include "halyxs/halyxs_band.h"

#include "halyxs_direct_impl.h"
#include "quandris/quandris_band.h"

namespace {

/* The saved J is never factored and needs no fill-in room. */
void hxBandAllocate(HXDlsMem d) {
  d->d_M = NewBandMat(d->d_n, d->d_mu, d->d_ml, d->d_smu);
  if (d->d_M != nullptr) d->d_savedJ = NewBandMat(d->d_n, d->d_mu, d->d_ml, d->d_mu);
  if (d->d_savedJ != nullptr) d->d_lpivots = NewLintArray(d->d_n);
}

int hxBandJac(HalyxMem m, HXDlsMem d, realtype t, N_Vector y, N_Vector fy, N_Vector tmp1,
              N_Vector tmp2, N_Vector tmp3) {
  if (d->d_jacDQ || d->d_bjac == nullptr)
    return hxDlsBandDQJac(m, d->d_n, d->d_mu, d->d_ml, t, y, fy, d->d_M, &d->d_nfeDQ, tmp1,
                          tmp2);
  return d->d_bjac(d->d_n, d->d_mu, d->d_ml, t, y, fy, d->d_M, m->hx_user_data, tmp1, tmp2,
                   tmp3);
}

void hxBandCopy(HXDlsMem d, DlsMat from, DlsMat to) { BandCopy(from, to, d->d_mu, d->d_ml); }

/* M with fill-in room (smu + ml + 1 per column), the saved J (mu + ml + 1
 * per column); the pivots. */
void hxBandWorkSpace(HXDlsMem d, long int *lenrw, long int *leniw) {
  *lenrw = d->d_n * (d->d_smu + d->d_mu + 2 * d->d_ml + 2);
  *leniw = d->d_n;
}

}  // namespace

const HXDlsKind hxBandKind = {DLS_BAND,       HX_LS_BAND, HXBAND_MODULE, "hxBandSetup",
                              hxBandAllocate, hxBandJac,  hxBandCopy,    BandScale,
                              BandGBTRF,      BandGBTRS,  hxBandWorkSpace};

extern "C" {

int hxDlsBandDQJac(HalyxMem m, long int N, long int mupper, long int mlower, realtype t,
                   N_Vector y, N_Vector fy, DlsMat J, long int *nfeDQ, N_Vector tmp1,
                   N_Vector tmp2) {
  N_Vector ftemp = tmp1;
  N_Vector ytemp = tmp2;

  N_VScale(1.0, y, ytemp);
  realtype *ydata = N_VGetArrayPointer(y);
  realtype *ytempData = N_VGetArrayPointer(ytemp);
  realtype *fyData = N_VGetArrayPointer(fy);
  realtype *ftempData = N_VGetArrayPointer(ftemp);
  realtype *ewt = N_VGetArrayPointer(m->hx_ewt);
  const HXDqScale s = hxDqScale(m, N, fy);

  const long int width = mlower + mupper + 1;
  const long int ngroups = MIN(width, N);

  for (long int group = 1; group <= ngroups; group++) {
    /* Step 1: perturb every column of the group at once. */
    for (long int j = group - 1; j < N; j += width)
      ytempData[j] += hxDqIncrement(&s, ydata[j], ewt[j]);

    /* Step 2: one rhs call for the whole group. */
    const int retval = m->hx_f(t, ytemp, ftemp, m->hx_user_data);
    (*nfeDQ)++;
    if (retval != 0) return retval;

    /* Step 3: the rows of column j within the band belong to j alone. */
    for (long int j = group - 1; j < N; j += width) {
      ytempData[j] = ydata[j];
      const realtype inc_inv = 1.0 / hxDqIncrement(&s, ydata[j], ewt[j]);
      realtype *col_j = BAND_COL(J, j);
      const long int i1 = MAX(0, j - mupper);
      const long int i2 = MIN(j + mlower, N - 1);
      for (long int i = i1; i <= i2; i++)
        BAND_COL_ELEM(col_j, i, j) = inc_inv * (ftempData[i] - fyData[i]);
    }
  }
  return 0;
}

int HXBand(void *halyx_mem, long int N, long int mupper, long int mlower) {
  const char *fname = "HXBand";
  int flag;
  HXDlsMem d = hxDlsAttachBegin(halyx_mem, &hxBandKind, N, 0, fname, &flag);
  if (d == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* Also rejects N <= 0, for which no bandwidth is legal. */
  if (mlower < 0 || mupper < 0 || mlower >= N || mupper >= N)
    return hxDlsAttachFail(m, d, HXDLS_ILL_INPUT, fname, MSGD_BAD_SIZES);

  d->d_mu = mupper;
  d->d_ml = mlower;
  d->d_smu = MIN(N - 1, mupper + mlower);
  return hxDlsAttachEnd(m, d, fname);
}

}  // extern "C"
