/*
 * Gram-Schmidt orthogonalization with one reorthogonalization pass, Givens
 * QR of an upper Hessenberg matrix and its least-squares solve, after Saad
 * and Schultz, GMRES: a generalized minimal residual algorithm for solving
 * nonsymmetric linear systems, SIAM J. Sci. Stat. Comput. 7 (1986), and
 * Daniel, Gragg, Kaufman and Stewart, Reorthogonalization and stable
 * algorithms for updating the Gram-Schmidt QR factorization, Math. Comp. 30
 * (1976). Also the operator transformations shared by the Krylov solvers.
 */
#include "quandris/quandris_iterative.h"

#include "quandris/quandris_math.h"
#include "quandris_iterative_impl.h"

namespace {

/* Above this factor between the norms before and after, one pass has lost
 * too many digits and a second pass restores orthogonality. */
constexpr realtype FACTOR = 1000.0;

/* (a, b) = (c a - s b, s a + c b). */
void rotatePair(realtype c, realtype s, realtype *a, realtype *b) {
  const realtype t1 = *a;
  const realtype t2 = *b;
  *a = c * t1 - s * t2;
  *b = s * t1 + c * t2;
}

/* Applies rotations 0 .. count - 1 to column col of h. */
void applyRotations(realtype **h, const realtype *q, int col, int count) {
  for (int j = 0; j < count; j++) rotatePair(q[2 * j], q[2 * j + 1], &h[j][col], &h[j + 1][col]);
}

/* Rotation k that annihilates h[k+1][k]; the computation avoids overflow
 * of a squared entry. Returns true when the new diagonal is zero. */
bool computeRotation(realtype **h, realtype *q, int k) {
  const realtype a = h[k][k];
  const realtype b = h[k + 1][k];
  realtype c, s;
  if (b == 0.0) {
    c = 1.0;
    s = 0.0;
  } else if (RAbs(b) >= RAbs(a)) {
    const realtype t = a / b;
    s = -1.0 / RSqrt(1.0 + t * t);
    c = -s * t;
  } else {
    const realtype t = b / a;
    c = 1.0 / RSqrt(1.0 + t * t);
    s = -c * t;
  }
  q[2 * k] = c;
  q[2 * k + 1] = s;
  h[k][k] = c * a - s * b;
  return h[k][k] == 0.0;
}

int callbackFailure(int result, int recoverable, int unrecoverable) {
  if (result == 0) return 0;
  return result < 0 ? unrecoverable : recoverable;
}

int krylovPsolve(const KrylovOps &ops, N_Vector r, N_Vector z, int lr) {
  (*ops.nps)++;
  return callbackFailure(ops.psolve(ops.P_data, r, z, lr), ops.codes->psolve_recoverable,
                         ops.codes->psolve_unrecoverable);
}

int krylovAtimes(const KrylovOps &ops, N_Vector v, N_Vector z) {
  return callbackFailure(ops.atimes(ops.A_data, v, z), ops.codes->atimes_recoverable,
                         ops.codes->atimes_unrecoverable);
}

} // namespace

realtype krylovNorm(N_Vector v) { return RSqrt(N_VDotProd(v, v)); }

extern "C" {

int ModifiedGS(N_Vector *v, realtype **h, int k, int p, realtype *new_vk_norm) {
  /* 1. The norm before orthogonalization, to judge the loss of digits. */
  const realtype vk_norm = krylovNorm(v[k]);

  /* 2-3. Remove the components one at a time, each product taken with the
   *      vector as updated so far. */
  const int i0 = MAX(k - p, 0);
  for (int i = i0; i < k; i++) {
    h[i][k - 1] = N_VDotProd(v[i], v[k]);
    N_VLinearSum(1.0, v[k], -h[i][k - 1], v[i], v[k]);
  }

  /* 4. The new norm. */
  *new_vk_norm = krylovNorm(v[k]);

  /* 5. Negligible next to a thousand times the old norm: one more pass,
   *    skipping components that no longer change the coefficient. */
  const realtype t = FACTOR * vk_norm;
  if (t + *new_vk_norm != t) return 0;

  realtype new_norm_2 = 0.0;
  for (int i = i0; i < k; i++) {
    const realtype new_product = N_VDotProd(v[i], v[k]);
    const realtype temp = FACTOR * h[i][k - 1];
    if (temp + new_product == temp) continue;
    h[i][k - 1] += new_product;
    N_VLinearSum(1.0, v[k], -new_product, v[i], v[k]);
    new_norm_2 += new_product * new_product;
  }

  /* 6. Correct the norm by the removed components; rounding may leave a
   *    negative square, which means nothing is left. */
  if (new_norm_2 != 0.0) {
    const realtype d = (*new_vk_norm) * (*new_vk_norm) - new_norm_2;
    *new_vk_norm = (d > 0.0) ? RSqrt(d) : 0.0;
  }
  return 0;
}

int ClassicalGS(N_Vector *v, realtype **h, int k, int p, realtype *new_vk_norm, N_Vector temp,
                realtype *s) {
  /* 1. The norm before orthogonalization. */
  const realtype vk_norm = krylovNorm(v[k]);
  const int i0 = MAX(k - p, 0);

  /* 2. All products against the unchanged vector. */
  for (int i = i0; i < k; i++) h[i][k - 1] = N_VDotProd(v[i], v[k]);

  /* 3. Then all updates. */
  for (int i = i0; i < k; i++) N_VLinearSum(1.0, v[k], -h[i][k - 1], v[i], v[k]);

  /* 4. The new norm. */
  *new_vk_norm = krylovNorm(v[k]);

  /* 5. The norm fell by more than the factor: a second classical pass,
   *    its combination gathered in temp, and the norm recomputed. */
  if (!(vk_norm > FACTOR * (*new_vk_norm)) || i0 >= k) return 0;

  for (int i = i0; i < k; i++) s[i] = N_VDotProd(v[i], v[k]);
  N_VScale(s[i0], v[i0], temp);
  h[i0][k - 1] += s[i0];
  for (int i = i0 + 1; i < k; i++) {
    N_VLinearSum(s[i], v[i], 1.0, temp, temp);
    h[i][k - 1] += s[i];
  }
  N_VLinearSum(1.0, v[k], -1.0, temp, v[k]);
  *new_vk_norm = krylovNorm(v[k]);
  return 0;
}

int QRfact(int n, realtype **h, realtype *q, int job) {
  /* Update mode: 1. bring column n - 1 up to date with the old rotations,
   * 2. one new rotation for it. */
  if (job != 0) {
    applyRotations(h, q, n - 1, n - 1);
    return computeRotation(h, q, n - 1) ? n : 0;
  }

  /* New factorization, column by column: 1. the rotations found so far,
   * 2. the rotation of this column; a zero diagonal is remembered, the
   * last one found wins. */
  int code = 0;
  for (int k = 0; k < n; k++) {
    applyRotations(h, q, k, k);
    if (computeRotation(h, q, k)) code = k + 1;
  }
  return code;
}

int QRsol(int n, realtype **h, realtype *q, realtype *b) {
  /* 1. b = Q^T b. */
  for (int k = 0; k < n; k++) rotatePair(q[2 * k], q[2 * k + 1], &b[k], &b[k + 1]);

  /* 2. Back substitution with R, column by column; a zero diagonal stops
   *    it and is reported by its 1-based row. */
  for (int k = n - 1; k >= 0; k--) {
    if (h[k][k] == 0.0) return k + 1;
    b[k] /= h[k][k];
    for (int i = 0; i < k; i++) b[i] -= b[k] * h[i][k];
  }

  /* 3. b[n] keeps the rotated last entry: plus or minus the residual norm. */
  return 0;
}

} // extern "C"

