/*
 * What the Krylov solvers share: attaching a Krylov record to the
 * integrator and releasing it, the optional inputs and outputs, the names
 * of the return codes, and the bridges between a kernel and the Newton
 * matrix: z = M v = v - gamma J v through the Jacobian-vector routine, and
 * the preconditioner solve.
 *
 * Without a user routine J v is the forward difference
 *   J v ~ (f(t, y + sig v) - f(t, y)) / sig,  sig = 1 / ||v||_wrms,
 * whose perturbation has unit size in the error norm.
 */
#include <cstdlib>
#include <cstring>

#include "halyxs_spils_impl.h"
#include "quandris/quandris_math.h"

namespace {

/* A recoverable failure of the difference quotient's rhs call is retried
 * this many times in all, each time with this smaller increment. */
constexpr int DQ_TRIES = 3;
constexpr realtype DQ_SHRINK = 0.25;

/* The integrator and its Krylov record for a Set or Get function. */
HXSpilsMem spilsMemFor(void *halyx_mem, const char *fname, int *flag) {
  return hxSpilsMemFor(halyx_mem, HXSPILS_MODULE, fname, MSGS_LMEM_NULL, flag);
}

/* Reports an illegal input of a Set function. */
int spilsIllegal(void *halyx_mem, const char *fname, const char *msg) {
  hxProcessError(static_cast<HalyxMem>(halyx_mem), HXSPILS_ILL_INPUT, HXSPILS_MODULE, fname,
                 "%s", msg);
  return HXSPILS_ILL_INPUT;
}

/* Copies one counter of the record into *out. */
int spilsGet(void *halyx_mem, const char *fname, long int *out, long int HXSpilsMemRec::*field) {
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  *out = s->*field;
  return HXSPILS_SUCCESS;
}

/* Releases a record and everything it holds. */
void spilsRelease(HalyxMem m, HXSpilsMem s) {
  if (s == nullptr) return;
  N_VDestroy(s->s_ytemp);
  N_VDestroy(s->s_x);
  if (s->s_spils_mem != nullptr) hxSpilsKindOf(s->s_type)->free(s->s_spils_mem);
  if (s->s_pfree != nullptr) s->s_pfree(m);
  std::free(s);
}

/* A failed attachment: reports and releases the record; the solver
 * attached before is already gone, so the driver reports a missing solver
 * rather than use half of one. */
int spilsAttachFail(HalyxMem m, HXSpilsMem s, int code, const char *module, const char *fname,
                    const char *msg) {
  hxProcessError(m, code, module, fname, "%s", msg);
  spilsRelease(m, s);
  return code;
}

/* The record's defaults, before anything is allocated. */
void spilsDefaults(HalyxMem m, HXSpilsMem s, int type, int pretype, int maxl) {
  s->s_type = type;
  s->s_pretype = pretype;
  s->s_gstype = (type == SPILS_SPGMR) ? MODIFIED_GS : 0;
  s->s_maxl = (maxl <= 0) ? HXSPILS_MAXL : maxl;
  s->s_eplifac = HXSPILS_EPLIN;
  s->s_jtimesDQ = 1;
  s->s_P_data = m->hx_user_data;
  s->s_last_flag = HXSPILS_SUCCESS;
}

struct FlagName {
  long int flag;
  const char *name;
};

constexpr FlagName FLAG_NAMES[] = {
    {HXSPILS_SUCCESS, "HXSPILS_SUCCESS"},     {HXSPILS_MEM_NULL, "HXSPILS_MEM_NULL"},
    {HXSPILS_LMEM_NULL, "HXSPILS_LMEM_NULL"}, {HXSPILS_ILL_INPUT, "HXSPILS_ILL_INPUT"},
    {HXSPILS_MEM_FAIL, "HXSPILS_MEM_FAIL"},   {HXSPILS_PMEM_NULL, "HXSPILS_PMEM_NULL"},
    {HXSPILS_NO_ADJ, "HXSPILS_NO_ADJ"},       {HXSPILS_LMEMB_NULL, "HXSPILS_LMEMB_NULL"},
};
constexpr size_t NAME_LEN = 30; /* holds the longest name */

}  // namespace

