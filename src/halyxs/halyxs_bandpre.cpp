/*
 * The band preconditioner of the Krylov solvers: J is approximated by the
 * grouped difference-quotient band Jacobian of the direct band solver
 * (min(mu + ml + 1, N) rhs calls), P = I - gamma J is factored by banded
 * LU with partial pivoting, and the preconditioner solve is the band
 * back-substitution. The saved J lets a setup that may reuse it cost one
 * copy, scale and factorization.
 */
#include <cstdlib>

#include "halyxs_bandpre_impl.h"
#include "halyxs_direct_impl.h"
#include "quandris/quandris_band.h"

namespace {

long int clampBand(long int w, long int N) { return (w < 0) ? 0 : ((w > N - 1) ? N - 1 : w); }

void bandPrecRelease(HXBandPrecData p) {
  if (p == nullptr) return;
  DestroyMat(p->savedJ);
  DestroyMat(p->savedP);
  DestroyArray(p->lpivots);
  std::free(p);
}

HXSpilsMem bandPrecSpilsFor(void *halyx_mem, const char *fname, int *flag) {
  return hxSpilsMemFor(halyx_mem, HXBANDPRE_MODULE, fname, MSGBP_LMEM_NULL, flag);
}

HXBandPrecData bandPrecDataFor(void *halyx_mem, const char *fname, int *flag) {
  return static_cast<HXBandPrecData>(hxPrecModuleData(halyx_mem, hxBandPrecFree,
                                                      HXBANDPRE_MODULE, fname, MSGBP_LMEM_NULL,
                                                      MSGBP_PMEM_NULL, flag));
}

}  // namespace

