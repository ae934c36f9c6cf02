/*
 * The band direct solver: attaches itself to the integrator and fills its
 * four linear-solver slots. The iteration matrix M = I - gamma J is stored
 * as a band with half-bandwidths mupper and mlower plus min(N-1, mu+ml) - mu
 * rows of room for the fill-in that row interchanges create, and factored
 * by banded LU with partial pivoting. J is the user's or the grouped
 * difference-quotient Jacobian, which needs only min(mu + ml + 1, N)
 * rhs calls, and is reused while current.
 */
#include "halyxs/halyxs_band.h"

#include "halyxs_direct_impl.h"

namespace {

int hxBandInit(HalyxMem hx_mem) { return hxDlsInit(hx_mem); }

int hxBandSetup(HalyxMem hx_mem, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
                N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3) {
  return hxDlsSetup(hx_mem, convfail, ypred, fpred, jcurPtr, vtemp1, vtemp2, vtemp3,
                    HXBAND_MODULE, "hxBandSetup");
}

/* weight, ycur and fcur are not needed by a direct solve. */
int hxBandSolve(HalyxMem hx_mem, N_Vector b, N_Vector weight, N_Vector ycur, N_Vector fcur) {
  return hxDlsSolve(hx_mem, b);
}

void hxBandFree(HalyxMem hx_mem) { hxDlsFree(hx_mem); }

}  // namespace

const HXLinSolSlots hxBandSlots = {HX_LS_BAND, hxBandInit, hxBandSetup, hxBandSolve,
                                   hxBandFree};

extern "C" int HXBand(void *halyx_mem, long int N, long int mupper, long int mlower) {
  const char *fname = "HXBand";
  int flag;
  HXDlsMem d = hxDlsAttachBegin(halyx_mem, DLS_BAND, N, 0, HXBAND_MODULE, fname, &flag);
  if (d == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* Also rejects N <= 0, for which no bandwidth is legal. */
  if (mlower < 0 || mupper < 0 || mlower >= N || mupper >= N)
    return hxDlsAttachFail(m, d, HXDLS_ILL_INPUT, HXBAND_MODULE, fname, MSGD_BAD_SIZES);

  d->d_mu = mupper;
  d->d_ml = mlower;
  d->d_smu = MIN(N - 1, mupper + mlower);

  /* The saved J is never factored and needs no fill-in room. */
  d->d_M = NewBandMat(N, mupper, mlower, d->d_smu);
  if (d->d_M != nullptr) d->d_savedJ = NewBandMat(N, mupper, mlower, mupper);
  if (d->d_savedJ != nullptr) d->d_lpivots = NewLintArray(N);
  return hxDlsAttachEnd(m, d, &hxBandSlots, HXBAND_MODULE, fname);
}
