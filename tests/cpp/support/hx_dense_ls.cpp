/*
 * The test-only dense linear solver: Gaussian elimination with partial
 * pivoting on M = I - gamma J, with J from a test function or from
 * forward difference quotients of f.
 */
#include "support/hx_dense_ls.h"

#include <cmath>
#include <cstring>

#include "../../../src/halyxs/halyxs_impl.h"
#include "nvector/nvector_serial.h"

namespace hxtest {

namespace {

constexpr long MAX_JAC_AGE = 50;  /* steps before the Jacobian is rebuilt */
constexpr realtype DGMAX = 0.2;   /* gamma change that makes a reuse doubtful */

// The slot data is an untyped pointer, so this cast holds only for a memory whose slots were
// filled by AttachDenseLs.
DenseLs *Ls(HalyxMem mem) { return static_cast<DenseLs *>(mem->hx_lmem); }

/* J by forward differences, one column per right-hand side call; y is
 * perturbed in place and restored. */
int DifferenceJacobian(HalyxMem mem, DenseLs *ls, realtype t, N_Vector y, N_Vector fy) {
  N_Vector ftmp = N_VClone(y);
  const realtype srur = std::sqrt(mem->hx_uround);
  realtype *yd = NV_DATA_S(y);
  const realtype *ew = NV_DATA_S(mem->hx_ewt);
  int ret = 0;
  for (long j = 0; j < ls->n && ret == 0; j++) {
    const realtype yj = yd[j];
    // The increment follows the size of y_j but never drops below srur / ew_j, so a zero component
    // still gives a nonzero divisor. With y_j = 0 and ew_j = 1e6 it is srur * 1e-6.
    const realtype inc = srur * std::fmax(std::fabs(yj), 1.0 / ew[j]);
    yd[j] = yj + inc;
    // A nonzero flag ends the loop after this column. y_j is still restored and ftmp destroyed,
    // and the callers return the flag before they factor the incomplete J.
    ret = mem->hx_f(t, y, ftmp, mem->hx_user_data);
    ls->nfe_dq++;
    yd[j] = yj;
    for (long i = 0; i < ls->n; i++)
      ls->J[i * ls->n + j] = (NV_Ith_S(ftmp, i) - NV_Ith_S(fy, i)) / inc;
  }
  N_VDestroy(ftmp);
  return ret;
}

int EvalJacobian(HalyxMem mem, DenseLs *ls, realtype t, N_Vector y, N_Vector fy) {
  ls->njevals++;
  if (ls->jac != nullptr) return ls->jac(t, y, ls->J.data(), mem->hx_user_data);
  return DifferenceJacobian(mem, ls, t, y, fy);
}

/* LU = I - gamma J with row pivoting; 1 on a zero pivot. */
int Factor(DenseLs *ls, realtype gamma) {
  const long n = ls->n;
  std::vector<realtype> &a = ls->LU;
  // For gamma = 0.5 and J = {-2, 1; 4, -6}, M is {2, -0.5; -2, 4}. The pivot search keeps row 0 on
  // the tie, the multiplier is -1 and the last pivot becomes 4 - 0.5 = 3.5.
  for (long i = 0; i < n; i++)
    for (long j = 0; j < n; j++) a[i * n + j] = (i == j ? 1.0 : 0.0) - gamma * ls->J[i * n + j];
  for (long k = 0; k < n; k++) {
    long p = k;
    for (long i = k + 1; i < n; i++)
      if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
    ls->pivots[k] = p;
    if (a[p * n + k] == 0.0) return 1;
    if (p != k)
      for (long j = 0; j < n; j++) std::swap(a[k * n + j], a[p * n + j]);
    for (long i = k + 1; i < n; i++) {
      const realtype m = a[i * n + k] / a[k * n + k];
      // The multiplier takes the place of the entry it eliminates, so L (unit diagonal implied)
      // and U share one array.
      a[i * n + k] = m;
      for (long j = k + 1; j < n; j++) a[i * n + j] -= m * a[k * n + j];
    }
  }
  return 0;
}

void BackSolve(const DenseLs *ls, realtype *b) {
  const long n = ls->n;
  const std::vector<realtype> &a = ls->LU;
  for (long k = 0; k < n; k++) {
    std::swap(b[k], b[ls->pivots[k]]);
    for (long i = k + 1; i < n; i++) b[i] -= a[i * n + k] * b[k];
  }
  for (long k = n - 1; k >= 0; k--) {
    for (long j = k + 1; j < n; j++) b[k] -= a[k * n + j] * b[j];
    b[k] /= a[k * n + k];
  }
}

void Record(HalyxMem mem, DenseLs *ls) {
  CoefficientSnapshot s;
  s.lmm = mem->hx_lmm;
  s.q = mem->hx_q;
  s.qwait = mem->hx_qwait;
  s.h = mem->hx_h;
  // The lengths come from the snapshot's arrays, so the integrator's arrays must hold at least 13,
  // 6 and 14 values.
  std::memcpy(s.l, mem->hx_l, sizeof s.l);
  std::memcpy(s.tq, mem->hx_tq, sizeof s.tq);
  std::memcpy(s.tau, mem->hx_tau, sizeof s.tau);
  ls->snapshots.push_back(s);
}

int Init(HalyxMem mem) {
  DenseLs *ls = Ls(mem);
  ls->nlinit++;
  return ls->linit_result;
}

int Setup(HalyxMem mem, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr, N_Vector,
          N_Vector, N_Vector) {
  DenseLs *ls = Ls(mem);
  // The call is counted and its inputs recorded before the injected failure, so a failing call
  // shows up too. Counting starts at 1, so the default fail_setup_call of 0 never matches.
  ls->nsetups++;
  ls->convfails.push_back(convfail);
  ls->setup_nst.push_back(mem->hx_nst);
  if (ls->fail_setup_call == ls->nsetups) return ls->fail_setup_value;

  const realtype dgamma = std::fabs(mem->hx_gamma / mem->hx_gammap - 1.0);
  // A Jacobian built at step 10 is reused up to step 60 and rebuilt from step 61. After a bad-J
  // hint it is rebuilt only if gamma moved by less than 20 percent; with a larger change the old J
  // is kept and M merely refactored with the new gamma.
  const bool jbad = mem->hx_nst == 0 || mem->hx_nst > ls->nst_last_jac + MAX_JAC_AGE ||
                    (convfail == HX_CONVFAIL_BAD_J && dgamma < DGMAX) ||
                    convfail == HX_CONVFAIL_OTHER;
  if (jbad) {
    ls->nst_last_jac = mem->hx_nst;
    *jcurPtr = 1;
    const int ret = EvalJacobian(mem, ls, mem->hx_tn, ypred, fpred);
    if (ret != 0) return ret;
  } else {
    *jcurPtr = 0;
  }
  // Setups that return earlier add no entry here, so after a failure the indices of jcur no longer
  // match those of convfails and setup_nst.
  ls->jcur.push_back(*jcurPtr);
  return Factor(ls, mem->hx_gamma);
}

int Solve(HalyxMem mem, N_Vector b, N_Vector, N_Vector ycur, N_Vector fcur) {
  DenseLs *ls = Ls(mem);
  ls->nsolves++;
  if (ls->fail_solve_call == ls->nsolves) return ls->fail_solve_value;
  // This trigger disarms itself, so only the first solve with the chosen jcur fails and a retry
  // can succeed.
  if (ls->fail_solve_jcur >= 0 && mem->hx_jcur == ls->fail_solve_jcur) {
    ls->fail_solve_jcur = -1;
    return ls->fail_solve_value;
  }
  if (ls->record_coefficients) Record(mem, ls);

  // Without a setup slot nothing was factored beforehand, so J and M are built here at the current
  // iterate with the current gamma, which also makes the gamma scaling below unnecessary.
  if (!ls->with_setup) {
    const int ret = EvalJacobian(mem, ls, mem->hx_tn, ycur, fcur);
    if (ret != 0) return ret;
    if (Factor(ls, mem->hx_gamma) != 0) return 1;
  }
  BackSolve(ls, NV_DATA_S(b));
  /* M was factored for gammap; this scaling corrects for gamma / gammap. */
  if (ls->with_setup && mem->hx_lmm == HX_BDF && mem->hx_gamrat != 1.0)
    N_VScale(2.0 / (1.0 + mem->hx_gamrat), b, b);
  return 0;
}

void Free(HalyxMem mem) {
  // The counter belongs to the test and outlives the solver; its address must be read before the
  // delete.
  if (Ls(mem)->free_count != nullptr) ++*Ls(mem)->free_count;
  delete Ls(mem);
  mem->hx_lmem = nullptr;
}

}  // namespace

DenseLs *AttachDenseLs(void *halyx_mem, long n, bool with_setup) {
  HalyxMem mem = static_cast<HalyxMem>(halyx_mem);
  if (mem == nullptr || !mem->hx_MallocDone) return nullptr;

  DenseLs *ls = new DenseLs;
  ls->n = n;
  ls->with_setup = with_setup;
  ls->J.assign(n * n, 0.0);
  ls->LU.assign(n * n, 0.0);
  ls->pivots.assign(n, 0);

  // A null setup slot is how the integrator learns that there is no setup phase; Solve then does
  // that work, guided by with_setup.
  const HXLinSolSlots slots = {HX_LS_CUSTOM, Init, with_setup ? Setup : nullptr, Solve, Free};
  hxAttachLinearSolver(mem, &slots, ls);
  return ls;
}

}  // namespace hxtest
