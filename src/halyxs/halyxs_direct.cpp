/*
 * What the dense and band direct solvers share: attaching a solver record
 * to the integrator, the decision to reuse a saved Jacobian, the init,
 * setup (M = I - gamma J, LU-factored) and solve slots, the scale of the
 * difference-quotient increments, the optional inputs and outputs and the
 * names of the return codes. The dense and band specifics are reached
 * through the record's kind (halyxs_dense.cpp, halyxs_band.cpp).
 */
#include <cstdlib>
#include <cstring>

#include "halyxs_direct_impl.h"
#include "quandris/quandris_direct.h"

namespace {

constexpr realtype MIN_INC_MULT = 1000.0; /* minimum-increment multiplier */

/* The integrator and its direct solver record for a Set or Get function;
 * NULL after reporting when either is missing (or the attached solver is
 * not a direct one). */
HXDlsMem hxDlsMemFor(void *halyx_mem, const char *module, const char *fname, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDLS_MEM_NULL, module, fname, MSGD_HXMEM_NULL);
    *flag = HXDLS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  /* Another kind of solver's memory is not ours to read. */
  const bool direct = m->hx_lskind == HX_LS_DENSE || m->hx_lskind == HX_LS_BAND;
  if (m->hx_lmem == nullptr || !direct) {
    hxProcessError(m, HXDLS_LMEM_NULL, module, fname, MSGD_LMEM_NULL);
    *flag = HXDLS_LMEM_NULL;
    return nullptr;
  }
  *flag = HXDLS_SUCCESS;
  return static_cast<HXDlsMem>(m->hx_lmem);
}

/* Saved Jacobian too old, never made, or blamed for a convergence
 * failure that a change of gamma does not explain. */
bool hxDlsJacIsBad(HalyxMem m, HXDlsMem d, int convfail) {
  if (m->hx_nst == 0 || m->hx_nst > d->d_nstlj + HXDLS_MSBJ) return true;
  if (convfail == HX_CONVFAIL_OTHER) return true;
  if (convfail == HX_CONVFAIL_BAD_J) {
    /* A ratio that is not a number (a step size that overflowed) explains
     * nothing either; reusing J then would retry the same failure forever. */
    const realtype dgamma = RAbs(m->hx_gamma / m->hx_gammap - 1.0);
    return !(dgamma >= HXDLS_DGMAX);
  }
  return false;
}

void hxDlsRelease(HXDlsMem d) {
  if (d == nullptr) return;
  DestroyMat(d->d_M);
  DestroyMat(d->d_savedJ);
  DestroyArray(d->d_lpivots);
  std::free(d);
}

/* ---- the slots ---- */

int hxDlsInit(HalyxMem m) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  d->d_nje = 0;
  d->d_nfeDQ = 0;
  d->d_nstlj = 0;
  d->d_last_flag = HXDLS_SUCCESS;
  return 0;
}

int hxDlsSetup(HalyxMem m, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
               N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  const HXDlsKind *kind = d->d_kind;

  if (!hxDlsJacIsBad(m, d, convfail)) {
    /* Step 1a: reuse the saved Jacobian. */
    *jcurPtr = 0;
    kind->copy(d, d->d_savedJ, d->d_M);
  } else {
    /* Step 1b: evaluate J into M and keep a copy. */
    d->d_nje++;
    d->d_nstlj = m->hx_nst;
    *jcurPtr = 1;
    SetToZero(d->d_M);
    const int retval = kind->jac(m, d, m->hx_tn, ypred, fpred, vtemp1, vtemp2, vtemp3);
    if (retval < 0) {
      hxProcessError(m, HXDLS_JACFUNC_UNRECVR, kind->module, kind->setupName,
                     MSGD_JACFUNC_FAILED);
      d->d_last_flag = HXDLS_JACFUNC_UNRECVR;
      return -1;
    }
    if (retval > 0) {
      d->d_last_flag = HXDLS_JACFUNC_RECVR;
      return 1;
    }
    kind->copy(d, d->d_M, d->d_savedJ);
  }

  /* Step 2: M = I - gamma J and its LU factors; a zero pivot is a
   * recoverable failure that a smaller step may cure. */
  kind->scale(-m->hx_gamma, d->d_M);
  AddIdentity(d->d_M);
  const long int ier = kind->factor(d->d_M, d->d_lpivots);
  d->d_last_flag = ier;
  return (ier > 0) ? 1 : 0;
}

/* weight, ycur and fcur are not needed by a direct solve. */
int hxDlsSolve(HalyxMem m, N_Vector b, N_Vector weight, N_Vector ycur, N_Vector fcur) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  d->d_kind->solve(d->d_M, d->d_lpivots, N_VGetArrayPointer(b));

  /* M was built with an older gamma; for BDF this factor brings the
   * correction closer to that of the current one. */
  if (m->hx_lmm == HX_BDF && m->hx_gamrat != 1.0)
    N_VScale(2.0 / (1.0 + m->hx_gamrat), b, b);

  d->d_last_flag = HXDLS_SUCCESS;
  return 0;
}

/* hxDetachLinearSolver clears hx_lmem afterwards. */
void hxDlsFree(HalyxMem m) { hxDlsRelease(static_cast<HXDlsMem>(m->hx_lmem)); }

const char *const hxDlsFlagNames[] = {"HXDLS_SUCCESS",  "HXDLS_MEM_NULL",
                                      "HXDLS_LMEM_NULL", "HXDLS_ILL_INPUT",
                                      "HXDLS_MEM_FAIL", "HXDLS_JACFUNC_UNRECVR",
                                      "HXDLS_JACFUNC_RECVR"};
