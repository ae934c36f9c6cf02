/*
 * The band preconditioner of the Krylov solvers: J is approximated by a
 * band matrix of difference quotients of the right-hand side, and
 * P = I - gamma J is LU-factored and used for left and right
 * preconditioning alike. Its codes are the HXSPILS_ codes of
 * halyxs_spils.h.
 */
#ifndef HALYXS_BANDPRE_H
#define HALYXS_BANDPRE_H

#include "halyxs/halyxs_spils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the preconditioner for a system of size N with half-bandwidths
 * mu and ml (clamped to 0 to N - 1) and installs it in the attached Krylov
 * solver, which releases it. Returns HXSPILS_SUCCESS, HXSPILS_MEM_NULL,
 * HXSPILS_LMEM_NULL (no Krylov solver), HXSPILS_ILL_INPUT (the vectors
 * lack N_VGetArrayPointer) or HXSPILS_MEM_FAIL. */
int HXBandPrecInit(void *halyx_mem, long int N, long int mu, long int ml);

/* Real and integer words of its matrices and pivots. */
int HXBandPrecGetWorkSpace(void *halyx_mem, long int *lenrwBP, long int *leniwBP);

/* Right-hand side calls of its difference quotients. */
int HXBandPrecGetNumRhsEvals(void *halyx_mem, long int *nfevalsBP);

/* The band preconditioner of backward problem which of the forward
 * memory halyx_mem (halyxa.h), from difference quotients of fB; its
 * Krylov solver must be attached. Also HXSPILS_NO_ADJ, and
 * HXSPILS_ILL_INPUT for a bad which. */
int HXBandPrecInitB(void *halyx_mem, int which, long int nB, long int muB, long int mlB);

#ifdef __cplusplus
}
#endif

#endif
