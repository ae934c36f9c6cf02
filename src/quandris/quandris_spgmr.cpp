/*
 * SPGMR: scaled, preconditioned, restarted GMRES after Saad and Schultz,
 * GMRES: a generalized minimal residual algorithm for solving nonsymmetric
 * linear systems, SIAM J. Sci. Stat. Comput. 7 (1986), with scaling and
 * preconditioning on both sides. The
 * residual norm of each iterate comes from the Givens rotations; the
 * correction is formed once per cycle.
 */
#include "quandris/quandris_spgmr.h"

#include <cstdlib>

#include "quandris/quandris_math.h"
#include "quandris_iterative_impl.h"

namespace {

const KrylovCodes SPGMR_CODES = {SPGMR_CONVERGED, SPGMR_RESIDUAL_REDUCED, SPGMR_NOT_CONVERGED,
                                 SPGMR_ATIMES_RECOVERABLE, SPGMR_ATIMES_UNRECOVERABLE,
                                 SPGMR_PSOLVE_RECOVERABLE, SPGMR_PSOLVE_UNRECOVERABLE};

/* The state of one solve shared by its cycles. */
struct SpgmrRun {
  SpgmrMem mem;
  const KrylovOps *ops;
  int gstype;          /* CLASSICAL_GS or modified */
  realtype delta;      /* tolerance on the transformed residual */
  realtype r_norm;     /* norm of the residual at the start of the cycle */
  realtype rho;        /* residual norm of the current iterate */
  int krydim;          /* dimension reached by the last cycle */
  bool converged;      /* the last cycle reached delta */
  int *nli;            /* inner iterations started */
};

void spgmrFreeRows(realtype **rows, int count) {
  if (rows == nullptr) return;
  for (int i = 0; i < count; i++) std::free(rows[i]);
  std::free(rows);
}

realtype **spgmrNewRows(int count, int length) {
  realtype **rows = static_cast<realtype **>(std::calloc(count, sizeof(realtype *)));
  if (rows == nullptr) return nullptr;
  for (int i = 0; i < count; i++) {
    rows[i] = static_cast<realtype *>(std::malloc(sizeof(realtype) * length));
    if (rows[i] == nullptr) {
      spgmrFreeRows(rows, i);
      return nullptr;
    }
  }
  return rows;
}

realtype *spgmrNewValues(int count) {
  return static_cast<realtype *>(std::malloc(sizeof(realtype) * count));
}

/* The basis, the Hessenberg matrix, the rotations and the work space for
 * l_max iterations. */
bool spgmrFill(SpgmrMem mem, N_Vector vec_tmpl) {
  const int l_max = mem->l_max;
  mem->V = N_VCloneVectorArray(l_max + 1, vec_tmpl);
  mem->Hes = spgmrNewRows(l_max + 1, l_max);
  mem->givens = spgmrNewValues(2 * l_max);
  mem->xcor = N_VClone(vec_tmpl);
  mem->yg = spgmrNewValues(l_max + 1);
  mem->vtemp = N_VClone(vec_tmpl);
  return mem->V != nullptr && mem->Hes != nullptr && mem->givens != nullptr &&
         mem->xcor != nullptr && mem->yg != nullptr && mem->vtemp != nullptr;
}

/* One Arnoldi step l: the new basis vector, its Hessenberg column, the
 * updated QR factors and the new residual norm. */
int spgmrArnoldiStep(SpgmrRun &run, int l, realtype *rotation_product) {
  SpgmrMem mem = run.mem;
  N_Vector *V = mem->V;

  /* 1. V[l+1] = S1 P1^-1 A P2^-1 S2^-1 V[l]. */
  int flag = krylovApply(*run.ops, V[l], V[l + 1], mem->vtemp);
  if (flag != 0) return flag;

  /* 2. Orthogonalize against the basis; the new norm lands in Hes[l+1][l]. */
  if (run.gstype == CLASSICAL_GS)
    flag = ClassicalGS(V, mem->Hes, l + 1, mem->l_max, &mem->Hes[l + 1][l], mem->vtemp, mem->yg);
  else
    flag = ModifiedGS(V, mem->Hes, l + 1, mem->l_max, &mem->Hes[l + 1][l]);
  if (flag != 0) return SPGMR_GS_FAILED;

  /* 3. Extend the QR factorization by column l. */
  if (QRfact(l + 1, mem->Hes, mem->givens, l) != 0) return SPGMR_QRFACT_SINGULAR;

  /* 4. The residual norm is the product of the sines times r_norm. */
  *rotation_product *= mem->givens[2 * l + 1];
  run.rho = RAbs(*rotation_product * run.r_norm);

  /* 5. A zero residual ends the cycle whatever delta says: the Krylov
   *    space is invariant (Hes[l+1][l] = 0 leaves nothing to normalize) and
   *    the least-squares solution exact, and a restart from a zero
   *    residual could not be normalized either. */
  if (run.rho <= run.delta || run.rho == 0.0) {
    run.converged = true;
    return 0;
  }
  N_VScale(1.0 / mem->Hes[l + 1][l], V[l + 1], V[l + 1]);
  return 0;
}

/* One cycle of at most l_max iterations from the normalized residual, then
 * its least-squares correction added to xcor. */
int spgmrCycle(SpgmrRun &run, realtype *res_norm) {
  SpgmrMem mem = run.mem;
  const int l_max = mem->l_max;

  /* 1. A fresh Hessenberg matrix and the first basis vector. */
  for (int i = 0; i <= l_max; i++)
    for (int j = 0; j < l_max; j++) mem->Hes[i][j] = 0.0;
  N_VScale(1.0 / run.r_norm, mem->V[0], mem->V[0]);
  realtype rotation_product = 1.0;

  /* 2. Arnoldi steps until the residual is small enough. */
  for (int l = 0; l < l_max && !run.converged; l++) {
    (*run.nli)++;
    run.krydim = l + 1;
    const int flag = spgmrArnoldiStep(run, l, &rotation_product);
    *res_norm = run.rho;
    if (flag != 0) return flag;
  }

  /* 3. Least squares: min || r_norm e1 - Hes y ||, then xcor += V y. */
  realtype *yg = mem->yg;
  yg[0] = run.r_norm;
  for (int i = 1; i <= run.krydim; i++) yg[i] = 0.0;
  if (QRsol(run.krydim, mem->Hes, mem->givens, yg) != 0) return SPGMR_QRSOL_SINGULAR;
  for (int k = 0; k < run.krydim; k++) N_VLinearSum(1.0, mem->xcor, yg[k], mem->V[k], mem->xcor);
  return 0;
}

/* The residual of the cycle's iterate, r_norm Q e_krydim in the basis,
 * written into V[0] as the start of the next cycle. */
void spgmrRestartResidual(SpgmrRun &run) {
  SpgmrMem mem = run.mem;
  realtype *yg = mem->yg;
  const realtype *givens = mem->givens;
  const int krydim = run.krydim;

  realtype s_product = 1.0;
  for (int i = krydim; i > 0; i--) {
    yg[i] = s_product * givens[2 * i - 2];
    s_product *= givens[2 * i - 1];
  }
  yg[0] = s_product;

  run.r_norm *= s_product;
  for (int i = 0; i <= krydim; i++) yg[i] *= run.r_norm;
  run.r_norm = RAbs(run.r_norm);

  N_VScale(yg[0], mem->V[0], mem->V[0]);
  for (int k = 1; k <= krydim; k++) N_VLinearSum(yg[k], mem->V[k], 1.0, mem->V[0], mem->V[0]);
}

/* x += P2^-1 S2^-1 xcor. */
int spgmrCorrect(SpgmrRun &run, N_Vector x) {
  SpgmrMem mem = run.mem;
  const int flag = krylovSolutionSide(*run.ops, mem->xcor, mem->xcor, mem->vtemp);
  if (flag != 0) return flag;
  N_VLinearSum(1.0, x, 1.0, mem->vtemp, x);
  return 0;
}

} // namespace