extern "C" {

int HXBandPrecInit(void *halyx_mem, long int N, long int mu, long int ml) {
  const char *fname = "HXBandPrecInit";
  int flag;
  HXSpilsMem s = bandPrecSpilsFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* 1. The solve works on the vectors' arrays. */
  if (m->hx_tempv->ops->nvgetarraypointer == nullptr) {
    hxProcessError(m, HXSPILS_ILL_INPUT, HXBANDPRE_MODULE, fname, "%s", MSGBP_BAD_NVECTOR);
    return HXSPILS_ILL_INPUT;
  }

  /* 2-3. The record with its clamped bands, matrices and pivots. */
  HXBandPrecData p =
      static_cast<HXBandPrecData>(std::calloc(1, sizeof(struct HXBandPrecDataRec)));
  if (p != nullptr) {
    p->halyx_mem = m;
    p->N = N;
    p->mu = clampBand(mu, N);
    p->ml = clampBand(ml, N);
    p->savedJ = NewBandMat(N, p->mu, p->ml, p->mu);
    p->savedP = NewBandMat(N, p->mu, p->ml, MIN(N - 1, p->mu + p->ml));
    p->lpivots = NewLintArray(N);
  }
  if (p == nullptr || p->savedJ == nullptr || p->savedP == nullptr || p->lpivots == nullptr) {
    bandPrecRelease(p);
    hxProcessError(m, HXSPILS_MEM_FAIL, HXBANDPRE_MODULE, fname, "%s", MSGBP_MEM_FAIL);
    return HXSPILS_MEM_FAIL;
  }

  /* 4. A preconditioner module installed before goes; this one comes in. */
  if (s->s_pfree != nullptr) s->s_pfree(m);
  s->s_P_data = p;
  s->s_pfree = hxBandPrecFree;
  return HXSpilsSetPreconditioner(halyx_mem, hxBandPrecSetup, hxBandPrecSolve);
}

void *hxPrecModuleData(void *halyx_mem, HXSpilsPrecFreeFn pfree, const char *module,
                       const char *fname, const char *lmem_msg, const char *pmem_msg,
                       int *flag) {
  HXSpilsMem s = hxSpilsMemFor(halyx_mem, module, fname, lmem_msg, flag);
  if (s == nullptr) return nullptr;
  if (s->s_pfree != pfree || s->s_P_data == nullptr) {
    hxProcessError(static_cast<HalyxMem>(halyx_mem), HXSPILS_PMEM_NULL, module, fname, "%s",
                   pmem_msg);
    *flag = HXSPILS_PMEM_NULL;
    return nullptr;
  }
  return s->s_P_data;
}

void hxBandPrecFree(HalyxMem m) {
  HXSpilsMem s = hxSpilsMemOf(m);
  if (s == nullptr || s->s_pfree != hxBandPrecFree) return;
  bandPrecRelease(static_cast<HXBandPrecData>(s->s_P_data));
  s->s_P_data = nullptr;
  s->s_pfree = nullptr;
}

int hxBandPrecSetup(realtype t, N_Vector y, N_Vector fy, booleantype jok, booleantype *jcurPtr,
                    realtype gamma, void *bp_data, N_Vector tmp1, N_Vector tmp2, N_Vector) {
  HXBandPrecData p = static_cast<HXBandPrecData>(bp_data);
  HalyxMem m = static_cast<HalyxMem>(p->halyx_mem);

  if (jok) {
    /* 1. Reuse the saved J. */
    *jcurPtr = 0;
  } else {
    /* 2. A new J by difference quotients. */
    *jcurPtr = 1;
    SetToZero(p->savedJ);
    const int retval =
        hxDlsBandDQJac(m, p->N, p->mu, p->ml, t, y, fy, p->savedJ, &p->nfeBP, tmp1, tmp2);
    if (retval < 0) {
      hxProcessError(m, -1, HXBANDPRE_MODULE, "hxBandPrecSetup", "%s", MSGBP_RHSFUNC_FAILED);
      return -1;
    }
    if (retval > 0) return 1;
  }
  /* 3. P = I - gamma J and its LU factors. */
  return hxBandPrecFactor(p->savedJ, p->savedP, p->mu, p->ml, gamma, p->lpivots);
}

int hxBandPrecFactor(DlsMat savedJ, DlsMat savedP, long int mu, long int ml, realtype gamma,
                     long int *lpivots) {
  BandCopy(savedJ, savedP, mu, ml);
  /* A zero pivot is recoverable: the integrator retries with a fresh J or
   * a smaller step. */
  BandScale(-gamma, savedP);
  AddIdentity(savedP);
  return (BandGBTRF(savedP, lpivots) > 0) ? 1 : 0;
}

int hxBandPrecSolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype,
                    int, void *bp_data, N_Vector) {
  HXBandPrecData p = static_cast<HXBandPrecData>(bp_data);
  hxBandPrecBackSolve(p->savedP, p->lpivots, r, z);
  return 0;
}

void hxBandPrecBackSolve(DlsMat savedP, long int *lpivots, N_Vector r, N_Vector z) {
  N_VScale(1.0, r, z);
  BandGBTRS(savedP, lpivots, N_VGetArrayPointer(z));
}

int HXBandPrecGetWorkSpace(void *halyx_mem, long int *lenrwBP, long int *leniwBP) {
  int flag;
  HXBandPrecData p = bandPrecDataFor(halyx_mem, "HXBandPrecGetWorkSpace", &flag);
  if (p == nullptr) return flag;
  const long int smu = MIN(p->N - 1, p->mu + p->ml);
  *lenrwBP = p->N * (p->mu + smu + 2 * p->ml + 2);
  *leniwBP = p->N;
  return HXSPILS_SUCCESS;
}

int HXBandPrecGetNumRhsEvals(void *halyx_mem, long int *nfevalsBP) {
  int flag;
  HXBandPrecData p = bandPrecDataFor(halyx_mem, "HXBandPrecGetNumRhsEvals", &flag);
  if (p == nullptr) return flag;
  *nfevalsBP = p->nfeBP;
  return HXSPILS_SUCCESS;
}

}  // extern "C"
