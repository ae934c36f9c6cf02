/*
 * Selection of the step size and order for the next step after a
 * successful one: the ratios eta that the local error estimates at the
 * orders q-1, q and q+1 allow, the choice among them, and the limits on
 * the change (growth bound, maximum step).
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype BIAS2 = 6.0;       /* error bias at order q (q-1: hx_select) */
constexpr realtype BIAS3 = 10.0;      /* error bias at order q+1 */
constexpr realtype ADDON = 0.000001;  /* keeps the step ratio finite */

/* eta = 1 / ((bias * err)^(1/p) + ADDON) */
realtype hxEtaFromError(realtype bias, realtype err, int p) {
  return 1.0 / (RPowerR(bias * err, 1.0 / p) + ADDON);
}

realtype hxComputeEtaqm1(HalyxMem mem) {
  mem->hx_etaqm1 = 0.0;
  if (mem->hx_q > 1) {
    const int q = mem->hx_q;
    realtype ddn = hxControlledNorm(mem, [q](HXHistory *hist) { return hist->zn[q]; });
    ddn *= mem->hx_tq[1];
    mem->hx_etaqm1 = hxEtaFromError(mem->hx_select.qm1_bias, ddn, mem->hx_q);
  }
  return mem->hx_etaqm1;
}

realtype hxComputeEtaqp1(HalyxMem mem) {
  mem->hx_etaqp1 = 0.0;
  if (mem->hx_q >= mem->hx_qmax || mem->hx_saved_tq5 == 0.0) return mem->hx_etaqp1;
  const realtype cquot = (mem->hx_tq[5] / mem->hx_saved_tq5) *
                         RPowerI(mem->hx_h / mem->hx_tau[2], mem->hx_L);
  const int qmax = mem->hx_qmax;
  realtype dup = hxControlledNorm(mem, [cquot, qmax](HXHistory *hist) {
    N_VLinearSum(-cquot, hist->zn[qmax], 1.0, hist->acor, hist->tempv);
    return hist->tempv;
  });
  dup *= mem->hx_tq[3];
  mem->hx_etaqp1 = hxEtaFromError(BIAS3, dup, mem->hx_L + 1);
  return mem->hx_etaqp1;
}

/* Below the order threshold the order stays and the step may still change
 * by etaq (hxSetEta decides); with the two thresholds equal, as by
 * default, neither changes. */
void hxChooseEta(HalyxMem mem) {
  const realtype etam = MAX(mem->hx_etaqm1, MAX(mem->hx_etaq, mem->hx_etaqp1));
  if (etam < mem->hx_select.order_threshold) {
    mem->hx_eta = mem->hx_etaq;
    mem->hx_qprime = mem->hx_q;
    return;
  }
  /* Ties keep the order, then prefer the lower order. */
  if (etam == mem->hx_etaq) {
    mem->hx_eta = mem->hx_etaq;
    mem->hx_qprime = mem->hx_q;
  } else if (etam == mem->hx_etaqm1) {
    mem->hx_eta = mem->hx_etaqm1;
    mem->hx_qprime = mem->hx_q - 1;
  } else {
    mem->hx_eta = mem->hx_etaqp1;
    mem->hx_qprime = mem->hx_q + 1;
    /* The BDF order increase builds its new column from this correction. */
    if (mem->hx_lmm == HX_BDF) hxKeepCorrection(mem);
  }
}

/* A ratio below the decrease threshold shrinks the next step (never below
 * hmin); true when it did. Only the order kept can come with such a ratio:
 * an order change needs a ratio of at least the order threshold. */
bool hxShrinkAfterSuccess(HalyxMem mem) {
  if (!(mem->hx_eta < mem->hx_select.decrease_threshold)) return false;
  const realtype eta = MAX(mem->hx_eta, mem->hx_hmin / RAbs(mem->hx_h));
  if (eta >= 1.0) return false;
  mem->hx_eta = eta;
  mem->hx_hprime = mem->hx_h * eta;
  return true;
}

/* Ratios below the step threshold change nothing, unless they are below
 * the decrease threshold. */
void hxSetEta(HalyxMem mem) {
  if (hxShrinkAfterSuccess(mem)) return;
  if (mem->hx_eta < mem->hx_select.step_threshold) {
    mem->hx_eta = 1.0;
    mem->hx_hprime = mem->hx_h;
    return;
  }
  mem->hx_eta = MIN(mem->hx_eta, mem->hx_etamax);
  mem->hx_eta /= MAX(1.0, RAbs(mem->hx_h) * mem->hx_hmax_inv * mem->hx_eta);
  mem->hx_hprime = mem->hx_h * mem->hx_eta;
  if (mem->hx_qprime < mem->hx_q) mem->hx_nscon = 0;
}

}  // namespace

extern "C" void hxPrepareNextStep(HalyxMem mem, realtype dsm) {
  /* After a failure in this step the next step is not allowed to grow. */
  if (mem->hx_etamax == 1.0) {
    mem->hx_qwait = MAX(mem->hx_qwait, 2);
    mem->hx_qprime = mem->hx_q;
    mem->hx_hprime = mem->hx_h;
    mem->hx_eta = 1.0;
    return;
  }

  mem->hx_etaq = hxEtaFromError(BIAS2, dsm, mem->hx_L);

  if (mem->hx_qwait != 0) {
    mem->hx_eta = mem->hx_etaq;
    mem->hx_qprime = mem->hx_q;
    hxSetEta(mem);
    return;
  }

  mem->hx_qwait = 2;
  hxComputeEtaqm1(mem);
  hxComputeEtaqp1(mem);
  hxChooseEta(mem);
  hxSetEta(mem);
}
