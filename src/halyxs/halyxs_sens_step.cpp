/*
 * The staggered sensitivity correctors and the sensitivity phase of a
 * step. Once the state has converged and passed its error test, the
 * sensitivities are corrected by an iteration of the state's kind
 * (functional or Newton with the state's Newton matrix): all together
 * (HX_STAGGERED) or each by itself in index order with its own failure
 * counters (HX_STAGGERED1). One routine serves both: it works on a range
 * of members, the whole set or a single one.
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype CRDOWN = 0.3;  /* rate damping */
constexpr realtype RDIV = 2.0;    /* divergence ratio */

/* The members a staggered corrector works on: all (HX_STAGGERED) or the
 * single member first (HX_STAGGERED1). */
struct HXStgrSet {
  int first;
  int last;   /* one past the last member */
  bool one;   /* HX_STAGGERED1: one-at-a-time form, its own counters */
};

/* The right-hand sides of the set at the corrected state, from yS into
 * out: 0, HX_SRHS_RECOVERABLE or HX_SRHSFUNC_FAIL. */
int hxStgrRhs(HalyxMem m, const HXStgrSet &set, N_Vector *yS, N_Vector *out, N_Vector work1,
              N_Vector work2) {
  const int is = set.first;
  const int retval =
      set.one ? hxSensRhs1Wrapper(m, m->hx_tn, m->hx_y, m->hx_ftemp, is, yS[is], out[is], work1,
                                  work2)
              : hxSensRhsWrapper(m, m->hx_tn, m->hx_y, m->hx_ftemp, yS, out, work1, work2);
  if (retval < 0) return HX_SRHSFUNC_FAIL;
  if (retval > 0) return HX_SRHS_RECOVERABLE;
  return HX_NLS_OK;
}

realtype hxStgrNorm(HalyxMem m, const HXStgrSet &set, N_Vector *x) {
  realtype nrm = 0.0;
  for (int i = set.first; i < set.last; i++) {
    const realtype nrm_i = N_VWrmsNorm(x[i], m->hx_ewtS[i]);
    nrm = MAX(nrm, nrm_i);
  }
  return nrm;
}

void hxStgrCountIteration(HalyxMem m, const HXStgrSet &set) {
  if (set.one)
    m->hx_nniS1[set.first]++;
  else
    m->hx_nniS++;
}

/* The rate estimate and the convergence test on Del. */
bool hxStgrConverged(HalyxMem m, int iter, realtype Del, realtype Delp) {
  if (iter > 0) m->hx_crateS = MAX(CRDOWN * m->hx_crateS, Del / Delp);
  return Del * MIN(1.0, m->hx_crateS) / m->hx_tq[4] <= 1.0;
}

bool hxStgrGiveUp(HalyxMem m, int iter, realtype Del, realtype Delp) {
  return iter >= m->hx_maxcorS || (iter >= 2 && Del > RDIV * Delp);
}

/* The norm of the staggered error test, kept on convergence of the whole
 * set under error control; HX_STAGGERED1 computes it after all members. */
void hxStgrKeepNorm(HalyxMem m, const HXStgrSet &set, int iter, realtype Del) {
  if (set.one || !m->hx_errconS) return;
  m->hx_acnrmS = (iter == 0) ? Del : hxStgrNorm(m, set, m->hx_acorS);
}

