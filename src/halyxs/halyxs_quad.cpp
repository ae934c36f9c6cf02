/*
 * Quadrature variables: set-up, tolerances, error weights, release and
 * outputs, and the places where the quadratures join the driver and the
 * step.
 *
 * The quadratures form one history family (HX_FAMILY_QUAD), so that the
 * prediction, restoration, rescaling, order changes and the completion of
 * every step treat them like the state. They never enter the corrector:
 * once the state's correction of a step has been accepted, the quadrature
 * correction follows explicitly from one evaluation of fQ at the corrected
 * state, a[Q] = rl1 (h fQ(tn, y) - znQ[1]), which is the corrector equation
 * of the state with its right-hand side already known.
 */
#include "halyxs_impl.h"

namespace {

/* Four vectors besides the history columns. */
constexpr int HX_QUAD_WORK = 4;

N_Vector *hxQuadWorkVector(HalyxMem m, int i) {
  N_Vector *work[HX_QUAD_WORK] = {&m->hx_ewtQ, &m->hx_acorQ, &m->hx_yQ, &m->hx_tempvQ};
  return work[i];
}

void hxQuadFreeWork(HalyxMem m, int count) {
  for (int i = 0; i < count; i++) {
    N_VDestroy(*hxQuadWorkVector(m, i));
    *hxQuadWorkVector(m, i) = nullptr;
  }
}

/* The family of one history; active exactly while hx_quadr is set. */
void hxQuadSetActive(HalyxMem m, int on) {
  HXFamily *fam = &m->hx_fam[HX_FAMILY_QUAD];
  fam->nhist = 1;
  fam->hist = &m->hx_quadHist;
  fam->errcon = &m->hx_errconQ;
  fam->active = on;
  m->hx_quadr = on;
}

/* Clones the four work vectors, then znQ[0..qmax_alloc], from tmpl; on a
 * failed clone destroys every vector made and returns false. The history
 * gets the columns of the state's: after a lowered maximum order the next
 * step may still move the kept correction down from a higher column. */
bool hxQuadAllocVectors(HalyxMem m, N_Vector tmpl) {
  for (int i = 0; i < HX_QUAD_WORK; i++) {
    N_Vector v = N_VClone(tmpl);
    if (v == nullptr) {
      hxQuadFreeWork(m, i);
      return false;
    }
    *hxQuadWorkVector(m, i) = v;
  }
  const int qmax = m->hx_qmax_alloc;
  if (!hxHistoryAlloc(&m->hx_quadHist, tmpl, qmax)) {
    hxQuadFreeWork(m, HX_QUAD_WORK);
    return false;
  }
  m->hx_quadHist.acor = m->hx_acorQ;
  m->hx_quadHist.ewt = m->hx_ewtQ;
  m->hx_quadHist.tempv = m->hx_tempvQ;
  m->hx_lrw += (qmax + 1 + HX_QUAD_WORK) * m->hx_lrw1Q;
  m->hx_liw += (qmax + 1 + HX_QUAD_WORK) * m->hx_liw1Q;
  m->hx_QuadMallocDone = 1;
  return true;
}

void hxQuadFreeVectors(HalyxMem m) {
  const int columns = m->hx_qmax_allocQ + 1;
  hxHistoryFree(&m->hx_quadHist);
  hxQuadFreeWork(m, HX_QUAD_WORK);
  m->hx_quadHist.acor = m->hx_quadHist.ewt = m->hx_quadHist.tempv = nullptr;
  m->hx_lrw -= (columns + HX_QUAD_WORK) * m->hx_lrw1Q;
  m->hx_liw -= (columns + HX_QUAD_WORK) * m->hx_liw1Q;
  if (m->hx_VabstolQMallocDone) {
    N_VDestroy(m->hx_VabstolQ);
    m->hx_VabstolQ = nullptr;
    m->hx_lrw -= m->hx_lrw1Q;
    m->hx_liw -= m->hx_liw1Q;
    m->hx_VabstolQMallocDone = 0;
  }
  m->hx_QuadMallocDone = 0;
}

/* The record of a handle whose quadratures are allocated (ready:
 * hx_QuadMallocDone) or being integrated (hx_quadr), after fname's report
 * otherwise; *flag holds the code to return. */
HalyxMem hxQuadMem(void *halyx_mem, const char *fname, int HalyxMemRec::*ready, int *flag) {
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  *flag = HX_MEM_NULL;
  if (m == nullptr) return nullptr;
  if (!(m->*ready)) {
    *flag = hxFail(m, HX_NO_QUAD, fname, MSGHX_NO_QUAD);
    return nullptr;
  }
  *flag = HX_SUCCESS;
  return m;
}

constexpr int HalyxMemRec::*ALLOCATED = &HalyxMemRec::hx_QuadMallocDone;
constexpr int HalyxMemRec::*ACTIVE = &HalyxMemRec::hx_quadr;

/* The tolerance functions share the checks of the record and of reltolQ. */
HalyxMem hxQuadMemForTolerances(void *halyx_mem, const char *fname, realtype reltolQ,
                                int *flag) {
  HalyxMem m = hxQuadMem(halyx_mem, fname, ALLOCATED, flag);
  if (m == nullptr) return nullptr;
  if (reltolQ < 0.0) {
    *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_RELTOLQ);
    return nullptr;
  }
  return m;
}

