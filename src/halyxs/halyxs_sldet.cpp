/*
 * Stability limit detection for BDF of order 3 and higher. After every
 * successful step the squared scaled derivative norms of the orders
 * q-1, q and q+1 are kept for the last five steps; in a long run at
 * constant step size and order their growth is dominated by the largest
 * characteristic root of the method applied to the problem, whose modulus
 * is estimated from the data. A root above the cutoff means the step is
 * held at the edge of the stability region, and the order is lowered.
 */
#include "halyxs_impl.h"

namespace {

constexpr realtype TINY = 1.0e-10;     /* guards divisions by near-zero values */
constexpr realtype VRRTOL = 1.0e-8;    /* ratio variances all this small: case 1 */
constexpr realtype VRRT2 = 2.5e-7;     /* case 1 rejected above this variance */
constexpr realtype SQTOL = 1.0e-3;     /* accepted residual of the quartics */
constexpr int NEWTON_ROUNDS = 3;       /* correction rounds of the quartic root */
constexpr realtype RRMIN = 1.0e-10;    /* bounds of a root from the quartics */
constexpr realtype RRMAX = 100.0;
constexpr realtype CESTMIN = 1.0e-10;  /* bounds of the curvature estimate */
constexpr realtype CESTMAX = 4.0;
constexpr realtype RRTOL = 0.01;       /* agreement of the recomputed root */
constexpr realtype RRCUT = 0.98;       /* roots above this violate stability */
constexpr int ROWS = 5;                /* steps of data kept */
constexpr int COLS = 3;                /* orders q-1, q, q+1 */
constexpr int VIOLATION = 3;           /* added to the case of a violating root */

using Data = const realtype (*)[4];

/* Per-column quantities the analysis works on, indexed 1..3 (and the
 * quartic coefficients 1..5) as the method is written. */
struct Analysis {
  realtype smax[4];        /* largest datum of each column */
  realtype ssmax[4];       /* its square, the scale of the quartics */
  realtype rav[4];         /* mean ratio of consecutive data */
  realtype vrat[4];        /* variance of those ratios */
  realtype qc[6][4];       /* quartic coefficients */
  realtype rr;             /* the estimated dominant root */
};

/* p(r) = qc5 + r qc4 + r^3 qc2 + r^4 qc1 for column k (qc3 is zero). */
realtype hxQuartic(const Analysis &a, int k, realtype r) {
  return a.qc[5][k] + r * (a.qc[4][k] + r * r * (a.qc[2][k] + r * a.qc[1][k]));
}

/* Largest scaled residual of the three quartics at r. */
realtype hxQuarticResidual(const Analysis &a, realtype r) {
  realtype worst = 0.0;
  for (int j = 1; j <= COLS; j++) worst = MAX(worst, RAbs(hxQuartic(a, j, r)) / a.ssmax[j]);
  return worst;
}

/* Ratios, their mean and variance, and the quartic coefficients
 * of every column. A column without usable data ends the analysis: one
 * that is (nearly) zero in some row, or zero in all rows, which would
 * otherwise turn every later quantity into NaN. */
int hxColumnData(Data s, Analysis *a) {
  for (int k = 1; k <= COLS; k++) {
    realtype smink = s[1][k], smaxk = 0.0;
    for (int i = 1; i <= ROWS; i++) {
      smink = MIN(smink, s[i][k]);
      smaxk = MAX(smaxk, s[i][k]);
    }
    if (smink < TINY * smaxk || smaxk == 0.0) return -1;
    a->smax[k] = smaxk;
    a->ssmax[k] = smaxk * smaxk;

    realtype sumrat = 0.0, sumrsq = 0.0;
    for (int i = 1; i < ROWS; i++) {
      const realtype rat = s[i][k] / s[i + 1][k];
      sumrat += rat;
      sumrsq += rat * rat;
    }
    a->rav[k] = 0.25 * sumrat;
    a->vrat[k] = RAbs(0.25 * sumrsq - a->rav[k] * a->rav[k]);

    a->qc[5][k] = s[1][k] * s[3][k] - s[2][k] * s[2][k];
    a->qc[4][k] = s[2][k] * s[3][k] - s[1][k] * s[4][k];
    a->qc[3][k] = 0.0;
    a->qc[2][k] = s[2][k] * s[5][k] - s[3][k] * s[4][k];
    a->qc[1][k] = s[4][k] * s[4][k] - s[3][k] * s[5][k];
  }
  return 0;
}

/* qco[., to] -= (qco[row, to] / qco[row, from]) qco[., from], rows below
 * row; the pivot must not be negligible against the scale. */
bool hxEliminate(realtype qco[6][4], int row, int from, int to, realtype scale) {
  if (RAbs(qco[row][from]) < TINY * scale) return false;
  const realtype tem = qco[row][to] / qco[row][from];
  for (int i = row + 1; i <= 5; i++) qco[i][to] -= tem * qco[i][from];
  qco[row][to] = 0.0;
  return true;
}

/* Newton corrections of rr, each round taking the candidate of the
 * column whose correction leaves the smallest residual. Returns 3 when
 * the residual falls below the tolerance, 0 when it ends exactly on it,
 * -6 when it stays above. */
int hxCorrectRoot(Analysis *a, realtype sqmax) {
  realtype qkr[4];
  for (int k = 1; k <= COLS; k++) qkr[k] = hxQuartic(*a, k, a->rr);
  realtype sqmin = sqmax;
  for (int round = 0; round < NEWTON_ROUNDS; round++) {
    realtype rrc[4], sqmx[4];
    for (int k = 1; k <= COLS; k++) {
      const realtype rr = a->rr;
      const realtype qp = a->qc[4][k] + rr * rr * (3.0 * a->qc[2][k] + 4.0 * rr * a->qc[1][k]);
      const realtype drr = (RAbs(qp) > TINY * a->ssmax[k]) ? -qkr[k] / qp : 0.0;
      rrc[k] = rr + drr;
      sqmx[k] = hxQuarticResidual(*a, rrc[k]);
    }
    int kmin = 1;
    sqmin = sqmx[1] + 1.0;
    for (int k = 1; k <= COLS; k++) {
      if (sqmx[k] < sqmin) {
        kmin = k;
        sqmin = sqmx[k];
      }
    }
    a->rr = rrc[kmin];
    if (sqmin < SQTOL) return 3;
    for (int j = 1; j <= COLS; j++) qkr[j] = hxQuartic(*a, j, a->rr);
  }
  return (sqmin > SQTOL) ? -6 : 0;
}

/* The common root of the three quartics by elimination, then
 * Newton corrections when its residual is too large. */
int hxQuarticRoot(Analysis *a) {
  realtype qco[6][4];
  for (int i = 1; i <= 5; i++)
    for (int k = 1; k <= COLS; k++) qco[i][k] = a->qc[i][k];

  if (!hxEliminate(qco, 1, 1, 2, a->ssmax[1]) || !hxEliminate(qco, 1, 1, 3, a->ssmax[1]))
    return -4;
  if (!hxEliminate(qco, 2, 2, 3, a->ssmax[2])) return -4;
  if (RAbs(qco[4][3]) < TINY * a->ssmax[3]) return -4;
  a->rr = -qco[5][3] / qco[4][3];
  if (a->rr < RRMIN || a->rr > RRMAX) return -5;

  const realtype sqmax = hxQuarticResidual(*a, a->rr);
  if (sqmax < SQTOL) return 2;
  return hxCorrectRoot(a, sqmax);
}

/* Removes the dominant root from each column, estimates the
 * squared norms sigsq without it, and recomputes the root from them; it
 * must agree with rr. Returns 0 when it does. */
int hxVerifyRoot(Data s, const Analysis &a, int q) {
  const realtype rr = a.rr;
  realtype sigsq[4];
  for (int k = 1; k <= COLS; k++) {
    const realtype rsa = s[1][k];
    const realtype rsb = s[2][k] * rr;
    const realtype rsc = s[3][k] * rr * rr;
    const realtype rsd = s[4][k] * rr * rr * rr;
    const realtype rd1a = rsa - rsb, rd1b = rsb - rsc, rd1c = rsc - rsd;
    const realtype rd2a = rd1a - rd1b, rd2b = rd1b - rd1c;
    const realtype rd3a = rd2a - rd2b;
    if (RAbs(rd1b) < TINY * a.smax[k]) return -7;
    const realtype cest1 = -rd3a / rd1b;
    if (cest1 < CESTMIN || cest1 > CESTMAX) return -7;
    sigsq[k] = s[3][k] + (rd2b / cest1) / (rr * rr);
  }

  if (sigsq[2] < TINY) return -8;
  const realtype ratp = sigsq[3] / sigsq[2];
  const realtype ratm = sigsq[1] / sigsq[2];
  const realtype qfac1 = 0.25 * (q * q - 1);
  const realtype qfac2 = 2.0 / (q - 1);
  const realtype bb = ratp * ratm - 1.0 - qfac1 * ratp;
  const realtype tem = 1.0 - qfac2 * bb;
  if (RAbs(tem) < TINY) return -8;
  if (RAbs(1.0 / tem - rr) > RRTOL) return -9;
  return 0;
}

/* Case 1 when the ratios are nearly constant (their mean is the root),
 * else the quartics. */
int hxEstimateRoot(Analysis *a) {
  realtype vmin = a->vrat[1], vmax = a->vrat[1];
  for (int k = 2; k <= COLS; k++) {
    vmin = MIN(vmin, a->vrat[k]);
    vmax = MAX(vmax, a->vrat[k]);
  }
  if (vmin >= VRRTOL) return hxQuarticRoot(a);
  if (vmax > VRRT2) return -2;
  a->rr = (a->rav[1] + a->rav[2] + a->rav[3]) / 3.0;
  return 1;
}

/* Shifts the data one row down and stores the newest in row 1: the
 * squared norms of h^(q-1) y^(q-1), h^q y^(q) and of the estimate of
 * h^(q+1) y^(q+1) from the local error. */
void hxCollectStabData(HalyxMem mem) {
  const int q = mem->hx_q;
  for (int k = 1; k <= COLS; k++)
    for (int i = ROWS; i >= 2; i--) mem->hx_ssdat[i][k] = mem->hx_ssdat[i - 1][k];

  realtype factorial = 1.0;
  for (int i = 1; i <= q - 1; i++) factorial *= i;
  const realtype sq = factorial * q * (q + 1) * mem->hx_acnrm / MAX(mem->hx_tq[5], TINY);
  const realtype sqm1 = factorial * q * N_VWrmsNorm(mem->hx_zn[q], mem->hx_ewt);
  const realtype sqm2 = factorial * N_VWrmsNorm(mem->hx_zn[q - 1], mem->hx_ewt);
  mem->hx_ssdat[1][1] = sqm2 * sqm2;
  mem->hx_ssdat[1][2] = sqm1 * sqm1;
  mem->hx_ssdat[1][3] = sq * sq;
}

/* Lowers the order of the next step by one, with the step size the
 * error estimate at order q-1 allows. */
void hxReduceOrder(HalyxMem mem) {
  mem->hx_qprime = mem->hx_q - 1;
  mem->hx_eta = MIN(mem->hx_etaqm1, mem->hx_etamax);
  mem->hx_eta /= MAX(1.0, RAbs(mem->hx_h) * mem->hx_hmax_inv * mem->hx_eta);
  mem->hx_hprime = mem->hx_h * mem->hx_eta;
  mem->hx_nor++;
}

}  // namespace

