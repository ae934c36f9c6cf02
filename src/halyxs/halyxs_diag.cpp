/*
 * The diagonal approximate-Jacobian solver: J is replaced by the diagonal
 * estimated from one right-hand side call at a state perturbed along the
 * predicted correction, M = I - gamma J is then diagonal and kept as the
 * vector of its inverse entries. A change of gamma between setups is
 * absorbed by rescaling that vector, without a new rhs call.
 */
#include <cstdlib>
#include <cstring>

#include "halyxs_diag_impl.h"

namespace {

/* The perturbation is this fraction of the predicted correction. */
constexpr realtype FRACT = 0.1;

/* The record of an attached diagonal solver, or NULL after reporting
 * (no integrator memory, or another kind of solver attached). */
HXDiagMem hxDiagMemFor(void *halyx_mem, const char *fname, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDIAG_MEM_NULL, HXDIAG_MODULE, fname, MSGDG_HXMEM_NULL);
    *flag = HXDIAG_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  /* Another kind of solver's memory is not ours to read. */
  if (m->hx_lmem == nullptr || m->hx_lskind != HX_LS_DIAG) {
    hxProcessError(m, HXDIAG_LMEM_NULL, HXDIAG_MODULE, fname, MSGDG_LMEM_NULL);
    *flag = HXDIAG_LMEM_NULL;
    return nullptr;
  }
  *flag = HXDIAG_SUCCESS;
  return static_cast<HXDiagMem>(m->hx_lmem);
}

/* The template vector exists (HalyxInit has run) and offers the two
 * operations beyond the basic ones that the setup needs. */
bool hxDiagVectorsUsable(HalyxMem m) {
  const N_Vector tmpl = m->hx_tempv;
  return tmpl != nullptr && tmpl->ops->nvcompare != nullptr && tmpl->ops->nvinvtest != nullptr;
}

void hxDiagRelease(HXDiagMem d) {
  if (d == nullptr) return;
  N_VDestroy(d->di_M);
  N_VDestroy(d->di_bit);
  N_VDestroy(d->di_bitcomp);
  std::free(d);
}

/* A record with its three vectors cloned from tmpl, or NULL with nothing
 * kept. */
HXDiagMem hxDiagAlloc(N_Vector tmpl) {
  HXDiagMem d = static_cast<HXDiagMem>(std::calloc(1, sizeof(struct HXDiagMemRec)));
  if (d == nullptr) return nullptr;
  d->di_M = N_VClone(tmpl);
  if (d->di_M != nullptr) d->di_bit = N_VClone(tmpl);
  if (d->di_bit != nullptr) d->di_bitcomp = N_VClone(tmpl);
  if (d->di_bitcomp == nullptr) {
    hxDiagRelease(d);
    return nullptr;
  }
  d->di_last_flag = HXDIAG_SUCCESS;
  return d;
}

/* The one place that hands the slots to the integrator. */
void hxDiagAttachSlots(HalyxMem m, HXDiagMem d) {
  const HXLinSolSlots slots = {HX_LS_DIAG, HXDiagInit, HXDiagSetup, HXDiagSolve, HXDiagFree};
  hxAttachLinearSolver(m, &slots, d);
}

/* di_M holds 1 / (1 - gamma_old J_ii); make it 1 / (1 - gamma_new J_ii).
 * false when an entry of the new M is zero. */
bool hxDiagRescale(HXDiagMem d, realtype gamma_new) {
  N_VInv(d->di_M, d->di_M);
  N_VAddConst(d->di_M, -1.0, d->di_M);
  N_VScale(gamma_new / d->di_gammasv, d->di_M, d->di_M);
  N_VAddConst(d->di_M, 1.0, d->di_M);
  return N_VInvTest(d->di_M, d->di_M) != 0;
}

