/*
 * The simultaneous sensitivity corrector: the sensitivities iterate
 * together with the state inside the state's own functional or Newton
 * iteration (halyxs_nls.cpp calls these hooks), one convergence test
 * covering both. The sensitivity equations are linear in s, so the Newton
 * variant reuses the state's Newton matrix through the solve slot, with
 * each sensitivity's own weights.
 */
#include "halyxs_impl.h"

extern "C" {

int hxSensSimultaneous(HalyxMem m) { return m->hx_sensi && m->hx_ism == HX_SIMULTANEOUS; }

int hxSensSimRhs(HalyxMem m, N_Vector y, N_Vector fy, N_Vector *yS, N_Vector *out,
                 N_Vector work1, N_Vector work2) {
  const int retval = hxSensRhsWrapper(m, m->hx_tn, y, fy, yS, out, work1, work2);
  if (retval < 0) return HX_SRHSFUNC_FAIL;
  if (retval > 0) return HX_SRHS_RECOVERABLE;
  return HX_NLS_OK;
}

void hxSensSimStart(HalyxMem m, bool newton) {
  for (int i = 0; i < m->hx_Ns; i++) {
    N_VConst(0.0, m->hx_acorS[i]);
    if (newton) N_VScale(1.0, m->hx_znS[0][i], m->hx_yS[i]);
  }
}

realtype hxSensSimFunctionalUpdate(HalyxMem m, realtype del) {
  const int ns = m->hx_Ns;
  /* tempvS = rl1 (h fS - znS[1]) is the new correction; acorS its change. */
  for (int i = 0; i < ns; i++) {
    N_VLinearSum(m->hx_h, m->hx_tempvS[i], -1.0, m->hx_znS[1][i], m->hx_tempvS[i]);
    N_VScale(m->hx_rl1, m->hx_tempvS[i], m->hx_tempvS[i]);
    N_VLinearSum(1.0, m->hx_znS[0][i], 1.0, m->hx_tempvS[i], m->hx_yS[i]);
    N_VLinearSum(1.0, m->hx_tempvS[i], -1.0, m->hx_acorS[i], m->hx_acorS[i]);
  }
  const realtype Del = hxSensUpdateNorm(m, del, m->hx_acorS, m->hx_ewtS);
  for (int i = 0; i < ns; i++) N_VScale(1.0, m->hx_tempvS[i], m->hx_acorS[i]);
  return Del;
}

int hxSensSimNewtonSolve(HalyxMem m) {
  const int ns = m->hx_Ns;
  /* The negative residuals gamma fS - (rl1 znS[1] + acorS), then solves. */
  for (int i = 0; i < ns; i++) {
    N_VLinearSum(m->hx_rl1, m->hx_znS[1][i], 1.0, m->hx_acorS[i], m->hx_tempvS[i]);
    N_VLinearSum(m->hx_gamma, m->hx_ftempS[i], -1.0, m->hx_tempvS[i], m->hx_tempvS[i]);
  }
  for (int i = 0; i < ns; i++) {
    const int ret = m->hx_lsolve(m, m->hx_tempvS[i], m->hx_ewtS[i], m->hx_y, m->hx_ftemp);
    if (ret != 0) return ret;
  }
  return 0;
}

realtype hxSensSimNewtonUpdate(HalyxMem m, realtype del) {
  const realtype Del = hxSensUpdateNorm(m, del, m->hx_tempvS, m->hx_ewtS);
  for (int i = 0; i < m->hx_Ns; i++) {
    N_VLinearSum(1.0, m->hx_acorS[i], 1.0, m->hx_tempvS[i], m->hx_acorS[i]);
    N_VLinearSum(1.0, m->hx_znS[0][i], 1.0, m->hx_acorS[i], m->hx_yS[i]);
  }
  return Del;
}

void hxSensSimAcnrm(HalyxMem m, int iter, realtype Del) {
  if (!m->hx_errconS) return;
  m->hx_acnrm = (iter == 0) ? Del : hxSensUpdateNorm(m, m->hx_acnrm, m->hx_acorS, m->hx_ewtS);
}

}  // extern "C"
