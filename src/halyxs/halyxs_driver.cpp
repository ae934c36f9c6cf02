/*
 * The driver Halyx: argument checks, the set-up of the first call (error
 * weights, linear solver, first derivative, initial step), the returns a
 * later call can make without stepping, and the loop of internal steps
 * with its guards (weights, step count, accuracy, t + h = t, stop time).
 */
#include "halyxs_impl.h"
#include "halyxs_root_impl.h"

namespace {

constexpr realtype ROUNDOFF_MARGIN = 100.0;  /* times coincide within 100 roundoffs */
constexpr realtype TSTOP_SHRINK = 4.0;       /* cut a step to (tstop - tn)(1 - 4 u) */

int hxError(HalyxMem mem, int code, const char *msg) { return hxFail(mem, code, "Halyx", msg); }

realtype hxTroundoff(HalyxMem mem) {
  return ROUNDOFF_MARGIN * mem->hx_uround * (RAbs(mem->hx_tn) + RAbs(mem->hx_h));
}

/* Returns the current point to the caller. */
void hxReturnCurrent(HalyxMem mem, N_Vector yout, realtype *tret) {
  mem->hx_tretlast = *tret = mem->hx_tn;
  N_VScale(1.0, mem->hx_zn[0], yout);
}

/* Makes the next step end exactly at the stop time when it would pass it. */
void hxLimitToStopTime(HalyxMem mem) {
  if ((mem->hx_tn + mem->hx_hprime - mem->hx_tstop) * mem->hx_h > 0.0) {
    mem->hx_hprime = (mem->hx_tstop - mem->hx_tn) * (1.0 - TSTOP_SHRINK * mem->hx_uround);
    mem->hx_eta = mem->hx_hprime / mem->hx_h;
  }
}

/* The step size and order that the next step will try. */
void hxPublishNext(HalyxMem mem) {
  mem->hx_next_q = mem->hx_qprime;
  mem->hx_next_h = mem->hx_hprime;
}

/* The initial step: the caller's or the estimate, within the step
 * limits and not beyond the stop time. */
int hxInitialStep(HalyxMem mem, realtype tout) {
  mem->hx_h = mem->hx_hin;
  if (mem->hx_h != 0.0 && (tout - mem->hx_tn) * mem->hx_h < 0.0)
    return hxError(mem, HX_ILL_INPUT, MSGHX_BAD_H0);
  /* A stop time behind t0 would otherwise become the target of the
   * initial step and the integration would run away from tout. */
  if (mem->hx_tstopset && (mem->hx_tstop - mem->hx_tn) * (tout - mem->hx_tn) < 0.0) {
    hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_BAD_TSTOP, mem->hx_tstop,
                   mem->hx_tn);
    return HX_ILL_INPUT;
  }
  if (mem->hx_h == 0.0) {
    realtype tout_hin = tout;
    if (mem->hx_tstopset && (tout - mem->hx_tn) * (tout - mem->hx_tstop) > 0.0)
      tout_hin = mem->hx_tstop;
    const int hflag = hxHin(mem, tout_hin);
    if (hflag != HX_SUCCESS) return hxHandleFailure(mem, hflag);
  }

  const realtype rh = RAbs(mem->hx_h) * mem->hx_hmax_inv;
  if (rh > 1.0) mem->hx_h /= rh;
  if (RAbs(mem->hx_h) < mem->hx_hmin) mem->hx_h *= mem->hx_hmin / RAbs(mem->hx_h);

  if (mem->hx_tstopset) {
    if ((mem->hx_tstop - mem->hx_tn) * mem->hx_h < 0.0) {
      hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_BAD_TSTOP, mem->hx_tstop,
                     mem->hx_tn);
      return HX_ILL_INPUT;
    }
    if ((mem->hx_tn + mem->hx_h - mem->hx_tstop) * mem->hx_h > 0.0)
      mem->hx_h = (mem->hx_tstop - mem->hx_tn) * (1.0 - TSTOP_SHRINK * mem->hx_uround);
  }
  return HX_SUCCESS;
}

/* Set-up of the first call after HalyxInit or HalyxReInit: first
 * derivative, initial step, scaled zn[1]. */
