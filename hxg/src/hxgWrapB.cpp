/*
 * Host callbacks of backward problems: the right-hand side fB(t, y, yB)
 * and the dense and band Jacobians of fB with respect to yB, each given
 * the interpolated forward state y as well. The results are checked as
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

}  // namespace

int hxgBackwardVectorFunction(const char *dispatcher, const char *what, const mxArray *fct,
                              realtype t, N_Vector y, N_Vector yB, N_Vector out, hxgPbData pb) {
  hxgHostCall call(dispatcher, what);
  hxgBackwardState(call, pb, t, y, yB);
  call.pass(fct);
  call.pass(pb->mtlb_data);
  return hxgVectorInto(call, pb, out, pb->n, what, t);
}

int mxW_HalyxRhsB(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return hxgBackwardVectorFunction("hxg_rhsB", "backward right-hand side function", pb->RHSfct, t,
                                   y, yB, yBdot, pb);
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
