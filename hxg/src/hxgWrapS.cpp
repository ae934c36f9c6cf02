/*
 * Host callback of the sensitivity right-hand side: all Ns sensitivities
 * in one call. The dispatcher "hxg_rhsS" gets t, y, ydot = f(t, y), Ns and
 * the sensitivities as one column (vector is from element is*n on), and
 * returns the n*Ns derivatives in the same order. The result is checked as
 * that of the right-hand side (hxgWrap.cpp).
 */
#include "hxgWrap.h"
#include "hxg_hostcall.h"
#include "hxg_sens.h"

int mxW_HalyxSensRhs(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                     N_Vector *ySdot, void *user_data, N_Vector, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_data);
  const char *what = "sensitivity right-hand side function";
  hxgHostCall call("hxg_rhsS", what);
  call.time(t);
  call.vector(y, pb->n);
  call.vector(ydot, pb->n);
  call.scalar(Ns);
  call.vectors(yS, Ns, pb->n);
  call.pass(pb->SRHSfct);
  call.pass(pb->mtlb_data);
  return hxgVectorsInto(call, pb, ySdot, Ns, pb->n, what, t);
}
