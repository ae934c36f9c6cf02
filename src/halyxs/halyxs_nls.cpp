/*
 * The nonlinear corrector of a step: find the correction a such that
 * y = zn[0] + a satisfies rl1 * zn[1] + a = gamma * f(tn, y), either by
 * functional (fixed-point) iteration or by a modified Newton iteration
 * with the matrix M = I - gamma * J held by the attached linear solver.
 * The convergence test estimates the remaining error from the rate of
 * successive corrections (Shampine, "Implementation of implicit formulas
 * for the solution of ODEs", SIAM J. Sci. Stat. Comput. 1 (1980)).
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype CRDOWN = 0.3;   /* rate damping */
constexpr realtype RDIV = 2.0;     /* divergence ratio */
constexpr realtype DGMAX = 0.3;    /* gamma change that forces a setup */

/* Updates the rate estimate and tells whether the iteration converged. */
bool hxConverged(HalyxMem mem, int m, realtype del, realtype delp) {
  if (m > 0) mem->hx_crate = MAX(CRDOWN * mem->hx_crate, del / delp);
  const realtype dcon = del * MIN(1.0, mem->hx_crate) / mem->hx_tq[4];
  return dcon <= 1.0;
}

/* Limit or divergence reached after m iterations. A limit of 0 or less
 * behaves as 1 so that the iteration always ends. */
bool hxGiveUp(HalyxMem mem, int m, realtype del, realtype delp) {
  return m >= mem->hx_maxcor || (m >= 2 && del > RDIV * delp);
}

/* Maps the result of a right-hand side call into a corrector flag. */
int hxRhsFlag(int retval) {
  if (retval < 0) return HX_RHSFUNC_FAIL;
  if (retval > 0) return HX_RHS_RECOVERABLE;
  return HX_NLS_OK;
}

/* The sensitivities of the simultaneous corrector join each iteration
 * through the hxSensSim hooks (halyxs_sens_simul.cpp): the convergence
 * test then runs on Del, the larger of the state's and their change. */
int hxNlsFunctional(HalyxMem mem) {
  const bool sim = hxSensSimultaneous(mem);
  mem->hx_crate = 1.0;
  int m = 0;
  realtype delp = 0.0;

  int flag = hxRhsFlag(mem->hx_f(mem->hx_tn, mem->hx_zn[0], mem->hx_tempv, mem->hx_user_data));
  mem->hx_nfe++;
  if (flag != HX_NLS_OK) return flag;
  if (sim) {
    flag = hxSensSimRhs(mem, mem->hx_zn[0], mem->hx_tempv, mem->hx_znS[0], mem->hx_tempvS,
                        mem->hx_ftemp, mem->hx_ftempS[0]);
    if (flag != HX_NLS_OK) return flag;
    hxSensSimStart(mem, false);
  }

  N_VConst(0.0, mem->hx_acor);

  for (;;) {
    mem->hx_nni++;
    /* New correction, its change against the previous one, and y. */
    N_VLinearSum(mem->hx_h, mem->hx_tempv, -1.0, mem->hx_zn[1], mem->hx_tempv);
    N_VScale(mem->hx_rl1, mem->hx_tempv, mem->hx_tempv);
    N_VLinearSum(1.0, mem->hx_zn[0], 1.0, mem->hx_tempv, mem->hx_y);
    N_VLinearSum(1.0, mem->hx_tempv, -1.0, mem->hx_acor, mem->hx_acor);
    const realtype del = N_VWrmsNorm(mem->hx_acor, mem->hx_ewt);
    const realtype Del = sim ? hxSensSimFunctionalUpdate(mem, del) : del;
    N_VScale(1.0, mem->hx_tempv, mem->hx_acor);

    if (hxConverged(mem, m, Del, delp)) {
      mem->hx_acnrm = (m == 0) ? del : N_VWrmsNorm(mem->hx_acor, mem->hx_ewt);
      if (sim) hxSensSimAcnrm(mem, m, Del);
      return HX_NLS_OK;
    }

    m++;
    if (hxGiveUp(mem, m, Del, delp)) return HX_NLS_NOT_CONVERGED;

    delp = Del;
    flag = hxRhsFlag(mem->hx_f(mem->hx_tn, mem->hx_y, mem->hx_tempv, mem->hx_user_data));
    mem->hx_nfe++;
    if (flag != HX_NLS_OK) return flag;
    if (sim) {
      flag = hxSensSimRhs(mem, mem->hx_y, mem->hx_tempv, mem->hx_yS, mem->hx_tempvS,
                          mem->hx_ftemp, mem->hx_ftempS[0]);
      if (flag != HX_NLS_OK) return flag;
    }
  }
}

}  // namespace

/* Result of a recoverable failure inside a Newton iteration: retry with
 * fresh Jacobian data when the current ones are stale. */
extern "C" int hxNewtonRecoverable(HalyxMem mem, int otherwise) {
  return (!mem->hx_jcur && mem->hx_setupNonNull) ? HX_STEP_RETRY : otherwise;
}

extern "C" void hxNewtonSetupDone(HalyxMem mem) {
  mem->hx_nsetups++;
  mem->hx_gamrat = 1.0;
  mem->hx_gammap = mem->hx_gamma;
  mem->hx_crate = mem->hx_crsetup;
  mem->hx_crateS = mem->hx_crsetup;
  mem->hx_nstlp = mem->hx_nst;
}

