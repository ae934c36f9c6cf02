/*
 * Histories and their families: allocation and release of the Nordsieck
 * columns, the operations of the step on one history (prediction by the
 * Pascal triangle matrix, restoration, rescaling, correction, the column
 * updates of an order change) and the dense output of one history.
 *
 * The coefficients of an order change and of the correction depend only on
 * the method and the step sizes, so halyxs_nordsieck.cpp computes them once
 * and applies them to every history of every active family.
 */
#include <cstdlib>

#include "halyxs_impl.h"

extern "C" {

/* ---- allocation ---- */

int hxHistoryAlloc(HXHistory *hist, N_Vector tmpl, int qmax) {
  for (int j = 0; j <= qmax; j++) {
    hist->zn[j] = N_VClone(tmpl);
    if (hist->zn[j] == nullptr) {
      // Only columns 0 to j-1 exist here. A failure at j = 2 sets 1, so the release below destroys
      // columns 0 and 1 and no more.
      hist->qmax_alloc = j - 1;
      hxHistoryFree(hist);
      return 0;
    }
  }
  hist->qmax_alloc = qmax;
  return 1;
}

void hxHistoryFree(HXHistory *hist) {
  for (int j = 0; j <= hist->qmax_alloc; j++) {
    N_VDestroy(hist->zn[j]);
    hist->zn[j] = nullptr;
  }
  // With -1 the loop above has nothing to do, so a second release is harmless.
  hist->qmax_alloc = -1;
}

int hxFamilyAlloc(HXFamily *fam, N_Vector tmpl, int qmax) {
  for (int i = 0; i < fam->nhist; i++) {
    if (!hxHistoryAlloc(&fam->hist[i], tmpl, qmax)) {
      // History i has already released its own columns; only those before it are left to undo.
      for (int k = 0; k < i; k++) hxHistoryFree(&fam->hist[k]);
      return 0;
    }
  }
  return 1;
}

void hxFamilyFree(HXFamily *fam) {
  for (int i = 0; i < fam->nhist; i++) hxHistoryFree(&fam->hist[i]);
  fam->active = 0;
}

int hxMemberFamilyAlloc(HXFamily *fam, int n, N_Vector tmpl, int qmax, N_Vector *acor,
                        N_Vector *ewt, N_Vector *tempv, N_Vector *cols[]) {
  // Stays 0 until the column arrays exist: zeroed records have qmax_alloc 0, not -1, so a release
  // that visited them would try to destroy column 0.
  fam->nhist = 0;
  fam->hist = static_cast<HXHistory *>(std::calloc(static_cast<size_t>(n), sizeof(HXHistory)));
  if (fam->hist == nullptr) return 0;
  for (int j = 0; j <= qmax; j++) {
    cols[j] = static_cast<N_Vector *>(std::calloc(static_cast<size_t>(n), sizeof(N_Vector)));
    if (cols[j] == nullptr) {
      hxMemberFamilyFree(fam, cols);
      return 0;
    }
  }
  fam->nhist = n;
  if (!hxFamilyAlloc(fam, tmpl, qmax)) {
    // The histories that had columns are already released, and the later ones were never set up,
    // so the release must visit none.
    fam->nhist = 0;
    hxMemberFamilyFree(fam, cols);
    return 0;
  }
  for (int i = 0; i < n; i++) {
    HXHistory *hist = &fam->hist[i];
    hist->acor = acor[i];
    hist->ewt = ewt[i];
    hist->tempv = tempv[i];
    // The same vectors seen by column instead of by member. The histories own them; cols holds
    // only borrowed pointers.
    for (int j = 0; j <= qmax; j++) cols[j][i] = hist->zn[j];
  }
  return 1;
}

void hxMemberFamilyFree(HXFamily *fam, N_Vector *cols[]) {
  hxFamilyFree(fam);
  // Runs over all L_MAX entries whatever qmax was, so entries not allocated must be null.
  for (int j = 0; j < L_MAX; j++) {
    std::free(cols[j]);
    cols[j] = nullptr;
  }
  std::free(fam->hist);
  fam->hist = nullptr;
  fam->nhist = 0;
}

int hxCloneArrays(N_Vector **const slots[], int count, int n, N_Vector tmpl) {
  for (int k = 0; k < count; k++) {
    *slots[k] = N_VCloneVectorArray(n, tmpl);
    if (*slots[k] == nullptr) {
      hxDestroyArrays(slots, k, n);
      return 0;
    }
  }
  return 1;
}

void hxDestroyArrays(N_Vector **const slots[], int count, int n) {
  for (int k = 0; k < count; k++) {
    N_VDestroyVectorArray(*slots[k], n);
    *slots[k] = nullptr;
  }
}

int hxStateFamilyAlloc(HalyxMem mem, N_Vector tmpl) {
  HXFamily *fam = &mem->hx_fam[HX_FAMILY_STATE];
  fam->nhist = 1;
  fam->hist = &mem->hx_stateHist;
  if (!hxFamilyAlloc(fam, tmpl, mem->hx_qmax)) return 0;
  mem->hx_stateHist.acor = mem->hx_acor;
  mem->hx_stateHist.ewt = mem->hx_ewt;
  mem->hx_stateHist.tempv = mem->hx_tempv;
  // Counted only after the allocation succeeded, one vector per column: hx_qmax = 5 adds six.
  mem->hx_lrw += (mem->hx_qmax + 1) * mem->hx_lrw1;
  mem->hx_liw += (mem->hx_qmax + 1) * mem->hx_liw1;
  fam->active = 1;
  return 1;
}

void hxStateFamilyFree(HalyxMem mem) {
  // Must be read before the release resets qmax_alloc to -1; an empty history then gives 0 and
  // leaves the counters unchanged.
  const int columns = mem->hx_stateHist.qmax_alloc + 1;
  hxFamilyFree(&mem->hx_fam[HX_FAMILY_STATE]);
  mem->hx_lrw -= columns * mem->hx_lrw1;
  mem->hx_liw -= columns * mem->hx_liw1;
  mem->hx_stateHist.acor = nullptr;
  mem->hx_stateHist.ewt = nullptr;
}

// The smallest order that every active history has columns for, starting from the integrator's own
// limit.
int hxQmaxAllocated(HalyxMem mem) {
  int qmax = mem->hx_qmax_alloc;
  hxForEachHistory(mem, [&qmax](HXHistory *hist) { qmax = MIN(qmax, hist->qmax_alloc); });
  return qmax;
}

/* ---- operations of the step ---- */

void hxHistoryPredict(HXHistory *hist, int q) {
  N_Vector *zn = hist->zn;
  // Repeated in-place additions multiply by the Pascal triangle. For q = 2, columns (1, 2, 3)
  // become (6, 8, 3); j must run downwards, since each sum uses the column just updated.
  for (int k = 1; k <= q; k++)
    for (int j = q; j >= k; j--) N_VLinearSum(1.0, zn[j - 1], 1.0, zn[j], zn[j - 1]);
}

void hxHistoryRestore(HXHistory *hist, int q) {
  N_Vector *zn = hist->zn;
  // Same loop order as the prediction, with subtraction: (6, 8, 3) goes back to (1, 2, 3), up to
  // roundoff.
  for (int k = 1; k <= q; k++)
    for (int j = q; j >= k; j--) N_VLinearSum(1.0, zn[j - 1], -1.0, zn[j], zn[j - 1]);
}

void hxHistoryRescale(HXHistory *hist, int q, realtype eta) {
  // Column j carries a factor h^j, so it is scaled by eta^j: eta = 0.5 multiplies column 1 by 0.5
  // and column 2 by 0.25. Column 0 does not depend on h.
  realtype factor = eta;
  for (int j = 1; j <= q; j++) {
    N_VScale(factor, hist->zn[j], hist->zn[j]);
    factor *= eta;
  }
}

void hxHistoryCorrect(HXHistory *hist, int q, const realtype l[]) {
  for (int j = 0; j <= q; j++) N_VLinearSum(l[j], hist->acor, 1.0, hist->zn[j], hist->zn[j]);
}

void hxHistoryKeepCorrection(HXHistory *hist, int col) { N_VScale(1.0, hist->acor, hist->zn[col]); }

void hxHistoryCopyColumn(HXHistory *hist, int from, int to) {
  N_VScale(1.0, hist->zn[from], hist->zn[to]);
}

void hxHistoryLowerOrder(HXHistory *hist, int q, const realtype l[]) {
  N_Vector *zn = hist->zn;
  // Removes the share of the dropped column q from columns 2 to q-1. Columns 0 and 1 stay as they
  // are, and for q = 2 nothing changes.
  for (int j = 2; j < q; j++) N_VLinearSum(-l[j], zn[q], 1.0, zn[j], zn[j]);
}

void hxHistoryRaiseOrderBDF(HXHistory *hist, int q, realtype a1, int from, const realtype l[]) {
  N_Vector *zn = hist->zn;
  N_Vector znL = zn[q + 1];
  // The new column must be formed first, because the loop below adds multiples of it. Column q+1
  // must already be allocated.
  N_VScale(a1, zn[from], znL);
  for (int j = 2; j <= q; j++) N_VLinearSum(l[j], znL, 1.0, zn[j], zn[j]);
}

/* ---- dense output ---- */

void hxGetDky(HalyxMem mem, const HXHistory *hist, realtype t, int k, N_Vector dky) {
  /* Horner evaluation of the k-th derivative of the polynomial in s. */
  const int q = mem->hx_q;
  // s is 0 at the current time and -1 one step of size hx_h earlier.
  const realtype s = (t - mem->hx_tn) / mem->hx_h;
  for (int j = q; j >= k; j--) {
    realtype c = 1.0;
    // c = j!/(j-k)!, the factor from differentiating s^j k times: j = 3, k = 2 gives 3 * 2 = 6.
    // For k = 0 it stays 1.
    for (int i = j; i >= j - k + 1; i--) c *= i;
    // The highest column overwrites dky, so its old contents do not matter. This needs k <= q, or
    // the loop never writes dky.
    if (j == q)
      N_VScale(c, hist->zn[q], dky);
    else
      N_VLinearSum(c, hist->zn[j], s, dky, dky);
  }
  if (k == 0) return;
  // Turns the derivative in s into one in t, as ds/dt = 1/h.
  N_VScale(RPowerI(mem->hx_h, -k), dky, dky);
}

}  // extern "C"
