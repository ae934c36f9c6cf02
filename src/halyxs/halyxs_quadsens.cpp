/*
 * Quadrature sensitivities: the derivatives dq/dp_i of the quadratures,
 * a history family (HX_FAMILY_QUADSENS) of Ns members laid out as the
 * sensitivities. Like the quadratures they never enter a corrector: once
 * state, quadratures and sensitivities of a step have passed, their
 * corrections follow explicitly from one evaluation of their right-hand
 * side, aQS_i = rl1 (h fQS_i - znQS[1][i]). The right-hand side is the
 * user's or a difference quotient of the quadrature integrand fQ.
 */
#include <cstdlib>

#include "halyxs_impl.h"

namespace {

/* Four arrays of Ns vectors besides the history columns. */
constexpr int HX_QSENS_WORK = 4;

// Holds the addresses of the record's array fields, not the arrays, so one list serves both
// allocation, when the fields are still to be filled, and release. A new work array needs an entry
// here and a higher HX_QSENS_WORK, which also enters the word counts.
struct HXQuadSensWork {
  N_Vector **slots[HX_QSENS_WORK];
  explicit HXQuadSensWork(HalyxMem m)
      : slots{&m->hx_yQS, &m->hx_ewtQS, &m->hx_acorQS, &m->hx_tempvQS} {}
};

/* ftempQ, the four arrays and the histories, with the columns of the
 * state's; all or nothing. The words are kept for the release. */
bool hxQuadSensAllocVectors(HalyxMem m, N_Vector tmpl) {
  const int ns = m->hx_Ns;
  const int qmax = m->hx_qmax_alloc;
  m->hx_ftempQ = N_VClone(tmpl);
  if (m->hx_ftempQ == nullptr) return false;
  const HXQuadSensWork work(m);
  HXFamily *fam = &m->hx_fam[HX_FAMILY_QUADSENS];
  // The clones come first because the family allocation takes hx_acorQS, hx_ewtQS and hx_tempvQS
  // as arguments. Failure of either call ends in the same release, ftempQ included.
  if (!hxCloneArrays(work.slots, HX_QSENS_WORK, ns, tmpl) ||
      !hxMemberFamilyAlloc(fam, ns, tmpl, qmax, m->hx_acorQS, m->hx_ewtQS, m->hx_tempvQS,
                           m->hx_znQS)) {
    hxDestroyArrays(work.slots, HX_QSENS_WORK, ns);
    N_VDestroy(m->hx_ftempQ);
    m->hx_ftempQ = nullptr;
    return false;
  }
  m->hx_quadSensHist = fam->hist;
  // The family keeps a pointer to the flag, so a later HalyxSetQuadSensErrCon shows through
  // without another copy to update.
  fam->errcon = &m->hx_errconQS;
  fam->active = 0;
  m->hx_qmax_allocQS = qmax;
  long int lrw1 = 0, liw1 = 0;
  if (tmpl->ops->nvspace != nullptr) N_VSpace(tmpl, &lrw1, &liw1);
  // Each member counts qmax + 1 history columns and the work vectors. With Ns = 2, qmax = 5 and
  // 100 reals per vector this gives 2 * (5 + 1 + 4) * 100 = 2000. A vector without nvspace counts
  // as zero words.
  m->hx_lrwQS = ns * (qmax + 1 + HX_QSENS_WORK) * lrw1;
  m->hx_liwQS = ns * (qmax + 1 + HX_QSENS_WORK) * liw1;
  m->hx_lrw += m->hx_lrwQS;
  m->hx_liw += m->hx_liwQS;
  N_VConst(0.0, m->hx_ftempQ);
  for (int i = 0; i < ns; i++) {
    N_VConst(0.0, m->hx_ewtQS[i]);
    N_VConst(0.0, m->hx_acorQS[i]);
    // Column 0 is left out because hxQuadSensReset fills it with the initial values.
    for (int j = 1; j <= qmax; j++) N_VConst(0.0, m->hx_znQS[j][i]);
  }
  m->hx_QuadSensMallocDone = 1;
  return true;
}

void hxQuadSensFreeVectors(HalyxMem m) {
  const int ns = m->hx_Ns;
  hxMemberFamilyFree(&m->hx_fam[HX_FAMILY_QUADSENS], m->hx_znQS);
  m->hx_quadSensHist = nullptr;
  hxDestroyArrays(HXQuadSensWork(m).slots, HX_QSENS_WORK, ns);
  N_VDestroy(m->hx_ftempQ);
  m->hx_ftempQ = nullptr;
  // One subtraction also covers the absolute tolerances, since the tolerance functions add their
  // words to hx_lrwQS and hx_liwQS as well as to the totals.
  m->hx_lrw -= m->hx_lrwQS;
  m->hx_liw -= m->hx_liwQS;
  m->hx_lrwQS = m->hx_liwQS = 0;
  if (m->hx_VabstolQSMallocDone) {
    N_VDestroyVectorArray(m->hx_VabstolQS, ns);
    m->hx_VabstolQS = nullptr;
    m->hx_VabstolQSMallocDone = 0;
  }
  if (m->hx_SabstolQSMallocDone) {
    std::free(m->hx_SabstolQS);
    m->hx_SabstolQS = nullptr;
    m->hx_SabstolQSMallocDone = 0;
  }
  m->hx_QuadSensMallocDone = 0;
}

void hxQuadSensReset(HalyxMem m, N_Vector *yQS0) {
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(1.0, yQS0[i], m->hx_znQS[0][i]);
  m->hx_nfQSe = m->hx_nfQeS = m->hx_netfQS = 0;
}

/* Both activation tests of the functions that need the memory of the
 * sensitivities and of the quadrature sensitivities. */
HalyxMem hxQuadSensMem(void *halyx_mem, const char *fname, int *flag) {
  HalyxMem m = hxMemWith(halyx_mem, fname, &HalyxMemRec::hx_SensMallocDone, HX_NO_SENS,
                         MSGHX_NO_SENSI, flag);
  // The first lookup must succeed before the second one runs, so absent sensitivities are reported
  // ahead of absent quadrature sensitivities. The caller returns *flag when it gets null.
  if (m == nullptr) return nullptr;
  return hxMemWith(m, fname, &HalyxMemRec::hx_QuadSensMallocDone, HX_NO_QUADSENS,
                   MSGHX_NO_QUADSENSI, flag);
}

// Checks what both tolerance functions share. abstolQS is untyped because it may be an array of
// reals or of vectors; only its presence is tested here, and the callers check the values
// themselves.
HalyxMem hxQuadSensMemForTolerances(void *halyx_mem, const char *fname, realtype reltolQS,
                                    const void *abstolQS, int *flag) {
  HalyxMem m = hxQuadSensMem(halyx_mem, fname, flag);
  if (m == nullptr) return nullptr;
  if (reltolQS < 0.0) *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_RELTOLQS);
  else if (abstolQS == nullptr) *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_ABSTOLQS);
  return (*flag == HX_SUCCESS) ? m : nullptr;
}

