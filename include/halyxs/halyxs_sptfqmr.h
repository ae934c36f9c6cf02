/*
 * The TFQMR Krylov linear solver of the Newton corrector: M x = b with
 * M = I - gamma J is solved matrix-free, J v by the user's routine or a
 * difference quotient, optionally with the user's preconditioner. Its
 * optional inputs, statistics and codes are those of halyxs_spils.h.
 */
#ifndef HALYXS_SPTFQMR_H
#define HALYXS_SPTFQMR_H

#include "halyxs/halyxs_spils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches the solver with preconditioning pretype (PREC_NONE, PREC_LEFT,
 * PREC_RIGHT or PREC_BOTH) and Krylov limit maxl (<= 0: 5), releasing any
 * solver attached before. Returns HXSPILS_SUCCESS, HXSPILS_MEM_NULL,
 * HXSPILS_ILL_INPUT (no N_VDotProd, or an illegal pretype; no solver is
 * left attached) or HXSPILS_MEM_FAIL. */
int HXSptfqmr(void *halyx_mem, int pretype, int maxl);

/* The same for backward problem which of the forward memory halyx_mem
 * (halyxa.h); also HXSPILS_NO_ADJ, HXSPILS_ILL_INPUT for a bad which. A
 * refused attachment leaves the problem's solver as it was, or none. */
int HXSptfqmrB(void *halyx_mem, int which, int pretypeB, int maxlB);

#ifdef __cplusplus
}
#endif

#endif
