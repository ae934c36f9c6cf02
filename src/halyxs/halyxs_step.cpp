/*
 * One internal step: apply the step size and order chosen at the end of
 * the previous step, predict, correct, test the local error, retry with a
 * smaller step or a lower order after a failure, and complete the step.
 * The selection of the next step size and order is in halyxs_eta.cpp.
 * The controller is the classical one of variable-order Nordsieck codes
 * (C. W. Gear, Numerical Initial Value Problems in Ordinary Differential
 * Equations, 1971).
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype ONEPSM = 1.000001;  /* |h| <= hmin * ONEPSM counts as hmin */
constexpr realtype ETAMIN = 0.1;       /* smallest reduction after an error-test failure */
constexpr realtype ETAMXF = 0.2;       /* largest reduction from the second failure on */
constexpr int SMALL_NEF = 3;           /* failures before the order is forced down */
constexpr int LONG_WAIT = 10;          /* qwait after an order-1 restart */
constexpr realtype ADDON = 0.000001;   /* keeps the step ratio finite */

bool hxAtMinStep(HalyxMem mem) { return RAbs(mem->hx_h) <= mem->hx_hmin * ONEPSM; }

/* The order reductions forced by repeated error-test failures do not count
 * toward hx_maxnef: otherwise a step at order 4 or 5 would use up the
 * limit before its order-1 restart that reloads the history from f. So
 * every step gets the attempts after that restart that a step begun at
 * order 1 gets; a step that ends within the plain count is unchanged. */
bool hxErrTestLimitReached(HalyxMem mem, int nef) {
  const int reductions = mem->hx_qfail - mem->hx_q;
  return nef - reductions >= mem->hx_maxnef;
}

/* A maximum order changed while integrating takes effect before the next
 * step. The correction kept for the order-increase test and for a pending
 * BDF increase lives in zn[qmax]: it moves with qmax while neither column
 * is part of the history; otherwise it is dropped, so that no decision is
 * taken from a column that holds something else or was never written.
 * A maximum below the current order cuts the history one order at a
 * time. */
void hxLimitOrder(HalyxMem mem) {
  if (mem->hx_qprime > mem->hx_qmax) mem->hx_qprime = mem->hx_qmax;
  if (mem->hx_indx_acor != mem->hx_qmax) {
    if (mem->hx_q < mem->hx_indx_acor && mem->hx_q < mem->hx_qmax) {
      const int from = mem->hx_indx_acor, to = mem->hx_qmax;
      hxForEachHistory(mem, [from, to](HXHistory *hist) { hxHistoryCopyColumn(hist, from, to); });
    } else {
      mem->hx_saved_tq5 = 0.0;
    }
    mem->hx_indx_acor = mem->hx_qmax;
  }
  while (mem->hx_q > mem->hx_qmax) {
    hxAdjustOrder(mem, -1);
    mem->hx_nscon = 0; /* stability data of the old order are void */
    mem->hx_q--;
    mem->hx_L = mem->hx_q + 1;
    mem->hx_qwait = mem->hx_L;
  }
}

/* An order change chosen at the end of the last step takes effect only
 * together with a step-size change. */
void hxAdjustParams(HalyxMem mem) {
  hxLimitOrder(mem);
  if (mem->hx_nst == 0 || mem->hx_hprime == mem->hx_h) return;
  if (mem->hx_qprime != mem->hx_q) {
    hxAdjustOrder(mem, mem->hx_qprime - mem->hx_q);
    mem->hx_q = mem->hx_qprime;
    mem->hx_L = mem->hx_q + 1;
    mem->hx_qwait = mem->hx_L;
  }
  hxRescale(mem);
}

bool hxIsUnrecoverable(int nflag) {
  return nflag == HX_LSETUP_FAIL || nflag == HX_LSOLVE_FAIL || nflag == HX_RHSFUNC_FAIL ||
         nflag == HX_QRHSFUNC_FAIL || nflag == HX_SRHSFUNC_FAIL || nflag == HX_QSRHSFUNC_FAIL;
}

/* The code that ends a step after repeated recoverable failures. */
int hxRepeatedFailureCode(int nflag) {
  switch (nflag) {
    case HX_RHS_RECOVERABLE:
      return HX_REPTD_RHSFUNC_ERR;
    case HX_QRHS_RECOVERABLE:
      return HX_REPTD_QRHSFUNC_ERR;
    case HX_SRHS_RECOVERABLE:
      return HX_REPTD_SRHSFUNC_ERR;
    case HX_QSRHS_RECOVERABLE:
      return HX_REPTD_QSRHSFUNC_ERR;
    default:
      return HX_CONV_FAILURE;
  }
}

/* Restart at order 1 from the current point after repeated error-test
 * failures: zn[1] is rebuilt from f at the reduced step. */