/* weightQS = 1 / (reltolQS |yQS| + abstol) with abstol added by addAbstol
 * into hx_tempvQ; -1 when a denominator is not positive. */
template <typename AddAbstol>
int hxQuadSensTolWeights(HalyxMem m, N_Vector *yQScur, N_Vector *weightQS, AddAbstol addAbstol) {
  for (int i = 0; i < m->hx_Ns; i++) {
    N_VAbs(yQScur[i], m->hx_tempvQ);
    addAbstol(i, m->hx_tempvQ);
    // The test must precede the inversion: a zero component with a zero absolute tolerance would
    // divide by zero. For reltolQS = 1e-4, yQS = -2 and abstol = 1e-6 the denominator is 2.01e-4
    // and the weight about 4975. On -1 the weights of earlier members are already overwritten.
    if (N_VMin(m->hx_tempvQ) <= 0.0) return -1;
    N_VInv(m->hx_tempvQ, weightQS[i]);
  }
  return 0;
}

int hxQuadSensEwtSet(HalyxMem m, N_Vector *yQScur, N_Vector *weightQS);

/* fQS of the record; counts the call. */
int hxQuadSensRhs(HalyxMem m, realtype t, N_Vector y, N_Vector *yS, N_Vector yQdot,
                  N_Vector *yQSdot, N_Vector tmp, N_Vector tmpQ) {
  const int retval = m->hx_fQS(m->hx_Ns, t, y, yS, yQdot, yQSdot, m->hx_fQS_data, tmp, tmpQ);
  // Counted before the status is looked at, so a failed call counts too. Callers read a negative
  // status as fatal and a positive one as recoverable, except where they have no smaller step to
  // try.
  m->hx_nfQSe++;
  return retval;
}

}  // namespace

