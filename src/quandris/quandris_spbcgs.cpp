/*
 * SPBCG: scaled, preconditioned Bi-CGStab after van der Vorst, Bi-CGSTAB:
 * a fast and smoothly converging variant of Bi-CG for the solution of
 * nonsymmetric linear systems, SIAM J. Sci. Stat. Comput. 13 (1992). The
 * iteration runs on the transformed system S_b P1^-1 A P2^-1 S_x^-1 and
 * maps its iterate back once at the end.
 */
#include "quandris/quandris_spbcgs.h"

#include <array>
#include <cstdlib>

#include "quandris/quandris_math.h"
#include "quandris_iterative_impl.h"

namespace {

const KrylovCodes SPBCG_CODES = {SPBCG_CONVERGED, SPBCG_RESIDUAL_REDUCED, SPBCG_NOT_CONVERGED,
                                 SPBCG_ATIMES_RECOVERABLE, SPBCG_ATIMES_UNRECOVERABLE,
                                 SPBCG_PSOLVE_RECOVERABLE, SPBCG_PSOLVE_UNRECOVERABLE};

/* The record's vectors in allocation order. */
std::array<N_Vector *, 7> spbcgVectors(SpbcgMem mem) {
  return {&mem->r_star, &mem->r, &mem->p, &mem->q, &mem->u, &mem->Ap, &mem->vtemp};
}

/* The record's vectors, cloned from the template. */
bool spbcgFill(SpbcgMem mem, N_Vector vec_tmpl) {
  return krylovCloneInto(spbcgVectors(mem), vec_tmpl);
}

/* How one iteration ended. */
enum class Step { Continue, Converged, Breakdown };

/* The scalars carried from one iteration to the next. */
struct SpbcgState {
  realtype beta_denom;  /* (r, r_star) of the previous iteration */
  realtype rho;         /* norm of the current residual */
};

/* One Bi-CGStab iteration: the Bi-CG step along p, the stabilizing step
 * along q, the new residual and search direction. A zero denominator is a
 * breakdown of the recurrences: the iteration stops with what it has. */
int spbcgIteration(SpbcgMem mem, const KrylovOps &ops, N_Vector x, realtype delta,
                   SpbcgState *st, Step *step) {
  /* 1. Ap = operator times p; alpha = (r, r_star) / (Ap, r_star). */
  int flag = krylovApply(ops, mem->p, mem->Ap, mem->vtemp);
  if (flag != 0) return flag;
  const realtype alpha_denom = N_VDotProd(mem->Ap, mem->r_star);
  if (alpha_denom == 0.0) {
    *step = Step::Breakdown;
    return 0;
  }
  const realtype alpha = N_VDotProd(mem->r, mem->r_star) / alpha_denom;

  /* 2. q = r - alpha Ap; u = operator times q. */
  N_VLinearSum(1.0, mem->r, -alpha, mem->Ap, mem->q);
  flag = krylovApply(ops, mem->q, mem->u, mem->vtemp);
  if (flag != 0) return flag;

  /* 3. omega minimizes || q - omega u ||; u = 0 gives omega = 0. */
  realtype omega_denom = N_VDotProd(mem->u, mem->u);
  if (omega_denom == 0.0) omega_denom = 1.0;
  const realtype omega = N_VDotProd(mem->u, mem->q) / omega_denom;

  /* 4. x += alpha p + omega q; r = q - omega u. */
  N_VLinearSum(alpha, mem->p, omega, mem->q, mem->vtemp);
  N_VLinearSum(1.0, x, 1.0, mem->vtemp, x);
  N_VLinearSum(1.0, mem->q, -omega, mem->u, mem->r);
  st->rho = krylovNorm(mem->r);
  if (st->rho <= delta) {
    *step = Step::Converged;
    return 0;
  }

  /* 5. beta = ((r, r_star) / beta_denom) (alpha / omega); the next
   *    direction p = r + beta (p - omega Ap). */
  const realtype beta_num = N_VDotProd(mem->r, mem->r_star);
  if (omega == 0.0 || st->beta_denom == 0.0) {
    *step = Step::Breakdown;
    return 0;
  }
  const realtype beta = (beta_num / st->beta_denom) * (alpha / omega);
  N_VLinearSum(1.0, mem->p, -omega, mem->Ap, mem->vtemp);
  N_VLinearSum(1.0, mem->r, beta, mem->vtemp, mem->p);
  st->beta_denom = beta_num;
  *step = Step::Continue;
  return 0;
}

} // namespace

extern "C" {

SpbcgMem SpbcgMalloc(int l_max, N_Vector vec_tmpl) {
  return krylovNewRecord(l_max, vec_tmpl, spbcgFill, SpbcgFree);
}

int SpbcgSolve(SpbcgMem mem, void *A_data, N_Vector x, N_Vector b, int pretype, realtype delta,
               void *P_data, N_Vector sx, N_Vector sb, ATimesFn atimes, PSolveFn psolve,
               realtype *res_norm, int *nli, int *nps) {
  /* 1. The record and the counters. */
  if (mem == nullptr) return SPBCG_NO_MEMORY;
  const KrylovOps ops = krylovOps(A_data, P_data, atimes, psolve, sx, sb, pretype, nps, &SPBCG_CODES);

  /* 2. r_star = S_b P1^-1 (b - A x), kept as the shadow residual. */
  int flag = krylovStart(ops, nli, x, b, mem->r_star, mem->r);
  if (flag != 0) return flag;

  /* 3. Nothing to do when the initial residual is small enough. */
  SpbcgState st;
  st.beta_denom = N_VDotProd(mem->r_star, mem->r_star);
  const realtype r_norm = RSqrt(st.beta_denom);
  st.rho = r_norm;
  *res_norm = r_norm;
  if (r_norm <= delta) return SPBCG_CONVERGED;

  /* 4. r = p = r_star, then the iterations. */
  N_VScale(1.0, mem->r_star, mem->r);
  N_VScale(1.0, mem->r_star, mem->p);
  Step step = Step::Continue;
  for (int l = 0; l < mem->l_max && step == Step::Continue; l++) {
    (*nli)++;
    flag = spbcgIteration(mem, ops, x, delta, &st, &step);
    *res_norm = st.rho;
    if (flag != 0) return flag;
  }

  /* 5. Back to the original variables, unless nothing was gained. */
  return krylovFinishTransformed(ops, step == Step::Converged, st.rho < r_norm, x, mem->vtemp);
}

void SpbcgFree(SpbcgMem mem) {
  if (mem == nullptr) return;
  for (N_Vector *slot : spbcgVectors(mem)) N_VDestroy(*slot);
  std::free(mem);
}

} // extern "C"
