/*
 * Estimate of the initial step size: h0 is chosen so that the local error
 * of a first-order step, h^2 / 2 * ||y''||, is about one in the weighted
 * norm, with y'' estimated by differences of f along the initial slope
 * and refined at most four times (E. Hairer, S. P. Norsett, G. Wanner,
 * Solving Ordinary Differential Equations I, 2nd ed., Springer 1993,
 * Sect. II.4, "Starting step size").
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype HLB_FACTOR = 100.0;   /* hlb = 100 * tround */
constexpr realtype HUB_FACTOR = 0.1;     /* hub <= 0.1 * tdist */
constexpr realtype H_BIAS = 0.5;         /* h0 = 0.5 * hnew */
constexpr int MAX_ITERS = 4;             /* estimates, and trials per estimate */
constexpr realtype TRIAL_SHRINK = 0.2;   /* after a recoverable failure of f */

/* Upper bound on h0 from the requirement that no component changes by
 * more than its tolerance plus a tenth of its size over the step. */
realtype hxUpperBoundH0(HalyxMem mem, realtype tdist) {
  mem->hx_efun(mem->hx_zn[0], mem->hx_tempv, hxEwtData(mem));
  realtype hub_inv = hxHinBoundInv(mem->hx_zn[0], mem->hx_zn[1], mem->hx_tempv, mem->hx_acor);
  hub_inv = hxQuadUpperBoundInv(mem, hub_inv);
  hub_inv = hxSensUpperBoundInv(mem, hub_inv);
  hub_inv = hxQuadSensUpperBoundInv(mem, hub_inv);
  realtype hub = HUB_FACTOR * tdist;
  if (hub * hub_inv > 1.0) hub = 1.0 / hub_inv;
  return hub;
}

/* Every right-hand side at the trial point y = y0 + hg y0', t0 + hg,
 * each into the scratch vector of its history. Returns 0, a recoverable
 * flag, or a negative code. */
int hxTrialRhs(HalyxMem mem, realtype hg) {
  N_VLinearSum(hg, mem->hx_zn[1], 1.0, mem->hx_zn[0], mem->hx_y);
  const int retval = mem->hx_f(mem->hx_tn + hg, mem->hx_y, mem->hx_tempv, mem->hx_user_data);
  mem->hx_nfe++;
  if (retval < 0) return HX_RHSFUNC_FAIL;
  if (retval > 0) return HX_RHS_RECOVERABLE;
  int flag = hxQuadYddRhs(mem, hg);
  if (flag == HX_SUCCESS) flag = hxSensYddRhs(mem, hg);
  if (flag == HX_SUCCESS) flag = hxQuadSensYddRhs(mem, hg);
  return flag;
}

/* Norm of the second-derivative estimates (f(t0 + hg, y) - y0') / hg of
 * every controlled history. */
int hxYddNorm(HalyxMem mem, realtype hg, realtype *yddnrm) {
  const int flag = hxTrialRhs(mem, hg);
  if (flag != HX_SUCCESS) return flag;
  *yddnrm = hxControlledNorm(mem, [hg](HXHistory *hist) {
    N_VLinearSum(1.0, hist->tempv, -1.0, hist->zn[1], hist->tempv);
    N_VScale(1.0 / hg, hist->tempv, hist->tempv);
    return hist->tempv;
  });
  return HX_SUCCESS;
}

}  // namespace

/* max_i |zn1_i| / (0.1 |zn0_i| + 1 / w_i), with the weights w on entry in
 * w, which is overwritten, and scratch as work. */
extern "C" realtype hxHinBoundInv(N_Vector zn0, N_Vector zn1, N_Vector w, N_Vector scratch) {
  N_VAbs(zn0, scratch);
  N_VInv(w, w);
  N_VLinearSum(HUB_FACTOR, scratch, 1.0, w, w);
  N_VAbs(zn1, scratch);
  N_VDiv(scratch, w, w);
  return N_VMaxNorm(w);
}

extern "C" int hxHin(HalyxMem mem, realtype tout) {
  /* 1. Direction, distance and the roundoff in t. */
  const realtype tdiff = tout - mem->hx_tn;
  if (tdiff == 0.0) return HX_TOO_CLOSE;
  const realtype sign = (tdiff > 0.0) ? 1.0 : -1.0;
  const realtype tdist = RAbs(tdiff);
  const realtype tround = mem->hx_uround * MAX(RAbs(mem->hx_tn), RAbs(tout));
  if (tdist < 2.0 * tround) return HX_TOO_CLOSE;

  /* 2. Bounds, and their geometric mean as the first guess. */
  const realtype hlb = HLB_FACTOR * tround;
  const realtype hub = hxUpperBoundH0(mem, tdist);
  realtype hg = RSqrt(hlb * hub);
  if (hub < hlb) {
    mem->hx_h = sign * hg;
    return HX_SUCCESS;
  }

  /* 3. Refine the guess from second-derivative estimates. */
  bool hnewOK = false;
  realtype hs = hg;
  realtype hnew = hg;
  realtype yddnrm = 0.0;
  for (int pass = 1; pass <= MAX_ITERS; pass++) {
    int retval = HX_SUCCESS;
    bool hgOK = false;
    for (int trial = 1; trial <= MAX_ITERS; trial++) {
      retval = hxYddNorm(mem, sign * hg, &yddnrm);
      if (retval < 0) return retval;
      if (retval == HX_SUCCESS) {
        hgOK = true;
        break;
      }
      hg *= TRIAL_SHRINK;
    }

    if (!hgOK) {
      if (pass <= 2 && retval == HX_RHS_RECOVERABLE) return HX_REPTD_RHSFUNC_ERR;
      if (retval == HX_QRHS_RECOVERABLE) return HX_REPTD_QRHSFUNC_ERR;
      if (retval == HX_SRHS_RECOVERABLE) return HX_REPTD_SRHSFUNC_ERR;
      hnew = hs;
      break;
    }

    hs = hg;
    if (hnewOK || pass == MAX_ITERS) {
      hnew = hg;
      break;
    }

    hnew = (yddnrm * hub * hub > 2.0) ? RSqrt(2.0 / yddnrm) : RSqrt(hg * hub);
    const realtype hrat = hnew / hg;
    if (hrat > 2.0 && pass > 1) {
      hnewOK = true;
    } else {
      hnewOK = (hrat > 0.5 && hrat < 2.0);
      hg = hnew;
    }
  }

  /* 4. Apply the bias and the bounds. */
  realtype h0 = H_BIAS * hnew;
  h0 = MAX(h0, hlb);
  h0 = MIN(h0, hub);
  mem->hx_h = sign * h0;
  return HX_SUCCESS;
}