extern "C" {

/* ---- attachment and release ---- */

HXSpilsMem hxSpilsMemFor(void *halyx_mem, const char *module, const char *fname,
                         const char *lmem_msg, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXSPILS_MEM_NULL, module, fname, "%s", MSGS_HXMEM_NULL);
    *flag = HXSPILS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXSpilsMem s = hxSpilsMemOf(m);
  if (s == nullptr) {
    hxProcessError(m, HXSPILS_LMEM_NULL, module, fname, "%s", lmem_msg);
    *flag = HXSPILS_LMEM_NULL;
    return nullptr;
  }
  *flag = HXSPILS_SUCCESS;
  return s;
}

const HXSpilsKind *hxSpilsKindOf(int type) {
  switch (type) {
    case SPILS_SPGMR: return &hxSpgmrKind;
    case SPILS_SPBCG: return &hxSpbcgKind;
    case SPILS_SPTFQMR: return &hxSptfqmrKind;
    default: return nullptr;
  }
}

HXSpilsMem hxSpilsMemOf(HalyxMem m) {
  const int kind = m->hx_lskind;
  const bool krylov = kind == HX_LS_SPGMR || kind == HX_LS_SPBCG || kind == HX_LS_SPTFQMR;
  if (m->hx_lmem == nullptr || !krylov) return nullptr;
  return static_cast<HXSpilsMem>(m->hx_lmem);
}

void hxSpilsInstallJtimes(HalyxMem m, HXSpilsMem s) {
  if (s->s_jtimesDQ) {
    s->s_jtimes = HXSpilsDQJtimes;
    s->s_j_data = m;
  } else {
    s->s_j_data = m->hx_user_data;
  }
}

void *hxSpilsPrecData(HalyxMem m, HXSpilsMem s) {
  return (s->s_pfree != nullptr) ? s->s_P_data : m->hx_user_data;
}

int hxSpilsAttach(void *halyx_mem, int type, int pretype, int maxl, const HXSpilsSlots *slots,
                  const char *module, const char *fname) {
  /* 1. The memory. */
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXSPILS_MEM_NULL, module, fname, "%s", MSGS_HXMEM_NULL);
    return HXSPILS_MEM_NULL;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* 2. The kernels measure with dot products; without HalyxInit there is
   *    no template vector at all. */
  const N_Vector tmpl = m->hx_tempv;
  const HXSpilsKind *kind = hxSpilsKindOf(type);
  if (tmpl == nullptr || tmpl->ops->nvdotprod == nullptr || kind == nullptr) {
    hxProcessError(m, HXSPILS_ILL_INPUT, module, fname, "%s", MSGS_BAD_NVECTOR);
    return HXSPILS_ILL_INPUT;
  }

  /* 3. The solver attached before goes. */
  hxDetachLinearSolver(m);

  /* 4-5. The record with its defaults. */
  HXSpilsMem s = static_cast<HXSpilsMem>(std::calloc(1, sizeof(struct HXSpilsMemRec)));
  if (s == nullptr) return spilsAttachFail(m, nullptr, HXSPILS_MEM_FAIL, module, fname, MSGS_MEM_FAIL);
  spilsDefaults(m, s, type, pretype, maxl);

  /* 6. The preconditioning side. */
  if (static_cast<unsigned>(pretype) > PREC_BOTH)
    return spilsAttachFail(m, s, HXSPILS_ILL_INPUT, module, fname, MSGS_BAD_PRETYPE);

  /* 7. Work vectors, sqrt(N) as the 2-norm of ones, the kernel memory. */
  s->s_ytemp = N_VClone(tmpl);
  s->s_x = (s->s_ytemp != nullptr) ? N_VClone(tmpl) : nullptr;
  if (s->s_x == nullptr) return spilsAttachFail(m, s, HXSPILS_MEM_FAIL, module, fname, MSGS_MEM_FAIL);
  N_VConst(1.0, s->s_ytemp);
  s->s_sqrtN = RSqrt(N_VDotProd(s->s_ytemp, s->s_ytemp));
  s->s_spils_mem = kind->malloc(s->s_maxl, tmpl);
  if (s->s_spils_mem == nullptr)
    return spilsAttachFail(m, s, HXSPILS_MEM_FAIL, module, fname, MSGS_MEM_FAIL);

  /* 8. Attached under its kind; no setup until the initialization knows
   *    of a preconditioner setup routine. */
  const HXLinSolSlots all = {kind->lskind, slots->linit, slots->lsetup, slots->lsolve, hxSpilsFree};
  hxAttachLinearSolver(m, &all, s);
  m->hx_setupNonNull = 0;
  return HXSPILS_SUCCESS;
}

