/*
 * Host callbacks of the forward problem: right-hand side, quadrature
 * integrand, root functions, dense and band Jacobians, the Jacobian-vector
 * product and preconditioner of the Krylov solvers, the local and
 * communication functions of the band-block-diagonal preconditioner, and
 * the monitor. Each
 * wrapper passes the time
 * and copies of the integrator's vectors with the record's function and
 * user data to a dispatcher, which calls the user's function and returns
 * [result, flag, new_data]. A non-zero flag goes back to the integrator
 * unchanged and the result is then not used; a result of the wrong shape
 * or type, or a failure in the host, gives the integrator an unrecoverable
 * -1 and leaves the reason pending (hxg_hostcall.h). A result with NaN or
 * Inf gives a right-hand side or a Jacobian a recoverable failure (noted
 * for the report, hxg_octcall.h) and ends the solve for a root function.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "hxgWrap.h"
#include "hxg_hostcall.h"
#include "hxg_sens.h"
#include "nvm.h"

namespace {

/* Flag returned to the integrator when the host failed or the result is
 * unusable. */
constexpr int HXG_UNRECOVERABLE = -1;

/* Flag for a result with NaN or Inf: such values usually come from a trial
 * state that overshot the region where the function is defined, which a
 * smaller step avoids. */
constexpr int HXG_RECOVERABLE = 1;

/* Index of the first NaN or infinite value among n, or -1. */
long int firstNonFinite(const double *v, long int n) {
  for (long int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return i;
  return -1;
}

/* What the integrator gets for n results at t: 0 when all are finite,
 * otherwise HXG_RECOVERABLE with the value noted for the report. */
int checkFinite(const double *v, long int n, const char *what, double t) {
  long int bad = firstNonFinite(v, n);
  if (bad < 0) return 0;
  hxgNoteNonFinite(what, t, bad, v[bad]);
  return HXG_RECOVERABLE;
}

/* Runs a dispatcher whose results end with [flag, new_data], the flag
 * being result flag_at, and takes the flag and the new user data. Returns
 * what the integrator gets: 0 when the results may be read, the user's
 * non-zero flag, or HXG_UNRECOVERABLE when the host failed or the flag is
 * unusable. */
int runFlagged(hxgHostCall &call, hxgPbData pb, int flag_at) {
  if (!call.run(flag_at + 2)) return HXG_UNRECOVERABLE;
  int flag = 0;
  if (!call.flagResult(flag_at, &flag)) return HXG_UNRECOVERABLE;
  mxArray *data = call.takeNonEmpty(flag_at + 1);
  if (data != nullptr) UpdateUserData(data, pb);
  return flag;
}

/* A dispatcher that returns [result, flag, new_data]. */
int runUserFunction(hxgHostCall &call, hxgPbData pb) { return runFlagged(call, pb, 1); }

/* As checkFinite for a band Jacobian in host layout; entries that fall
 * outside the matrix are not used and not checked. The component is
 * numbered in the host layout. */
int checkFiniteBand(const double *host, long int n, long int mupper, long int mlower, double t) {
  const long int width = mupper + mlower + 1;
  for (long int j = 0; j < n; j++) {
    long int first = std::max(0L, mupper - j);
    long int last = std::min(width, n + mupper - j);
    long int bad = firstNonFinite(host + j * width + first, last - first);
    if (bad >= 0) {
      long int k = j * width + first + bad;
      hxgNoteNonFinite("band Jacobian function", t, k, host[k]);
      return HXG_RECOVERABLE;
    }
  }
  return 0;
}

void replaceHostValue(mxArray **field, mxArray *value) {
  mexMakeArrayPersistent(value);
  mxArray *old = *field;
  *field = value;
  if (old != nullptr) mxDestroyArray(old);
}



/* The Krylov solvers' user functions of (t, y, fy, w) that return one
 * vector: the product J w, the preconditioner solve of P z = w. */
int applyToVector(const char *dispatcher, const char *what, double t, N_Vector y, N_Vector fy,
                  N_Vector w, const mxArray *fct, void *user_data, N_Vector out) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call(dispatcher, what);
  call.time(t);
  call.vector(y, pb->n);
  call.vector(fy, pb->n);
  call.vector(w, pb->n);
  call.pass(fct);
  call.pass(pb->mtlb_data);
  return hxgVectorInto(call, pb, out, pb->n, what, t);
}

}  // namespace

int hxgVectorInto(hxgHostCall &call, hxgPbData pb, N_Vector out, long int n, const char *what,
                  double t) {
  return hxgVectorsInto(call, pb, &out, 1, n, what, t);
}

