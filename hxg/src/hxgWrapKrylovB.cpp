/*
 * Host callbacks of backward problems with a Krylov solver: the product
 * JB vB, the preconditioner setup and solve, and the local and
 * communication functions of the band-block-diagonal preconditioner, each
 * given the interpolated forward state y beside yB. The results are
 * checked as those of the forward callbacks (hxgWrap.cpp).
 */
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"

namespace {

/* The product and the preconditioner solve: a function of
 * (t, y, yB, fyB, w) whose result, nB values, goes into out. */
int krylovVector(const char *dispatcher, const char *what, const mxArray *fct, double t, N_Vector y,
                 N_Vector yB, N_Vector fyB, N_Vector w, N_Vector out, hxgPbData pb) {
  hxgHostCall call(dispatcher, what);
  hxgBackwardState(call, pb, t, y, yB);
  call.vector(fyB, pb->n);
  call.vector(w, pb->n);
  call.pass(fct);
  call.pass(pb->mtlb_data);
  return hxgVectorInto(call, pb, out, pb->n, what, t);
}

}  // namespace

int mxW_HalyxSpilsJacB(N_Vector vB, N_Vector JvB, realtype t, N_Vector y, N_Vector yB, N_Vector fyB,
                       void *user_dataB, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return krylovVector("hxg_jtvB", "backward Jacobian-vector product function", pb->JACfct, t, y, yB,
                      fyB, vB, JvB, pb);
}

int mxW_HalyxSpilsPsetB(realtype t, N_Vector y, N_Vector yB, N_Vector fyB, booleantype jokB,
                        booleantype *jcurPtrB, realtype gammaB, void *user_dataB, N_Vector,
                        N_Vector, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  hxgHostCall call("hxg_psetB", "backward preconditioner setup function");
  hxgBackwardState(call, pb, t, y, yB);
  call.vector(fyB, pb->n);
  call.logical(jokB != 0);
  call.scalar(gammaB);
  call.pass(pb->PSETfct);
  call.pass(pb->mtlb_data);
  return hxgJcurInto(call, pb, jcurPtrB);
}

int mxW_HalyxSpilsPsolB(realtype t, N_Vector y, N_Vector yB, N_Vector fyB, N_Vector rB, N_Vector zB,
                        realtype, realtype, int, void *user_dataB, N_Vector) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return krylovVector("hxg_psolB", "backward preconditioner solve function", pb->PSOLfct, t, y, yB,
                      fyB, rB, zB, pb);
}

int mxW_HalyxBBDglocB(long int, realtype t, N_Vector y, N_Vector yB, N_Vector gB,
                      void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  return hxgBackwardVectorFunction("hxg_glocB", "backward local function", pb->GLOCfct, t, y, yB,
                                   gB, pb);
}

/* Its dispatcher returns only [flag, new_data]. */
int mxW_HalyxBBDgcomB(long int, realtype t, N_Vector y, N_Vector yB, void *user_dataB) {
  auto pb = static_cast<hxgPbData>(user_dataB);
  hxgHostCall call("hxg_gcomB", "backward communication function");
  hxgBackwardState(call, pb, t, y, yB);
  call.pass(pb->GCOMfct);
  call.pass(pb->mtlb_data);
  return hxgFlagInto(call, pb);
}
