/*
 * The Nordsieck history arrays: prediction, restoration, rescaling and
 * order adjustment of every active family, the method coefficients and
 * error-test quantities of the variable-step Adams-Moulton and BDF
 * formulas, and the checked dense output of the state.
 *
 * After a step, zn[j] = h^j y^(j)(tn) / j! for the interpolating
 * polynomial of the last step. The coefficients follow the fixed-leading-
 * coefficient formulation of K. R. Jackson and R. Sacks-Davis, ACM TOMS 6
 * (1980).
 */
#include "halyxs_impl.h"

namespace {

/* sum_{i=0..iend} (-1)^i a[i] / (i + k); 0 when iend < 0. */
realtype hxAltSum(int iend, const realtype a[], int k) {
  if (iend < 0) return 0.0;
  realtype sum = 0.0;
  int sign = 1;
  for (int i = 0; i <= iend; i++) {
    sum += sign * (a[i] / (i + k));
    sign = -sign;
  }
  return sum;
}

/* Coefficients m[] of prod_j (1 + x / xi_j); also tq[1] when an order
 * change is near. Returns the sum of the last q-1 step sizes plus h. */
realtype hxAdamsStart(HalyxMem mem, realtype m[]) {
  const int q = mem->hx_q;
  realtype hsum = mem->hx_h;
  m[0] = 1.0;
  for (int i = 1; i <= q; i++) m[i] = 0.0;
  for (int j = 1; j < q; j++) {
    if (j == q - 1 && mem->hx_qwait == 1) {
      const realtype sum = hxAltSum(q - 2, m, 2);
      mem->hx_tq[1] = q * sum / m[q - 2];
    }
    const realtype xi_inv = mem->hx_h / hsum;
    for (int i = j; i >= 1; i--) m[i] += m[i - 1] * xi_inv;
    hsum += mem->hx_tau[j];
  }
  return hsum;
}

void hxAdamsFinish(HalyxMem mem, realtype m[], const realtype M[], realtype hsum) {
  const int q = mem->hx_q;
  const realtype M0_inv = 1.0 / M[0];

  mem->hx_l[0] = 1.0;
  for (int i = 1; i <= q; i++) mem->hx_l[i] = M0_inv * (m[i - 1] / i);
  const realtype xi = hsum / mem->hx_h;
  const realtype xi_inv = 1.0 / xi;

  mem->hx_tq[2] = M[1] * M0_inv / xi;
  mem->hx_tq[5] = xi / mem->hx_l[q];

  if (mem->hx_qwait == 1) {
    for (int i = q; i >= 1; i--) m[i] += m[i - 1] * xi_inv;
    const realtype M2 = hxAltSum(q, m, 2);
    mem->hx_tq[3] = M2 * M0_inv / mem->hx_L;
  }
  mem->hx_tq[4] = mem->hx_nlscoef / mem->hx_tq[2];
}

void hxSetAdams(HalyxMem mem) {
  if (mem->hx_q == 1) {
    mem->hx_l[0] = mem->hx_l[1] = mem->hx_tq[1] = mem->hx_tq[5] = 1.0;
    mem->hx_tq[2] = 0.5;
    mem->hx_tq[3] = 1.0 / 12.0;
    mem->hx_tq[4] = mem->hx_nlscoef / mem->hx_tq[2];
    return;
  }
  realtype m[L_MAX];
  realtype M[3];
  const realtype hsum = hxAdamsStart(mem, m);
  M[0] = hxAltSum(mem->hx_q - 1, m, 1);
  M[1] = hxAltSum(mem->hx_q - 1, m, 2);
  hxAdamsFinish(mem, m, M, hsum);
}

void hxSetTqBDF(HalyxMem mem, realtype hsum, realtype alpha0, realtype alpha0_hat,
                realtype xi_inv, realtype xistar_inv) {
  const int q = mem->hx_q;
  const realtype A1 = 1.0 - alpha0_hat + alpha0;
  const realtype A2 = 1.0 + q * A1;
  mem->hx_tq[2] = RAbs(A1 / (alpha0 * A2));
  mem->hx_tq[5] = RAbs(A2 * xistar_inv / (mem->hx_l[q] * xi_inv));
  if (mem->hx_qwait == 1) {
    if (q > 1) {
      const realtype C = xistar_inv / mem->hx_l[q];
      const realtype A3 = alpha0 + 1.0 / q;
      const realtype A4 = alpha0_hat + xi_inv;
      const realtype Cpinv = (1.0 - A4 + A3) / A3;
      mem->hx_tq[1] = RAbs(C * Cpinv);
    } else {
      mem->hx_tq[1] = 1.0;
    }
    hsum += mem->hx_tau[q];
    xi_inv = mem->hx_h / hsum;
    const realtype A5 = alpha0 - 1.0 / (q + 1);
    const realtype A6 = alpha0_hat - xi_inv;
    const realtype Cppinv = (1.0 - A6 + A5) / A2;
    mem->hx_tq[3] = RAbs(Cppinv / (xi_inv * (q + 2) * A5));
  }
  mem->hx_tq[4] = mem->hx_nlscoef / mem->hx_tq[2];
}

void hxSetBDF(HalyxMem mem) {
  const int q = mem->hx_q;
  realtype *l = mem->hx_l;
  realtype xi_inv = 1.0, xistar_inv = 1.0;
  realtype alpha0 = -1.0, alpha0_hat = -1.0;
  realtype hsum = mem->hx_h;

  l[0] = l[1] = 1.0;
  for (int i = 2; i <= q; i++) l[i] = 0.0;
  if (q > 1) {
    for (int j = 2; j < q; j++) {
      hsum += mem->hx_tau[j - 1];
      xi_inv = mem->hx_h / hsum;
      alpha0 -= 1.0 / j;
      for (int i = j; i >= 1; i--) l[i] += l[i - 1] * xi_inv;
    }
    /* j = q */
    alpha0 -= 1.0 / q;
    xistar_inv = -l[1] - alpha0;
    hsum += mem->hx_tau[q - 1];
    xi_inv = mem->hx_h / hsum;
    alpha0_hat = -l[1] - xi_inv;
    for (int i = q; i >= 1; i--) l[i] += l[i - 1] * xistar_inv;
  }
  hxSetTqBDF(mem, hsum, alpha0, alpha0_hat, xi_inv, xistar_inv);
}

void hxClearCoefficients(HalyxMem mem) {
  for (int i = 0; i <= mem->hx_qmax; i++) mem->hx_l[i] = 0.0;
}

/* Applies the coefficients l[2..q-1] of an order decrease to every
 * history. */
void hxLowerOrder(HalyxMem mem) {
  const int q = mem->hx_q;
  const realtype *l = mem->hx_l;
  hxForEachHistory(mem, [q, l](HXHistory *hist) { hxHistoryLowerOrder(hist, q, l); });
}

void hxAdjustAdams(HalyxMem mem, int deltaq) {
  if (deltaq == 1) {
    const int L = mem->hx_L;
    hxForEachHistory(mem, [L](HXHistory *hist) { N_VConst(0.0, hist->zn[L]); });
    return;
  }
  /* Lowering the order subtracts from each column the multiple of zn[q]
   * that removes the highest-degree term of the Adams polynomial. */
  const int q = mem->hx_q;
  realtype *l = mem->hx_l;
  hxClearCoefficients(mem);
  l[1] = 1.0;
  realtype hsum = 0.0;
  for (int j = 1; j <= q - 2; j++) {
    hsum += mem->hx_tau[j];
    const realtype xi = hsum / mem->hx_hscale;
    for (int i = j + 1; i >= 1; i--) l[i] = l[i] * xi + l[i - 1];
  }
  /* l[1..q-1] now hold the coefficients of x prod_j (x + xi_j), the
   * derivative of the removed term divided by q. Integrating it gives the
   * term itself; running down from the top reads every l[j] before it is
   * overwritten (an upward sweep would feed each new value into the next
   * and break the kept interpolation conditions from order 4 on). */
  for (int j = q - 2; j >= 1; j--) l[j + 1] = q * (l[j] / (j + 1));
  hxLowerOrder(mem);
}

/* The new column zn[L] comes from the correction kept at the end of the
 * previous step, scaled so that the array interpolates one more point. */
void hxIncreaseBDF(HalyxMem mem) {
  const int q = mem->hx_q;
  realtype *l = mem->hx_l;
  hxClearCoefficients(mem);
  l[2] = 1.0;
  realtype alpha1 = 1.0, prod = 1.0, xiold = 1.0;
  realtype alpha0 = -1.0;
  realtype hsum = mem->hx_hscale;
  for (int j = 1; j < q; j++) {
    hsum += mem->hx_tau[j + 1];
    const realtype xi = hsum / mem->hx_hscale;
    prod *= xi;
    alpha0 -= 1.0 / (j + 1);
    alpha1 += 1.0 / xi;
    for (int i = j + 2; i >= 2; i--) l[i] = l[i] * xiold + l[i - 1];
    xiold = xi;
  }
  const realtype A1 = (-alpha0 - alpha1) / prod;
  const int from = mem->hx_indx_acor;
  hxForEachHistory(mem, [=](HXHistory *hist) { hxHistoryRaiseOrderBDF(hist, q, A1, from, l); });
}

void hxDecreaseBDF(HalyxMem mem) {
  const int q = mem->hx_q;
  realtype *l = mem->hx_l;
  hxClearCoefficients(mem);
  l[2] = 1.0;
  realtype hsum = 0.0;
  for (int j = 1; j <= q - 2; j++) {
    hsum += mem->hx_tau[j];
    const realtype xi = hsum / mem->hx_hscale;
    for (int i = j + 2; i >= 2; i--) l[i] = l[i] * xi + l[i - 1];
  }
  hxLowerOrder(mem);
}

}  // namespace