int hxgVectorsInto(hxgHostCall &call, hxgPbData pb, N_Vector *out, int count, long int n,
                   const char *what, double t) {
  int flag = runUserFunction(call, pb);
  if (flag != 0) return flag;
  const double *v = call.vectorResult(n * count);
  if (v == nullptr) return HXG_UNRECOVERABLE;
  if (checkFinite(v, n * count, what, t) != 0) return HXG_RECOVERABLE;
  for (int k = 0; k < count; k++) PutData(out[k], v + k * n, n);
  return 0;
}

int hxgDenseJacInto(hxgHostCall &call, hxgPbData pb, DlsMat J, double t) {
  int flag = runUserFunction(call, pb);
  if (flag != 0) return flag;
  const double *jac = call.matrixResult(pb->n, pb->n);
  if (jac == nullptr) return HXG_UNRECOVERABLE;
  if (checkFinite(jac, pb->n * pb->n, "Jacobian function", t) != 0) return HXG_RECOVERABLE;
  hxgCopyDenseJac(jac, J, pb->n);
  return 0;
}

int hxgBandJacInto(hxgHostCall &call, hxgPbData pb, long int mupper, long int mlower, DlsMat J,
                   double t) {
  int flag = runUserFunction(call, pb);
  if (flag != 0) return flag;
  const double *jac = call.matrixResult(mupper + mlower + 1, pb->n);
  if (jac == nullptr) return HXG_UNRECOVERABLE;
  if (checkFiniteBand(jac, pb->n, mupper, mlower, t) != 0) return HXG_RECOVERABLE;
  hxgCopyBandJac(jac, J, pb->n, mupper, mlower);
  return 0;
}

void UpdateUserData(mxArray *new_mtlb_data, hxgPbData pb) {
  /* Refused when it lacks the parameters of the difference quotients:
   * they could no longer be perturbed where the functions see them. */
  char why[256];
  if (!hxgSensUserDataUsable(pb, new_mtlb_data, why, sizeof why)) {
    mxDestroyArray(new_mtlb_data);
    hxgSetBadResult("The new user data returned by a user function was refused: %s", why);
    return;
  }
  hxgSensKeepParams(pb, new_mtlb_data);
  replaceHostValue(&pb->mtlb_data, new_mtlb_data);
}

void UpdateMonitorData(mxArray *new_mtlb_data, hxgPbData pb) {
  replaceHostValue(&pb->MONdata, new_mtlb_data);
}

/* A user function of (t, y) whose result, nout values, goes into out. */
int runVectorFunction(const char *dispatcher, const char *what, const mxArray *fct, realtype t,
                      N_Vector y, N_Vector out, long int nout, hxgPbData pb) {
  hxgHostCall call(dispatcher, what);
  call.time(t);
  call.vector(y, pb->n);
  call.pass(fct);
  call.pass(pb->mtlb_data);
  return hxgVectorInto(call, pb, out, nout, what, t);
}

int mxW_HalyxRhs(realtype t, N_Vector y, N_Vector yd, void *user_data) {
  auto pb = static_cast<hxgPbData>(user_data);
  return runVectorFunction("hxg_rhs", "right-hand side function", pb->RHSfct, t, y, yd, pb->n, pb);
}

int mxW_HalyxQUADfct(realtype t, N_Vector y, N_Vector yQd, void *user_data) {
  auto pb = static_cast<hxgPbData>(user_data);
  return runVectorFunction("hxg_rhsQ", "quadrature function", pb->QUADfct, t, y, yQd, pb->nq, pb);
}

int mxW_HalyxGfct(realtype t, N_Vector y, realtype *gout, void *user_data) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call("hxg_root", "root function");
  call.time(t);
  call.vector(y, pb->n);
  call.pass(pb->Gfct);
  call.pass(pb->mtlb_data);
  int flag = runUserFunction(call, pb);
  if (flag != 0) return flag;
  const double *g = call.vectorResult(pb->ng);
  if (g == nullptr) return HXG_UNRECOVERABLE;
  /* A root function has no recoverable failure: no sign change can be
   * located on a NaN, so the solve ends with the reason. */
  long int bad = firstNonFinite(g, pb->ng);
  if (bad >= 0) {
    char msg[256];
    hxgNonFiniteMessage(msg, sizeof msg, "root function", t, bad, g[bad]);
    hxgSetBadResult("%s", msg);
    return HXG_UNRECOVERABLE;
  }
  std::copy(g, g + pb->ng, gout);
  return 0;
}

int mxW_HalyxDenseJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J,
                      void *user_data, N_Vector tmp1, N_Vector tmp2, N_Vector tmp3) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call("hxg_djac", "Jacobian function");
  call.time(t);
  call.vector(y, pb->n);
  call.vector(fy, pb->n);
  call.pass(pb->JACfct);
  call.pass(pb->mtlb_data);
  return hxgDenseJacInto(call, pb, J, t);
}

