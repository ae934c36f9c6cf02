/*
 * SPTFQMR: scaled, preconditioned transpose-free QMR for A x = b, with the
 * calling convention, scalings and transformed system of SPBCG: sb scales
 * the residual side (multiplied), sx the solution side (divided), and the
 * initial guess must be zero when sx is given or right preconditioning is
 * on.
 */
#ifndef QUANDRIS_SPTFQMR_H
#define QUANDRIS_SPTFQMR_H

#include "quandris/quandris_iterative.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Work vectors and the iteration limit, which callers may change between
 * solves. */
typedef struct _SptfqmrMemRec {
  int l_max;        /* maximum number of iterations */
  N_Vector r_star;  /* initial transformed residual (shadow vector) */
  N_Vector q;       /* intermediate vector */
  N_Vector d;       /* update direction of x */
  N_Vector v;       /* transformed operator applied to p */
  N_Vector p;       /* search direction */
  N_Vector *r;      /* residuals of the previous and the current half-step */
  N_Vector u;       /* second search vector */
  N_Vector vtemp1;  /* work vector */
  N_Vector vtemp2;  /* work vector */
  N_Vector vtemp3;  /* transformed right-hand side, once formed */
} SptfqmrMemRec, *SptfqmrMem;

enum {
  SPTFQMR_CONVERGED = 0,
  SPTFQMR_RESIDUAL_REDUCED = 1,
  SPTFQMR_NOT_CONVERGED = 2,
  SPTFQMR_PSOLVE_RECOVERABLE = 3,
  SPTFQMR_ATIMES_RECOVERABLE = 4,
  SPTFQMR_PSET_RECOVERABLE = 5,
  SPTFQMR_NO_MEMORY = -1,
  SPTFQMR_ATIMES_UNRECOVERABLE = -2,
  SPTFQMR_PSOLVE_UNRECOVERABLE = -3,
  SPTFQMR_PSET_UNRECOVERABLE = -4
};

/* NULL when l_max <= 0, vec_tmpl is NULL or an allocation fails. */
SptfqmrMem SptfqmrMalloc(int l_max, N_Vector vec_tmpl);

int SptfqmrSolve(SptfqmrMem mem, void *A_data, N_Vector x, N_Vector b, int pretype,
                 realtype delta, void *P_data, N_Vector sx, N_Vector sb, ATimesFn atimes,
                 PSolveFn psolve, realtype *res_norm, int *nli, int *nps);

/* Accepts NULL. */
void SptfqmrFree(SptfqmrMem mem);

#ifdef __cplusplus
}
#endif

#endif
