/*
 * The Krylov test fixture: a dense matrix and diagonal preconditioners
 * behind the solvers' callbacks.
 */
#include "support/hx_krylov.h"

#include <cmath>

#include "nvector/nvector_serial.h"

namespace hxtest {

// Starts from a zero matrix and fills four diagonals. The off-diagonal magnitudes of a row add up
// to at most 1.6 + 0.4 + 0.3 = 2.3, below the smallest diagonal entry of 4.0, so every row is
// strictly dominant.
KrylovProblem ConvectionDiffusion(long n) {
  KrylovProblem pb = FromMatrix(n, Reals(n * n, 0.0));
  for (long i = 0; i < n; i++) {
    pb.a[i * n + i] = 4.0 + 0.1 * i;
    if (i > 0) pb.a[i * n + i - 1] = -1.6;
    if (i + 1 < n) pb.a[i * n + i + 1] = -0.4;
    if (i + 5 < n) pb.a[i * n + i + 5] = 0.3;
    // The left preconditioner is the matrix diagonal itself, while the right one cycles through
    // 1.0, 1.25 and 1.5, so a mix-up of the two sides changes the numbers.
    pb.left[i] = pb.a[i * n + i];
    pb.right[i] = 1.0 + 0.25 * (i % 3);
  }
  return pb;
}

KrylovProblem FromMatrix(long n, const Reals &rowMajor) {
  KrylovProblem pb;
  pb.n = n;
  pb.a = rowMajor;
  pb.left.assign(n, 1.0);
  pb.right.assign(n, 1.0);
  return pb;
}

Reals Multiply(const KrylovProblem &pb, const Reals &x) {
  Reals z(pb.n, 0.0);
  for (long i = 0; i < pb.n; i++)
    for (long j = 0; j < pb.n; j++) z[i] += pb.a[i * pb.n + j] * x[j];
  return z;
}

int KrylovAtimes(void *A_data, N_Vector v, N_Vector z) {
  KrylovProblem &pb = *static_cast<KrylovProblem *>(A_data);
  if (++pb.atimes_calls == pb.atimes_fail_at) return pb.atimes_fail_value;
  const realtype *vd = NV_DATA_S(v);
  // The product is formed in a separate array, so z may share storage with v.
  const Reals az = Multiply(pb, Reals(vd, vd + pb.n));
  for (long i = 0; i < pb.n; i++) NV_Ith_S(z, i) = az[i];
  return 0;
}

int KrylovPsolve(void *P_data, N_Vector r, N_Vector z, int lr) {
  KrylovProblem &pb = *static_cast<KrylovProblem *>(P_data);
  pb.psolve_sides.push_back(lr);
  const realtype *rd = NV_DATA_S(r);
  // The side and the watched input are recorded before the failure check, so a failing call is
  // included. The match is exact, without a tolerance.
  if (!pb.b_watch.empty() && Reals(rd, rd + pb.n) == pb.b_watch) pb.psolve_on_watch++;
  if (++pb.psolve_calls == pb.psolve_fail_at) return pb.psolve_fail_value;
  const Reals &diag = (lr == PREC_LEFT) ? pb.left : pb.right;
  for (long i = 0; i < pb.n; i++) NV_Ith_S(z, i) = rd[i] / diag[i];
  return 0;
}

realtype TransformedResidual(const KrylovProblem &pb, int pretype, N_Vector sb, N_Vector x,
                             N_Vector b) {
  const realtype *xd = NV_DATA_S(x);
  const Reals ax = Multiply(pb, Reals(xd, xd + pb.n));
  const bool left = (pretype == PREC_LEFT || pretype == PREC_BOTH);
  realtype sum = 0.0;
  for (long i = 0; i < pb.n; i++) {
    realtype r = NV_Ith_S(b, i) - ax[i];
    if (left) r /= pb.left[i];
    // Scaling comes after the left preconditioner. The right one does not appear, because x is
    // already the solution in the original variables.
    if (sb != nullptr) r *= NV_Ith_S(sb, i);
    sum += r * r;
  }
  return std::sqrt(sum);
}

CloneBudget &Budget() {
  static CloneBudget budget;
  return budget;
}

namespace {

N_Vector budgetClone(N_Vector w) {
  CloneBudget &budget = Budget();
  // A budget of 2 allows two clones and refuses the third; a negative budget is never decremented
  // and so never runs out.
  if (budget.left == 0) return nullptr;
  if (budget.left > 0) budget.left--;
  N_Vector v = N_VClone_Serial(w);
  budget.live++;
  return v;
}

void budgetDestroy(N_Vector v) {
  Budget().live--;
  N_VDestroy_Serial(v);
}

}  // namespace

void UseCloneBudget(N_Vector v) {
  v->ops->nvclone = budgetClone;
  v->ops->nvdestroy = budgetDestroy;
}

}  // namespace hxtest
