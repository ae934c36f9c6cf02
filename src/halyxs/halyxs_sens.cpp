/*
 * Forward sensitivities: activation, re-initialization, tolerances and
 * error weights, parameters and the difference-quotient choice, toggling
 * and release, and the places where the sensitivities join the driver
 * (first-call checks and evaluations, the initial-step estimate, the
 * weights before each step).
 *
 * The sensitivities form one history family (HX_FAMILY_SENS) of Ns
 * members, so that prediction, restoration, rescaling, order changes and
 * the completion of every step treat each of them like the state.
 */
#include <cstdlib>

#include "halyxs_impl.h"

namespace {

/* Five arrays of Ns vectors besides the history columns. */
constexpr int HX_SENS_WORK = 5;

/* The five arrays, in the order they are cloned. */
struct HXSensWork {
  // Each slot holds the address of a pointer field in the record, so cloning or destroying through
  // the slots changes the record itself. The struct owns nothing and can be rebuilt at will, as
  // hxSensFreeVectors does.
  N_Vector **slots[HX_SENS_WORK];
  explicit HXSensWork(HalyxMem m)
      : slots{&m->hx_yS, &m->hx_ewtS, &m->hx_acorS, &m->hx_tempvS, &m->hx_ftempS} {}
};

/* The family of Ns histories; active exactly while hx_sensi is set. */
void hxSensSetActive(HalyxMem m, int on) {
  m->hx_fam[HX_FAMILY_SENS].active = on;
  m->hx_sensi = on;
}

// Takes the pointer by reference so that the record's own field becomes null. Since free accepts
// null, this also works on arrays whose allocation failed or that were released before.
template <typename T>
void hxFreeArray(T *&a) {
  std::free(a);
  a = nullptr;
}

// Clearing hx_stgr1alloc matters as much as freeing: hxSensReset would otherwise write through
// null pointers, and HalyxSensReInit would not allocate the counters again.
void hxSensFreeStgr1(HalyxMem m) {
  hxFreeArray(m->hx_ncfS1);
  hxFreeArray(m->hx_ncfnS1);
  hxFreeArray(m->hx_nniS1);
  m->hx_stgr1alloc = 0;
}

/* The per-sensitivity counters of HX_STAGGERED1; all three or none. */
bool hxSensAllocStgr1(HalyxMem m) {
  const size_t ns = static_cast<size_t>(m->hx_Ns);
  m->hx_ncfS1 = static_cast<int *>(std::calloc(ns, sizeof(int)));
  m->hx_ncfnS1 = static_cast<long int *>(std::calloc(ns, sizeof(long int)));
  m->hx_nniS1 = static_cast<long int *>(std::calloc(ns, sizeof(long int)));
  // The calls are tested together, after all three have run; those that failed left null, so one
  // release covers every mix of success and failure.
  if (m->hx_ncfS1 == nullptr || m->hx_ncfnS1 == nullptr || m->hx_nniS1 == nullptr) {
    hxSensFreeStgr1(m);
    return false;
  }
  m->hx_stgr1alloc = 1;
  return true;
}

/* Workspace of the vectors (per column and work array) and of pbar and
 * plist. */
void hxSensAccount(HalyxMem m, int columns, long int sign) {
  // With Ns = 2 and columns = 6 there are 2 * (6 + 5) = 22 vectors, so hx_lrw moves by 22 *
  // hx_lrw1 + 2 (the 2 being pbar) and hx_liw by 22 * hx_liw1 + 2 (plist). Allocation and release
  // must pass the same column count, or the totals drift.
  const long int ns = m->hx_Ns;
  m->hx_lrw += sign * (ns * (columns + HX_SENS_WORK) * m->hx_lrw1 + ns);
  m->hx_liw += sign * (ns * (columns + HX_SENS_WORK) * m->hx_liw1 + ns);
}

/* The five work arrays, the histories with as many columns as the
 * state's (a lowered maximum order may still move the kept correction
 * down from a higher column), pbar and plist; all or nothing. */
bool hxSensAllocVectors(HalyxMem m, N_Vector tmpl) {
  const int ns = m->hx_Ns;
  const int qmax = m->hx_qmax_alloc;
  const HXSensWork work(m);
  if (!hxCloneArrays(work.slots, HX_SENS_WORK, ns, tmpl)) return false;
  HXFamily *fam = &m->hx_fam[HX_FAMILY_SENS];
  m->hx_pbar = static_cast<realtype *>(std::malloc(ns * sizeof(realtype)));
  m->hx_plist = static_cast<int *>(std::malloc(ns * sizeof(int)));
  // The || chain reaches the history family only once both plain arrays exist. As the family comes
  // last, the failure branch has just the arrays and the work vectors to give back.
  if (m->hx_pbar == nullptr || m->hx_plist == nullptr ||
      !hxMemberFamilyAlloc(fam, ns, tmpl, qmax, m->hx_acorS, m->hx_ewtS, m->hx_tempvS,
                           m->hx_znS)) {
    hxFreeArray(m->hx_pbar);
    hxFreeArray(m->hx_plist);
    hxDestroyArrays(work.slots, HX_SENS_WORK, ns);
    return false;
  }
  m->hx_sensHist = fam->hist;
  // The family keeps a pointer to hx_errconS, not its value, so a later HalyxSetSensErrCon takes
  // effect without touching the family.
  fam->errcon = &m->hx_errconS;
  fam->active = 0;
  // Remembered for the release, which must subtract the columns allocated here even if the maximum
  // order has changed since.
  m->hx_qmax_allocS = qmax;
  hxSensAccount(m, qmax + 1, 1);
  for (int i = 0; i < ns; i++) {
    N_VConst(0.0, m->hx_ewtS[i]);
    N_VConst(0.0, m->hx_acorS[i]);
    // Starts at column 1 because hxSensReset fills column 0 with the initial sensitivities.
    for (int j = 1; j <= qmax; j++) N_VConst(0.0, m->hx_znS[j][i]);
  }
  return true;
}

// Undoes hxSensAllocVectors and also drops the absolute tolerances, which the tolerance functions
// allocate separately and mark with their own flags. hx_Ns and hx_qmax_allocS must still hold the
// values used at allocation. Clearing hx_SensMallocDone at the end allows a new activation.
void hxSensFreeVectors(HalyxMem m) {
  const int ns = m->hx_Ns;
  hxSensAccount(m, m->hx_qmax_allocS + 1, -1);
  hxMemberFamilyFree(&m->hx_fam[HX_FAMILY_SENS], m->hx_znS);
  m->hx_sensHist = nullptr;
  hxDestroyArrays(HXSensWork(m).slots, HX_SENS_WORK, ns);
  hxFreeArray(m->hx_pbar);
  hxFreeArray(m->hx_plist);
  if (m->hx_VabstolSMallocDone) {
    N_VDestroyVectorArray(m->hx_VabstolS, ns);
    m->hx_VabstolS = nullptr;
    m->hx_lrw -= ns * m->hx_lrw1;
    m->hx_liw -= ns * m->hx_liw1;
    m->hx_VabstolSMallocDone = 0;
  }
  if (m->hx_SabstolSMallocDone) {
    hxFreeArray(m->hx_SabstolS);
    m->hx_lrw -= ns;
    m->hx_SabstolSMallocDone = 0;
  }
  m->hx_SensMallocDone = 0;
}

/* Loads the initial sensitivities and clears the counters. */
void hxSensReset(HalyxMem m, N_Vector *yS0) {
  // Scaling by 1.0 copies the contents, so the caller's vectors are not kept. Only column 0 is
  // loaded.
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(1.0, yS0[i], m->hx_znS[0][i]);
  m->hx_nfSe = m->hx_nfeS = 0;
  m->hx_ncfnS = m->hx_netfS = m->hx_nniS = m->hx_nsetupsS = 0;
  if (m->hx_stgr1alloc) {
    for (int i = 0; i < m->hx_Ns; i++) m->hx_ncfnS1[i] = m->hx_nniS1[i] = 0;
  }
}

int hxSensCheckIsm(HalyxMem m, const char *fname, int ism, bool allsens) {
  // With a function for all sensitivities at once, hxSensInstallRhs leaves hx_fS1 null, so a
  // method that treats them one by one would have nothing to call. The range test below relies on
  // HX_STAGGERED lying between HX_SIMULTANEOUS and HX_STAGGERED1.
  if (allsens && ism == HX_STAGGERED1) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ISM_IFS);
  const int highest = allsens ? HX_STAGGERED : HX_STAGGERED1;
  if (ism < HX_SIMULTANEOUS || ism > highest) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ISM);
  return HX_SUCCESS;
}