/* Calls fQ(t, y) into yQdot and counts the call. */
int hxQuadRhs(HalyxMem m, realtype t, N_Vector y, N_Vector yQdot) {
  const int retval = m->hx_fQ(t, y, yQdot, m->hx_user_data);
  m->hx_nfQe++;
  return retval;
}

}  // namespace

extern "C" {

/* weightQ = 1 / (reltolQ |qcur| + abstolQ); -1 when a denominator is not
 * positive, and then weightQ is not written. */
int hxQuadEwtSet(HalyxMem m, N_Vector qcur, N_Vector weightQ) {
  N_Vector tempv = m->hx_tempvQ;
  switch (m->hx_itolQ) {
    case HX_SS:
      N_VAbs(qcur, tempv);
      N_VScale(m->hx_reltolQ, tempv, tempv);
      N_VAddConst(tempv, m->hx_SabstolQ, tempv);
      break;
    case HX_SV:
      N_VAbs(qcur, tempv);
      N_VLinearSum(m->hx_reltolQ, tempv, 1.0, m->hx_VabstolQ, tempv);
      break;
    default:
      return 0;
  }
  if (N_VMin(tempv) <= 0.0) return -1;
  N_VInv(tempv, weightQ);
  return 0;
}

/* ---- set-up, tolerances and release ---- */

int HalyxQuadInit(void *halyx_mem, HXQuadRhsFn fQ, N_Vector yQ0) {
  const char *fname = "HalyxQuadInit";
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) return HX_MEM_NULL;
  if (fQ == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_FQ);
  if (yQ0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YQ0);
  /* The history of the quadratures is loaded by the first step; set up
   * later, it would start from columns that no step has filled. */
  if (m->hx_nst > 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_QUAD_STARTED);

  /* A second initialization replaces the first instead of orphaning its
   * vectors. */
  HalyxQuadFree(m);

  long int lrw1Q = 0, liw1Q = 0;
  if (yQ0->ops->nvspace != nullptr) N_VSpace(yQ0, &lrw1Q, &liw1Q);
  m->hx_lrw1Q = lrw1Q;
  m->hx_liw1Q = liw1Q;
  if (!hxQuadAllocVectors(m, yQ0)) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);

  /* Defined values for the outputs and the columns before the first step. */
  N_VConst(0.0, m->hx_ewtQ);
  N_VConst(0.0, m->hx_acorQ);
  for (int j = 1; j <= m->hx_qmax_allocQ; j++) N_VConst(0.0, m->hx_znQ[j]);
  N_VScale(1.0, yQ0, m->hx_znQ[0]);
  m->hx_fQ = fQ;
  m->hx_nfQe = 0;
  m->hx_netfQ = 0;
  hxQuadSetActive(m, 1);
  return HX_SUCCESS;
}

int HalyxQuadReInit(void *halyx_mem, N_Vector yQ0) {
  const char *fname = "HalyxQuadReInit";
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, fname, ALLOCATED, &flag);
  if (m == nullptr) return flag;
  if (yQ0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YQ0);
  N_VScale(1.0, yQ0, m->hx_znQ[0]);
  m->hx_nfQe = 0;
  m->hx_netfQ = 0;
  hxQuadSetActive(m, 1);
  return HX_SUCCESS;
}