int mxW_HalyxBandJac(long int N, long int mupper, long int mlower, realtype t, N_Vector y,
                     N_Vector fy, DlsMat J, void *user_data, N_Vector tmp1, N_Vector tmp2,
                     N_Vector tmp3) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call("hxg_bjac", "band Jacobian function");
  call.time(t);
  call.vector(y, pb->n);
  call.vector(fy, pb->n);
  call.pass(pb->JACfct);
  call.pass(pb->mtlb_data);
  return hxgBandJacInto(call, pb, mupper, mlower, J, t);
}

int mxW_HalyxSpilsJac(N_Vector v, N_Vector Jv, realtype t, N_Vector y, N_Vector fy,
                      void *user_data, N_Vector) {
  return applyToVector("hxg_jtv", "Jacobian-vector product function", t, y, fy, v,
                       static_cast<hxgPbData>(user_data)->JACfct, user_data, Jv);
}

int mxW_HalyxSpilsPset(realtype t, N_Vector y, N_Vector fy, booleantype jok,
                       booleantype *jcurPtr, realtype gamma, void *user_data, N_Vector,
                       N_Vector, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call("hxg_pset", "preconditioner setup function");
  call.time(t);
  call.vector(y, pb->n);
  call.vector(fy, pb->n);
  call.logical(jok != 0);
  call.scalar(gamma);
  call.pass(pb->PSETfct);
  call.pass(pb->mtlb_data);
  int flag = runUserFunction(call, pb);
  if (flag != 0) return flag;
  *jcurPtr = call.logicalTrueResult() ? 1 : 0;
  return 0;
}

int mxW_HalyxSpilsPsol(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z, realtype,
                       realtype, int, void *user_data, N_Vector) {
  return applyToVector("hxg_psol", "preconditioner solve function", t, y, fy, r,
                       static_cast<hxgPbData>(user_data)->PSOLfct, user_data, z);
}

int mxW_HalyxBBDgloc(long int, realtype t, N_Vector y, N_Vector g, void *user_data) {
  auto pb = static_cast<hxgPbData>(user_data);
  return runVectorFunction("hxg_gloc", "local function", pb->GLOCfct, t, y, g, pb->n, pb);
}

/* Its dispatcher returns only [flag, new_data]. */
int mxW_HalyxBBDgcom(long int, realtype t, N_Vector y, void *user_data) {
  auto pb = static_cast<hxgPbData>(user_data);
  hxgHostCall call("hxg_gcom", "communication function");
  call.time(t);
  call.vector(y, pb->n);
  call.pass(pb->GCOMfct);
  call.pass(pb->mtlb_data);
  return runFlagged(call, pb, 0);
}

bool mxW_HalyxMonitor(int call_code, double t, N_Vector y, N_Vector yQ, N_Vector *yS,
                      hxgPbData pb) {
  /* Only an output point carries data; the other calls get zeros of the
   * same sizes. */
  bool filled = call_code == HXG_MON_STEP;
  long int nq = pb->Quadr ? pb->nq : 0;
  int ns = pb->Fsa ? pb->ns : 0;

  hxgHostCall call("hxg_monitor", "monitor function");
  call.scalar(call_code);
  call.time(t);
  call.vector(filled ? y : nullptr, pb->n);
  if (pb->Quadr)
    call.vector(filled ? yQ : nullptr, nq);
  else
    call.empty();
  call.scalar(ns);
  if (pb->Fsa)
    call.vectors(filled ? yS : nullptr, ns, pb->n);
  else
    call.empty();
  call.pass(pb->MONfct);
  call.pass(pb->MONdata);
  if (!call.run(1)) {
    /* A monitor that raised an error is not called again, not even for
     * its final call, until a new one is given. */
    pb->Mon = 0;
    return false;
  }
  mxArray *data = call.takeNonEmpty(0);
  if (data != nullptr) UpdateMonitorData(data, pb);
  return true;
}

void hxgCopyDenseJac(const double *host, DlsMat J, long int n) {
  for (long int j = 0; j < n; j++)
    std::memcpy(J->cols[j], host + j * n, static_cast<size_t>(n) * sizeof(double));
}

void hxgCopyBandJac(const double *host, DlsMat J, long int n, long int mupper, long int mlower) {
  const long int width = mupper + mlower + 1;
  for (long int j = 0; j < n; j++)
    std::memcpy(J->cols[j] + (J->s_mu - mupper), host + j * width,
                static_cast<size_t>(width) * sizeof(double));
}