/* ---- transformations shared by the Krylov solvers ---- */

KrylovOps krylovOps(void *A_data, void *P_data, ATimesFn atimes, PSolveFn psolve, N_Vector sx,
                    N_Vector sb, int pretype, int *nps, const KrylovCodes *codes) {
  KrylovOps ops;
  ops.A_data = A_data;
  ops.P_data = P_data;
  ops.atimes = atimes;
  ops.psolve = psolve;
  ops.sx = sx;
  ops.sb = sb;
  ops.left = (pretype == PREC_LEFT || pretype == PREC_BOTH);
  ops.right = (pretype == PREC_RIGHT || pretype == PREC_BOTH);
  ops.nps = nps;
  ops.codes = codes;
  return ops;
}

int krylovSolutionSide(const KrylovOps &ops, N_Vector w, N_Vector z, N_Vector t) {
  /* 1. Undo the scaling: t = w / s_x. */
  if (ops.sx != nullptr)
    N_VDiv(w, ops.sx, t);
  else
    N_VScale(1.0, w, t);
  if (!ops.right) return 0;

  /* 2. t = P2^-1 t, through z because psolve wants distinct vectors. */
  N_VScale(1.0, t, z);
  return krylovPsolve(ops, z, t, PREC_RIGHT);
}

int krylovResidualSide(const KrylovOps &ops, N_Vector z, N_Vector t) {
  /* 1. t = P1^-1 z. */
  if (ops.left) {
    const int flag = krylovPsolve(ops, z, t, PREC_LEFT);
    if (flag != 0) return flag;
  } else {
    N_VScale(1.0, z, t);
  }

  /* 2. z = s_b t. */
  if (ops.sb != nullptr)
    N_VProd(ops.sb, t, z);
  else
    N_VScale(1.0, t, z);
  return 0;
}

int krylovApply(const KrylovOps &ops, N_Vector w, N_Vector z, N_Vector t) {
  int flag = krylovSolutionSide(ops, w, z, t);
  if (flag != 0) return flag;
  flag = krylovAtimes(ops, t, z);
  if (flag != 0) return flag;
  return krylovResidualSide(ops, z, t);
}

int krylovInitialResidual(const KrylovOps &ops, N_Vector x, N_Vector b, N_Vector z, N_Vector t) {
  if (N_VDotProd(x, x) == 0.0) {
    N_VScale(1.0, b, z);
  } else {
    const int flag = krylovAtimes(ops, x, z);
    if (flag != 0) return flag;
    N_VLinearSum(1.0, b, -1.0, z, z);
  }
  return krylovResidualSide(ops, z, t);
}

int krylovStart(const KrylovOps &ops, int *nli, N_Vector x, N_Vector b, N_Vector z, N_Vector t) {
  *nli = 0;
  *ops.nps = 0;
  return krylovInitialResidual(ops, x, b, z, t);
}

int krylovFinishTransformed(const KrylovOps &ops, bool converged, bool reduced, N_Vector x,
                            N_Vector vtemp) {
  if (!converged && !reduced) return ops.codes->not_converged;
  const int flag = krylovSolutionSide(ops, x, x, vtemp);
  if (flag != 0) return flag;
  N_VScale(1.0, vtemp, x);
  return converged ? ops.codes->converged : ops.codes->residual_reduced;
}