int hxRestartOrderOne(HalyxMem mem) {
  mem->hx_eta = MAX(ETAMIN, mem->hx_hmin / RAbs(mem->hx_h));
  mem->hx_h *= mem->hx_eta;
  mem->hx_next_h = mem->hx_h;
  mem->hx_hscale = mem->hx_h;
  mem->hx_qwait = LONG_WAIT;
  mem->hx_nscon = 0;

  const int retval = mem->hx_f(mem->hx_tn, mem->hx_zn[0], mem->hx_tempv, mem->hx_user_data);
  mem->hx_nfe++;
  if (retval < 0) return HX_RHSFUNC_FAIL;
  if (retval > 0) return HX_UNREC_RHSFUNC_ERR;
  N_VScale(mem->hx_h, mem->hx_tempv, mem->hx_zn[1]);
  int flag = hxQuadRestartOrderOne(mem);
  if (flag == HX_STEP_RETRY) flag = hxSensRestartOrderOne(mem);
  if (flag == HX_STEP_RETRY) flag = hxQuadSensRestartOrderOne(mem);
  return flag;
}

/* A failed step leaves the history at the last successful point, scaled
 * to the last reduced step and possibly at a lower order. The step size
 * and order planned after the last successful step no longer apply: a
 * later call goes on from the reduced step at the current order, instead
 * of shrinking the step once more and jumping back to the planned order
 * by more than the one order an adjustment can make. */
int hxStepFailed(HalyxMem mem, int flag) {
  mem->hx_qprime = mem->hx_q;
  mem->hx_hprime = mem->hx_h;
  mem->hx_eta = 1.0;
  return flag;
}

/* The quadrature correction of a step whose state has passed its tests,
 * then, under quadrature error control, its own error test. A recoverable
 * failure of fQ counts with the state's corrector failures of the step;
 * dsm becomes the larger of the two error measures. Returns HX_SUCCESS,
 * HX_STEP_RETRY or the failure that ends the step. */
int hxQuadStage(HalyxMem mem, int *nflagPtr, realtype saved_t, int *ncfPtr, int *nefQPtr,
                realtype *dsmPtr) {
  *nflagPtr = hxQuadNls(mem);
  const int kflag = hxHandleNFlag(mem, nflagPtr, saved_t, ncfPtr, &mem->hx_ncfn);
  if (kflag == HX_STEP_REPREDICT) return HX_STEP_RETRY;
  if (kflag != HX_STEP_TO_ERROR_TEST) return kflag;
  if (!mem->hx_errconQ) return HX_SUCCESS;

  mem->hx_acnrmQ = N_VWrmsNorm(mem->hx_acorQ, mem->hx_ewtQ);
  realtype dsmQ = 0.0;
  const int eflag =
      hxDoErrorTest(mem, nflagPtr, saved_t, mem->hx_acnrmQ, nefQPtr, &mem->hx_netfQ, &dsmQ);
  if (eflag == HX_SUCCESS) *dsmPtr = MAX(*dsmPtr, dsmQ);
  return eflag;
}

}  // namespace