int hxFirstCall(HalyxMem mem, realtype tout) {
  const int ier = hxInitialSetup(mem);
  if (ier != HX_SUCCESS) return ier;

  const int retval = mem->hx_f(mem->hx_tn, mem->hx_zn[0], mem->hx_zn[1], mem->hx_user_data);
  mem->hx_nfe++;
  if (retval < 0) {
    hxProcessError(mem, HX_RHSFUNC_FAIL, HX_MODULE, "Halyx", MSGHX_RHSFUNC_FAILED, mem->hx_tn);
    return HX_RHSFUNC_FAIL;
  }
  if (retval > 0) return hxError(mem, HX_FIRST_RHSFUNC_ERR, MSGHX_RHSFUNC_FIRST);
  int dflag = hxQuadFirstDerivative(mem);
  if (dflag == HX_SUCCESS) dflag = hxSensFirstDerivative(mem);
  if (dflag == HX_SUCCESS) dflag = hxQuadSensFirstDerivative(mem);
  if (dflag != HX_SUCCESS) return dflag;
  const int hflag = hxInitialStep(mem, tout);
  if (hflag != HX_SUCCESS) {
    /* zn[1] is not scaled: as after initialization, no step size is known. */
    mem->hx_h = 0.0;
    return hflag;
  }

  mem->hx_hscale = mem->hx_h;
  mem->hx_h0u = mem->hx_h;
  mem->hx_hprime = mem->hx_h;
  const realtype h = mem->hx_h;
  hxForEachHistory(mem, [h](HXHistory *hist) { N_VScale(h, hist->zn[1], hist->zn[1]); });

  /* The initial root check; inert without root functions. */
  return hxRootFirstCall(mem);
}

/* Checks of a later call before stepping: the output may already be
 * available from the last step. Returns true with *istate set when the
 * call ends here. */
bool hxAnswerWithoutStepping(HalyxMem mem, realtype tout, N_Vector yout, realtype *tret,
                             int itask, int *istate) {
  const realtype troundoff = hxTroundoff(mem);

  /* After a returned root, and over the rest of the last step; inert
   * without root functions. */
  if (hxRootBeforeStep(mem, troundoff, yout, tret, itask, istate)) return true;

  if (itask == HX_NORMAL && (mem->hx_tn - tout) * mem->hx_h >= 0.0) {
    mem->hx_tretlast = *tret = tout;
    if (HalyxGetDky(mem, tout, 0, yout) != HX_SUCCESS) {
      hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_BAD_TOUT, tout);
      *istate = HX_ILL_INPUT;
    } else {
      *istate = HX_SUCCESS;
    }
    return true;
  }

  if (itask == HX_ONE_STEP && RAbs(mem->hx_tn - mem->hx_tretlast) > troundoff) {
    hxReturnCurrent(mem, yout, tret);
    *istate = HX_SUCCESS;
    return true;
  }

  if (mem->hx_tstopset) {
    if (RAbs(mem->hx_tn - mem->hx_tstop) <= troundoff) {
      if (HalyxGetDky(mem, mem->hx_tstop, 0, yout) != HX_SUCCESS) {
        hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_BAD_TSTOP, mem->hx_tstop,
                       mem->hx_tn);
        *istate = HX_ILL_INPUT;
        return true;
      }
      mem->hx_tretlast = *tret = mem->hx_tstop;
      mem->hx_tstopset = 0;
      *istate = HX_TSTOP_RETURN;
      return true;
    }
    hxLimitToStopTime(mem);
  }
  return false;
}

/* Refreshes the error weights before a step; reports a failure. */
int hxRefreshWeights(HalyxMem mem) {
  if (mem->hx_efun(mem->hx_zn[0], mem->hx_ewt, hxEwtData(mem)) != 0) {
    const char *msg = (mem->hx_itol == HX_WF) ? MSGHX_EWT_NOW_FAIL : MSGHX_EWT_NOW_BAD;
    hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "Halyx", msg, mem->hx_tn);
    return HX_ILL_INPUT;
  }
  int flag = hxQuadRefreshWeights(mem);
  if (flag == HX_SUCCESS) flag = hxSensRefreshWeights(mem);
  if (flag == HX_SUCCESS) flag = hxQuadSensRefreshWeights(mem);
  return flag;
}

/* Tolerance scale factor; fails when the tolerances are below what the
 * precision can deliver. */
int hxCheckAccuracy(HalyxMem mem) {
  const realtype nrm = hxControlledNorm(mem, [](HXHistory *hist) { return hist->zn[0]; });
  mem->hx_tolsf = mem->hx_uround * nrm;
  if (mem->hx_tolsf > 1.0) {
    hxProcessError(mem, HX_TOO_MUCH_ACC, HX_MODULE, "Halyx", MSGHX_TOO_MUCH_ACC, mem->hx_tn);
    mem->hx_tolsf *= 2.0;
    return HX_TOO_MUCH_ACC;
  }
  mem->hx_tolsf = 1.0;
  return HX_SUCCESS;
}