int HalyxQuadSStolerances(void *halyx_mem, realtype reltolQ, realtype abstolQ) {
  const char *fname = "HalyxQuadSStolerances";
  int flag;
  HalyxMem m = hxQuadMemForTolerances(halyx_mem, fname, reltolQ, &flag);
  if (m == nullptr) return flag;
  if (abstolQ < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLQ);
  m->hx_itolQ = HX_SS;
  m->hx_reltolQ = reltolQ;
  m->hx_SabstolQ = abstolQ;
  return HX_SUCCESS;
}

int HalyxQuadSVtolerances(void *halyx_mem, realtype reltolQ, N_Vector abstolQ) {
  const char *fname = "HalyxQuadSVtolerances";
  int flag;
  HalyxMem m = hxQuadMemForTolerances(halyx_mem, fname, reltolQ, &flag);
  if (m == nullptr) return flag;
  if (abstolQ == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_ABSTOLQ);
  if (N_VMin(abstolQ) < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLQ);
  if (!m->hx_VabstolQMallocDone) {
    N_Vector v = N_VClone(m->hx_tempvQ);
    if (v == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_VabstolQ = v;
    m->hx_VabstolQMallocDone = 1;
    m->hx_lrw += m->hx_lrw1Q;
    m->hx_liw += m->hx_liw1Q;
  }
  N_VScale(1.0, abstolQ, m->hx_VabstolQ);
  m->hx_itolQ = HX_SV;
  m->hx_reltolQ = reltolQ;
  return HX_SUCCESS;
}

int HalyxSetQuadErrCon(void *halyx_mem, int errconQ) {
  HalyxMem m = hxMemOrReport(halyx_mem, "HalyxSetQuadErrCon");
  if (m == nullptr) return HX_MEM_NULL;
  m->hx_errconQ = errconQ;
  return HX_SUCCESS;
}

void HalyxQuadFree(void *halyx_mem) {
  if (halyx_mem == nullptr) return;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (!m->hx_QuadMallocDone) return;
  hxQuadFreeVectors(m);
  hxQuadSetActive(m, 0);
}

/* ---- outputs ---- */

int HalyxGetQuadDky(void *halyx_mem, realtype t, int k, N_Vector dkyQ) {
  const char *fname = "HalyxGetQuadDky";
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, fname, ACTIVE, &flag);
  if (m == nullptr) return flag;
  if ((flag = hxDkyCheck(m, t, k, dkyQ, fname)) != HX_SUCCESS) return flag;
  hxCheckedDky(m, &m->hx_quadHist, t, k, dkyQ);
  return HX_SUCCESS;
}

int HalyxGetQuad(void *halyx_mem, realtype *tret, N_Vector yQout) {
  const char *fname = "HalyxGetQuad";
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, fname, ACTIVE, &flag);
  if (m == nullptr) return flag;
  if (tret == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_TRET_NULL);
  *tret = m->hx_tretlast;
  return HalyxGetQuadDky(m, m->hx_tretlast, 0, yQout);
}

int HalyxGetQuadNumRhsEvals(void *halyx_mem, long int *nfQevals) {
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, "HalyxGetQuadNumRhsEvals", ACTIVE, &flag);
  if (m == nullptr) return flag;
  *nfQevals = m->hx_nfQe;
  return HX_SUCCESS;
}

int HalyxGetQuadNumErrTestFails(void *halyx_mem, long int *nQetfails) {
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, "HalyxGetQuadNumErrTestFails", ACTIVE, &flag);
  if (m == nullptr) return flag;
  *nQetfails = m->hx_netfQ;
  return HX_SUCCESS;
}

int HalyxGetQuadErrWeights(void *halyx_mem, N_Vector eQweight) {
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, "HalyxGetQuadErrWeights", ACTIVE, &flag);
  if (m == nullptr) return flag;
  /* Without error control there are no weights to give. */
  if (m->hx_errconQ) N_VScale(1.0, m->hx_ewtQ, eQweight);
  return HX_SUCCESS;
}

int HalyxGetQuadStats(void *halyx_mem, long int *nfQevals, long int *nQetfails) {
  int flag;
  HalyxMem m = hxQuadMem(halyx_mem, "HalyxGetQuadStats", ACTIVE, &flag);
  if (m == nullptr) return flag;
  *nfQevals = m->hx_nfQe;
  *nQetfails = m->hx_netfQ;
  return HX_SUCCESS;
}

