/*
 * Sensitivity right-hand sides: the two wrappers through which every
 * evaluation goes (they count the calls), and the difference quotients
 * installed when the user gives no sensitivity function.
 *
 * The difference quotient of sensitivity i approximates
 * (df/dy) s_i + df/dp_i from evaluations of f with y and p[plist[i]]
 * perturbed, either together along (s_i, 1) (one directional derivative)
 * or separately (two derivatives added), by centered or forward
 * differences. The increments follow the state's relative tolerance, the
 * parameter scale pbar[i] and the weighted size of s_i.
 */
#include "halyxs_impl.h"

namespace {

/* f of the record at (t, y) into out. */
int hxDqRhs(HalyxMem m, realtype t, N_Vector y, N_Vector out) {
  return m->hx_f(t, y, out, m->hx_user_data);
}

/* What one difference quotient needs besides its vectors. */
struct HXDqPoint {
  HalyxMem m;
  realtype t;
  realtype *p;      /* the caller's parameters, perturbed in place */
  int which;        /* index into p */
  realtype psave;   /* the unperturbed value */
};

/* (f(y + d yS, p + d) - f(y - d yS, p - d)) / 2d into ySdot: 2 calls. A
 * perturbation of y alone has sp = 0. */
int hxDqCentered(const HXDqPoint &pt, realtype delta, realtype sp, N_Vector y,
                 N_Vector yS, N_Vector ySdot, N_Vector ytemp, N_Vector ftemp) {
  N_VLinearSum(1.0, y, delta, yS, ytemp);
  pt.p[pt.which] = pt.psave + sp * delta;
  int retval = hxDqRhs(pt.m, pt.t, ytemp, ySdot);
  if (retval != 0) return retval;
  N_VLinearSum(1.0, y, -delta, yS, ytemp);
  pt.p[pt.which] = pt.psave - sp * delta;
  retval = hxDqRhs(pt.m, pt.t, ytemp, ftemp);
  if (retval != 0) return retval;
  const realtype r2delta = 0.5 / delta;
  N_VLinearSum(r2delta, ySdot, -r2delta, ftemp, ySdot);
  return 0;
}

/* (f(y + d yS, p + d) - ydot) / d into ySdot: 1 call. */
int hxDqForward(const HXDqPoint &pt, realtype delta, realtype sp, N_Vector y,
                N_Vector ydot, N_Vector yS, N_Vector ySdot, N_Vector ytemp) {
  N_VLinearSum(1.0, y, delta, yS, ytemp);
  pt.p[pt.which] = pt.psave + sp * delta;
  const int retval = hxDqRhs(pt.m, pt.t, ytemp, ySdot);
  if (retval != 0) return retval;
  const realtype rdelta = 1.0 / delta;
  N_VLinearSum(rdelta, ySdot, -rdelta, ydot, ySdot);
  return 0;
}

/* The derivative along p alone, at the unperturbed y, into ptemp:
 * centered (2 calls, ftemp as work) or forward (1 call). */
int hxDqParameter(const HXDqPoint &pt, bool centered, realtype deltap, N_Vector y, N_Vector ydot,
                  N_Vector ptemp, N_Vector ftemp) {
  pt.p[pt.which] = pt.psave + deltap;
  int retval = hxDqRhs(pt.m, pt.t, y, ptemp);
  if (retval != 0) return retval;
  if (!centered) {
    const realtype rdeltap = 1.0 / deltap;
    N_VLinearSum(rdeltap, ptemp, -rdeltap, ydot, ptemp);
    return 0;
  }
  pt.p[pt.which] = pt.psave - deltap;
  retval = hxDqRhs(pt.m, pt.t, y, ftemp);
  if (retval != 0) return retval;
  const realtype r2deltap = 0.5 / deltap;
  N_VLinearSum(r2deltap, ptemp, -r2deltap, ftemp, ptemp);
  return 0;
}

/* The separate perturbation: the derivative along yS with p fixed, then
 * the one along p with y fixed, added; 4 or 2 calls. */
int hxDqSeparate(const HXDqPoint &pt, bool centered, realtype deltay, realtype deltap, N_Vector y,
                 N_Vector ydot, N_Vector yS, N_Vector ySdot, N_Vector ytemp, N_Vector ftemp) {
  int retval = centered ? hxDqCentered(pt, deltay, 0.0, y, yS, ySdot, ytemp, ftemp)
                        : hxDqForward(pt, deltay, 0.0, y, ydot, yS, ySdot, ytemp);
  if (retval != 0) return retval;
  retval = hxDqParameter(pt, centered, deltap, y, ydot, ytemp, ftemp);
  if (retval != 0) return retval;
  N_VLinearSum(1.0, ySdot, 1.0, ytemp, ySdot);
  return 0;
}

}  // namespace