/* The right-hand side of an activation: the user's, or the difference
 * quotient with the record as its data. */
void hxSensInstallRhs(HalyxMem m, HXSensRhsFn fS, HXSensRhs1Fn fS1, bool allsens) {
  // hx_ifS is what hxSensRhsWrapper tests to choose between the two functions, so it must agree
  // with the pointer set below; the other pointer is null.
  m->hx_ifS = allsens ? HX_ALLSENS : HX_ONESENS;
  const bool dq = allsens ? fS == nullptr : fS1 == nullptr;
  m->hx_fSDQ = dq;
  m->hx_fS_data = dq ? static_cast<void *>(m) : m->hx_user_data;
  if (allsens) {
    m->hx_fS = dq ? hxSensRhsInternalDQ : fS;
    m->hx_fS1 = nullptr;
  } else {
    m->hx_fS = nullptr;
    m->hx_fS1 = dq ? hxSensRhs1InternalDQ : fS1;
  }
}

// Common body of both activations. Every failure returns before hx_SensMallocDone is set, so the
// caller may correct the input and call again. After a success, a second call is refused until
// HalyxSensFree, which also keeps hx_Ns from changing under arrays sized by it.
int hxSensInit(void *halyx_mem, const char *fname, int Ns, int ism, HXSensRhsFn fS,
               HXSensRhs1Fn fS1, N_Vector *yS0, bool allsens) {
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) return HX_MEM_NULL;
  if (m->hx_SensMallocDone) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_SENSINIT_2);
  if (Ns <= 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_NS);
  m->hx_Ns = Ns;
  const int iflag = hxSensCheckIsm(m, fname, ism, allsens);
  if (iflag != HX_SUCCESS) return iflag;
  m->hx_ism = ism;
  if (yS0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YS0);
  /* The histories are loaded by the first step; set up later, they would
   * start from columns that no step has filled. */
  if (m->hx_nst > 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_SENS_STARTED);
  hxSensInstallRhs(m, fS, fS1, allsens);

  m->hx_stgr1alloc = 0;
  if (ism == HX_STAGGERED1 && !hxSensAllocStgr1(m))
    return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
  // yS0[0] is the template for all the clones, so the other initial vectors must have the same
  // shape.
  if (!hxSensAllocVectors(m, yS0[0])) {
    hxSensFreeStgr1(m);
    return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
  }
  hxSensReset(m, yS0);
  // By default sensitivity i belongs to parameter i with scale 1; HalyxSetSensParams replaces
  // both.
  for (int i = 0; i < Ns; i++) {
    m->hx_plist[i] = i;
    m->hx_pbar[i] = 1.0;
  }
  m->hx_SensMallocDone = 1;
  hxSensSetActive(m, 1);
  return HX_SUCCESS;
}

