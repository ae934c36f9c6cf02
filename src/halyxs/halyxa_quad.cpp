/*
 * Quadratures of backward problems: integrals qB = qB(tB0) + int fQB(t,
 * y(t), yB(t)) dt along the backward solution. They are ordinary
 * quadratures of the problem's own integrator, whose integrand slot holds
 * HXArhsQ: it interpolates the forward state at t, as the backward
 * right-hand side does, and calls the user's integrand.
 */
#include "halyxa_impl.h"

namespace {

/* HalyxQuadInitB with fQB, HalyxQuadInitBS with fQBs (the other one
 * null). */
int hxaQuadInitBackward(void *halyx_mem, int which, const char *fname, HXQuadRhsFnB fQB,
                        HXQuadRhsFnBS fQBs, N_Vector yQB0) {
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, fname, &flag);
  if (b == nullptr) return flag;
  if (fQB == nullptr && fQBs == nullptr)
    return hxaFail(static_cast<HalyxMem>(halyx_mem), HX_ILL_INPUT, fname, MSGAM_NULL_FQB);
  flag = HalyxQuadInit(b->hx_mem, HXArhsQ, yQB0);
  if (flag != HX_SUCCESS) return flag;
  b->hx_fQ = fQB;
  b->hx_fQs = fQBs;
  b->hx_fQ_withSensi = fQBs != nullptr;
  /* HalyxB checks that the sensitivities it then needs are stored. */
  if (fQBs != nullptr) static_cast<HalyxMem>(halyx_mem)->hx_adj_mem->ca_IMinterpSensi = 1;
  return HX_SUCCESS;
}

}  // namespace

extern "C" {

int HXArhsQ(realtype t, N_Vector yB, N_Vector qBdot, void *forward_mem) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  /* The state's right-hand side was interpolated at the same t just
   * before; the interpolation is checked all the same, since the
   * quadratures also start (and restart) with an integrand call of their
   * own. */
  const HalyxBMemRec *b = hxaInterpolateFor(m, t, "HXArhsQ");
  if (b == nullptr) return -1;
  HXadjMem ca = m->hx_adj_mem;
  if (b->hx_fQ_withSensi)
    return b->hx_fQs(t, ca->ca_ytmp, ca->ca_yStmp, yB, qBdot, b->hx_user_data);
  if (b->hx_fQ == nullptr) return -1;
  return b->hx_fQ(t, ca->ca_ytmp, yB, qBdot, b->hx_user_data);
}

int HalyxQuadInitB(void *halyx_mem, int which, HXQuadRhsFnB fQB, N_Vector yQB0) {
  return hxaQuadInitBackward(halyx_mem, which, "HalyxQuadInitB", fQB, nullptr, yQB0);
}

int HalyxQuadInitBS(void *halyx_mem, int which, HXQuadRhsFnBS fQBs, N_Vector yQB0) {
  return hxaQuadInitBackward(halyx_mem, which, "HalyxQuadInitBS", nullptr, fQBs, yQB0);
}

int HalyxQuadReInitB(void *halyx_mem, int which, N_Vector yQB0) {
  return hxaOnBackward(halyx_mem, which, "HalyxQuadReInitB",
                       [&](void *bm) { return HalyxQuadReInit(bm, yQB0); });
}

int HalyxQuadSStolerancesB(void *halyx_mem, int which, realtype reltolQB, realtype abstolQB) {
  return hxaOnBackward(halyx_mem, which, "HalyxQuadSStolerancesB", [&](void *bm) {
    return HalyxQuadSStolerances(bm, reltolQB, abstolQB);
  });
}

int HalyxQuadSVtolerancesB(void *halyx_mem, int which, realtype reltolQB, N_Vector abstolQB) {
  return hxaOnBackward(halyx_mem, which, "HalyxQuadSVtolerancesB", [&](void *bm) {
    return HalyxQuadSVtolerances(bm, reltolQB, abstolQB);
  });
}

int HalyxSetQuadErrConB(void *halyx_mem, int which, int errconQB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetQuadErrConB",
                       [&](void *bm) { return HalyxSetQuadErrCon(bm, errconQB); });
}

int HalyxGetQuadB(void *halyx_mem, int which, realtype *tret, N_Vector qB) {
  const char *fname = "HalyxGetQuadB";
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, fname, &flag);
  if (b == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (qB == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_QB);
  if (tret == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_TRET);
  HalyxMem bm = static_cast<HalyxMem>(b->hx_mem);
  /* Before the first backward step the integrator has returned no time
   * to interpolate at: the quadratures are still their initial values. A
   * problem without quadratures gets the integrator's own report. */
  if (bm->hx_nst > 0 || !bm->hx_quadr) return HalyxGetQuad(bm, tret, qB);
  N_VScale(1.0, bm->hx_znQ[0], qB);
  *tret = b->hx_tout;
  return HX_SUCCESS;
}

}  // extern "C"
