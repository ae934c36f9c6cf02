/*
 * Private to the Krylov solvers: the callbacks and diagonal scalings of one
 * solve, and the transformations every solver applies through them. Each
 * function returns 0 or the calling solver's own failure code, chosen by
 * the sign of the failing callback's result.
 */
#ifndef QUANDRIS_ITERATIVE_IMPL_H
#define QUANDRIS_ITERATIVE_IMPL_H

#include <array>
#include <cstddef>
#include <cstdlib>

#include "quandris/quandris_iterative.h"

/* A solver's result codes. */
struct KrylovCodes {
  int converged;
  int residual_reduced;
  int not_converged;
  int atimes_recoverable;
  int atimes_unrecoverable;
  int psolve_recoverable;
  int psolve_unrecoverable;
};

/* Everything one solve needs to reach the operator S_b P1^-1 A P2^-1 S_x^-1. */
struct KrylovOps {
  void *A_data;              /* passed to atimes */
  void *P_data;              /* passed to psolve */
  ATimesFn atimes;           /* z = A v */
  PSolveFn psolve;           /* preconditioner solves */
  N_Vector sx;               /* solution-side scaling (divides), or NULL */
  N_Vector sb;               /* residual-side scaling (multiplies), or NULL */
  bool left;                 /* P1 is applied */
  bool right;                /* P2 is applied */
  int *nps;                  /* counts every psolve call */
  const KrylovCodes *codes;  /* the solver's failure codes */
};

KrylovOps krylovOps(void *A_data, void *P_data, ATimesFn atimes, PSolveFn psolve, N_Vector sx,
                    N_Vector sb, int pretype, int *nps, const KrylovCodes *codes);

/* t = P2^-1 S_x^-1 w, using z as scratch when right preconditioning is on
 * (z may be w). */
int krylovSolutionSide(const KrylovOps &ops, N_Vector w, N_Vector z, N_Vector t);

/* z = S_b P1^-1 z, with t as scratch. */
int krylovResidualSide(const KrylovOps &ops, N_Vector z, N_Vector t);

/* z = S_b P1^-1 A P2^-1 S_x^-1 w, with t as scratch (t may be w). */
int krylovApply(const KrylovOps &ops, N_Vector w, N_Vector z, N_Vector t);

/* z = S_b P1^-1 (b - A x), with t as scratch; a zero x saves the product. */
int krylovInitialResidual(const KrylovOps &ops, N_Vector x, N_Vector b, N_Vector z, N_Vector t);

/* The start of every solve: both counters at zero, then the initial
 * residual z as krylovInitialResidual forms it. */
int krylovStart(const KrylovOps &ops, int *nli, N_Vector x, N_Vector b, N_Vector z, N_Vector t);

/* The end of a solve whose iterate x is kept in transformed variables:
 * not_converged when it neither converged nor reduced the residual (x is
 * then left as it is), else x = P2^-1 S_x^-1 x, with vtemp as scratch, and
 * converged or residual_reduced. */
int krylovFinishTransformed(const KrylovOps &ops, bool converged, bool reduced, N_Vector x,
                            N_Vector vtemp);

/* A solver record Rec for at most l_max iterations: zeroed, then filled
 * by fill from the template. NULL when l_max or the template is unusable
 * or memory runs out; a record that fill leaves incomplete is released. */
template <typename Rec>
Rec *krylovNewRecord(int l_max, N_Vector vec_tmpl, bool (*fill)(Rec *, N_Vector),
                     void (*release)(Rec *)) {
  if (l_max <= 0 || vec_tmpl == nullptr) return nullptr;
  Rec *mem = static_cast<Rec *>(std::calloc(1, sizeof(Rec)));
  if (mem == nullptr) return nullptr;
  mem->l_max = l_max;
  if (!fill(mem, vec_tmpl)) {
    release(mem);
    return nullptr;
  }
  return mem;
}

/* Clones vec_tmpl into the slots in order; false at the first failed
 * clone, which leaves it and the slots after it NULL. */
template <std::size_t N>
bool krylovCloneInto(const std::array<N_Vector *, N> &slots, N_Vector vec_tmpl) {
  for (N_Vector *slot : slots) {
    *slot = N_VClone(vec_tmpl);
    if (*slot == nullptr) return false;
  }
  return true;
}

/* 2-norm as the solvers measure it. */
realtype krylovNorm(N_Vector v);

#endif