extern "C" {

int hxStep(HalyxMem mem) {
  const realtype saved_t = mem->hx_tn;
  /* Failures of this step, per phase: corrector and error test of the
   * state, the quadratures' test, the staggered sensitivities' corrector
   * and test, the quadrature sensitivities' test. Each is bounded by its
   * limit over all attempts of the step. */
  int ncf = 0, nef = 0, nefQ = 0, ncfS = 0, nefS = 0, nefQS = 0;
  int nflag = HX_NLS_FIRST_TRY;
  realtype dsm = 0.0;
  const bool staggered = mem->hx_sensi && mem->hx_ism != HX_SIMULTANEOUS;
  if (staggered && mem->hx_ism == HX_STAGGERED1) hxSensClearStepFailures(mem);

  hxAdjustParams(mem);

  for (;;) {
    hxPredict(mem);
    hxSet(mem);

    nflag = hxNls(mem, nflag);
    const int kflag = hxHandleNFlag(mem, &nflag, saved_t, &ncf, &mem->hx_ncfn);
    if (kflag == HX_STEP_REPREDICT) continue;
    if (kflag != HX_STEP_TO_ERROR_TEST) return hxStepFailed(mem, kflag);

    const int eflag =
        hxDoErrorTest(mem, &nflag, saved_t, mem->hx_acnrm, &nef, &mem->hx_netf, &dsm);
    if (eflag == HX_STEP_RETRY) continue;
    if (eflag != HX_SUCCESS) return hxStepFailed(mem, eflag);

    const int nnflag = hxNonNegTest(mem, &nflag, saved_t, &nef);
    if (nnflag == HX_STEP_RETRY) continue;
    if (nnflag != HX_SUCCESS) return hxStepFailed(mem, nnflag);

    if (mem->hx_quadr) {
      const int qflag = hxQuadStage(mem, &nflag, saved_t, &ncf, &nefQ, &dsm);
      if (qflag == HX_STEP_RETRY) continue;
      if (qflag != HX_SUCCESS) return hxStepFailed(mem, qflag);
    }
    if (staggered) {
      const int sflag = hxSensStage(mem, &nflag, saved_t, &ncf, &ncfS, &nefS, &dsm);
      if (sflag == HX_STEP_RETRY) continue;
      if (sflag != HX_SUCCESS) return hxStepFailed(mem, sflag);
    }
    if (mem->hx_quadr_sensi) {
      const int qsflag = hxQuadSensStage(mem, &nflag, saved_t, &ncf, &nefQS, &dsm);
      if (qsflag == HX_STEP_RETRY) continue;
      if (qsflag != HX_SUCCESS) return hxStepFailed(mem, qsflag);
    }
    break;
  }

  hxCompleteStep(mem);
  hxNonNegSettle(mem);
  hxPrepareNextStep(mem, dsm);

  if (mem->hx_sldeton) hxBDFStab(mem);

  mem->hx_etamax = 10.0;

  /* From here on acor holds the estimated local error of the step. */
  const realtype tq2 = mem->hx_tq[2];
  hxForEachHistory(mem, [tq2](HXHistory *hist) { N_VScale(tq2, hist->acor, hist->acor); });
  return HX_SUCCESS;
}

int hxHandleNFlag(HalyxMem mem, int *nflagPtr, realtype saved_t, int *ncfPtr,
                  long int *ncfnPtr) {
  const int nflag = *nflagPtr;
  if (nflag == HX_NLS_OK) return HX_STEP_TO_ERROR_TEST;

  (*ncfnPtr)++;
  hxRestore(mem, saved_t);

  if (hxIsUnrecoverable(nflag)) return nflag;

  (*ncfPtr)++;
  mem->hx_etamax = 1.0;

  /* A limit of 0 or less ends the step at its first failure. */
  if (hxAtMinStep(mem) || *ncfPtr >= mem->hx_maxncf) return hxRepeatedFailureCode(nflag);

  mem->hx_eta = MAX(mem->hx_select.cf_reduction, mem->hx_hmin / RAbs(mem->hx_h));
  *nflagPtr = HX_NLS_AFTER_CONV_FAIL;
  hxRescale(mem);
  return HX_STEP_REPREDICT;
}

int hxDoErrorTest(HalyxMem mem, int *nflagPtr, realtype saved_t, realtype acor_nrm,
                  int *nefPtr, long int *netfPtr, realtype *dsmPtr) {
  const realtype dsm = acor_nrm * mem->hx_tq[2];
  *dsmPtr = dsm;
  if (dsm <= 1.0) return HX_SUCCESS;

  (*nefPtr)++;
  (*netfPtr)++;
  *nflagPtr = HX_NLS_AFTER_ERR_FAIL;
  hxRestore(mem, saved_t);

  if (*nefPtr == 1) mem->hx_qfail = mem->hx_q;
  /* A limit of 0 or less ends the step at its first failure. */
  if (hxAtMinStep(mem) || hxErrTestLimitReached(mem, *nefPtr)) return HX_ERR_FAILURE;

  mem->hx_etamax = 1.0;

  if (*nefPtr <= SMALL_NEF) {
    mem->hx_eta = 1.0 / (RPowerR(mem->hx_select.etf_bias * dsm, 1.0 / mem->hx_L) + ADDON);
    mem->hx_eta = MAX(ETAMIN, MAX(mem->hx_eta, mem->hx_hmin / RAbs(mem->hx_h)));
    if (*nefPtr >= 2) mem->hx_eta = MIN(mem->hx_eta, ETAMXF);
    hxRescale(mem);
    return HX_STEP_RETRY;
  }

  if (mem->hx_q > 1) {
    mem->hx_eta = MAX(ETAMIN, mem->hx_hmin / RAbs(mem->hx_h));
    hxAdjustOrder(mem, -1);
    mem->hx_L = mem->hx_q;
    mem->hx_q--;
    mem->hx_qwait = mem->hx_L;
    hxRescale(mem);
    return HX_STEP_RETRY;
  }

  return hxRestartOrderOne(mem);
}

void hxCompleteStep(HalyxMem mem) {
  const int q = mem->hx_q;
  mem->hx_nst++;
  mem->hx_nscon++;
  mem->hx_hu = mem->hx_h;
  mem->hx_qu = q;

  for (int i = q; i >= 2; i--) mem->hx_tau[i] = mem->hx_tau[i - 1];
  if (q == 1 && mem->hx_nst > 1) mem->hx_tau[2] = mem->hx_tau[1];
  mem->hx_tau[1] = mem->hx_h;

  const realtype *l = mem->hx_l;
  hxForEachHistory(mem, [q, l](HXHistory *hist) { hxHistoryCorrect(hist, q, l); });

  mem->hx_qwait--;
  if (mem->hx_qwait == 1 && q != mem->hx_qmax) {
    /* Kept for the order-increase test of the next step. */
    hxKeepCorrection(mem);
    mem->hx_saved_tq5 = mem->hx_tq[5];
    mem->hx_indx_acor = mem->hx_qmax;
  }
}

}  // extern "C"