extern "C" {

SpgmrMem SpgmrMalloc(int l_max, N_Vector vec_tmpl) {
  return krylovNewRecord(l_max, vec_tmpl, spgmrFill, SpgmrFree);
}

int SpgmrSolve(SpgmrMem mem, void *A_data, N_Vector x, N_Vector b, int pretype, int gstype,
               realtype delta, int max_restarts, void *P_data, N_Vector s1, N_Vector s2,
               ATimesFn atimes, PSolveFn psolve, realtype *res_norm, int *nli, int *nps) {
  /* 1. The record and the counters. */
  if (mem == nullptr) return SPGMR_NO_MEMORY;
  const KrylovOps ops = krylovOps(A_data, P_data, atimes, psolve, s2, s1, pretype, nps, &SPGMR_CODES);

  /* 2. V[0] = S1 P1^-1 (b - A x). */
  int flag = krylovStart(ops, nli, x, b, mem->V[0], mem->vtemp);
  if (flag != 0) return flag;

  /* 3. Nothing to do when the initial residual is small enough. */
  const realtype beta = krylovNorm(mem->V[0]);
  *res_norm = beta;
  if (beta <= delta) return SPGMR_CONVERGED;

  /* 4. Cycles, each restarted from the residual of the one before. */
  SpgmrRun run = {mem, &ops, gstype, delta, beta, beta, 0, false, nli};
  N_VConst(0.0, mem->xcor);
  const int restarts = MAX(max_restarts, 0);
  for (int ntries = 0; ntries <= restarts; ntries++) {
    flag = spgmrCycle(run, res_norm);
    if (flag != 0) return flag;
    if (run.converged) {
      flag = spgmrCorrect(run, x);
      return flag != 0 ? flag : SPGMR_CONVERGED;
    }
    if (ntries < restarts) spgmrRestartResidual(run);
  }

  /* 5. Out of cycles: keep the correction only if it reduced the residual. */
  if (!(run.rho < beta)) return SPGMR_NOT_CONVERGED;
  flag = spgmrCorrect(run, x);
  return flag != 0 ? flag : SPGMR_RESIDUAL_REDUCED;
}

void SpgmrFree(SpgmrMem mem) {
  if (mem == nullptr) return;
  spgmrFreeRows(mem->Hes, mem->Hes == nullptr ? 0 : mem->l_max + 1);
  std::free(mem->givens);
  std::free(mem->yg);
  N_VDestroyVectorArray(mem->V, mem->l_max + 1);
  N_VDestroy(mem->xcor);
  N_VDestroy(mem->vtemp);
  std::free(mem);
}

} // extern "C"
