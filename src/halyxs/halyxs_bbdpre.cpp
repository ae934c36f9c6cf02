/*
 * The band-block-diagonal preconditioner of the Krylov solvers: the
 * Jacobian of the user's local function g is approximated by grouped
 * difference quotients (columns grouped by the difference-quotient band,
 * only the kept band stored), P = I - gamma J is factored by banded LU
 * with partial pivoting, and the preconditioner solve is the band
 * back-substitution. The saved J lets a setup that may reuse it cost one
 * copy, scale and factorization.
 */
#include <cstdlib>

#include "halyxs_bandpre_impl.h"
#include "halyxs_bbdpre_impl.h"
#include "halyxs_direct_impl.h"
#include "quandris/quandris_band.h"

namespace {

long int clampBand(long int w, long int n) { return (w < 0) ? 0 : ((w > n - 1) ? n - 1 : w); }

realtype increment(HalyxMem m, realtype dqrely) {
  return (dqrely > 0.0) ? dqrely : RSqrt(m->hx_uround);
}

void bbdPrecRelease(HXBBDPrecData p) {
  if (p == nullptr) return;
  DestroyMat(p->savedJ);
  DestroyMat(p->savedP);
  DestroyArray(p->lpivots);
  std::free(p);
}

HXSpilsMem bbdPrecSpilsFor(void *halyx_mem, const char *fname, int *flag) {
  return hxSpilsMemFor(halyx_mem, HXBBDPRE_MODULE, fname, MSGBBD_LMEM_NULL, flag);
}

HXBBDPrecData bbdPrecDataFor(void *halyx_mem, const char *fname, int *flag) {
  return static_cast<HXBBDPrecData>(hxPrecModuleData(halyx_mem, hxBBDPrecFree, HXBBDPRE_MODULE,
                                                     fname, MSGBBD_LMEM_NULL, MSGBBD_PMEM_NULL,
                                                     flag));
}

/* The record with its clamped bands, matrices and pivots, or NULL when an
 * allocation failed (nothing is left behind then). */
HXBBDPrecData bbdPrecCreate(HalyxMem m, long int Nlocal, long int mudq, long int mldq,
                            long int mukeep, long int mlkeep) {
  HXBBDPrecData p = static_cast<HXBBDPrecData>(std::calloc(1, sizeof(struct HXBBDPrecDataRec)));
  if (p == nullptr) return nullptr;
  p->halyx_mem = m;
  p->n_local = Nlocal;
  p->mudq = clampBand(mudq, Nlocal);
  p->mldq = clampBand(mldq, Nlocal);
  p->mukeep = clampBand(mukeep, Nlocal);
  p->mlkeep = clampBand(mlkeep, Nlocal);
  const long int storage_mu = MIN(Nlocal - 1, p->mukeep + p->mlkeep);
  p->savedJ = NewBandMat(Nlocal, p->mukeep, p->mlkeep, p->mukeep);
  p->savedP = NewBandMat(Nlocal, p->mukeep, p->mlkeep, storage_mu);
  p->lpivots = NewLintArray(Nlocal);
  if (p->savedJ == nullptr || p->savedP == nullptr || p->lpivots == nullptr) {
    bbdPrecRelease(p);
    return nullptr;
  }
  p->rpwsize = Nlocal * (storage_mu + p->mukeep + 2 * p->mlkeep + 2);
  p->ipwsize = Nlocal;
  return p;
}

/* One group of columns, group - 1 and every width-th after it: perturb
 * them together, one call of g, and keep the rows of each column within
 * the kept band. */
int bbdDQGroup(HXBBDPrecData p, const HXDqScale *s, long int group, realtype t, N_Vector y,
               N_Vector gy, N_Vector ytemp, N_Vector gtemp) {
  HalyxMem m = static_cast<HalyxMem>(p->halyx_mem);
  const realtype *ydata = N_VGetArrayPointer(y);
  const realtype *gyData = N_VGetArrayPointer(gy);
  const realtype *ewt = N_VGetArrayPointer(m->hx_ewt);
  realtype *ytempData = N_VGetArrayPointer(ytemp);
  realtype *gtempData = N_VGetArrayPointer(gtemp);
  const long int n = p->n_local;
  const long int width = p->mldq + p->mudq + 1;

  for (long int j = group - 1; j < n; j += width)
    ytempData[j] += hxDqIncrement(s, ydata[j], ewt[j]);

  const int retval = p->gloc(n, t, ytemp, gtemp, m->hx_user_data);
  p->nge++;
  if (retval != 0) return retval;

  for (long int j = group - 1; j < n; j += width) {
    ytempData[j] = ydata[j];
    const realtype inc_inv = 1.0 / hxDqIncrement(s, ydata[j], ewt[j]);
    realtype *col_j = BAND_COL(p->savedJ, j);
    const long int i1 = MAX(0, j - p->mukeep);
    const long int i2 = MIN(j + p->mlkeep, n - 1);
    for (long int i = i1; i <= i2; i++)
      BAND_COL_ELEM(col_j, i, j) = inc_inv * (gtempData[i] - gyData[i]);
  }
  return 0;
}

/* The difference-quotient band of dg/dy into savedJ; returns 0 or the
 * first non-zero result of cfn or g. */
int bbdDQJac(HXBBDPrecData p, realtype t, N_Vector y, N_Vector gy, N_Vector ytemp,
             N_Vector gtemp) {
  HalyxMem m = static_cast<HalyxMem>(p->halyx_mem);
  N_VScale(1.0, y, ytemp);

  /* The other blocks' data first, with the unperturbed y. */
  if (p->cfn != nullptr) {
    const int retval = p->cfn(p->n_local, t, y, m->hx_user_data);
    if (retval != 0) return retval;
  }
  const int retval = p->gloc(p->n_local, t, ytemp, gy, m->hx_user_data);
  p->nge++;
  if (retval != 0) return retval;

  HXDqScale s = hxDqScale(m, p->n_local, gy);
  s.srur = p->dqrely;
  const long int ngroups = MIN(p->mldq + p->mudq + 1, p->n_local);
  for (long int group = 1; group <= ngroups; group++) {
    const int r = bbdDQGroup(p, &s, group, t, y, gy, ytemp, gtemp);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace

extern "C" {

int HXBBDPrecInit(void *halyx_mem, long int Nlocal, long int mudq, long int mldq,
                  long int mukeep, long int mlkeep, realtype dqrely, HXLocalFn gloc,
                  HXCommFn cfn) {
  const char *fname = "HXBBDPrecInit";
  int flag;
  HXSpilsMem s = bbdPrecSpilsFor(halyx_mem, fname, &flag);
  if (s == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* 1. The solve works on the vectors' arrays. */
  if (m->hx_tempv->ops->nvgetarraypointer == nullptr) {
    hxProcessError(m, HXSPILS_ILL_INPUT, HXBBDPRE_MODULE, fname, "%s", MSGBBD_BAD_NVECTOR);
    return HXSPILS_ILL_INPUT;
  }
  /* Every setup calls g. */
  if (gloc == nullptr) {
    hxProcessError(m, HXSPILS_ILL_INPUT, HXBBDPRE_MODULE, fname, "%s", MSGBBD_NO_GLOC);
    return HXSPILS_ILL_INPUT;
  }

  /* 2-4. The record. */
  HXBBDPrecData p = bbdPrecCreate(m, Nlocal, mudq, mldq, mukeep, mlkeep);
  if (p == nullptr) {
    hxProcessError(m, HXSPILS_MEM_FAIL, HXBBDPRE_MODULE, fname, "%s", MSGBBD_MEM_FAIL);
    return HXSPILS_MEM_FAIL;
  }
  p->gloc = gloc;
  p->cfn = cfn;
  p->dqrely = increment(m, dqrely);

  /* 5. A preconditioner module installed before goes; this one comes in. */
  if (s->s_pfree != nullptr) s->s_pfree(m);
  s->s_P_data = p;
  s->s_pfree = hxBBDPrecFree;
  return HXSpilsSetPreconditioner(halyx_mem, hxBBDPrecSetup, hxBBDPrecSolve);
}

int HXBBDPrecReInit(void *halyx_mem, long int mudq, long int mldq, realtype dqrely) {
  int flag;
  HXBBDPrecData p = bbdPrecDataFor(halyx_mem, "HXBBDPrecReInit", &flag);
  if (p == nullptr) return flag;
  p->mudq = clampBand(mudq, p->n_local);
  p->mldq = clampBand(mldq, p->n_local);
  p->dqrely = increment(static_cast<HalyxMem>(halyx_mem), dqrely);
  p->nge = 0;
  return HXSPILS_SUCCESS;
}

void hxBBDPrecFree(HalyxMem m) {
  HXSpilsMem s = hxSpilsMemOf(m);
  if (s == nullptr || s->s_pfree != hxBBDPrecFree) return;
  bbdPrecRelease(static_cast<HXBBDPrecData>(s->s_P_data));
  s->s_P_data = nullptr;
  s->s_pfree = nullptr;
}

int hxBBDPrecSetup(realtype t, N_Vector y, N_Vector, booleantype jok, booleantype *jcurPtr,
                   realtype gamma, void *bbd_data, N_Vector tmp1, N_Vector tmp2,
                   N_Vector tmp3) {
  HXBBDPrecData p = static_cast<HXBBDPrecData>(bbd_data);
  HalyxMem m = static_cast<HalyxMem>(p->halyx_mem);

  if (jok) {
    /* 1. Reuse the saved J. */
    *jcurPtr = 0;
  } else {
    /* 2. A new J by difference quotients of g. */
    *jcurPtr = 1;
    SetToZero(p->savedJ);
    const int retval = bbdDQJac(p, t, y, tmp1, tmp2, tmp3);
    if (retval < 0) {
      hxProcessError(m, -1, HXBBDPRE_MODULE, "hxBBDPrecSetup", "%s", MSGBBD_FUNC_FAILED);
      return -1;
    }
    if (retval > 0) return 1;
  }
  /* 3. P = I - gamma J and its LU factors. */
  return hxBandPrecFactor(p->savedJ, p->savedP, p->mukeep, p->mlkeep, gamma, p->lpivots);
}

int hxBBDPrecSolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype,
                   int, void *bbd_data, N_Vector) {
  HXBBDPrecData p = static_cast<HXBBDPrecData>(bbd_data);
  hxBandPrecBackSolve(p->savedP, p->lpivots, r, z);
  return 0;
}

int HXBBDPrecGetWorkSpace(void *halyx_mem, long int *lenrwBBDP, long int *leniwBBDP) {
  int flag;
  HXBBDPrecData p = bbdPrecDataFor(halyx_mem, "HXBBDPrecGetWorkSpace", &flag);
  if (p == nullptr) return flag;
  *lenrwBBDP = p->rpwsize;
  *leniwBBDP = p->ipwsize;
  return HXSPILS_SUCCESS;
}

int HXBBDPrecGetNumGfnEvals(void *halyx_mem, long int *ngevalsBBDP) {
  int flag;
  HXBBDPrecData p = bbdPrecDataFor(halyx_mem, "HXBBDPrecGetNumGfnEvals", &flag);
  if (p == nullptr) return flag;
  *ngevalsBBDP = p->nge;
  return HXSPILS_SUCCESS;
}

}  // extern "C"
