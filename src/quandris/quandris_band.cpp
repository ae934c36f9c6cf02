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

/* ---- matrix layer ---- */

long int BandGBTRF(DlsMat A, long int *p)
{
  return bandGBTRF(A->cols, A->M, A->mu, A->ml, A->s_mu, p);
}

void BandGBTRS(DlsMat A, long int *p, realtype *b)
{
  bandGBTRS(A->cols, A->M, A->s_mu, A->ml, p, b);
}

void BandCopy(DlsMat A, DlsMat B, long int copymu, long int copyml)
{
  bandCopy(A->cols, B->cols, A->M, A->s_mu, B->s_mu, copymu, copyml);
}

void BandScale(realtype c, DlsMat A) { bandScale(c, A->cols, A->M, A->mu, A->ml, A->s_mu); }

/* ---- LU with partial pivoting in the band ---- */

long int bandGBTRF(realtype **a, long int n, long int mu, long int ml, long int smu,
                   long int *p)
{
  if (n <= 0) return 0;

  /* 1. The fill-in room must start at zero, whatever it held. */
  const long int fillRoom = smu - mu;
  if (fillRoom > 0)
    for (long int j = 0; j < n; j++)
      for (long int i = 0; i < fillRoom; i++) a[j][i] = 0.0;

  /* 2. Eliminate below the diagonal of columns 0 .. n-2. */
  for (long int k = 0; k < n - 1; k++) {
    realtype *diag_k = a[k] + smu;
    const long int last_row_k = MIN(n - 1, k + ml);

    /* 2.2 Pivot: largest magnitude in rows k .. last_row_k; ties keep the
     *     smaller row. */
    long int l = k;
    realtype max = RAbs(diag_k[0]);
    for (long int i = k + 1; i <= last_row_k; i++) {
      if (RAbs(diag_k[i - k]) > max) {
        l = i;
        max = RAbs(diag_k[i - k]);
      }
    }
    p[k] = l;

    /* 2.3 A zero pivot: report the column. */
    if (diag_k[l - k] == 0.0) return k + 1;

    /* 2.4 Interchange within column k only. */
    const bool swap = (l != k);
    if (swap) {
      realtype tmp = diag_k[l - k];
      diag_k[l - k] = diag_k[0];
      diag_k[0] = tmp;
    }

    /* 2.5 Negated multipliers -a(i, k) / a(k, k). */
    const realtype mult = -1.0 / diag_k[0];
    for (long int i = k + 1; i <= last_row_k; i++) diag_k[i - k] *= mult;

    /* 2.6 Interchange and eliminate in the columns that row k reaches;
     *     a column whose pivot-row entry is exactly zero is skipped. */
    const long int last_col_k = MIN(k + smu, n - 1);
    for (long int j = k + 1; j <= last_col_k; j++) {
      realtype *diag_j = a[j] + smu;
      const realtype a_kj = diag_j[l - j];
      if (swap) {
        diag_j[l - j] = diag_j[k - j];
        diag_j[k - j] = a_kj;
      }
      if (a_kj != 0.0)
        for (long int i = k + 1; i <= last_row_k; i++) diag_j[i - j] += a_kj * diag_k[i - k];
    }
  }

  /* 3. The last column has no elimination, only its pivot to check. */
  p[n - 1] = n - 1;
  return (a[n - 1][smu] == 0.0) ? n : 0;
}

void bandGBTRS(realtype **a, long int n, long int smu, long int ml, long int *p, realtype *b)
{
  /* 1. Solve L y = b: interchange, then add the negated multipliers. */
  for (long int k = 0; k < n - 1; k++) {
    const long int l = p[k];
    const realtype mult = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = mult;
    }
    const realtype *diag_k = a[k] + smu;
    const long int last_row_k = MIN(n - 1, k + ml);
    for (long int i = k + 1; i <= last_row_k; i++) b[i] += mult * diag_k[i - k];
  }

  /* 2. Solve U x = y, column by column from the last. */
  for (long int k = n - 1; k >= 0; k--) {
    const realtype *diag_k = a[k] + smu;
    b[k] /= diag_k[0];
    const realtype mult = -b[k];
    for (long int i = MAX(0L, k - smu); i < k; i++) b[i] += mult * diag_k[i - k];
  }
}

/* ---- utilities ---- */

void bandCopy(realtype **a, realtype **b, long int n, long int a_smu, long int b_smu,
              long int copymu, long int copyml)
{
  const long int copySize = copymu + copyml + 1;
  for (long int j = 0; j < n; j++) {
    const realtype *a_col = a[j] + a_smu - copymu;
    realtype *b_col = b[j] + b_smu - copymu;
    for (long int i = 0; i < copySize; i++) b_col[i] = a_col[i];
  }
}

void bandScale(realtype c, realtype **a, long int n, long int mu, long int ml, long int smu)
{
  const long int colSize = mu + ml + 1;
  for (long int j = 0; j < n; j++) {
    realtype *col = a[j] + smu - mu;
    for (long int i = 0; i < colSize; i++) col[i] *= c;
  }
}

void bandAddIdentity(realtype **a, long int n, long int smu)
{
  for (long int j = 0; j < n; j++) a[j][smu] += 1.0;
}