namespace {

int hxNewtonIteration(HalyxMem mem, bool sim) {
  int m = 0;
  realtype delp = 0.0;
  mem->hx_mnewt = 0;

  for (;;) {
    /* The negative residual -G(acor) into tempv, then solve M x = tempv. */
    N_VLinearSum(mem->hx_rl1, mem->hx_zn[1], 1.0, mem->hx_acor, mem->hx_tempv);
    N_VLinearSum(mem->hx_gamma, mem->hx_ftemp, -1.0, mem->hx_tempv, mem->hx_tempv);

    int ret = mem->hx_lsolve(mem, mem->hx_tempv, mem->hx_ewt, mem->hx_y, mem->hx_ftemp);
    mem->hx_nni++;
    if (ret == 0 && sim) ret = hxSensSimNewtonSolve(mem);
    if (ret < 0) return HX_LSOLVE_FAIL;
    if (ret > 0) return hxNewtonRecoverable(mem, HX_NLS_NOT_CONVERGED);

    const realtype del = N_VWrmsNorm(mem->hx_tempv, mem->hx_ewt);
    N_VLinearSum(1.0, mem->hx_acor, 1.0, mem->hx_tempv, mem->hx_acor);
    N_VLinearSum(1.0, mem->hx_zn[0], 1.0, mem->hx_acor, mem->hx_y);
    const realtype Del = sim ? hxSensSimNewtonUpdate(mem, del) : del;

    if (hxConverged(mem, m, Del, delp)) {
      mem->hx_acnrm = (m == 0) ? del : N_VWrmsNorm(mem->hx_acor, mem->hx_ewt);
      if (sim) hxSensSimAcnrm(mem, m, Del);
      mem->hx_jcur = 0;
      return HX_NLS_OK;
    }

    m++;
    mem->hx_mnewt = m;
    if (hxGiveUp(mem, m, Del, delp)) return hxNewtonRecoverable(mem, HX_NLS_NOT_CONVERGED);

    delp = Del;
    const int retval = mem->hx_f(mem->hx_tn, mem->hx_y, mem->hx_ftemp, mem->hx_user_data);
    mem->hx_nfe++;
    if (retval < 0) return HX_RHSFUNC_FAIL;
    if (retval > 0) return hxNewtonRecoverable(mem, HX_RHS_RECOVERABLE);
    if (sim) {
      const int sflag = hxSensSimRhs(mem, mem->hx_y, mem->hx_ftemp, mem->hx_yS, mem->hx_ftempS,
                                     mem->hx_tempv, mem->hx_tempvS[0]);
      if (sflag == HX_SRHSFUNC_FAIL) return sflag;
      if (sflag != HX_NLS_OK) return hxNewtonRecoverable(mem, sflag);
    }
  }
}

/* Whether this attempt must call the setup slot, and with which hint. */
bool hxSetupDue(HalyxMem mem, int nflag, int *convfail) {
  *convfail = (nflag == HX_NLS_FIRST_TRY || nflag == HX_NLS_AFTER_ERR_FAIL) ? HX_CONVFAIL_NONE
                                                                            : HX_CONVFAIL_OTHER;
  if (!mem->hx_setupNonNull) {
    mem->hx_crate = 1.0;
    mem->hx_crateS = 1.0;
    return false;
  }
  /* The age is a difference: hx_msbp may be as large as a long. */
  bool due = nflag == HX_NLS_AFTER_CONV_FAIL || nflag == HX_NLS_AFTER_ERR_FAIL ||
             mem->hx_nst == 0 || mem->hx_nst - mem->hx_nstlp >= mem->hx_msbp ||
             RAbs(mem->hx_gamrat - 1.0) > DGMAX;
  if (mem->hx_forceSetup) {
    due = true;
    *convfail = HX_CONVFAIL_OTHER;
  }
  return due;
}

int hxNlsNewton(HalyxMem mem, int nflag) {
  const bool sim = hxSensSimultaneous(mem);
  int convfail;
  bool callSetup = hxSetupDue(mem, nflag, &convfail);

  for (;;) {
    const int retval = mem->hx_f(mem->hx_tn, mem->hx_zn[0], mem->hx_ftemp, mem->hx_user_data);
    mem->hx_nfe++;
    if (retval < 0) return HX_RHSFUNC_FAIL;
    if (retval > 0) return HX_RHS_RECOVERABLE;
    if (sim) {
      const int sflag = hxSensSimRhs(mem, mem->hx_zn[0], mem->hx_ftemp, mem->hx_znS[0],
                                     mem->hx_ftempS, mem->hx_tempv, mem->hx_tempvS[0]);
      if (sflag != HX_NLS_OK) return sflag;
    }

    if (callSetup) {
      const int ier = mem->hx_lsetup(mem, convfail, mem->hx_zn[0], mem->hx_ftemp, &mem->hx_jcur,
                                     mem->hx_acor, mem->hx_y, mem->hx_tempv);
      hxNewtonSetupDone(mem);
      mem->hx_forceSetup = 0;
      if (ier < 0) return HX_LSETUP_FAIL;
      if (ier > 0) return HX_NLS_NOT_CONVERGED;
    }

    N_VConst(0.0, mem->hx_acor);
    N_VScale(1.0, mem->hx_zn[0], mem->hx_y);
    if (sim) hxSensSimStart(mem, true);

    const int ier = hxNewtonIteration(mem, sim);
    if (ier != HX_STEP_RETRY) return ier;

    /* The iteration failed with stale Jacobian data: rebuild them. */
    callSetup = true;
    convfail = HX_CONVFAIL_BAD_J;
  }
}

}  // namespace

/* hx_iter is HX_FUNCTIONAL or HX_NEWTON: HalyxCreate and HalyxSetIterType
 * accept nothing else. */
extern "C" int hxNls(HalyxMem mem, int nflag) {
  return (mem->hx_iter == HX_NEWTON) ? hxNlsNewton(mem, nflag) : hxNlsFunctional(mem);
}