int hxStgrFunctional(HalyxMem m, const HXStgrSet &set) {
  m->hx_crateS = 1.0;
  int flag = hxStgrRhs(m, set, m->hx_znS[0], m->hx_tempvS, m->hx_tempv, m->hx_ftempS[0]);
  if (flag != HX_NLS_OK) return flag;
  for (int i = set.first; i < set.last; i++) N_VConst(0.0, m->hx_acorS[i]);

  realtype Delp = 0.0;
  for (int iter = 0;; iter++) {
    hxStgrCountIteration(m, set);
    /* tempvS = rl1 (h fS - znS[1]) is the new correction; acorS its change. */
    for (int i = set.first; i < set.last; i++) {
      N_VLinearSum(m->hx_h, m->hx_tempvS[i], -1.0, m->hx_znS[1][i], m->hx_tempvS[i]);
      N_VScale(m->hx_rl1, m->hx_tempvS[i], m->hx_tempvS[i]);
      N_VLinearSum(1.0, m->hx_znS[0][i], 1.0, m->hx_tempvS[i], m->hx_yS[i]);
      N_VLinearSum(1.0, m->hx_tempvS[i], -1.0, m->hx_acorS[i], m->hx_acorS[i]);
    }
    const realtype Del = hxStgrNorm(m, set, m->hx_acorS);
    for (int i = set.first; i < set.last; i++) N_VScale(1.0, m->hx_tempvS[i], m->hx_acorS[i]);

    if (hxStgrConverged(m, iter, Del, Delp)) {
      hxStgrKeepNorm(m, set, iter, Del);
      return HX_NLS_OK;
    }
    if (hxStgrGiveUp(m, iter + 1, Del, Delp)) return HX_NLS_NOT_CONVERGED;
    Delp = Del;
    flag = hxStgrRhs(m, set, m->hx_yS, m->hx_tempvS, m->hx_tempv, m->hx_ftempS[0]);
    if (flag != HX_NLS_OK) return flag;
  }
}

/* One pass of the Newton iteration from acorS = 0: HX_NLS_OK, a failure,
 * or HX_STEP_RETRY when a new setup may help. */
int hxStgrNewtonIteration(HalyxMem m, const HXStgrSet &set) {
  realtype Delp = 0.0;
  for (int iter = 0;; iter++) {
    for (int i = set.first; i < set.last; i++) {
      N_VLinearSum(m->hx_rl1, m->hx_znS[1][i], 1.0, m->hx_acorS[i], m->hx_tempvS[i]);
      N_VLinearSum(m->hx_gamma, m->hx_ftempS[i], -1.0, m->hx_tempvS[i], m->hx_tempvS[i]);
    }
    hxStgrCountIteration(m, set);
    for (int i = set.first; i < set.last; i++) {
      const int ret = m->hx_lsolve(m, m->hx_tempvS[i], m->hx_ewtS[i], m->hx_y, m->hx_ftemp);
      if (ret < 0) return HX_LSOLVE_FAIL;
      if (ret > 0) return hxNewtonRecoverable(m, HX_NLS_NOT_CONVERGED);
    }
    const realtype Del = hxStgrNorm(m, set, m->hx_tempvS);
    for (int i = set.first; i < set.last; i++) {
      N_VLinearSum(1.0, m->hx_acorS[i], 1.0, m->hx_tempvS[i], m->hx_acorS[i]);
      N_VLinearSum(1.0, m->hx_znS[0][i], 1.0, m->hx_acorS[i], m->hx_yS[i]);
    }

    if (hxStgrConverged(m, iter, Del, Delp)) {
      hxStgrKeepNorm(m, set, iter, Del);
      m->hx_jcur = 0;
      return HX_NLS_OK;
    }
    if (hxStgrGiveUp(m, iter + 1, Del, Delp)) return hxNewtonRecoverable(m, HX_NLS_NOT_CONVERGED);
    Delp = Del;
    const int flag = hxStgrRhs(m, set, m->hx_yS, m->hx_ftempS, m->hx_tempv, m->hx_tempvS[0]);
    if (flag == HX_SRHSFUNC_FAIL) return flag;
    if (flag != HX_NLS_OK) return hxNewtonRecoverable(m, flag);
  }
}

/* Newton passes, each after a fresh setup when the last one failed with
 * stale Jacobian data. The setup gets work vectors that hold nothing the
 * step still needs: yS of members corrected before stays intact. */
int hxStgrNewton(HalyxMem m, const HXStgrSet &set) {
  for (;;) {
    for (int i = set.first; i < set.last; i++) {
      N_VConst(0.0, m->hx_acorS[i]);
      N_VScale(1.0, m->hx_znS[0][i], m->hx_yS[i]);
    }
    const int flag = hxStgrRhs(m, set, m->hx_yS, m->hx_ftempS, m->hx_tempv, m->hx_tempvS[0]);
    if (flag != HX_NLS_OK) return flag;

    const int ier = hxStgrNewtonIteration(m, set);
    if (ier != HX_STEP_RETRY) return ier;

    const int sflag = m->hx_lsetup(m, HX_CONVFAIL_BAD_J, m->hx_y, m->hx_ftemp, &m->hx_jcur,
                                   m->hx_tempv, m->hx_tempvS[0], m->hx_ftempS[0]);
    hxNewtonSetupDone(m);
    m->hx_nsetupsS++;
    if (sflag < 0) return HX_LSETUP_FAIL;
    if (sflag > 0) return HX_NLS_NOT_CONVERGED;
  }
}

