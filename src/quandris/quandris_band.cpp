/*
 * Band kernels on column arrays, and the DlsMat functions that forward to
 * them. In a column array of storage upper bandwidth smu, element (i, j)
 * is a[j][i - j + smu]; the pointer a[j] + smu, the diagonal of column j,
 * is used below so that element (i, j) reads as diag_j[i - j].
 *
 * Gaussian elimination with partial pivoting restricted to the band
 * (Golub and Van Loan, Matrix Computations, chapter 4): an interchange is
 * applied only to the current column and those to its right, and the
 * multipliers are stored negated, so the solve applies interchange and
 * elimination column by column. Interchanges widen U to at most
 * min(n - 1, mu + ml) super-diagonals, hence the storage upper bandwidth.
 */
#include "quandris/quandris_band.h"

#include "quandris/quandris_math.h"

#include <cmath>

/* ---- kernels on either layout ---- */

namespace {

/* Column j of a column array through its pointers. */
struct ColumnPointers {
  realtype **a;
  realtype *operator()(long int j) const { return a[j]; }
};

/* Column j of one contiguous block of columns ldim apart: saves reading
 * a pointer per column where the layout is known. */
struct ColumnBlock {
  realtype *data;
  long int ldim;
  realtype *operator()(long int j) const { return data + j * ldim; }
};

/* Zeroes the fill-in room (the smu - mu entries above the upper band) of
 * columns from .. to - 1. Mostly a few values of one column: stored
 * directly, not through a call to memset per column. */
template <class Cols>
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void
bandClearFillRoom(Cols col, long int from, long int to, long int fillRoom) {
  for (long int j = from; j < to; j++)
    for (long int i = 0; i < fillRoom; i++) col(j)[i] = 0.0;
}

/* Row of the pivot of column k: the largest magnitude in rows
 * k .. last_row_k, ties keeping the smaller row. */
long int bandPivotRow(const realtype *diag_k, long int k, long int last_row_k) {
  long int l = k;
  realtype max = std::fabs(diag_k[0]);
  for (long int i = k + 1; i <= last_row_k; i++) {
    if (std::fabs(diag_k[i - k]) > max) {
      l = i;
      max = std::fabs(diag_k[i - k]);
    }
  }
  return l;
}

/* Interchange and eliminate in columns k + 1 .. last_col_k, those that
 * row k reaches; a column whose pivot-row entry is exactly zero is
 * skipped. */
template <class Cols>
void bandEliminate(Cols col, long int k, long int l, long int last_row_k, long int last_col_k,
                   long int smu) {
  const realtype *diag_k = col(k) + smu;
  const bool swap = (l != k);
  for (long int j = k + 1; j <= last_col_k; j++) {
    realtype *diag_j = col(j) + smu;
    const realtype a_kj = diag_j[l - j];
    if (swap) {
      diag_j[l - j] = diag_j[k - j];
      diag_j[k - j] = a_kj;
    }
    if (a_kj != 0.0)
      for (long int i = k + 1; i <= last_row_k; i++) diag_j[i - j] += a_kj * diag_k[i - k];
  }
}

/* The LU factorization in place; 0, or the 1-based column of the first
 * zero pivot. */
template <class Cols>
long int bandFactor(Cols col, long int n, long int mu, long int ml, long int smu, long int *p) {
  if (n <= 0) return 0;

  /* 1. The fill-in room must start at zero, whatever it held. A column is
   *    cleared just before the first elimination that reaches it, while
   *    its memory is being visited anyway; the first smu + 1 at once. */
  const long int fillRoom = smu - mu;
  long int cleared = MIN(n, smu + 1);
  if (fillRoom > 0) bandClearFillRoom(col, 0, cleared, fillRoom);

  /* 2. Eliminate below the diagonal of columns 0 .. n-2. */
  for (long int k = 0; k < n - 1; k++) {
    realtype *diag_k = col(k) + smu;
    const long int last_row_k = MIN(n - 1, k + ml);
    const long int last_col_k = MIN(k + smu, n - 1);
    if (fillRoom > 0 && last_col_k >= cleared) {
      bandClearFillRoom(col, cleared, last_col_k + 1, fillRoom);
      cleared = last_col_k + 1;
    }

    /* 2.2 Pivot. */
    const long int l = bandPivotRow(diag_k, k, last_row_k);
    p[k] = l;

    /* 2.3 A zero pivot: report the column, every fill-in room cleared. */
    if (diag_k[l - k] == 0.0) {
      if (fillRoom > 0) bandClearFillRoom(col, cleared, n, fillRoom);
      return k + 1;
    }

    /* 2.4 Interchange within column k only. */
    if (l != k) {
      realtype tmp = diag_k[l - k];
      diag_k[l - k] = diag_k[0];
      diag_k[0] = tmp;
    }

    /* 2.5 Negated multipliers -a(i, k) / a(k, k). */
    const realtype mult = -1.0 / diag_k[0];
    for (long int i = k + 1; i <= last_row_k; i++) diag_k[i - k] *= mult;

    /* 2.6 The columns that row k reaches. */
    bandEliminate(col, k, l, last_row_k, last_col_k, smu);
  }

  /* 3. The last column has no elimination, only its pivot to check. */
  p[n - 1] = n - 1;
  return (col(n - 1)[smu] == 0.0) ? n : 0;
}

/* Columns ahead to prefetch. */
constexpr long int kAhead = 24;

/* Forward solve L y = b in place, column by column: interchange, then add
 * the negated multipliers. The component b[k + 1], which each column
 * updates and the next one reads at once, is carried in `next` rather
 * than stored and loaded again, so that one column need not wait on the
 * memory round trip of the last. */
template <class Cols>
void bandSolveLower(Cols col, long int n, long int smu, long int ml, const long int *p, realtype *b) {
  realtype next = b[0]; /* the current b[k] */
  for (long int k = 0; k < n - 1; k++) {
    const long int l = p[k];
    realtype mult = next;
    if (l != k) {
      mult = b[l];
      b[l] = next;
    }
    b[k] = mult;
    const realtype *diag_k = col(k) + smu;
    if (k + kAhead < n) __builtin_prefetch(col(k + kAhead) + smu);
    const long int last_row_k = MIN(n - 1, k + ml);
    next = b[k + 1];
    if (k + 1 <= last_row_k) next += mult * diag_k[1];
    for (long int i = k + 2; i <= last_row_k; i++) b[i] += mult * diag_k[i - k];
  }
  b[n - 1] = next;
}

/* Back solve U x = y in place. Row k receives the updates of columns
 * min(n - 1, k + smu) down to k + 1, in the order in which a column by
 * column solve from the last column adds them, but into a register; the
 * solution just found, x[k + 1], is carried instead of reloaded. */
template <class Cols> void bandSolveUpper(Cols col, long int n, long int smu, realtype *b) {
  realtype x_next = 0.0; /* x[k + 1] */
  for (long int k = n - 1; k >= 0; k--) {
    realtype sum = b[k];
    if (k >= kAhead) __builtin_prefetch(col(k - kAhead));
    for (long int j = MIN(n - 1, k + smu); j >= k + 2; j--) sum += (-b[j]) * col(j)[smu + k - j];
    if (k + 1 <= MIN(n - 1, k + smu)) sum += (-x_next) * col(k + 1)[smu - 1];
    x_next = sum / col(k)[smu];
    b[k] = x_next;
  }
}

template <class Cols>
void bandSolve(Cols col, long int n, long int smu, long int ml, const long int *p, realtype *b) {
  if (n <= 0) return;
  bandSolveLower(col, n, smu, ml, p, b);
  bandSolveUpper(col, n, smu, b);
}

} // namespace