/* The record of a handle whose sensitivities are allocated (ready:
 * hx_SensMallocDone) or integrated (hx_sensi). */
HalyxMem hxSensMemFor(void *halyx_mem, const char *fname, int HalyxMemRec::*ready, int *flag) {
  return hxMemWith(halyx_mem, fname, ready, HX_NO_SENS, MSGHX_NO_SENSI, flag);
}

/* The tolerance functions share the checks of the record, reltolS and
 * the presence of abstolS. */
HalyxMem hxSensMemForTolerances(void *halyx_mem, const char *fname, realtype reltolS,
                                const void *abstolS, int *flag) {
  HalyxMem m = hxSensMemFor(halyx_mem, fname, &HalyxMemRec::hx_SensMallocDone, flag);
  if (m == nullptr) return nullptr;
  if (reltolS < 0.0) *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_RELTOLS);
  else if (abstolS == nullptr) *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_ABSTOLS);
  // A null result means *flag holds the code to return. A usable record needs *flag to have been
  // left at HX_SUCCESS by hxSensMemFor and by both checks above.
  return (*flag == HX_SUCCESS) ? m : nullptr;
}

/* weight = 1 / (reltolS |yS| + abstol), abstol added by addAbstol into
 * hx_tempv; -1 when a denominator is not positive. */