extern "C" {

// The family's flag and the record's flag must agree, so both are switched here together.
void hxQuadSensSetActive(HalyxMem m, int on) {
  m->hx_fam[HX_FAMILY_QUADSENS].active = on;
  m->hx_quadr_sensi = on;
}

// Must come after the sensitivities are switched on and before the first step. yQS0[0] is the
// template for every vector allocated. The family is switched on last, so a failed allocation
// leaves it off.
int HalyxQuadSensInit(void *halyx_mem, HXQuadSensRhsFn fQS, N_Vector *yQS0) {
  const char *fname = "HalyxQuadSensInit";
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) return HX_MEM_NULL;
  if (!m->hx_sensi) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NO_SENSI);
  if (yQS0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YQS0);
  if (m->hx_nst > 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_QSENS_STARTED);
  /* A second initialization replaces the first. */
  HalyxQuadSensFree(m);
  if (!hxQuadSensAllocVectors(m, yQS0[0])) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
  m->hx_fQSDQ = (fQS == nullptr);
  m->hx_fQS = m->hx_fQSDQ ? hxQuadSensRhsInternalDQ : fQS;
  // The difference quotient receives the record itself, as it needs fQ, the parameters and the
  // weights from there; a user function receives the user data.
  m->hx_fQS_data = m->hx_fQSDQ ? static_cast<void *>(m) : m->hx_user_data;
  hxQuadSensReset(m, yQS0);
  hxQuadSensSetActive(m, 1);
  return HX_SUCCESS;
}

// Reuses the vectors, right-hand side and tolerances of the earlier initialization and restarts
// only the values and counters. It tests hx_sensi, not just allocated memory, so the sensitivities
// must be switched on at this moment.
int HalyxQuadSensReInit(void *halyx_mem, N_Vector *yQS0) {
  const char *fname = "HalyxQuadSensReInit";
  int flag;
  HalyxMem m = hxMemWith(halyx_mem, fname, &HalyxMemRec::hx_sensi, HX_NO_SENS, MSGHX_NO_SENSI,
                         &flag);
  if (m == nullptr) return flag;
  m = hxMemWith(m, fname, &HalyxMemRec::hx_QuadSensMallocDone, HX_NO_QUADSENS,
                MSGHX_NO_QUADSENSI, &flag);
  if (m == nullptr) return flag;
  if (yQS0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YQS0);
  if (m->hx_nst > 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_QSENS_STARTED);
  hxQuadSensReset(m, yQS0);
  hxQuadSensSetActive(m, 1);
  return HX_SUCCESS;
}

