/*
 * The TFQMR solver of the Newton corrector: the Krylov kernel SPTFQMR
 * (Freund, "A transpose-free quasi-minimal residual algorithm for
 * non-Hermitian linear systems", SIAM J. Sci. Comput. 14 (1993)), whose
 * iteration limit may change between solve sequences. This file holds
 * the SPTFQMR row of the Krylov kind table and the attach function; the
 * slots are the shared ones of halyxs_spils_solve.cpp.
 */
#include "halyxs/halyxs_sptfqmr.h"

#include "halyxs_spils_impl.h"
#include "quandris/quandris_sptfqmr.h"

namespace {

void *sptfqmrMalloc(int l_max, N_Vector tmpl) { return SptfqmrMalloc(l_max, tmpl); }
void sptfqmrFree(void *mem) { SptfqmrFree(static_cast<SptfqmrMem>(mem)); }
void sptfqmrSetLmax(void *mem, int l_max) { static_cast<SptfqmrMem>(mem)->l_max = l_max; }

int sptfqmrSolve(HalyxMem m, HXSpilsMem s, N_Vector b, N_Vector weight, realtype *res_norm,
                 int *nli, int *nps) {
  return SptfqmrSolve(static_cast<SptfqmrMem>(s->s_spils_mem), m, s->s_x, b, s->s_pretype,
                      s->s_delta, m, weight, weight, HXSpilsAtimes, HXSpilsPSolve, res_norm,
                      nli, nps);
}

}  // namespace

const HXSpilsKind hxSptfqmrKind = {
    SPILS_SPTFQMR,    HX_LS_SPTFQMR, "HXSPTFQMR",    "HXSptfqmrInit",          "HXSptfqmrSetup",
    "HXSptfqmrSolve", sptfqmrMalloc, sptfqmrFree,    sptfqmrSetLmax,           sptfqmrSolve,
    11,               SPTFQMR_PSET_UNRECOVERABLE,    SPTFQMR_PSET_RECOVERABLE, SPTFQMR_ATIMES_RECOVERABLE};

extern "C" int HXSptfqmr(void *halyx_mem, int pretype, int maxl) {
  return hxSpilsAttach(halyx_mem, SPILS_SPTFQMR, pretype, maxl, &hxSpilsSlots, "HXSPTFQMR",
                       "HXSptfqmr");
}