template <typename AddAbstol>
int hxSensTolWeights(HalyxMem m, N_Vector *yScur, N_Vector *weightS, AddAbstol addAbstol) {
  for (int i = 0; i < m->hx_Ns; i++) {
    N_VAbs(yScur[i], m->hx_tempv);
    addAbstol(i, m->hx_tempv);
    // Tested before inverting, so a zero component with a zero absolute tolerance gives -1 rather
    // than a division by zero. For yS = -2, reltolS = 1e-4 and abstol = 1e-6 the denominator is
    // 2.01e-4 and the weight about 4975. On failure, weights of earlier members are already
    // overwritten.
    if (N_VMin(m->hx_tempv) <= 0.0) return -1;
    N_VInv(m->hx_tempv, weightS[i]);
  }
  return 0;
}

}  // namespace

extern "C" {

void hxSensSetDefaults(HalyxMem m) {
  m->hx_fS = hxSensRhsInternalDQ;
  m->hx_fS1 = hxSensRhs1InternalDQ;
  m->hx_fSDQ = 1;
  m->hx_ifS = HX_ONESENS;
  m->hx_DQtype = HX_CENTERED;
  // Zero makes hxSensRhs1InternalDQ perturb y and p together in every case.
  m->hx_DQrhomax = 0.0;
  m->hx_maxcorS = HX_MAXCOR_DEFAULT;
  m->hx_qmax_allocS = m->hx_qmax;
  m->hx_qmax_allocQS = m->hx_qmax;
  m->hx_fQSDQ = 1;
}

int HalyxSensInit(void *halyx_mem, int Ns, int ism, HXSensRhsFn fS, N_Vector *yS0) {
  return hxSensInit(halyx_mem, "HalyxSensInit", Ns, ism, fS, nullptr, yS0, true);
}

int HalyxSensInit1(void *halyx_mem, int Ns, int ism, HXSensRhs1Fn fS1, N_Vector *yS0) {
  return hxSensInit(halyx_mem, "HalyxSensInit1", Ns, ism, nullptr, fS1, yS0, false);
}

// Restarts with the existing Ns, right-hand side, tolerances and parameter data; only the method
// and the initial values are new. It also switches sensitivities back on after HalyxSensToggleOff,
// but not the quadrature sensitivities.
int HalyxSensReInit(void *halyx_mem, int ism, N_Vector *yS0) {
  const char *fname = "HalyxSensReInit";
  int flag;
  HalyxMem m = hxSensMemFor(halyx_mem, fname, &HalyxMemRec::hx_SensMallocDone, &flag);
  if (m == nullptr) return flag;
  const int iflag = hxSensCheckIsm(m, fname, ism, m->hx_ifS == HX_ALLSENS);
  if (iflag != HX_SUCCESS) return iflag;
  m->hx_ism = ism;
  if (yS0 == nullptr) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_YS0);
  if (m->hx_nst > 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_SENS_STARTED);
  // The counters are missing if no earlier activation used HX_STAGGERED1. Once allocated they
  // stay, even if a later call picks another method.
  if (ism == HX_STAGGERED1 && !m->hx_stgr1alloc && !hxSensAllocStgr1(m))
    return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
  hxSensReset(m, yS0);
  hxSensSetActive(m, 1);
  return HX_SUCCESS;
}