/* Warns, a limited number of times, that the step no longer moves t. */
void hxCheckHnil(HalyxMem mem) {
  if (mem->hx_tn + mem->hx_h != mem->hx_tn) return;
  mem->hx_nhnil++;
  if (mem->hx_nhnil <= mem->hx_mxhnil)
    hxProcessError(mem, HX_WARNING, HX_MODULE, "Halyx", MSGHX_HNIL, mem->hx_tn, mem->hx_h);
  if (mem->hx_nhnil == mem->hx_mxhnil)
    hxProcessError(mem, HX_WARNING, HX_MODULE, "Halyx", MSGHX_HNIL_DONE);
}

/* Internal steps until the call can return. */
int hxStepLoop(HalyxMem mem, realtype tout, N_Vector yout, realtype *tret, int itask) {
  long int nstloc = 0;
  for (;;) {
    mem->hx_next_h = mem->hx_h;
    mem->hx_next_q = mem->hx_q;

    int istate = HX_SUCCESS;
    if (mem->hx_nst > 0) istate = hxRefreshWeights(mem);
    if (istate == HX_SUCCESS && mem->hx_mxstep > 0 && nstloc >= mem->hx_mxstep) {
      hxProcessError(mem, HX_TOO_MUCH_WORK, HX_MODULE, "Halyx", MSGHX_MAX_STEPS, mem->hx_tn);
      istate = HX_TOO_MUCH_WORK;
    }
    if (istate == HX_SUCCESS) istate = hxCheckAccuracy(mem);
    if (istate == HX_SUCCESS) {
      hxCheckHnil(mem);
      const int kflag = hxStep(mem);
      if (kflag != HX_SUCCESS) istate = hxHandleFailure(mem, kflag);
    }
    if (istate != HX_SUCCESS) {
      hxReturnCurrent(mem, yout, tret);
      return istate;
    }

    nstloc++;

    const realtype troundoff = hxTroundoff(mem);
    if (mem->hx_tstopset && RAbs(mem->hx_tn - mem->hx_tstop) <= troundoff)
      mem->hx_tn = mem->hx_tstop;

    /* Roots in the step just taken; a failure of the root functions
     * leaves *tret and the last returned time alone. Inert without root
     * functions. */
    if (hxRootAfterStep(mem, tret, &istate)) return istate;

    if (itask == HX_NORMAL && (mem->hx_tn - tout) * mem->hx_h >= 0.0) {
      mem->hx_tretlast = *tret = tout;
      hxGetDky(mem, &mem->hx_stateHist, tout, 0, yout);
      hxPublishNext(mem);
      return HX_SUCCESS;
    }

    if (mem->hx_tstopset) {
      if (RAbs(mem->hx_tn - mem->hx_tstop) <= troundoff) {
        hxGetDky(mem, &mem->hx_stateHist, mem->hx_tstop, 0, yout);
        mem->hx_tretlast = *tret = mem->hx_tstop;
        mem->hx_tstopset = 0;
        hxPublishNext(mem);
        return HX_TSTOP_RETURN;
      }
      hxLimitToStopTime(mem);
    }

    if (itask == HX_ONE_STEP) {
      hxReturnCurrent(mem, yout, tret);
      hxPublishNext(mem);
      return HX_SUCCESS;
    }
  }
}

/* Message of each failure the driver reports for a step or for the
 * initial-step estimate; every text is formatted with (tn, h). */
struct FailureMessage {
  int flag;
  const char *text;
};

