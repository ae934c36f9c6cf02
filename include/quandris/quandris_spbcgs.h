/*
 * SPBCG: scaled, preconditioned Bi-CGStab for A x = b, on the transformed
 * system (Sb P1^-1 A P2^-1 Sx^-1)(Sx P2 x) = Sb P1^-1 b. sb scales the
 * residual side (multiplied), sx the solution side (divided). The iterate
 * is kept in transformed variables and mapped back at the end, so the
 * initial guess must be zero when sx is given or right preconditioning is
 * on.
 */
#ifndef QUANDRIS_SPBCGS_H
#define QUANDRIS_SPBCGS_H

#include "quandris/quandris_iterative.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Seven work vectors and the iteration limit, which callers may change
 * between solves. */
typedef struct _SpbcgMemRec {
  int l_max;        /* maximum number of iterations */
  N_Vector r_star;  /* initial transformed residual (shadow residual) */
  N_Vector r;       /* current transformed residual */
  N_Vector p;       /* search direction */
  N_Vector q;       /* intermediate residual */
  N_Vector u;       /* transformed operator applied to q */
  N_Vector Ap;      /* transformed operator applied to p */
  N_Vector vtemp;   /* work vector */
} SpbcgMemRec, *SpbcgMem;

enum {
  SPBCG_CONVERGED = 0,
  SPBCG_RESIDUAL_REDUCED = 1,
  SPBCG_NOT_CONVERGED = 2,
  SPBCG_PSOLVE_RECOVERABLE = 3,
  SPBCG_ATIMES_RECOVERABLE = 4,
  SPBCG_PSET_RECOVERABLE = 5,
  SPBCG_NO_MEMORY = -1,
  SPBCG_ATIMES_UNRECOVERABLE = -2,
  SPBCG_PSOLVE_UNRECOVERABLE = -3,
  SPBCG_PSET_UNRECOVERABLE = -4
};

/* NULL when l_max <= 0, vec_tmpl is NULL or an allocation fails. */
SpbcgMem SpbcgMalloc(int l_max, N_Vector vec_tmpl);

int SpbcgSolve(SpbcgMem mem, void *A_data, N_Vector x, N_Vector b, int pretype, realtype delta,
               void *P_data, N_Vector sx, N_Vector sb, ATimesFn atimes, PSolveFn psolve,
               realtype *res_norm, int *nli, int *nps);

/* Accepts NULL. */
void SpbcgFree(SpbcgMem mem);

#ifdef __cplusplus
}
#endif

#endif