void hxSpilsFree(HalyxMem m) {
  spilsRelease(m, static_cast<HXSpilsMem>(m->hx_lmem));
  m->hx_lmem = nullptr;
}

/* ---- optional inputs ---- */

int HXSpilsSetPrecType(void *halyx_mem, int pretype) {
  const char *fname = "HXSpilsSetPrecType";
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  if (static_cast<unsigned>(pretype) > PREC_BOTH) return spilsIllegal(halyx_mem, fname, MSGS_BAD_PRETYPE);
  s->s_pretype = pretype;
  return HXSPILS_SUCCESS;
}

int HXSpilsSetGSType(void *halyx_mem, int gstype) {
  const char *fname = "HXSpilsSetGSType";
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  if (s->s_type != SPILS_SPGMR) return spilsIllegal(halyx_mem, fname, MSGS_BAD_LSTYPE);
  if (gstype != MODIFIED_GS && gstype != CLASSICAL_GS)
    return spilsIllegal(halyx_mem, fname, MSGS_BAD_GSTYPE);
  s->s_gstype = gstype;
  return HXSPILS_SUCCESS;
}

int HXSpilsSetMaxl(void *halyx_mem, int maxl) {
  const char *fname = "HXSpilsSetMaxl";
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  /* SPGMR's basis is allocated for its dimension at attach time. */
  if (s->s_type == SPILS_SPGMR) return spilsIllegal(halyx_mem, fname, MSGS_BAD_LSTYPE);
  s->s_maxl = (maxl <= 0) ? HXSPILS_MAXL : maxl;
  return HXSPILS_SUCCESS;
}

int HXSpilsSetEpsLin(void *halyx_mem, realtype eplifac) {
  const char *fname = "HXSpilsSetEpsLin";
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  /* A NaN would make every linear solve fail its test: refused as well. */
  if (!(eplifac >= 0.0)) return spilsIllegal(halyx_mem, fname, MSGS_BAD_EPLIN);
  s->s_eplifac = (eplifac == 0.0) ? HXSPILS_EPLIN : eplifac;
  return HXSPILS_SUCCESS;
}

int HXSpilsSetPreconditioner(void *halyx_mem, HXSpilsPrecSetupFn pset, HXSpilsPrecSolveFn psolve) {
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, "HXSpilsSetPreconditioner", &flag);
  if (s == nullptr) return flag;
  s->s_pset = pset;
  s->s_psolve = psolve;
  return HXSPILS_SUCCESS;
}

int HXSpilsSetJacTimesVecFn(void *halyx_mem, HXSpilsJacTimesVecFn jtv) {
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, "HXSpilsSetJacTimesVecFn", &flag);
  if (s == nullptr) return flag;
  if (jtv != nullptr) {
    s->s_jtimes = jtv;
    s->s_jtimesDQ = 0;
  } else {
    s->s_jtimesDQ = 1;
  }
  /* At once, not only at the next initialization: a routine changed
   * during a solve sequence must never get the other one's data. */
  hxSpilsInstallJtimes(static_cast<HalyxMem>(halyx_mem), s);
  return HXSPILS_SUCCESS;
}

/* ---- optional outputs ---- */

int HXSpilsGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS) {
  int flag;
  HXSpilsMem s = spilsMemFor(halyx_mem, "HXSpilsGetWorkSpace", &flag);
  if (s == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  const long int vectors = hxSpilsKindOf(s->s_type)->vectors;
  if (vectors > 0) {
    *lenrwLS = vectors * m->hx_lrw1;
    *leniwLS = vectors * m->hx_liw1;
  } else {
    /* The basis and three more vectors, x and ytemp; the Hessenberg
     * matrix, the rotations and the least-squares vector. */
    const long int maxl = s->s_maxl;
    *lenrwLS = m->hx_lrw1 * (maxl + 5) + maxl * (maxl + 4) + 1;
    *leniwLS = m->hx_liw1 * (maxl + 5);
  }
  return HXSPILS_SUCCESS;
}

int HXSpilsGetNumPrecEvals(void *halyx_mem, long int *npevals) {
  return spilsGet(halyx_mem, "HXSpilsGetNumPrecEvals", npevals, &HXSpilsMemRec::s_npe);
}

int HXSpilsGetNumPrecSolves(void *halyx_mem, long int *npsolves) {
  return spilsGet(halyx_mem, "HXSpilsGetNumPrecSolves", npsolves, &HXSpilsMemRec::s_nps);
}

int HXSpilsGetNumLinIters(void *halyx_mem, long int *nliters) {
  return spilsGet(halyx_mem, "HXSpilsGetNumLinIters", nliters, &HXSpilsMemRec::s_nli);
}

int HXSpilsGetNumConvFails(void *halyx_mem, long int *nlcfails) {
  return spilsGet(halyx_mem, "HXSpilsGetNumConvFails", nlcfails, &HXSpilsMemRec::s_ncfl);
}

int HXSpilsGetNumJtimesEvals(void *halyx_mem, long int *njvevals) {
  return spilsGet(halyx_mem, "HXSpilsGetNumJtimesEvals", njvevals, &HXSpilsMemRec::s_njtimes);
}

int HXSpilsGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS) {
  return spilsGet(halyx_mem, "HXSpilsGetNumRhsEvals", nfevalsLS, &HXSpilsMemRec::s_nfes);
}

