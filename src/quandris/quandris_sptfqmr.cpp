/*
 * SPTFQMR: scaled, preconditioned transpose-free QMR after Freund, A
 * transpose-free quasi-minimal residual algorithm for non-Hermitian linear
 * systems, SIAM J. Sci. Comput. 14 (1993). Each iteration takes two
 * half-steps; after each the residual is bounded by the quasi-residual
 * estimate, and only when that is not small enough is the true residual of
 * the iterate formed.
 */
#include "quandris/quandris_sptfqmr.h"

#include <array>
#include <cstdlib>

#include "quandris/quandris_math.h"
#include "quandris_iterative_impl.h"

namespace {

const KrylovCodes SPTFQMR_CODES = {SPTFQMR_CONVERGED, SPTFQMR_RESIDUAL_REDUCED,
                                   SPTFQMR_NOT_CONVERGED, SPTFQMR_ATIMES_RECOVERABLE, SPTFQMR_ATIMES_UNRECOVERABLE,
                                   SPTFQMR_PSOLVE_RECOVERABLE, SPTFQMR_PSOLVE_UNRECOVERABLE};

/* The record's single vectors (all but the pair r). */
std::array<N_Vector *, 9> sptfqmrVectors(SptfqmrMem mem) {
  return {&mem->r_star, &mem->q,      &mem->d,      &mem->v,     &mem->p,
          &mem->u,      &mem->vtemp1, &mem->vtemp2, &mem->vtemp3};
}

/* The residual pair and the single vectors, cloned from the template. */
bool sptfqmrFill(SptfqmrMem mem, N_Vector vec_tmpl) {
  mem->r = N_VCloneVectorArray(2, vec_tmpl);
  return mem->r != nullptr && krylovCloneInto(sptfqmrVectors(mem), vec_tmpl);
}

/* How an iteration ended. */
enum class Step { Continue, Converged, Breakdown };

/* The state of one solve carried between iterations and half-steps. */
struct SptfqmrRun {
  SptfqmrMem mem;
  const KrylovOps *ops;
  N_Vector x;           /* the iterate, in transformed variables */
  N_Vector b;           /* the right-hand side as given */
  realtype delta;       /* tolerance on the transformed residual */
  realtype rho;         /* (r_star, r[0]) */
  realtype tau;         /* quasi-residual norm */
  realtype v_bar;       /* ratio of omega to the previous tau */
  realtype eta;         /* step length along d */
  realtype alpha;       /* Lanczos step of the iteration */
  realtype r_curr_norm; /* last residual norm, estimated or true */
  bool b_formed;        /* vtemp3 holds S_b P1^-1 b */
};

/* The true residual of x: vtemp1 = S_b P1^-1 b - operator times x. The
 * transformed right-hand side is formed only the first time. */
int sptfqmrTrueResidual(SptfqmrRun &run) {
  SptfqmrMem mem = run.mem;
  int flag = krylovApply(*run.ops, run.x, mem->vtemp2, mem->vtemp1);
  if (flag != 0) return flag;
  if (!run.b_formed) {
    N_VScale(1.0, run.b, mem->vtemp3);
    flag = krylovResidualSide(*run.ops, mem->vtemp3, mem->vtemp1);
    if (flag != 0) return flag;
    run.b_formed = true;
  }
  N_VLinearSum(1.0, mem->vtemp3, -1.0, mem->vtemp2, mem->vtemp1);
  run.r_curr_norm = krylovNorm(mem->vtemp1);
  return 0;
}

/* Half-step m (0 or 1) with quasi-residual factor omega along the search
 * vector w (u for m = 0, q for m = 1). */
int sptfqmrHalfStep(SptfqmrRun &run, int m, realtype omega, N_Vector w, realtype *res_norm,
                    Step *step) {
  SptfqmrMem mem = run.mem;

  /* 1. d = w + (v_bar^2 eta / alpha) d. */
  N_VLinearSum(1.0, w, run.v_bar * run.v_bar * run.eta / run.alpha, mem->d, mem->d);

  /* 2. The QMR rotation: v_bar, c, tau and eta. */
  run.v_bar = omega / run.tau;
  const realtype c = 1.0 / RSqrt(1.0 + run.v_bar * run.v_bar);
  run.tau = run.tau * run.v_bar * c;
  run.eta = c * c * run.alpha;

  /* 3. x += eta d. */
  N_VLinearSum(1.0, run.x, run.eta, mem->d, run.x);

  /* 4. The residual is at most tau sqrt(m + 1); when that does not
   *    settle it, measure the true residual. */
  run.r_curr_norm = run.tau * RSqrt(m + 1.0);
  *res_norm = run.r_curr_norm;
  if (run.r_curr_norm <= run.delta) {
    *step = Step::Converged;
    return 0;
  }
  const int flag = sptfqmrTrueResidual(run);
  if (flag != 0) return flag;
  *res_norm = run.r_curr_norm;
  if (run.r_curr_norm <= run.delta) *step = Step::Converged;
  return 0;
}

/* One iteration: the Lanczos step, two half-steps, the next directions.
 * A zero (r_star, v) or rho is a breakdown: the iteration stops. */
int sptfqmrIteration(SptfqmrRun &run, realtype *res_norm, Step *step) {
  SptfqmrMem mem = run.mem;
  N_Vector *r = mem->r;

  /* 1. alpha = rho / (r_star, v). */
  const realtype sigma = N_VDotProd(mem->r_star, mem->v);
  if (sigma == 0.0 || run.rho == 0.0) {
    *step = Step::Breakdown;
    return 0;
  }
  run.alpha = run.rho / sigma;

  /* 2. q = u - alpha v; r[1] = r[0] - alpha (operator times (u + q)). */
  N_VLinearSum(1.0, mem->u, -run.alpha, mem->v, mem->q);
  N_VLinearSum(1.0, mem->u, 1.0, mem->q, r[1]);
  int flag = krylovApply(*run.ops, r[1], mem->vtemp1, r[1]);
  if (flag != 0) return flag;
  N_VLinearSum(1.0, r[0], -run.alpha, mem->vtemp1, r[1]);

  /* 3. Two half-steps; the first takes the geometric mean of the norms of
   *    the two residuals as its omega, the second the norm of r[1]. */
  const realtype r1_norm = krylovNorm(r[1]);
  const realtype omega0 = RSqrt(krylovNorm(r[0]) * r1_norm);
  flag = sptfqmrHalfStep(run, 0, omega0, mem->u, res_norm, step);
  if (flag != 0 || *step == Step::Converged) return flag;
  flag = sptfqmrHalfStep(run, 1, r1_norm, mem->q, res_norm, step);
  if (flag != 0 || *step == Step::Converged) return flag;

  /* 4. beta = rho_new / rho; u = r[1] + beta q; p = u + beta (q + beta p). */
  const realtype rho_new = N_VDotProd(mem->r_star, r[1]);
  const realtype beta = rho_new / run.rho;
  N_VLinearSum(1.0, r[1], beta, mem->q, mem->u);
  N_VLinearSum(beta, mem->q, beta * beta, mem->p, mem->p);
  N_VLinearSum(1.0, mem->u, 1.0, mem->p, mem->p);

  /* 5. v = operator times p; the current residual becomes the previous. */
  flag = krylovApply(*run.ops, mem->p, mem->v, mem->vtemp1);
  if (flag != 0) return flag;
  N_VScale(1.0, r[1], r[0]);
  run.rho = rho_new;
  return 0;
}

} // namespace