int HalyxQuadSensSStolerances(void *halyx_mem, realtype reltolQS, realtype *abstolQS) {
  const char *fname = "HalyxQuadSensSStolerances";
  int flag;
  HalyxMem m = hxQuadSensMemForTolerances(halyx_mem, fname, reltolQS, abstolQS, &flag);
  if (m == nullptr) return flag;
  // All entries are checked before anything is stored, so a rejected call leaves the earlier
  // tolerances in force.
  for (int i = 0; i < m->hx_Ns; i++)
    if (abstolQS[i] < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLQS);
  // The array is allocated on the first call and reused by later ones, which keeps its words from
  // being counted twice.
  if (!m->hx_SabstolQSMallocDone) {
    m->hx_SabstolQS = static_cast<realtype *>(std::malloc(m->hx_Ns * sizeof(realtype)));
    if (m->hx_SabstolQS == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_lrw += m->hx_Ns;
    m->hx_lrwQS += m->hx_Ns;
    m->hx_SabstolQSMallocDone = 1;
  }
  for (int i = 0; i < m->hx_Ns; i++) m->hx_SabstolQS[i] = abstolQS[i];
  m->hx_itolQS = HX_SS;
  m->hx_reltolQS = reltolQS;
  return HX_SUCCESS;
}

int HalyxQuadSensSVtolerances(void *halyx_mem, realtype reltolQS, N_Vector *abstolQS) {
  const char *fname = "HalyxQuadSensSVtolerances";
  int flag;
  HalyxMem m = hxQuadSensMemForTolerances(halyx_mem, fname, reltolQS, abstolQS, &flag);
  if (m == nullptr) return flag;
  for (int i = 0; i < m->hx_Ns; i++)
    if (N_VMin(abstolQS[i]) < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLQS);
  if (!m->hx_VabstolQSMallocDone) {
    /* Cloned from a vector of their own: the quadratures may be absent. */
    m->hx_VabstolQS = N_VCloneVectorArray(m->hx_Ns, m->hx_ftempQ);
    if (m->hx_VabstolQS == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    long int lrw1 = 0, liw1 = 0;
    if (m->hx_ftempQ->ops->nvspace != nullptr) N_VSpace(m->hx_ftempQ, &lrw1, &liw1);
    m->hx_lrw += m->hx_Ns * lrw1;
    m->hx_liw += m->hx_Ns * liw1;
    m->hx_lrwQS += m->hx_Ns * lrw1;
    m->hx_liwQS += m->hx_Ns * liw1;
    m->hx_VabstolQSMallocDone = 1;
  }
  // The values are copied, so the caller may change or release its vectors afterwards.
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(1.0, abstolQS[i], m->hx_VabstolQS[i]);
  m->hx_itolQS = HX_SV;
  m->hx_reltolQS = reltolQS;
  return HX_SUCCESS;
}

int HalyxQuadSensEEtolerances(void *halyx_mem) {
  int flag;
  HalyxMem m = hxQuadSensMem(halyx_mem, "HalyxQuadSensEEtolerances", &flag);
  if (m == nullptr) return flag;
  // No tolerances are stored: the weights come from those of the quadratures, which must therefore
  // have tolerances by the time hxQuadSensInitialSetup runs with error control on.
  m->hx_itolQS = HX_EE;
  return HX_SUCCESS;
}

int HalyxSetQuadSensErrCon(void *halyx_mem, int errconQS) {
  int flag;
  HalyxMem m = hxQuadSensMem(halyx_mem, "HalyxSetQuadSensErrCon", &flag);
  if (m == nullptr) return flag;
  m->hx_errconQS = errconQS;
  return HX_SUCCESS;
}

void HalyxQuadSensFree(void *halyx_mem) {
  if (halyx_mem == nullptr) return;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  // Makes the call harmless when nothing is allocated, which HalyxQuadSensInit relies on as it
  // calls this unconditionally.
  if (!m->hx_QuadSensMallocDone) return;
  hxQuadSensFreeVectors(m);
  hxQuadSensSetActive(m, 0);
}

/* ---- weights and the driver ---- */

}  // extern "C"

namespace {

// Fills weightQS according to the tolerance type and returns -1 if a weight cannot be formed.
// Fixed tolerances use hx_tempvQ as scratch and HX_EE uses hx_tempvQS[0], so neither may hold a
// value still needed. With no type set, weightQS is left untouched.
int hxQuadSensEwtSet(HalyxMem m, N_Vector *yQScur, N_Vector *weightQS) {
  switch (m->hx_itolQS) {
    case HX_SS:
      return hxQuadSensTolWeights(m, yQScur, weightQS, [m](int i, N_Vector v) {
        N_VScale(m->hx_reltolQS, v, v);
        N_VAddConst(v, m->hx_SabstolQS[i], v);
      });
    case HX_SV:
      return hxQuadSensTolWeights(m, yQScur, weightQS, [m](int i, N_Vector v) {
        N_VLinearSum(m->hx_reltolQS, v, 1.0, m->hx_VabstolQS[i], v);
      });
    case HX_EE:
      /* The quadratures' weights of the scaled member, rescaled. */
      for (int i = 0; i < m->hx_Ns; i++) {
        const realtype pbari = m->hx_pbar[i];
        // pbar_i yQS_i has the units of the quadrature itself, so its weight w applies. With pbar
        // = 10 and yQS = 0.3, w is formed for 3 and the stored weight is 10 w: an error e in yQS
        // then counts as (10 e) w.
        N_VScale(pbari, yQScur[i], m->hx_tempvQS[0]);
        if (hxQuadEwtSet(m, m->hx_tempvQS[0], weightQS[i]) != 0) return -1;
        N_VScale(pbari, weightQS[i], weightQS[i]);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

int hxQuadSensControlled(HalyxMem m) { return m->hx_quadr_sensi && m->hx_errconQS; }

realtype hxQuadSensNorm(HalyxMem m, N_Vector *xQS, N_Vector *wQS) {
  return hxSensNorm(m, xQS, wQS);
}

int hxQuadSensInitialSetup(HalyxMem m) {
  if (!m->hx_quadr_sensi) {
    // Clears the error control setting as well, so a family that is off cannot take part in an
    // error test.
    m->hx_errconQS = 0;
    return HX_SUCCESS;
  }
  if (m->hx_fQSDQ && !m->hx_quadr) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_QSENSI_NO_QUAD);
  // The difference quotient perturbs hx_p in place and cannot work without it.
  if (m->hx_fQSDQ && m->hx_p == nullptr) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NULL_P);
  /* Their right-hand side is handed fQ and quadrature-shaped work. */
  if (!m->hx_quadr) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_QSENSI_NEEDS_QUAD);
  // Weights serve error control only, so without it the tolerances may stay unset.
  if (!m->hx_errconQS) return HX_SUCCESS;
  if (m->hx_itolQS == 0) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NO_TOLS_QS);
  if (m->hx_itolQS == HX_EE && m->hx_itolQ == 0)
    return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NO_TOLQ);
  if (hxQuadSensEwtSet(m, m->hx_znQS[0], m->hx_ewtQS) != 0)
    return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_BAD_EWTQS);
  return HX_SUCCESS;
}