int HalyxSensSStolerances(void *halyx_mem, realtype reltolS, realtype *abstolS) {
  const char *fname = "HalyxSensSStolerances";
  int flag;
  HalyxMem m = hxSensMemForTolerances(halyx_mem, fname, reltolS, abstolS, &flag);
  if (m == nullptr) return flag;
  // All entries are checked before anything is stored, so a refused call leaves the previous
  // tolerances in force.
  for (int i = 0; i < m->hx_Ns; i++)
    if (abstolS[i] < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLS);
  if (!m->hx_SabstolSMallocDone) {
    m->hx_SabstolS = static_cast<realtype *>(std::malloc(m->hx_Ns * sizeof(realtype)));
    if (m->hx_SabstolS == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_lrw += m->hx_Ns;
    m->hx_SabstolSMallocDone = 1;
  }
  for (int i = 0; i < m->hx_Ns; i++) m->hx_SabstolS[i] = abstolS[i];
  m->hx_itolS = HX_SS;
  m->hx_reltolS = reltolS;
  return HX_SUCCESS;
}

int HalyxSensSVtolerances(void *halyx_mem, realtype reltolS, N_Vector *abstolS) {
  const char *fname = "HalyxSensSVtolerances";
  int flag;
  HalyxMem m = hxSensMemForTolerances(halyx_mem, fname, reltolS, abstolS, &flag);
  if (m == nullptr) return flag;
  // Zero entries pass here; whether the whole denominator is positive is decided by
  // hxSensTolWeights, once the sensitivities are known.
  for (int i = 0; i < m->hx_Ns; i++)
    if (N_VMin(abstolS[i]) < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOLS);
  if (!m->hx_VabstolSMallocDone) {
    m->hx_VabstolS = N_VCloneVectorArray(m->hx_Ns, m->hx_tempv);
    if (m->hx_VabstolS == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_lrw += m->hx_Ns * m->hx_lrw1;
    m->hx_liw += m->hx_Ns * m->hx_liw1;
    m->hx_VabstolSMallocDone = 1;
  }
  for (int i = 0; i < m->hx_Ns; i++) N_VScale(1.0, abstolS[i], m->hx_VabstolS[i]);
  m->hx_itolS = HX_SV;
  m->hx_reltolS = reltolS;
  return HX_SUCCESS;
}

int HalyxSensEEtolerances(void *halyx_mem) {
  int flag;
  HalyxMem m =
      hxSensMemFor(halyx_mem, "HalyxSensEEtolerances", &HalyxMemRec::hx_SensMallocDone, &flag);
  if (m == nullptr) return flag;
  // No tolerances are stored: hxSensEwtSet derives the weights from the state's weight function
  // and pbar.
  m->hx_itolS = HX_EE;
  return HX_SUCCESS;
}

int HalyxSetSensParams(void *halyx_mem, realtype *p, realtype *pbar, int *plist) {
  const char *fname = "HalyxSetSensParams";
  int flag;
  HalyxMem m = hxSensMemFor(halyx_mem, fname, &HalyxMemRec::hx_SensMallocDone, &flag);
  if (m == nullptr) return flag;
  // Only the pointer is kept. The array must outlive its use here, and f must read its parameters
  // from it, since the difference quotient perturbs p[plist[i]] in place and then restores it.
  m->hx_p = p;
  for (int i = 0; i < m->hx_Ns; i++) {
    // A zero scale would make the parameter increment pbar * delta zero, and the quotient divides
    // by it. The sign is irrelevant: -50 is stored as 50.
    if (pbar != nullptr && pbar[i] == 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_PBAR);
    m->hx_pbar[i] = (pbar == nullptr) ? 1.0 : RAbs(pbar[i]);
  }
  for (int i = 0; i < m->hx_Ns; i++) {
    if (plist != nullptr && plist[i] < 0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_PLIST);
    m->hx_plist[i] = (plist == nullptr) ? i : plist[i];
  }
  return HX_SUCCESS;
}

int HalyxSetSensDQMethod(void *halyx_mem, int DQtype, realtype DQrhomax) {
  const char *fname = "HalyxSetSensDQMethod";
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) return HX_MEM_NULL;
  if (DQtype != HX_CENTERED && DQtype != HX_FORWARD)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_DQTYPE);
  if (DQrhomax < 0.0) return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_DQRHO);
  m->hx_DQtype = DQtype;
  // The threshold applies to MAX(r, 1/r), with r the ratio of the y and p increments. Increments
  // of 1e-5 and 1e-3 give 100, so a threshold of 10 perturbs separately and 1000 jointly. As that
  // maximum is at least 1, a positive value below 1 means separate.
  m->hx_DQrhomax = DQrhomax;
  return HX_SUCCESS;
}

int HalyxSetSensErrCon(void *halyx_mem, int errconS) {
  HalyxMem m = hxMemOrReport(halyx_mem, "HalyxSetSensErrCon");
  if (m == nullptr) return HX_MEM_NULL;
  m->hx_errconS = errconS;
  return HX_SUCCESS;
}