extern "C" {

SptfqmrMem SptfqmrMalloc(int l_max, N_Vector vec_tmpl) {
  return krylovNewRecord(l_max, vec_tmpl, sptfqmrFill, SptfqmrFree);
}

int SptfqmrSolve(SptfqmrMem mem, void *A_data, N_Vector x, N_Vector b, int pretype,
                 realtype delta, void *P_data, N_Vector sx, N_Vector sb, ATimesFn atimes,
                 PSolveFn psolve, realtype *res_norm, int *nli, int *nps) {
  /* 1. The record and the counters. */
  if (mem == nullptr) return SPTFQMR_NO_MEMORY;
  const KrylovOps ops =
      krylovOps(A_data, P_data, atimes, psolve, sx, sb, pretype, nps, &SPTFQMR_CODES);

  /* 2. r_star = S_b P1^-1 (b - A x). */
  int flag = krylovStart(ops, nli, x, b, mem->r_star, mem->vtemp1);
  if (flag != 0) return flag;

  /* 3. Nothing to do when the initial residual is small enough. */
  SptfqmrRun run = {mem, &ops, x, b, delta, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, false};
  run.rho = N_VDotProd(mem->r_star, mem->r_star);
  const realtype r_init_norm = RSqrt(run.rho);
  run.r_curr_norm = r_init_norm;
  *res_norm = r_init_norm;
  if (r_init_norm <= delta) return SPTFQMR_CONVERGED;

  /* 4. v = operator times r_star; r[0] = u = p = r_star; d = 0. */
  flag = krylovApply(ops, mem->r_star, mem->v, mem->vtemp1);
  if (flag != 0) return flag;
  N_VScale(1.0, mem->r_star, mem->r[0]);
  N_VScale(1.0, mem->r_star, mem->u);
  N_VScale(1.0, mem->r_star, mem->p);
  N_VConst(0.0, mem->d);
  run.tau = r_init_norm;

  /* 5. The iterations. */
  Step step = Step::Continue;
  for (int n = 0; n < mem->l_max && step == Step::Continue; n++) {
    (*nli)++;
    flag = sptfqmrIteration(run, res_norm, &step);
    if (flag != 0) return flag;
  }

  /* 6. Back to the original variables, unless nothing was gained. */
  return krylovFinishTransformed(ops, step == Step::Converged, run.r_curr_norm < r_init_norm, x,
                                 mem->vtemp1);
}

void SptfqmrFree(SptfqmrMem mem) {
  if (mem == nullptr) return;
  N_VDestroyVectorArray(mem->r, 2);
  for (N_Vector *slot : sptfqmrVectors(mem)) N_VDestroy(*slot);
  std::free(mem);
}

} // extern "C"