/* ---- the driver and the step ---- */

int hxQuadControlled(HalyxMem m) { return m->hx_quadr && m->hx_errconQ; }

int hxQuadInitialSetup(HalyxMem m) {
  if (!m->hx_quadr) m->hx_errconQ = 0;
  if (!hxQuadControlled(m)) return HX_SUCCESS;
  if (m->hx_itolQ == 0) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NO_TOLQ);
  if (hxQuadEwtSet(m, m->hx_znQ[0], m->hx_ewtQ) != 0)
    return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_BAD_EWTQ);
  return HX_SUCCESS;
}

int hxQuadFirstDerivative(HalyxMem m) {
  if (!m->hx_quadr) return HX_SUCCESS;
  const int retval = hxQuadRhs(m, m->hx_tn, m->hx_zn[0], m->hx_znQ[1]);
  if (retval < 0) {
    hxProcessError(m, HX_QRHSFUNC_FAIL, HX_MODULE, "Halyx", MSGHX_QRHSFUNC_FAILED, m->hx_tn);
    return HX_QRHSFUNC_FAIL;
  }
  if (retval > 0) return hxFail(m, HX_FIRST_QRHSFUNC_ERR, "Halyx", MSGHX_QRHSFUNC_FIRST);
  return HX_SUCCESS;
}

realtype hxQuadUpperBoundInv(HalyxMem m, realtype hub_inv) {
  if (!hxQuadControlled(m)) return hub_inv;
  hxQuadEwtSet(m, m->hx_znQ[0], m->hx_tempvQ);
  const realtype bound = hxHinBoundInv(m->hx_znQ[0], m->hx_znQ[1], m->hx_tempvQ, m->hx_acorQ);
  return MAX(hub_inv, bound);
}

int hxQuadYddRhs(HalyxMem m, realtype hg) {
  if (!hxQuadControlled(m)) return HX_SUCCESS;
  const int retval = hxQuadRhs(m, m->hx_tn + hg, m->hx_y, m->hx_tempvQ);
  if (retval < 0) return HX_QRHSFUNC_FAIL;
  if (retval > 0) return HX_QRHS_RECOVERABLE;
  return HX_SUCCESS;
}

int hxQuadRefreshWeights(HalyxMem m) {
  if (!hxQuadControlled(m) || hxQuadEwtSet(m, m->hx_znQ[0], m->hx_ewtQ) == 0) return HX_SUCCESS;
  hxProcessError(m, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_EWTQ_NOW_BAD, m->hx_tn);
  return HX_ILL_INPUT;
}

realtype hxQuadUpdateNorm(HalyxMem m, realtype old_nrm, N_Vector xQ, N_Vector wQ) {
  (void)m;
  return MAX(old_nrm, N_VWrmsNorm(xQ, wQ));
}

int hxQuadNls(HalyxMem m) {
  const int retval = hxQuadRhs(m, m->hx_tn, m->hx_y, m->hx_acorQ);
  if (retval < 0) return HX_QRHSFUNC_FAIL;
  if (retval > 0) return HX_QRHS_RECOVERABLE;
  /* The quadrature sensitivities' right-hand side takes fQ itself. */
  if (m->hx_quadr_sensi) N_VScale(1.0, m->hx_acorQ, m->hx_ftempQ);
  /* acorQ = rl1 (h fQ - znQ[1]), yQ = znQ[0] + acorQ. */
  N_VLinearSum(m->hx_h, m->hx_acorQ, -1.0, m->hx_znQ[1], m->hx_acorQ);
  N_VScale(m->hx_rl1, m->hx_acorQ, m->hx_acorQ);
  N_VLinearSum(1.0, m->hx_znQ[0], 1.0, m->hx_acorQ, m->hx_yQ);
  return HX_NLS_OK;
}

int hxQuadRestartOrderOne(HalyxMem m) {
  if (!m->hx_quadr) return HX_STEP_RETRY;
  const int retval = hxQuadRhs(m, m->hx_tn, m->hx_zn[0], m->hx_tempvQ);
  if (retval < 0) return HX_QRHSFUNC_FAIL;
  if (retval > 0) return HX_UNREC_QRHSFUNC_ERR;
  N_VScale(m->hx_h, m->hx_tempvQ, m->hx_znQ[1]);
  return HX_STEP_RETRY;
}

}  // extern "C"
