/*
 * SPGMR: scaled, preconditioned, restarted GMRES for A x = b. The matrix
 * and the preconditioners are reached only through callbacks; s1 scales
 * the residual side (multiplied), s2 the solution side (divided), so that
 * the 2-norm of S1 P1^-1 (b - A x) is minimized over the Krylov space of
 * S1 P1^-1 A P2^-1 S2^-1.
 */
#ifndef QUANDRIS_SPGMR_H
#define QUANDRIS_SPGMR_H

#include "quandris/quandris_iterative.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Workspace of one solver instance, reused by every solve. */
typedef struct _SpgmrMemRec {
  int l_max;          /* maximum Krylov dimension per cycle */
  N_Vector *V;        /* the l_max + 1 basis vectors */
  realtype **Hes;     /* Hessenberg matrix: l_max + 1 rows of l_max values */
  realtype *givens;   /* 2 l_max values: the rotations (c, s) */
  N_Vector xcor;      /* accumulated correction to x */
  realtype *yg;       /* l_max + 1 values: small least-squares problem */
  N_Vector vtemp;     /* work vector */
} SpgmrMemRec, *SpgmrMem;

/* Results of SpgmrSolve; the two PSET codes are for callers that run a
 * preconditioner setup of their own. */
enum {
  SPGMR_CONVERGED = 0,
  SPGMR_RESIDUAL_REDUCED = 1,
  SPGMR_NOT_CONVERGED = 2,
  SPGMR_QRFACT_SINGULAR = 3,
  SPGMR_PSOLVE_RECOVERABLE = 4,
  SPGMR_ATIMES_RECOVERABLE = 5,
  SPGMR_PSET_RECOVERABLE = 6,
  SPGMR_NO_MEMORY = -1,
  SPGMR_ATIMES_UNRECOVERABLE = -2,
  SPGMR_PSOLVE_UNRECOVERABLE = -3,
  SPGMR_GS_FAILED = -4,
  SPGMR_QRSOL_SINGULAR = -5,
  SPGMR_PSET_UNRECOVERABLE = -6
};

/* NULL when l_max <= 0, vec_tmpl is NULL or an allocation fails. */
SpgmrMem SpgmrMalloc(int l_max, N_Vector vec_tmpl);

/* x: initial guess on entry, solution on exit. delta bounds the 2-norm of
 * the scaled preconditioned residual; a negative max_restarts counts as 0;
 * s1, s2 may be NULL. */
int SpgmrSolve(SpgmrMem mem, void *A_data, N_Vector x, N_Vector b, int pretype, int gstype,
               realtype delta, int max_restarts, void *P_data, N_Vector s1, N_Vector s2,
               ATimesFn atimes, PSolveFn psolve, realtype *res_norm, int *nli, int *nps);

/* Accepts NULL. */
void SpgmrFree(SpgmrMem mem);

#ifdef __cplusplus
}
#endif

#endif