int HalyxSetSensMaxNonlinIters(void *halyx_mem, int maxcorS) {
  HalyxMem m = hxMemOrReport(halyx_mem, "HalyxSetSensMaxNonlinIters");
  if (m == nullptr) return HX_MEM_NULL;
  m->hx_maxcorS = maxcorS;
  return HX_SUCCESS;
}

// Keeps all memory and hx_SensMallocDone, so HalyxSensReInit can resume without a new activation.
// Quadrature sensitivities go off too, since they depend on these.
int HalyxSensToggleOff(void *halyx_mem) {
  HalyxMem m = hxMemOrReport(halyx_mem, "HalyxSensToggleOff");
  if (m == nullptr) return HX_MEM_NULL;
  hxSensSetActive(m, 0);
  hxQuadSensSetActive(m, 0);
  return HX_SUCCESS;
}

void HalyxSensFree(void *halyx_mem) {
  if (halyx_mem == nullptr) return;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (!m->hx_SensMallocDone) return;
  /* The quadrature sensitivities are built on these Ns members and could
   * not run without them. */
  HalyxQuadSensFree(m);
  if (m->hx_stgr1alloc) hxSensFreeStgr1(m);
  // Must come after the calls above and while hx_Ns is intact, because the sizes of the release
  // are computed from it.
  hxSensFreeVectors(m);
  hxSensSetActive(m, 0);
}

/* ---- weights, and the driver ---- */

int hxSensEwtSet(HalyxMem m, N_Vector *yScur, N_Vector *weightS) {
  switch (m->hx_itolS) {
    case HX_SS:
      return hxSensTolWeights(m, yScur, weightS, [m](int i, N_Vector v) {
        N_VScale(m->hx_reltolS, v, v);
        N_VAddConst(v, m->hx_SabstolS[i], v);
      });
    case HX_SV:
      return hxSensTolWeights(m, yScur, weightS, [m](int i, N_Vector v) {
        N_VLinearSum(m->hx_reltolS, v, 1.0, m->hx_VabstolS[i], v);
      });
    case HX_EE:
      /* The state's weights of the scaled sensitivity, rescaled. */
      for (int i = 0; i < m->hx_Ns; i++) {
        // The user's scale enters twice. With pbar = 10, yS = 0.2 and a state weight of 1 / (1e-4
        // |y| + 1e-6), the scaled value 2 gives about 4975, and multiplying by 10 gives 49751,
        // which is 1 / (1e-4 * 0.2 + 1e-6 / 10). Overwrites hx_tempvS[0].
        const realtype pbari = m->hx_pbar[i];
        N_VScale(pbari, yScur[i], m->hx_tempvS[0]);
        if (m->hx_efun(m->hx_tempvS[0], weightS[i], hxEwtData(m)) != 0) return -1;
        N_VScale(pbari, weightS[i], weightS[i]);
      }
      return 0;
    default:
      return 0;
  }
}

// The largest member norm, not an average, so one badly resolved sensitivity cannot hide behind
// the others: 0.3, 1.2 and 0.8 give 1.2.
realtype hxSensNorm(HalyxMem m, N_Vector *xS, N_Vector *wS) {
  realtype nrm = 0.0;
  for (int i = 0; i < m->hx_Ns; i++) {
    const realtype nrm_i = N_VWrmsNorm(xS[i], wS[i]);
    nrm = MAX(nrm, nrm_i);
  }
  return nrm;
}

realtype hxSensUpdateNorm(HalyxMem m, realtype old_nrm, N_Vector *xS, N_Vector *wS) {
  const realtype nrm = hxSensNorm(m, xS, wS);
  return MAX(old_nrm, nrm);
}

int hxSensControlled(HalyxMem m) { return m->hx_sensi && m->hx_errconS; }

int hxSensInitialSetup(HalyxMem m) {
  if (!m->hx_sensi) return HX_SUCCESS;
  if (m->hx_itolS == 0) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NO_TOLS_S);
  // The difference quotient reads and writes hx_p, so it cannot run without the parameter array; a
  // user function does not need it.
  if (m->hx_fSDQ && m->hx_p == nullptr) return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_NULL_P);
  if (hxSensEwtSet(m, m->hx_znS[0], m->hx_ewtS) != 0)
    return hxFail(m, HX_ILL_INPUT, "Halyx", MSGHX_BAD_EWTS);
  return HX_SUCCESS;
}