constexpr long int HXDLS_NAME_LEN = 30; /* holds the longest name */

}  // namespace

extern "C" {

/* ---- attachment ---- */

HXDlsMem hxDlsAttachBegin(void *halyx_mem, const HXDlsKind *kind, long int N, int needSetArray,
                          const char *fname, int *flag) {
  const char *module = kind->module;
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDLS_MEM_NULL, module, fname, MSGD_HXMEM_NULL);
    *flag = HXDLS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* The solve works on the vectors' arrays; the dense difference quotient
   * also lends a column of J to a vector. Without HalyxInit there is no
   * template vector at all. */
  const N_Vector tmpl = m->hx_tempv;
  const bool opsOk = tmpl != nullptr && tmpl->ops->nvgetarraypointer != nullptr &&
                     (!needSetArray || tmpl->ops->nvsetarraypointer != nullptr);
  if (!opsOk) {
    hxProcessError(m, HXDLS_ILL_INPUT, module, fname, MSGD_BAD_NVECTOR);
    *flag = HXDLS_ILL_INPUT;
    return nullptr;
  }

  hxDetachLinearSolver(m);

  HXDlsMem d = static_cast<HXDlsMem>(std::calloc(1, sizeof(struct HXDlsMemRec)));
  if (d == nullptr) {
    hxProcessError(m, HXDLS_MEM_FAIL, module, fname, "%s", MSGD_MEM_FAIL);
    *flag = HXDLS_MEM_FAIL;
    return nullptr;
  }
  d->d_type = kind->type;
  d->d_kind = kind;
  d->d_n = N;
  d->d_jacDQ = 1;
  d->d_last_flag = HXDLS_SUCCESS;
  *flag = HXDLS_SUCCESS;
  return d;
}

int hxDlsAttachEnd(HalyxMem m, HXDlsMem d, const char *fname) {
  d->d_kind->allocate(d);
  if (d->d_M == nullptr || d->d_savedJ == nullptr || d->d_lpivots == nullptr)
    return hxDlsAttachFail(m, d, HXDLS_MEM_FAIL, fname, MSGD_MEM_FAIL);
  const HXLinSolSlots slots = {d->d_kind->lskind, hxDlsInit, hxDlsSetup, hxDlsSolve, hxDlsFree};
  hxAttachLinearSolver(m, &slots, d);
  return HXDLS_SUCCESS;
}

int hxDlsAttachFail(HalyxMem m, HXDlsMem d, int code, const char *fname, const char *msg) {
  hxProcessError(m, code, d->d_kind->module, fname, "%s", msg);
  hxDlsRelease(d);
  /* The previous solver was released by hxDlsAttachBegin; none is left,
   * so that the driver reports a missing solver. */
  return code;
}

/* ---- difference-quotient increments ---- */

HXDqScale hxDqScale(HalyxMem m, long int N, N_Vector fy) {
  HXDqScale s;
  s.srur = RSqrt(m->hx_uround);
  const realtype fnorm = N_VWrmsNorm(fy, m->hx_ewt);
  s.minInc = (fnorm != 0.0)
                 ? (MIN_INC_MULT * RAbs(m->hx_h) * m->hx_uround * static_cast<realtype>(N) * fnorm)
                 : 1.0;
  return s;
}

realtype hxDqIncrement(const HXDqScale *s, realtype yj, realtype ewtj) {
  const realtype relative = s->srur * RAbs(yj);
  const realtype floor = s->minInc / ewtj;
  return (relative > floor) ? relative : floor;
}

/* ---- optional inputs ---- */

int HXDlsSetDenseJacFn(void *halyx_mem, HXDlsDenseJacFn jac) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_SET_MODULE, "HXDlsSetDenseJacFn", &flag);
  if (d == nullptr) return flag;
  d->d_jacDQ = (jac == nullptr);
  d->d_djac = jac;
  return HXDLS_SUCCESS;
}

int HXDlsSetBandJacFn(void *halyx_mem, HXDlsBandJacFn jac) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_SET_MODULE, "HXDlsSetBandJacFn", &flag);
  if (d == nullptr) return flag;
  d->d_jacDQ = (jac == nullptr);
  d->d_bjac = jac;
  return HXDLS_SUCCESS;
}

/* ---- optional outputs ---- */

int HXDlsGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetWorkSpace", &flag);
  if (d == nullptr) return flag;
  d->d_kind->workspace(d, lenrwLS, leniwLS);
  return HXDLS_SUCCESS;
}

int HXDlsGetNumJacEvals(void *halyx_mem, long int *njevals) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetNumJacEvals", &flag);
  if (d == nullptr) return flag;
  *njevals = d->d_nje;
  return HXDLS_SUCCESS;
}

int HXDlsGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetNumRhsEvals", &flag);
  if (d == nullptr) return flag;
  *nfevalsLS = d->d_nfeDQ;
  return HXDLS_SUCCESS;
}

int HXDlsGetLastFlag(void *halyx_mem, long int *flag) {
  int result;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetLastFlag", &result);
  if (d == nullptr) return result;
  *flag = d->d_last_flag;
  return HXDLS_SUCCESS;
}

char *HXDlsGetReturnFlagName(long int flag) {
  char *name = static_cast<char *>(std::malloc(HXDLS_NAME_LEN));
  if (name == nullptr) return nullptr;
  const long int count = static_cast<long int>(sizeof hxDlsFlagNames / sizeof *hxDlsFlagNames);
  const char *text = (flag <= 0 && flag > -count) ? hxDlsFlagNames[-flag] : "NONE";
  std::strncpy(name, text, HXDLS_NAME_LEN - 1);
  name[HXDLS_NAME_LEN - 1] = '\0';
  return name;
}

}  // extern "C"
