/*
 * Host callbacks of backward problems: the right-hand side fB(t, y, yB),
 * the quadrature integrand fQB(t, y, yB) and the dense and band
 * Jacobians of fB with respect to yB, each given the interpolated forward
 * state y as well, and the backward monitor. The results are checked as
 * those of the forward callbacks (hxgWrap.cpp).
 */
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"

void hxgBackwardState(hxgHostCall &call, hxgPbData pb, double t, N_Vector y, N_Vector yB) {
  call.time(t);
  call.vector(y, pb->fwd->n);
  call.vector(yB, pb->n);
}

namespace {

/* The inputs of a backward Jacobian: the state, fyB, the function, the
 * user data. */
void jacobianInputs(hxgHostCall &call, hxgPbData pb, double t, N_Vector y, N_Vector yB,
                    N_Vector fyB) {
  hxgBackwardState(call, pb, t, y, yB);
  call.vector(fyB, pb->n);
  call.pass(pb->JACfct);
  call.pass(pb->mtlb_data);
}

/* The end of every backward vector call: the function, the user data,
 * then its result, nout values, into out. */
int callInto(hxgHostCall &call, const mxArray *fct, hxgPbData pb, N_Vector out, long int nout,
             const char *what, realtype t) {
  call.pass(fct);
  call.pass(pb->mtlb_data);
  return hxgVectorInto(call, pb, out, nout, what, t);
}

/* A backward function of (t, y, yB) whose result, nout values, goes into
 * out; the leading 0 tells the dispatcher that no sensitivities follow. */
int runBackwardFunction(const char *dispatcher, const char *what, const mxArray *fct,
                        realtype t, N_Vector y, N_Vector yB, N_Vector out, long int nout,
                        hxgPbData pb) {
  hxgHostCall call(dispatcher, what);
  call.scalar(0);
  hxgBackwardState(call, pb, t, y, yB);
  return callInto(call, fct, pb, out, nout, what, t);
}

/* The same for the forms that read the forward sensitivities: a leading
 * 1, then t, y, Ns, yS (n*Ns values), yB. */
int runBackwardSensFunction(const char *dispatcher, const char *what, const mxArray *fct,
                            realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector out,
                            long int nout, hxgPbData pb) {
  const int ns = pb->fwd->ns;
  hxgHostCall call(dispatcher, what);
  call.scalar(1);
  call.time(t);
  call.vector(y, pb->fwd->n);
  call.scalar(ns);
  call.vectors(yS, ns, pb->fwd->n);
  call.vector(yB, pb->n);
  return callInto(call, fct, pb, out, nout, what, t);
}

}  // namespace

int hxgBackwardVectorFunction(const char *dispatcher, const char *what, const mxArray *fct,
                              realtype t, N_Vector y, N_Vector yB, N_Vector out, hxgPbData pb) {
  hxgHostCall call(dispatcher, what);
  hxgBackwardState(call, pb, t, y, yB);
  return callInto(call, fct, pb, out, pb->n, what, t);
}

int mxW_HalyxRhsBS(realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yBdot,
                   void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return runBackwardSensFunction("hxg_rhsB", "backward right-hand side function", pb->RHSfct, t,
                                 y, yS, yB, yBdot, pb->n, pb);
}

int mxW_HalyxQUADfctBS(realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yQBdot,
                       void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return runBackwardSensFunction("hxg_rhsQB", "backward quadrature function", pb->QUADfct, t, y,
                                 yS, yB, yQBdot, pb->nq, pb);
}

int mxW_HalyxRhsB(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return runBackwardFunction("hxg_rhsB", "backward right-hand side function", pb->RHSfct, t, y,
                             yB, yBdot, pb->n, pb);
}

int mxW_HalyxQUADfctB(realtype t, N_Vector y, N_Vector yB, N_Vector yQBdot, void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return runBackwardFunction("hxg_rhsQB", "backward quadrature function", pb->QUADfct, t, y, yB,
                             yQBdot, pb->nq, pb);
}

int mxW_HalyxDenseJacB(long int, realtype t, N_Vector y, N_Vector yB, N_Vector fyB, DlsMat JB,
                       void *user_dataB, N_Vector, N_Vector, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  hxgHostCall call("hxg_djacB", "backward Jacobian function");
  jacobianInputs(call, pb, t, y, yB, fyB);
  return hxgDenseJacInto(call, pb, JB, t);
}

int mxW_HalyxBandJacB(long int, long int mupperB, long int mlowerB, realtype t, N_Vector y,
                      N_Vector yB, N_Vector fyB, DlsMat JB, void *user_dataB, N_Vector, N_Vector,
                      N_Vector) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  hxgHostCall call("hxg_bjacB", "backward band Jacobian function");
  jacobianInputs(call, pb, t, y, yB, fyB);
  return hxgBandJacInto(call, pb, mupperB, mlowerB, JB, t);
}

bool mxW_HalyxMonitorB(int call_code, int idxB, double tB, N_Vector yB, N_Vector yQB,
                       hxgPbData pb) {
  /* Only an output point carries data; the other calls get zeros of the
   * same sizes. */
  const bool filled = call_code == HXG_MON_STEP;
  hxgHostCall call("hxg_monitorB", "backward monitor function");
  call.scalar(call_code);
  call.scalar(idxB);
  call.time(tB);
  call.vector(filled ? yB : nullptr, pb->n);
  if (pb->Quadr)
    call.vector(filled ? yQB : nullptr, pb->nq);
  else
    call.empty();
  return hxgRunMonitor(call, pb);
}