extern "C" {

void hxPredict(HalyxMem mem) {
  mem->hx_tn += mem->hx_h;
  if (mem->hx_tstopset && (mem->hx_tn - mem->hx_tstop) * mem->hx_h > 0.0)
    mem->hx_tn = mem->hx_tstop;
  const int q = mem->hx_q;
  hxForEachHistory(mem, [q](HXHistory *hist) { hxHistoryPredict(hist, q); });
}

void hxRestore(HalyxMem mem, realtype saved_t) {
  mem->hx_tn = saved_t;
  const int q = mem->hx_q;
  hxForEachHistory(mem, [q](HXHistory *hist) { hxHistoryRestore(hist, q); });
}

void hxRescale(HalyxMem mem) {
  const int q = mem->hx_q;
  const realtype eta = mem->hx_eta;
  hxForEachHistory(mem, [q, eta](HXHistory *hist) { hxHistoryRescale(hist, q, eta); });
  mem->hx_h = mem->hx_hscale * mem->hx_eta;
  mem->hx_next_h = mem->hx_h;
  mem->hx_hscale = mem->hx_h;
  mem->hx_nscon = 0;
}

void hxSet(HalyxMem mem) {
  if (mem->hx_lmm == HX_ADAMS)
    hxSetAdams(mem);
  else
    hxSetBDF(mem);
  mem->hx_rl1 = 1.0 / mem->hx_l[1];
  mem->hx_gamma = mem->hx_h * mem->hx_rl1;
  if (mem->hx_nst == 0) mem->hx_gammap = mem->hx_gamma;
  mem->hx_gamrat = (mem->hx_nst > 0) ? mem->hx_gamma / mem->hx_gammap : 1.0;
}

void hxAdjustOrder(HalyxMem mem, int deltaq) {
  /* From order 2 to order 1 the array needs no change. */
  if (mem->hx_q == 2 && deltaq != 1) return;
  if (mem->hx_lmm == HX_ADAMS) {
    hxAdjustAdams(mem, deltaq);
  } else if (deltaq == 1) {
    hxIncreaseBDF(mem);
  } else {
    hxDecreaseBDF(mem);
  }
}

void hxKeepCorrection(HalyxMem mem) {
  const int col = mem->hx_qmax;
  hxForEachHistory(mem, [col](HXHistory *hist) { hxHistoryKeepCorrection(hist, col); });
}

int hxDkyCheck(HalyxMem mem, realtype t, int k, N_Vector dky, const char *fname) {
  return hxDkyCheckMember(mem, t, k, 0, 1, dky, fname);
}

int hxDkyCheckMember(HalyxMem mem, realtype t, int k, int is, int ns, N_Vector dky,
                     const char *fname) {
  if (dky == nullptr) return hxFail(mem, HX_BAD_DKY, fname, MSGHX_NULL_DKY);
  /* Before the first driver call there is no step size and zn[1] is not
   * loaded yet: only the value itself is known. */
  const int kmax = (mem->hx_h == 0.0) ? 0 : mem->hx_q;
  if (k < 0 || k > kmax) return hxFail(mem, HX_BAD_K, fname, MSGHX_BAD_K);
  if (is < 0 || is >= ns) return hxFail(mem, HX_BAD_IS, fname, MSGHX_BAD_IS);

  realtype tfuzz = 100.0 * mem->hx_uround * (RAbs(mem->hx_tn) + RAbs(mem->hx_hu));
  if (mem->hx_hu < 0.0) tfuzz = -tfuzz;
  const realtype tp = mem->hx_tn - mem->hx_hu - tfuzz;
  const realtype tn1 = mem->hx_tn + tfuzz;
  if ((t - tp) * (t - tn1) > 0.0) {
    hxProcessError(mem, HX_BAD_T, HX_MODULE, fname, MSGHX_BAD_T, t, mem->hx_tn - mem->hx_hu,
                   mem->hx_tn);
    return HX_BAD_T;
  }
  return HX_SUCCESS;
}

void hxCheckedDky(HalyxMem mem, const HXHistory *hist, realtype t, int k, N_Vector dky) {
  if (mem->hx_h == 0.0)
    N_VScale(1.0, hist->zn[0], dky);
  else
    hxGetDky(mem, hist, t, k, dky);
}

int HalyxGetDky(void *halyx_mem, realtype t, int k, N_Vector dky) {
  const char *fname = "HalyxGetDky";
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  /* Without HalyxInit there is no history to evaluate. */
  if (!mem->hx_MallocDone) return hxFail(mem, HX_NO_MALLOC, fname, MSGHX_NO_MALLOC);
  const int flag = hxDkyCheck(mem, t, k, dky, fname);
  if (flag != HX_SUCCESS) return flag;
  hxCheckedDky(mem, &mem->hx_stateHist, t, k, dky);
  return HX_SUCCESS;
}

}  // extern "C"