int HXSpilsGetLastFlag(void *halyx_mem, long int *flag) {
  return spilsGet(halyx_mem, "HXSpilsGetLastFlag", flag, &HXSpilsMemRec::s_last_flag);
}

char *HXSpilsGetReturnFlagName(long int flag) {
  char *name = static_cast<char *>(std::malloc(NAME_LEN));
  if (name == nullptr) return nullptr;
  const char *text = "NONE";
  for (const FlagName &entry : FLAG_NAMES)
    if (entry.flag == flag) text = entry.name;
  std::strncpy(name, text, NAME_LEN - 1);
  name[NAME_LEN - 1] = '\0';
  return name;
}

/* ---- bridges to the kernels ---- */

int HXSpilsAtimes(void *halyx_mem, N_Vector v, N_Vector z) {
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXSpilsMem s = static_cast<HXSpilsMem>(m->hx_lmem);

  /* 1-2. z = J v; a failure keeps its sign for the kernel. */
  void *jdata = s->s_jtimesDQ ? s->s_j_data : m->hx_user_data; /* the user's as they are now */
  const int retval = s->s_jtimes(v, z, m->hx_tn, s->s_ycur, s->s_fcur, jdata, s->s_ytemp);
  s->s_njtimes++;
  if (retval != 0) return retval;

  /* 3. z = v - gamma J v. */
  N_VLinearSum(1.0, v, -m->hx_gamma, z, z);
  return 0;
}

int HXSpilsPSolve(void *halyx_mem, N_Vector r, N_Vector z, int lr) {
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXSpilsMem s = static_cast<HXSpilsMem>(m->hx_lmem);
  /* The routine may have been removed after the initialization that
   * checked for it: an unrecoverable failure, not a call through NULL. The
   * kernel counts the solves. */
  if (s->s_psolve == nullptr) return -1;
  return s->s_psolve(m->hx_tn, s->s_ycur, s->s_fcur, r, z, m->hx_gamma, s->s_delta, lr,
                     hxSpilsPrecData(m, s), s->s_ytemp);
}

int HXSpilsDQJtimes(N_Vector v, N_Vector Jv, realtype t, N_Vector y, N_Vector fy, void *data,
                    N_Vector work) {
  HalyxMem m = static_cast<HalyxMem>(data);
  HXSpilsMem s = static_cast<HXSpilsMem>(m->hx_lmem);

  /* 1. Unit perturbation in the error norm. J 0 = 0 needs no rhs call
   *    (and an infinite increment would poison Jv). */
  const realtype vnorm = N_VWrmsNorm(v, m->hx_ewt);
  if (vnorm == 0.0) {
    N_VConst(0.0, Jv);
    return 0;
  }
  realtype sig = 1.0 / vnorm;

  /* 2-3. Jv = f(t, y + sig v); a recoverable failure is retried with a
   *      smaller increment, an unrecoverable one ends at once. */
  int retval = 0;
  for (int tries = 0; tries < DQ_TRIES; tries++) {
    N_VLinearSum(sig, v, 1.0, y, work);
    retval = m->hx_f(t, work, Jv, m->hx_user_data);
    s->s_nfes++;
    if (retval == 0) break;
    if (retval < 0) return -1;
    sig *= DQ_SHRINK;
  }
  if (retval > 0) return 1;

  /* 4. Jv = (f(t, y + sig v) - f(t, y)) / sig. */
  const realtype siginv = 1.0 / sig;
  N_VLinearSum(siginv, Jv, -siginv, fy, Jv);
  return 0;
}

}  // extern "C"