extern "C" {

/* 1. Ratios and quartic coefficients of every column; 2. the root, from
 * nearly constant ratios or from the quartics; 3. its verification from
 * the data without it; 4. the cutoff. Returns 1, 2 or 3 for a root found
 * by constant ratios, by the quartics or after Newton corrections, the
 * same plus 3 when the root is above the cutoff, 0 when the corrections
 * ended exactly on their tolerance, and a negative value when the data
 * allow no decision. */
int hxSLdet(HalyxMem mem) {
  Data s = mem->hx_ssdat;
  Analysis a{};
  if (hxColumnData(s, &a) != 0) return -1;

  const int kflag = hxEstimateRoot(&a);
  if (kflag < 0) return kflag;

  const int verified = hxVerifyRoot(s, a, mem->hx_q);
  if (verified != 0) return verified;

  return (a.rr > RRCUT && kflag > 0) ? kflag + VIOLATION : kflag;
}

void hxBDFStab(HalyxMem mem) {
  const int q = mem->hx_q;
  if (q >= 3) hxCollectStabData(mem);

  if (mem->hx_qprime < q) {
    /* A decrease is planned anyway: the data must be rebuilt at the new
     * order before they can be analysed again. */
    mem->hx_nscon = 0;
    return;
  }
  if (q >= 3 && mem->hx_nscon >= q + 5 && hxSLdet(mem) > VIOLATION) hxReduceOrder(mem);
}

}  // extern "C"