/* ---- matrix layer ---- */

/* A matrix keeps its columns in one block, ldim apart. */
long int BandGBTRF(DlsMat A, long int *p) {
  return bandFactor(ColumnBlock{A->data, A->ldim}, A->M, A->mu, A->ml, A->s_mu, p);
}

void BandGBTRS(DlsMat A, long int *p, realtype *b) {
  bandSolve(ColumnBlock{A->data, A->ldim}, A->M, A->s_mu, A->ml, p, b);
}

void BandCopy(DlsMat A, DlsMat B, long int copymu, long int copyml) {
  bandCopy(A->cols, B->cols, A->M, A->s_mu, B->s_mu, copymu, copyml);
}

void BandScale(realtype c, DlsMat A) { bandScale(c, A->cols, A->M, A->mu, A->ml, A->s_mu); }

/* ---- LU with partial pivoting in the band, and its solve ---- */

long int bandGBTRF(realtype **a, long int n, long int mu, long int ml, long int smu,
                   long int *p) {
  return bandFactor(ColumnPointers{a}, n, mu, ml, smu, p);
}

void bandGBTRS(realtype **a, long int n, long int smu, long int ml, long int *p, realtype *b) {
  bandSolve(ColumnPointers{a}, n, smu, ml, p, b);
}

/* ---- utilities ---- */

void bandCopy(realtype **a, realtype **b, long int n, long int a_smu, long int b_smu,
              long int copymu, long int copyml) {
  const long int copySize = copymu + copyml + 1;
  for (long int j = 0; j < n; j++) {
    const realtype *a_col = a[j] + a_smu - copymu;
    realtype *b_col = b[j] + b_smu - copymu;
    for (long int i = 0; i < copySize; i++) b_col[i] = a_col[i];
  }
}

void bandScale(realtype c, realtype **a, long int n, long int mu, long int ml, long int smu) {
  const long int colSize = mu + ml + 1;
  for (long int j = 0; j < n; j++) {
    realtype *col = a[j] + smu - mu;
    for (long int i = 0; i < colSize; i++) col[i] *= c;
  }
}

void bandAddIdentity(realtype **a, long int n, long int smu) {
  for (long int j = 0; j < n; j++) a[j][smu] += 1.0;
}