const struct {
  long int code;
  const char *name;
} HXDIAG_FLAG_NAMES[] = {
    {HXDIAG_SUCCESS, "HXDIAG_SUCCESS"},
    {HXDIAG_MEM_NULL, "HXDIAG_MEM_NULL"},
    {HXDIAG_LMEM_NULL, "HXDIAG_LMEM_NULL"},
    {HXDIAG_ILL_INPUT, "HXDIAG_ILL_INPUT"},
    {HXDIAG_MEM_FAIL, "HXDIAG_MEM_FAIL"},
    {HXDIAG_INV_FAIL, "HXDIAG_INV_FAIL"},
    {HXDIAG_RHSFUNC_UNRECVR, "HXDIAG_RHSFUNC_UNRECVR"},
    {HXDIAG_RHSFUNC_RECVR, "HXDIAG_RHSFUNC_RECVR"},
    {HXDIAG_NO_ADJ, "HXDIAG_NO_ADJ"},
};
constexpr size_t HXDIAG_NAME_LEN = 30; /* holds the longest name */

}  // namespace

extern "C" {

/* ---- attachment ---- */

int HXDiag(void *halyx_mem) {
  const char *fname = "HXDiag";
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDIAG_MEM_NULL, HXDIAG_MODULE, fname, MSGDG_HXMEM_NULL);
    return HXDIAG_MEM_NULL;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (!hxDiagVectorsUsable(m)) {
    hxProcessError(m, HXDIAG_ILL_INPUT, HXDIAG_MODULE, fname, MSGDG_BAD_NVECTOR);
    return HXDIAG_ILL_INPUT;
  }

  /* The previous solver goes first; a failed allocation then leaves none,
   * so that the driver reports a missing solver. */
  hxDetachLinearSolver(m);
  HXDiagMem d = hxDiagAlloc(m->hx_tempv);
  if (d == nullptr) {
    hxProcessError(m, HXDIAG_MEM_FAIL, HXDIAG_MODULE, fname, MSGDG_MEM_FAIL);
    return HXDIAG_MEM_FAIL;
  }
  hxDiagAttachSlots(m, d);
  return HXDIAG_SUCCESS;
}

/* ---- the slots ---- */

int HXDiagInit(HalyxMem m) {
  HXDiagMem d = static_cast<HXDiagMem>(m->hx_lmem);
  d->di_nfeDI = 0;
  d->di_last_flag = HXDIAG_SUCCESS;
  return 0;
}

/* convfail is not used: the diagonal is cheap and recomputed every time. */
int HXDiagSetup(HalyxMem m, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
                N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3) {
  HXDiagMem d = static_cast<HXDiagMem>(m->hx_lmem);
  N_Vector ftemp = vtemp1;
  N_Vector y = vtemp2;
  const realtype h = m->hx_h;

  /* 1. Perturbation factor r, and the predicted correction
   *    ftemp = h fpred - zn[1]. */
  const realtype r = FRACT * m->hx_rl1;
  N_VLinearSum(h, fpred, -1.0, m->hx_zn[1], ftemp);

  /* 2. f at the perturbed state y = ypred + r ftemp, into di_M. */
  N_VLinearSum(r, ftemp, 1.0, ypred, y);
  const int retval = m->hx_f(m->hx_tn, y, d->di_M, m->hx_user_data);
  d->di_nfeDI++;
  if (retval < 0) {
    hxProcessError(m, HXDIAG_RHSFUNC_UNRECVR, HXDIAG_MODULE, "HXDiagSetup",
                   MSGDG_RHSFUNC_FAILED);
    d->di_last_flag = HXDIAG_RHSFUNC_UNRECVR;
    return -1;
  }
  if (retval > 0) {
    d->di_last_flag = HXDIAG_RHSFUNC_RECVR;
    return 1;
  }

  /* 3. di_M = FRACT ftemp - h (f(y) - fpred): FRACT ftemp_i times
   *    1 - gamma J_ii, J_ii being the change of f_i over the change
   *    r ftemp_i of y_i. */
  N_VLinearSum(1.0, d->di_M, -1.0, fpred, d->di_M);
  N_VLinearSum(FRACT, ftemp, -h, d->di_M, d->di_M);

  /* 4. A component is significant when its weighted correction reaches
   *    the unit roundoff; the others carry no Jacobian information. */
  N_VProd(ftemp, m->hx_ewt, y);
  N_VCompare(m->hx_uround, y, d->di_bit);
  N_VAddConst(d->di_bit, -1.0, d->di_bitcomp);

  /* 5. Divide by FRACT ftemp_i where significant (by 1 elsewhere) and set
   *    M_ii = 1 elsewhere. */
  N_VProd(ftemp, d->di_bit, y);
  N_VLinearSum(FRACT, y, -1.0, d->di_bitcomp, y);
  N_VDiv(d->di_M, y, d->di_M);
  N_VProd(d->di_M, d->di_bit, d->di_M);
  N_VLinearSum(1.0, d->di_M, -1.0, d->di_bitcomp, d->di_M);

  /* 6. Invert; a zero entry is a recoverable failure that a smaller step
   *    may cure. */
  if (!N_VInvTest(d->di_M, d->di_M)) {
    d->di_last_flag = HXDIAG_INV_FAIL;
    return 1;
  }

  *jcurPtr = 1;
  d->di_gammasv = m->hx_gamma;
  d->di_last_flag = HXDIAG_SUCCESS;
  return 0;
}

