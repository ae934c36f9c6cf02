/*
 * The Bi-CGStab solver of the Newton corrector: the Krylov kernel SPBCG
 * (van der Vorst, "Bi-CGSTAB: a fast and smoothly converging variant of
 * Bi-CG for the solution of nonsymmetric linear systems", SIAM J. Sci.
 * Stat. Comput. 13 (1992)), whose iteration limit may change between
 * solve sequences. This file holds the SPBCG row of the Krylov kind table
 * and the attach function; the slots are the shared ones of
 * halyxs_spils_solve.cpp.
 */
#include "halyxs/halyxs_spbcgs.h"

#include "halyxs_spils_impl.h"
#include "quandris/quandris_spbcgs.h"

namespace {

void *spbcgMalloc(int l_max, N_Vector tmpl) { return SpbcgMalloc(l_max, tmpl); }
void spbcgFree(void *mem) { SpbcgFree(static_cast<SpbcgMem>(mem)); }
void spbcgSetLmax(void *mem, int l_max) { static_cast<SpbcgMem>(mem)->l_max = l_max; }

int spbcgSolve(HalyxMem m, HXSpilsMem s, N_Vector b, N_Vector weight, realtype *res_norm,
               int *nli, int *nps) {
  return SpbcgSolve(static_cast<SpbcgMem>(s->s_spils_mem), m, s->s_x, b, s->s_pretype,
                    s->s_delta, m, weight, weight, HXSpilsAtimes, HXSpilsPSolve, res_norm, nli,
                    nps);
}

}  // namespace

const HXSpilsKind hxSpbcgKind = {
    SPILS_SPBCG,    HX_LS_SPBCG, "HXSPBCG",    "HXSpbcgInit",           "HXSpbcgSetup",
    "HXSpbcgSolve", spbcgMalloc, spbcgFree,    spbcgSetLmax,            spbcgSolve,
    9,              SPBCG_PSET_UNRECOVERABLE,  SPBCG_PSET_RECOVERABLE,  SPBCG_ATIMES_RECOVERABLE};

extern "C" int HXSpbcg(void *halyx_mem, int pretype, int maxl) {
  return hxSpilsAttach(halyx_mem, SPILS_SPBCG, pretype, maxl, &hxSpilsSlots, "HXSPBCG",
                       "HXSpbcg");
}