// Writes fQS at the start point into column 1 of the history, not yet multiplied by a step size.
// hx_znQ[1] is handed over as fQ at that point, so the quadratures' first derivative must be
// evaluated before this.
int hxQuadSensFirstDerivative(HalyxMem m) {
  if (!m->hx_quadr_sensi) return HX_SUCCESS;
  const int retval = hxQuadSensRhs(m, m->hx_tn, m->hx_zn[0], m->hx_znS[0], m->hx_znQ[1],
                                   m->hx_znQS[1], m->hx_tempv, m->hx_tempvQ);
  if (retval < 0) {
    hxProcessError(m, HX_QSRHSFUNC_FAIL, HX_MODULE, "Halyx", MSGHX_QSRHSFUNC_FAILED, m->hx_tn);
    return HX_QSRHSFUNC_FAIL;
  }
  // A recoverable failure also ends the start, as the initial point cannot be changed by a smaller
  // step.
  if (retval > 0) return hxFail(m, HX_FIRST_QSRHSFUNC_ERR, "Halyx", MSGHX_QSRHSFUNC_FIRST);
  return HX_SUCCESS;
}

// Returns the larger of hub_inv and the members' own bounds; a larger inverse means a smaller
// permitted first step. hx_acorQS holds the weights meanwhile, which leaves hx_ewtQS as it was.
realtype hxQuadSensUpperBoundInv(HalyxMem m, realtype hub_inv) {
  if (!hxQuadSensControlled(m)) return hub_inv;
  hxQuadSensEwtSet(m, m->hx_znQS[0], m->hx_acorQS);
  for (int i = 0; i < m->hx_Ns; i++) {
    const realtype bound =
        hxHinBoundInv(m->hx_znQS[0][i], m->hx_znQS[1][i], m->hx_acorQS[i], m->hx_tempvQS[i]);
    hub_inv = MAX(hub_inv, bound);
  }
  return hub_inv;
}