extern "C" {

int hxSensRhsWrapper(HalyxMem m, realtype time, N_Vector ycur, N_Vector fcur, N_Vector *yScur,
                     N_Vector *fScur, N_Vector temp1, N_Vector temp2) {
  if (m->hx_ifS == HX_ALLSENS) {
    const int retval =
        m->hx_fS(m->hx_Ns, time, ycur, fcur, yScur, fScur, m->hx_fS_data, temp1, temp2);
    m->hx_nfSe++;
    return retval;
  }
  for (int is = 0; is < m->hx_Ns; is++) {
    const int retval =
        hxSensRhs1Wrapper(m, time, ycur, fcur, is, yScur[is], fScur[is], temp1, temp2);
    if (retval != 0) return retval;
  }
  return 0;
}

int hxSensRhs1Wrapper(HalyxMem m, realtype time, N_Vector ycur, N_Vector fcur, int is,
                      N_Vector yScur, N_Vector fScur, N_Vector temp1, N_Vector temp2) {
  const int retval =
      m->hx_fS1(m->hx_Ns, time, ycur, fcur, is, yScur, fScur, m->hx_fS_data, temp1, temp2);
  m->hx_nfSe++;
  return retval;
}

int hxSensRhsInternalDQ(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                        N_Vector *ySdot, void *halyx_mem, N_Vector ytemp, N_Vector ftemp) {
  for (int is = 0; is < Ns; is++) {
    const int retval =
        hxSensRhs1InternalDQ(Ns, t, y, ydot, is, yS[is], ySdot[is], halyx_mem, ytemp, ftemp);
    if (retval != 0) return retval;
  }
  return 0;
}

int hxSensRhs1InternalDQ(int Ns, realtype t, N_Vector y, N_Vector ydot, int is, N_Vector yS,
                         N_Vector ySdot, void *halyx_mem, N_Vector ytemp, N_Vector ftemp) {
  (void)Ns;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* 1. Increments: Deltap from the scale of the parameter, Deltay from
   *    the weighted size of the scaled sensitivity (never above Deltap). */
  const realtype delta = RSqrt(MAX(m->hx_reltol, m->hx_uround));
  const realtype rdelta = 1.0 / delta;
  const realtype pbari = m->hx_pbar[is];
  const int which = m->hx_plist[is];
  const HXDqPoint pt{m, t, m->hx_p, which, m->hx_p[which]};
  const realtype deltap = pbari * delta;
  const realtype norms = N_VWrmsNorm(yS, m->hx_ewt) * pbari;
  const realtype deltay = pbari / MAX(norms, rdelta);

  /* 2. Joint perturbation unless the increments differ by more than the
   *    ratio threshold. */
  bool joint = true;
  if (m->hx_DQrhomax != 0.0) {
    const realtype ratio = deltay / deltap;
    joint = MAX(ratio, 1.0 / ratio) <= m->hx_DQrhomax;
  }
  const bool centered = m->hx_DQtype == HX_CENTERED;

  /* 3. The quotient; p is restored whatever the outcome. */
  int retval;
  int calls;
  if (joint) {
    const realtype d = MIN(deltay, deltap);
    retval = centered ? hxDqCentered(pt, d, 1.0, y, yS, ySdot, ytemp, ftemp)
                      : hxDqForward(pt, d, 1.0, y, ydot, yS, ySdot, ytemp);
    calls = centered ? 2 : 1;
  } else {
    retval = hxDqSeparate(pt, centered, deltay, deltap, y, ydot, yS, ySdot, ytemp, ftemp);
    calls = centered ? 4 : 2;
  }
  m->hx_p[which] = pt.psave;
  if (retval != 0) return retval;
  m->hx_nfeS += calls;
  return 0;
}

}  // extern "C"
