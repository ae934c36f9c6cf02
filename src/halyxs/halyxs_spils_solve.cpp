/*
 * The slots shared by the three Krylov solvers of the Newton corrector:
 * the initialization of a solve sequence, the preconditioner setup with
 * its reuse decision, and the solve of M x = b, M = I - gamma J, by a
 * Krylov kernel started from x = 0, whose result is mapped onto the
 * corrector's outcomes (0 success, 1 recoverable, -1 unrecoverable). The
 * kernel and the codes of each solver come from its row of the kind table.
 *
 * M is applied with the current gamma at every product, so unlike the
 * direct solvers the correction is never rescaled; only the
 * preconditioner may be older.
 */
#include "halyxs_spils_impl.h"
#include "quandris/quandris_math.h"

namespace {

HXSpilsMem spilsRecord(HalyxMem m) { return static_cast<HXSpilsMem>(m->hx_lmem); }

int spilsInit(HalyxMem m) {
  HXSpilsMem s = spilsRecord(m);
  const HXSpilsKind *kind = hxSpilsKindOf(s->s_type);

  /* 1. A new sequence counts from zero. */
  s->s_nstlpre = s->s_npe = s->s_nli = s->s_nps = s->s_ncfl = s->s_nfes = s->s_njtimes = 0;

  /* 2. Preconditioning needs a solve routine. */
  if (s->s_pretype != PREC_NONE && s->s_psolve == nullptr) {
    hxProcessError(m, -1, kind->module, kind->initName, "%s",
                   MSGS_PSOLVE_REQ);
    s->s_last_flag = HXSPILS_ILL_INPUT;
    return -1;
  }

  /* 3. The corrector calls the setup only when there is one to run. */
  m->hx_setupNonNull = (s->s_pretype != PREC_NONE && s->s_pset != nullptr) ? 1 : 0;

  /* 4. The product in use and its data. */
  hxSpilsInstallJtimes(m, s);

  /* 5. An iteration limit changed since the attachment takes effect now. */
  if (kind->setLmax != nullptr) kind->setLmax(s->s_spils_mem, s->s_maxl);

  s->s_last_flag = HXSPILS_SUCCESS;
  return 0;
}

/* The saved preconditioner data are too old, were never made, or are
 * blamed for a convergence failure that a change of gamma does not
 * explain (a ratio that is not a number explains nothing either). */
bool spilsPrecIsBad(HalyxMem m, HXSpilsMem s, int convfail) {
  if (m->hx_nst == 0 || m->hx_nst > s->s_nstlpre + HXSPILS_MSBPRE) return true;
  if (convfail == HX_CONVFAIL_BAD_J) {
    const realtype dgamma = RAbs(m->hx_gamma / m->hx_gammap - 1.0);
    return !(dgamma >= HXSPILS_DGMAX);
  }
  return convfail == HX_CONVFAIL_OTHER;
}

int spilsSetup(HalyxMem m, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
               N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3) {
  HXSpilsMem s = spilsRecord(m);
  const HXSpilsKind *kind = hxSpilsKindOf(s->s_type);

  /* 1-3. Reuse decision. */
  const bool jbad = spilsPrecIsBad(m, s, convfail);
  *jcurPtr = jbad ? 1 : 0;

  /* 4. The preconditioner's own setup. */
  const int retval = s->s_pset(m->hx_tn, ypred, fpred, jbad ? 0 : 1, jcurPtr, m->hx_gamma,
                               hxSpilsPrecData(m, s), vtemp1, vtemp2, vtemp3);

  /* 5. Its outcome. */
  if (retval < 0) {
    hxProcessError(m, kind->psetUnrecoverable, kind->module, kind->setupName, "%s",
                   MSGS_PSET_FAILED);
    s->s_last_flag = kind->psetUnrecoverable;
  } else {
    s->s_last_flag = (retval > 0) ? kind->psetRecoverable : 0;
  }

  /* 6. Count an evaluation that took place. */
  if (jbad) *jcurPtr = 1;
  if (*jcurPtr) {
    s->s_npe++;
    s->s_nstlpre = m->hx_nst;
  }
  return retval;
}

/* The corrector's outcome of a kernel result other than convergence. */
int spilsFailure(HalyxMem m, const HXSpilsKind *kind, int result) {
  if (result == 1) return (m->hx_mnewt == 0) ? 0 : 1; /* residual reduced */
  if (result >= 2 && result <= kind->lastRecoverable) return 1;
  if (result == -2) {
    hxProcessError(m, result, kind->module, kind->solveName, "%s", MSGS_JTIMES_FAILED);
  } else if (result == -3) {
    hxProcessError(m, result, kind->module, kind->solveName, "%s", MSGS_PSOLVE_FAILED);
  }
  return -1;
}

int spilsSolve(HalyxMem m, N_Vector b, N_Vector weight, N_Vector ynow, N_Vector fnow) {
  HXSpilsMem s = spilsRecord(m);
  const HXSpilsKind *kind = hxSpilsKindOf(s->s_type);

  /* 1-2. Tolerance tied to the local error test; a right-hand side below
   *      it needs no iteration (b is then the solution at the first Newton
   *      iteration, a zero correction later). */
  s->s_deltar = s->s_eplifac * m->hx_tq[4];
  const realtype bnorm = N_VWrmsNorm(b, weight);
  if (bnorm <= s->s_deltar) {
    if (m->hx_mnewt > 0) N_VConst(0.0, b);
    return 0;
  }

  /* 3. The iterate for the products; the kernel measures in the 2-norm of
   *    weighted vectors, sqrt(N) times their weighted RMS norm. */
  s->s_ycur = ynow;
  s->s_fcur = fnow;
  s->s_delta = s->s_deltar * s->s_sqrtN;

  /* 4-6. Solve from a zero guess; the result is kept whatever the outcome. */
  N_VConst(0.0, s->s_x);
  realtype res_norm = 0.0;
  int nli_inc = 0, nps_inc = 0;
  const int result = kind->solve(m, s, b, weight, &res_norm, &nli_inc, &nps_inc);
  N_VScale(1.0, s->s_x, b);
  s->s_nli += nli_inc;
  s->s_nps += nps_inc;

  /* 7-8. Every result but convergence counts as a linear convergence
   *      failure, also a reduced residual that is accepted. */
  s->s_last_flag = result;
  if (result == 0) return 0;
  s->s_ncfl++;
  return spilsFailure(m, kind, result);
}

}  // namespace

const HXSpilsSlots hxSpilsSlots = {spilsInit, spilsSetup, spilsSolve};