// Leaves fQS at the trial point in hx_tempvQS. When the quadratures are under error control,
// hx_tempvQ must already hold fQ there, so their part has to run first. hx_ftemp and hx_acorQ are
// lent as work space.
int hxQuadSensYddRhs(HalyxMem m, realtype hg) {
  if (!hxQuadSensControlled(m)) return HX_SUCCESS;
  const realtype t = m->hx_tn + hg;
  /* fQ at the trial point, unless the quadratures' own estimate made it. */
  if (!hxQuadControlled(m)) {
    const int qret = m->hx_fQ(t, m->hx_y, m->hx_tempvQ, m->hx_user_data);
    m->hx_nfQe++;
    if (qret < 0) return HX_QRHSFUNC_FAIL;
    if (qret > 0) return HX_QSRHS_RECOVERABLE;
  }
  const int retval = hxQuadSensRhs(m, t, m->hx_y, m->hx_yS, m->hx_tempvQ, m->hx_tempvQS,
                                   m->hx_ftemp, m->hx_acorQ);
  if (retval < 0) return HX_QSRHSFUNC_FAIL;
  if (retval > 0) return HX_QSRHS_RECOVERABLE;
  return HX_SUCCESS;
}

int hxQuadSensRefreshWeights(HalyxMem m) {
  // Without error control the weights are not computed at all, so only a controlled family can
  // fail here.
  if (!hxQuadSensControlled(m) || hxQuadSensEwtSet(m, m->hx_znQS[0], m->hx_ewtQS) == 0)
    return HX_SUCCESS;
  hxProcessError(m, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_EWTQS_NOW_BAD, m->hx_tn);
  return HX_ILL_INPUT;
}

// Takes the family through one step attempt. hx_y, hx_yS and hx_ftempQ must already hold the
// corrected state, sensitivities and fQ at hx_tn, which is why this stage comes after theirs.
int hxQuadSensStage(HalyxMem m, int *nflagPtr, realtype saved_t, int *ncfPtr, int *nefQSPtr,
                    realtype *dsmPtr) {
  /* 1. The correction from one evaluation at the corrected point. */
  const int retval = hxQuadSensRhs(m, m->hx_tn, m->hx_y, m->hx_yS, m->hx_ftempQ, m->hx_acorQS,
                                   m->hx_tempv, m->hx_tempvQ);
  *nflagPtr = (retval < 0) ? HX_QSRHSFUNC_FAIL : (retval > 0) ? HX_QSRHS_RECOVERABLE : HX_NLS_OK;
  if (retval == 0) {
    // hx_acorQS enters holding fQS and is turned into the correction in place. With h = 0.1, fQS =
    // 2, znQS[1] = 0.15 and rl1 = 0.5 it becomes 0.5 * (0.2 - 0.15) = 0.025, which is added to the
    // prediction to give yQS.
    for (int i = 0; i < m->hx_Ns; i++) {
      N_VLinearSum(m->hx_h, m->hx_acorQS[i], -1.0, m->hx_znQS[1][i], m->hx_acorQS[i]);
      N_VScale(m->hx_rl1, m->hx_acorQS[i], m->hx_acorQS[i]);
      N_VLinearSum(1.0, m->hx_znQS[0][i], 1.0, m->hx_acorQS[i], m->hx_yQS[i]);
    }
  }
  const int kflag = hxHandleNFlag(m, nflagPtr, saved_t, ncfPtr, &m->hx_ncfn);
  if (kflag == HX_STEP_REPREDICT) return HX_STEP_RETRY;
  if (kflag != HX_STEP_TO_ERROR_TEST) return kflag;
  if (!m->hx_errconQS) return HX_SUCCESS;

  /* 2. Their error test under error control. */
  m->hx_acnrmQS = hxQuadSensNorm(m, m->hx_acorQS, m->hx_ewtQS);
  realtype dsmQS = 0.0;
  const int eflag =
      hxDoErrorTest(m, nflagPtr, saved_t, m->hx_acnrmQS, nefQSPtr, &m->hx_netfQS, &dsmQS);
  // Only a passed test raises the caller's estimate, so *dsmPtr ends as the largest error among
  // the families tested so far.
  if (eflag == HX_SUCCESS) *dsmPtr = MAX(*dsmPtr, dsmQS);
  return eflag;
}

