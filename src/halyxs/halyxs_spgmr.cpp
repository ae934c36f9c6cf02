/*
 * The GMRES solver of the Newton corrector: the Krylov kernel SPGMR
 * (Saad and Schultz, "GMRES: a generalized minimal residual algorithm for
 * solving nonsymmetric linear systems", SIAM J. Sci. Stat. Comput. 7
 * (1986)) without restarts, its basis sized at attach time. This file
 * holds the SPGMR row of the Krylov kind table and the attach function;
 * the slots are the shared ones of halyxs_spils_solve.cpp.
 */
#include "halyxs/halyxs_spgmr.h"

#include "halyxs_spils_impl.h"
#include "quandris/quandris_spgmr.h"

namespace {

void *spgmrMalloc(int l_max, N_Vector tmpl) { return SpgmrMalloc(l_max, tmpl); }
void spgmrFree(void *mem) { SpgmrFree(static_cast<SpgmrMem>(mem)); }

int spgmrSolve(HalyxMem m, HXSpilsMem s, N_Vector b, N_Vector weight, realtype *res_norm,
               int *nli, int *nps) {
  return SpgmrSolve(static_cast<SpgmrMem>(s->s_spils_mem), m, s->s_x, b, s->s_pretype,
                    s->s_gstype, s->s_delta, 0, m, weight, weight, HXSpilsAtimes, HXSpilsPSolve,
                    res_norm, nli, nps);
}

}  // namespace

const HXSpilsKind hxSpgmrKind = {
    SPILS_SPGMR,   HX_LS_SPGMR, "HXSPGMR",  "HXSpgmrInit",           "HXSpgmrSetup",
    "HXSpgmrSolve", spgmrMalloc, spgmrFree, nullptr,                 spgmrSolve,
    0,             SPGMR_PSET_UNRECOVERABLE, SPGMR_PSET_RECOVERABLE, SPGMR_ATIMES_RECOVERABLE};

extern "C" int HXSpgmr(void *halyx_mem, int pretype, int maxl) {
  return hxSpilsAttach(halyx_mem, SPILS_SPGMR, pretype, maxl, &hxSpilsSlots, "HXSPGMR",
                       "HXSpgmr");
}
