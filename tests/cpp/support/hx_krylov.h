/*
 * Test fixture of the Krylov solvers: a small dense system reached only
 * through the atimes and psolve callbacks, with diagonal left and right
 * preconditioners, a record of the calls and failures injected by call
 * number.
 */
#ifndef HX_KRYLOV_H
#define HX_KRYLOV_H

#include <vector>

#include "quandris/quandris_iterative.h"

namespace hxtest {

using Reals = std::vector<realtype>;

struct KrylovProblem {
  long n = 0;
  Reals a;            /* row-major n by n matrix */
  Reals left;         /* diagonal of P1 */
  Reals right;        /* diagonal of P2 */
  Reals b_watch;      /* psolve calls with exactly this input are counted */

  int atimes_calls = 0;
  int psolve_calls = 0;
  std::vector<int> psolve_sides;  /* lr of every psolve call */
  int psolve_on_watch = 0;

  int atimes_fail_at = 0;   /* 1-based call that fails, 0 for none */
  int atimes_fail_value = 0;
  int psolve_fail_at = 0;
  int psolve_fail_value = 0;
};

/* What one solve returned. */
struct KrylovOutcome {
  int flag;
  realtype res_norm;
  int nli;
  int nps;
};

/* A nonsymmetric, diagonally dominant system of size n (upwinded
 * convection-diffusion with a few far couplings) and two different
 * diagonal preconditioners. */
KrylovProblem ConvectionDiffusion(long n);

/* The given row-major matrix with identity preconditioners. */
KrylovProblem FromMatrix(long n, const Reals &rowMajor);

/* The callbacks; the data pointer is the KrylovProblem. */
int KrylovAtimes(void *A_data, N_Vector v, N_Vector z);
int KrylovPsolve(void *P_data, N_Vector r, N_Vector z, int lr);

Reals Multiply(const KrylovProblem &pb, const Reals &x);

/* The 2-norm of S_b P1^-1 (b - A x); sb may be NULL. */
realtype TransformedResidual(const KrylovProblem &pb, int pretype, N_Vector sb, N_Vector x,
                             N_Vector b);

/* Another vector implementation: serial vectors whose clones are counted
 * while alive and fail once a budget is spent. UseCloneBudget turns a
 * serial vector into one; its clones inherit the behaviour. */
struct CloneBudget {
  int left = -1;  /* clones still allowed; negative: no limit */
  int live = 0;   /* clones made and not yet destroyed */
};
CloneBudget &Budget();
void UseCloneBudget(N_Vector v);

}  // namespace hxtest

#endif