// Rebuilds column 1 as h fQS at the last accepted values. hx_tempvQ must hold fQ at that point on
// entry. HX_STEP_RETRY is the success result here, also when the family is off.
int hxQuadSensRestartOrderOne(HalyxMem m) {
  if (!m->hx_quadr_sensi) return HX_STEP_RETRY;
  const int retval = hxQuadSensRhs(m, m->hx_tn, m->hx_zn[0], m->hx_znS[0], m->hx_tempvQ,
                                   m->hx_tempvQS, m->hx_ftemp, m->hx_ftempQ);
  if (retval < 0) return HX_QSRHSFUNC_FAIL;
  // The evaluation point does not depend on the step size, so a smaller step could not cure a
  // recoverable failure.
  if (retval > 0) return HX_UNREC_QSRHSFUNC_ERR;
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(m->hx_h, m->hx_tempvQS[i], m->hx_znQS[1][i]);
  return HX_STEP_RETRY;
}

/* ---- difference quotient ---- */

int hxQuadSensRhsInternalDQ(int Ns, realtype t, N_Vector y, N_Vector *yS, N_Vector yQdot,
                            N_Vector *yQSdot, void *halyx_mem, N_Vector tmp, N_Vector tmpQ) {
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  const realtype delta = RSqrt(MAX(m->hx_reltol, m->hx_uround));
  const realtype rdelta = 1.0 / delta;
  const bool centered = m->hx_DQtype == HX_CENTERED;
  for (int i = 0; i < Ns; i++) {
    /* 1. The joint increment of the sensitivities' difference quotient. */
    const realtype pbari = m->hx_pbar[i];
    const int which = m->hx_plist[i];
    const realtype psave = m->hx_p[which];
    const realtype norms = N_VWrmsNorm(yS[i], m->hx_ewt) * pbari;
    // Limits the move of the state along yS[i]. For reltol = 1e-6, rdelta is 1000. With pbar = 2
    // and a weighted norm of yS of 50, norms is 100 and d = 2 / 1000 = 0.002; with a norm of 5000,
    // norms is 10000 and d = 0.0002, a state change of weighted norm 1.
    const realtype deltay = pbari / MAX(norms, rdelta);
    const realtype d = MIN(deltay, pbari * delta);

    /* 2. fQ along (yS[i], 1), centered or forward; p restored at once. */
    N_VLinearSum(1.0, y, d, yS[i], tmp);
    // The change reaches fQ only if the user's function reads its parameters from this same array.
    m->hx_p[which] = psave + d;
    int retval = m->hx_fQ(t, tmp, yQSdot[i], m->hx_user_data);
    if (retval == 0 && centered) {
      N_VLinearSum(1.0, y, -d, yS[i], tmp);
      m->hx_p[which] = psave - d;
      retval = m->hx_fQ(t, tmp, tmpQ, m->hx_user_data);
    }
    // Restored before the status is tested, so a failing fQ does not leave a perturbed parameter
    // behind.
    m->hx_p[which] = psave;
    if (retval != 0) return retval;
    // The centered form divides the difference by 2d: with d = 0.01 and values 3.2 and 2.8 it
    // gives 50 * 0.4 = 20. The forward form reuses yQdot as the base value and saves an
    // evaluation, so yQdot must be fQ at (t, y).
    if (centered)
      N_VLinearSum(0.5 / d, yQSdot[i], -0.5 / d, tmpQ, yQSdot[i]);
    else
      N_VLinearSum(1.0 / d, yQSdot[i], -1.0 / d, yQdot, yQSdot[i]);
    m->hx_nfQeS += centered ? 2 : 1;
  }
  return 0;
}

}  // extern "C"