int hxSensFirstDerivative(HalyxMem m) {
  if (!m->hx_sensi) return HX_SUCCESS;
  // Passes zn[1] as the state's derivative and writes to znS[1], so zn[1] must already hold f at
  // hx_tn and not yet be scaled by the step size.
  const int retval = hxSensRhsWrapper(m, m->hx_tn, m->hx_zn[0], m->hx_zn[1], m->hx_znS[0],
                                      m->hx_znS[1], m->hx_tempv, m->hx_ftemp);
  if (retval < 0) {
    hxProcessError(m, HX_SRHSFUNC_FAIL, HX_MODULE, "Halyx", MSGHX_SRHSFUNC_FAILED, m->hx_tn);
    return HX_SRHSFUNC_FAIL;
  }
  if (retval > 0) return hxFail(m, HX_FIRST_SRHSFUNC_ERR, "Halyx", MSGHX_SRHSFUNC_FIRST);
  return HX_SUCCESS;
}

realtype hxSensUpperBoundInv(HalyxMem m, realtype hub_inv) {
  if (!hxSensControlled(m)) return hub_inv;
  // hx_acorS is borrowed for the weights and hx_tempvS[i] as work space. The bound is an inverse
  // step, so taking the maximum lets the most restrictive member limit the step.
  hxSensEwtSet(m, m->hx_znS[0], m->hx_acorS);
  for (int i = 0; i < m->hx_Ns; i++) {
    const realtype bound =
        hxHinBoundInv(m->hx_znS[0][i], m->hx_znS[1][i], m->hx_acorS[i], m->hx_tempvS[i]);
    hub_inv = MAX(hub_inv, bound);
  }
  return hub_inv;
}

int hxSensYddRhs(HalyxMem m, realtype hg) {
  /* The quadrature sensitivities need the sensitivities at the trial
   * point even when these are not under error control. */
  if (!m->hx_sensi || (!m->hx_errconS && !hxQuadSensControlled(m))) return HX_SUCCESS;
  // An Euler step of length hg for each sensitivity. The evaluation below takes the state at the
  // same point from hx_y and its derivative from hx_tempv, so the caller must have filled both;
  // the results land in hx_tempvS.
  for (int i = 0; i < m->hx_Ns; i++)
    N_VLinearSum(1.0, m->hx_znS[0][i], hg, m->hx_znS[1][i], m->hx_yS[i]);
  if (!m->hx_errconS) return HX_SUCCESS;
  const int retval = hxSensRhsWrapper(m, m->hx_tn + hg, m->hx_y, m->hx_tempv, m->hx_yS,
                                      m->hx_tempvS, m->hx_ftemp, m->hx_acor);
  if (retval < 0) return HX_SRHSFUNC_FAIL;
  if (retval > 0) return HX_SRHS_RECOVERABLE;
  return HX_SUCCESS;
}

int hxSensRefreshWeights(HalyxMem m) {
  // The && order matters less than the ||: with sensitivities off, the weights are not computed at
  // all, and their arrays may not exist.
  if (!m->hx_sensi || hxSensEwtSet(m, m->hx_znS[0], m->hx_ewtS) == 0) return HX_SUCCESS;
  hxProcessError(m, HX_ILL_INPUT, HX_MODULE, "Halyx", MSGHX_EWTS_NOW_BAD, m->hx_tn);
  return HX_ILL_INPUT;
}

void hxSensSumStgr1(HalyxMem m) {
  if (!m->hx_sensi || m->hx_ism != HX_STAGGERED1) return;
  // The totals are rebuilt from zero, so repeated calls do not count twice: members with 4 and 6
  // iterations give 10 each time. For other methods the function returns early and leaves the
  // totals alone.
  m->hx_nniS = m->hx_ncfnS = 0;
  for (int i = 0; i < m->hx_Ns; i++) {
    m->hx_nniS += m->hx_nniS1[i];
    m->hx_ncfnS += m->hx_ncfnS1[i];
  }
}

}  // extern "C"