/* weight, ycur and fcur are not needed by a diagonal solve. */
int HXDiagSolve(HalyxMem m, N_Vector b, N_Vector weight, N_Vector ycur, N_Vector fcur) {
  HXDiagMem d = static_cast<HXDiagMem>(m->hx_lmem);

  /* 1. Bring di_M to the current gamma when it has changed since. */
  if (m->hx_gamma != d->di_gammasv) {
    if (!hxDiagRescale(d, m->hx_gamma)) {
      d->di_last_flag = HXDIAG_INV_FAIL;
      return 1;
    }
    d->di_gammasv = m->hx_gamma;
  }

  /* 2. x = M^-1 b. */
  N_VProd(b, d->di_M, b);
  d->di_last_flag = HXDIAG_SUCCESS;
  return 0;
}

void HXDiagFree(HalyxMem m) {
  hxDiagRelease(static_cast<HXDiagMem>(m->hx_lmem));
  m->hx_lmem = nullptr;
}

/* ---- optional outputs ---- */

int HXDiagGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS) {
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (m == nullptr) {
    hxProcessError(nullptr, HXDIAG_MEM_NULL, HXDIAG_MODULE, "HXDiagGetWorkSpace",
                   MSGDG_HXMEM_NULL);
    return HXDIAG_MEM_NULL;
  }
  *lenrwLS = 3 * m->hx_lrw1;
  *leniwLS = 3 * m->hx_liw1;
  return HXDIAG_SUCCESS;
}

int HXDiagGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS) {
  int flag;
  HXDiagMem d = hxDiagMemFor(halyx_mem, "HXDiagGetNumRhsEvals", &flag);
  if (d == nullptr) return flag;
  *nfevalsLS = d->di_nfeDI;
  return HXDIAG_SUCCESS;
}

int HXDiagGetLastFlag(void *halyx_mem, long int *flag) {
  int result;
  HXDiagMem d = hxDiagMemFor(halyx_mem, "HXDiagGetLastFlag", &result);
  if (d == nullptr) return result;
  *flag = d->di_last_flag;
  return HXDIAG_SUCCESS;
}

char *HXDiagGetReturnFlagName(long int flag) {
  char *name = static_cast<char *>(std::malloc(HXDIAG_NAME_LEN));
  if (name == nullptr) return nullptr;
  const char *text = "NONE";
  for (const auto &entry : HXDIAG_FLAG_NAMES)
    if (entry.code == flag) text = entry.name;
  std::strncpy(name, text, HXDIAG_NAME_LEN - 1);
  name[HXDIAG_NAME_LEN - 1] = '\0';
  return name;
}

}  // extern "C"