int hxStgrNls(HalyxMem m, const HXStgrSet &set) {
  if (m->hx_iter == HX_FUNCTIONAL) return hxStgrFunctional(m, set);
  if (m->hx_iter == HX_NEWTON) return hxStgrNewton(m, set);
  return HX_NLS_OK;
}

/* The outcome of hxHandleNFlag as the result of a phase. */
int hxPhaseResult(int kflag) {
  if (kflag == HX_STEP_REPREDICT) return HX_STEP_RETRY;
  return (kflag == HX_STEP_TO_ERROR_TEST) ? HX_SUCCESS : kflag;
}

/* The staggered correctors of the step: the whole set, or each member in
 * order until one fails. */
int hxStgrCorrect(HalyxMem m, int *nflagPtr, realtype saved_t, int *ncfSPtr) {
  if (m->hx_ism == HX_STAGGERED) {
    *nflagPtr = hxStgrNls(m, HXStgrSet{0, m->hx_Ns, false});
    return hxPhaseResult(hxHandleNFlag(m, nflagPtr, saved_t, ncfSPtr, &m->hx_ncfnS));
  }
  for (int is = 0; is < m->hx_Ns; is++) {
    *nflagPtr = hxStgrNls(m, HXStgrSet{is, is + 1, true});
    const int flag = hxPhaseResult(
        hxHandleNFlag(m, nflagPtr, saved_t, &m->hx_ncfS1[is], &m->hx_ncfnS1[is]));
    if (flag != HX_SUCCESS) return flag;
  }
  return HX_SUCCESS;
}

}  // namespace

extern "C" {

void hxSensClearStepFailures(HalyxMem m) {
  for (int i = 0; i < m->hx_Ns; i++) m->hx_ncfS1[i] = 0;
}

int hxSensStage(HalyxMem m, int *nflagPtr, realtype saved_t, int *ncfPtr, int *ncfSPtr,
                int *nefSPtr, realtype *dsmPtr) {
  /* 1. f at the corrected state; a failure is one of the state's corrector. */
  const int retval = m->hx_f(m->hx_tn, m->hx_y, m->hx_ftemp, m->hx_user_data);
  m->hx_nfe++;
  if (retval != 0) {
    *nflagPtr = (retval < 0) ? HX_RHSFUNC_FAIL : HX_RHS_RECOVERABLE;
    return hxPhaseResult(hxHandleNFlag(m, nflagPtr, saved_t, ncfPtr, &m->hx_ncfn));
  }

  /* 2. The correctors. */
  const int cflag = hxStgrCorrect(m, nflagPtr, saved_t, ncfSPtr);
  if (cflag != HX_SUCCESS || !m->hx_errconS) return cflag;

  /* 3. Their error test; dsm becomes the larger measure. */
  if (m->hx_ism == HX_STAGGERED1) m->hx_acnrmS = hxSensNorm(m, m->hx_acorS, m->hx_ewtS);
  realtype dsmS = 0.0;
  const int eflag =
      hxDoErrorTest(m, nflagPtr, saved_t, m->hx_acnrmS, nefSPtr, &m->hx_netfS, &dsmS);
  if (eflag == HX_SUCCESS) *dsmPtr = MAX(*dsmPtr, dsmS);
  return eflag;
}

int hxSensRestartOrderOne(HalyxMem m) {
  if (!m->hx_sensi) return HX_STEP_RETRY;
  const int retval = hxSensRhsWrapper(m, m->hx_tn, m->hx_zn[0], m->hx_tempv, m->hx_znS[0],
                                      m->hx_tempvS, m->hx_ftemp, m->hx_ftempS[0]);
  if (retval < 0) return HX_SRHSFUNC_FAIL;
  if (retval > 0) return HX_UNREC_SRHSFUNC_ERR;
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(m->hx_h, m->hx_tempvS[i], m->hx_znS[1][i]);
  return HX_STEP_RETRY;
}

}  // extern "C"