constexpr FailureMessage FAILURE_MESSAGES[] = {
    {HX_ERR_FAILURE, MSGHX_ERR_FAILS},
    {HX_CONV_FAILURE, MSGHX_CONV_FAILS},
    {HX_LSETUP_FAIL, MSGHX_SETUP_FAILED},
    {HX_LSOLVE_FAIL, MSGHX_SOLVE_FAILED},
    {HX_RHSFUNC_FAIL, MSGHX_RHSFUNC_FAILED},
    {HX_REPTD_RHSFUNC_ERR, MSGHX_RHSFUNC_REPTD},
    {HX_UNREC_RHSFUNC_ERR, MSGHX_RHSFUNC_UNREC},
    {HX_RTFUNC_FAIL, MSGHX_RTFUNC_FAILED},
    {HX_TOO_CLOSE, MSGHX_TOO_CLOSE},
    {HX_QRHSFUNC_FAIL, MSGHX_QRHSFUNC_FAILED},
    {HX_REPTD_QRHSFUNC_ERR, MSGHX_QRHSFUNC_REPTD},
    {HX_UNREC_QRHSFUNC_ERR, MSGHX_QRHSFUNC_UNREC},
    {HX_SRHSFUNC_FAIL, MSGHX_SRHSFUNC_FAILED},
    {HX_REPTD_SRHSFUNC_ERR, MSGHX_SRHSFUNC_REPTD},
    {HX_UNREC_SRHSFUNC_ERR, MSGHX_SRHSFUNC_UNREC},
    {HX_QSRHSFUNC_FAIL, MSGHX_QSRHSFUNC_FAILED},
    {HX_REPTD_QSRHSFUNC_ERR, MSGHX_QSRHSFUNC_REPTD},
    {HX_UNREC_QSRHSFUNC_ERR, MSGHX_QSRHSFUNC_UNREC},
};

}  // namespace

extern "C" {

int hxInitialSetup(HalyxMem mem) {
  if (mem->hx_itol == 0) return hxError(mem, HX_ILL_INPUT, MSGHX_NO_TOLS);

  if (mem->hx_efun(mem->hx_zn[0], mem->hx_ewt, hxEwtData(mem)) != 0)
    return hxError(mem, HX_ILL_INPUT, (mem->hx_itol == HX_WF) ? MSGHX_FAIL_EWT : MSGHX_BAD_EWT);
  /* HalyxReInit may have brought a new initial value. */
  const int nnflag = hxNonNegCheckState(mem, mem->hx_nonneg, "Halyx");
  if (nnflag != HX_SUCCESS) return nnflag;

  int flag = hxQuadInitialSetup(mem);
  if (flag == HX_SUCCESS) flag = hxSensInitialSetup(mem);
  if (flag == HX_SUCCESS) flag = hxQuadSensInitialSetup(mem);
  if (flag != HX_SUCCESS) return flag;

  if (mem->hx_iter == HX_NEWTON) {
    if (mem->hx_lsolve == nullptr) return hxError(mem, HX_ILL_INPUT, MSGHX_LSOLVE_NULL);
    if (mem->hx_linit != nullptr && mem->hx_linit(mem) != 0)
      return hxError(mem, HX_LINIT_FAIL, MSGHX_LINIT_FAIL);
  }
  return HX_SUCCESS;
}

int hxHandleFailure(HalyxMem mem, int flag) {
  for (const FailureMessage &fm : FAILURE_MESSAGES) {
    if (fm.flag == flag) {
      hxProcessError(mem, flag, HX_MODULE, "Halyx", fm.text, mem->hx_tn, mem->hx_h);
      return flag;
    }
  }
  /* A code without a message is passed on as it is, never turned into
   * success. */
  return flag;
}

int Halyx(void *halyx_mem, realtype tout, N_Vector yout, realtype *tret, int itask) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "Halyx");
  if (mem == nullptr) return HX_MEM_NULL;
  if (!mem->hx_MallocDone) return hxError(mem, HX_NO_MALLOC, MSGHX_NO_MALLOC);

  mem->hx_y = yout;
  if (yout == nullptr) return hxError(mem, HX_ILL_INPUT, MSGHX_YOUT_NULL);
  if (tret == nullptr) return hxError(mem, HX_ILL_INPUT, MSGHX_TRET_NULL);
  if (itask != HX_NORMAL && itask != HX_ONE_STEP)
    return hxError(mem, HX_ILL_INPUT, MSGHX_BAD_ITASK);
  if (itask == HX_NORMAL) mem->hx_toutc = tout;
  mem->hx_taskc = itask;

  if (mem->hx_nst == 0) {
    const int ier = hxFirstCall(mem, tout);
    if (ier != HX_SUCCESS) return ier;
  }
  int istate;
  if (mem->hx_nst == 0 || !hxAnswerWithoutStepping(mem, tout, yout, tret, itask, &istate)) {
    istate = hxStepLoop(mem, tout, yout, tret, itask);
    hxSensSumStgr1(mem);
  }
  /* An interpolated output may dip below a constraint the steps keep. */
  hxNonNegClipOutput(mem, yout);
  return istate;
}

}  // extern "C"
