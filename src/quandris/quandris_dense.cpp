/*
 * Dense kernels on column arrays (a[j] is column j, a[j][i] element (i, j)),
 * and the DlsMat functions that forward to them.
 *
 * LU with partial pivoting (row interchanges over the whole matrix, unit
 * lower factor), Cholesky (column version) and Householder QR follow
 * Golub and Van Loan, Matrix Computations, chapters 3 to 5. The order of
 * the floating-point operations is fixed, so results are reproducible.
 */
#include "quandris/quandris_dense.h"

#include "quandris/quandris_math.h"

/* ---- matrix layer ---- */

long int DenseGETRF(DlsMat A, long int *p) { return denseGETRF(A->cols, A->M, A->N, p); }

void DenseGETRS(DlsMat A, long int *p, realtype *b) { denseGETRS(A->cols, A->N, p, b); }

long int DensePOTRF(DlsMat A) { return densePOTRF(A->cols, A->M); }

void DensePOTRS(DlsMat A, realtype *b) { densePOTRS(A->cols, A->M, b); }

int DenseGEQRF(DlsMat A, realtype *beta, realtype *wrk) {
  return denseGEQRF(A->cols, A->M, A->N, beta, wrk);
}

int DenseORMQR(DlsMat A, realtype *beta, realtype *vn, realtype *vm, realtype *wrk) {
  return denseORMQR(A->cols, A->M, A->N, beta, vn, vm, wrk);
}

void DenseCopy(DlsMat A, DlsMat B) { denseCopy(A->cols, B->cols, A->M, A->N); }

void DenseScale(realtype c, DlsMat A) { denseScale(c, A->cols, A->M, A->N); }

/* ---- LU with partial pivoting ---- */

long int denseGETRF(realtype **a, long int m, long int n, long int *p) {
  for (long int k = 0; k < n; k++) {
    realtype *col_k = a[k];

    /* 1. Pivot: the largest magnitude in column k from row k down; the
     *    strict comparison keeps the smallest row among equal magnitudes. */
    long int l = k;
    for (long int i = k + 1; i < m; i++)
      if (RAbs(col_k[i]) > RAbs(col_k[l])) l = i;
    p[k] = l;

    /* 2. A zero pivot: report the column, keep what has been computed. */
    if (col_k[l] == 0.0) return k + 1;

    /* 3. Interchange rows k and l over all columns, factored ones included,
     *    so that the factors satisfy P A = L U directly. */
    if (l != k) {
      for (long int j = 0; j < n; j++) {
        realtype tmp = a[j][l];
        a[j][l] = a[j][k];
        a[j][k] = tmp;
      }
    }

    /* 4. Multipliers l(i, k) = a(i, k) / a(k, k), stored in place. */
    const realtype mult = 1.0 / col_k[k];
    for (long int i = k + 1; i < m; i++) col_k[i] *= mult;

    /* 5. Rank-one update of the trailing columns; a column whose pivot-row
     *    entry is exactly zero is unchanged and skipped. */
    for (long int j = k + 1; j < n; j++) {
      realtype *col_j = a[j];
      const realtype a_kj = col_j[k];
      if (a_kj != 0.0)
        for (long int i = k + 1; i < m; i++) col_j[i] -= a_kj * col_k[i];
    }
  }
  return 0;
}

void denseGETRS(realtype **a, long int n, long int *p, realtype *b) {
  if (n <= 0) return;

  /* 1. b = P b, the interchanges in the order they were made. */
  for (long int k = 0; k < n; k++) {
    const long int pk = p[k];
    if (pk != k) {
      realtype tmp = b[k];
      b[k] = b[pk];
      b[pk] = tmp;
    }
  }

  /* 2. Solve L y = b (unit diagonal), column by column. */
  for (long int k = 0; k < n - 1; k++) {
    const realtype *col_k = a[k];
    const realtype bk = b[k];
    for (long int i = k + 1; i < n; i++) b[i] -= col_k[i] * bk;
  }

  /* 3. Solve U x = y, column by column from the last. */
  for (long int k = n - 1; k > 0; k--) {
    const realtype *col_k = a[k];
    b[k] /= col_k[k];
    const realtype bk = b[k];
    for (long int i = 0; i < k; i++) b[i] -= col_k[i] * bk;
  }
  b[0] /= a[0][0];
}

/* ---- Cholesky ---- */

long int densePOTRF(realtype **a, long int m) {
  for (long int j = 0; j < m; j++) {
    realtype *col_j = a[j];

    /* 1. Subtract the contributions of the finished columns 0 .. j-1:
     *    a(i, j) -= l(i, k) l(j, k) for i >= j. */
    for (long int k = 0; k < j; k++) {
      const realtype *col_k = a[k];
      const realtype l_jk = col_k[j];
      for (long int i = j; i < m; i++) col_j[i] -= col_k[i] * l_jk;
    }

    /* 2. The pivot must be positive for A to be positive definite. */
    if (col_j[j] <= 0.0) return j + 1;

    /* 3. Scale the column by the square root of its pivot. */
    const realtype d = RSqrt(col_j[j]);
    for (long int i = j; i < m; i++) col_j[i] /= d;
  }
  return 0;
}

void densePOTRS(realtype **a, long int m, realtype *b) {
  if (m <= 0) return;

  /* 1. Solve L y = b, column version. */
  for (long int j = 0; j < m - 1; j++) {
    const realtype *col_j = a[j];
    b[j] /= col_j[j];
    for (long int i = j + 1; i < m; i++) b[i] -= b[j] * col_j[i];
  }
  b[m - 1] /= a[m - 1][m - 1];

  /* 2. Solve L^T x = y, row version: row i of L^T is column i of L. */
  b[m - 1] /= a[m - 1][m - 1];
  for (long int i = m - 2; i >= 0; i--) {
    const realtype *col_i = a[i];
    for (long int j = i + 1; j < m; j++) b[i] -= col_i[j] * b[j];
    b[i] /= col_i[i];
  }
}

/* ---- Householder QR ---- */

int denseGEQRF(realtype **a, long int m, long int n, realtype *beta, realtype *v) {
  for (long int j = 0; j < n; j++) {
    realtype *col_j = a[j] + j; /* column j from the diagonal down */
    const long int len = m - j;

    /* 1. v = (1, a(j+1, j), ..., a(m-1, j)); s = squared norm of its tail. */
    const realtype ajj = col_j[0];
    v[0] = 1.0;
    realtype s = 0.0;
    for (long int i = 1; i < len; i++) {
      v[i] = col_j[i];
      s += v[i] * v[i];
    }

    /* 2. The reflector H = I - beta v v^T that maps the column onto the
     *    first unit vector; alpha is computed without cancellation. */
    if (s == 0.0) {
      beta[j] = 0.0;
    } else {
      const realtype mu = RSqrt(ajj * ajj + s);
      const realtype alpha = (ajj <= 0.0) ? ajj - mu : -s / (ajj + mu);
      beta[j] = 2.0 * alpha * alpha / (s + alpha * alpha);
      for (long int i = 1; i < len; i++) v[i] /= alpha;
    }

    /* 3. Apply H to the columns j .. n-1. */
    for (long int k = j; k < n; k++) {
      realtype *col_k = a[k] + j;
      realtype dot = 0.0;
      for (long int i = 0; i < len; i++) dot += col_k[i] * v[i];
      dot *= beta[j];
      for (long int i = 0; i < len; i++) col_k[i] -= dot * v[i];
    }

    /* 4. Keep the tail of v below the diagonal; its leading 1 is implicit. */
    if (j < m - 1)
      for (long int i = 1; i < len; i++) col_j[i] = v[i];
  }
  return 0;
}

int denseORMQR(realtype **a, long int m, long int n, realtype *beta, realtype *vn,
               realtype *vm, realtype *v) {
  /* vm = (vn, 0), then vm = H_0 H_1 ... H_(n-1) vm, the last reflector first. */
  for (long int i = 0; i < n; i++) vm[i] = vn[i];
  for (long int i = n; i < m; i++) vm[i] = 0.0;

  for (long int j = n - 1; j >= 0; j--) {
    const realtype *col_j = a[j] + j;
    const long int len = m - j;
    v[0] = 1.0;
    for (long int i = 1; i < len; i++) v[i] = col_j[i];

    realtype s = 0.0;
    for (long int i = 0; i < len; i++) s += v[i] * vm[j + i];
    s *= beta[j];
    for (long int i = 0; i < len; i++) vm[j + i] -= s * v[i];
  }
  return 0;
}

/* ---- utilities ---- */

void denseCopy(realtype **a, realtype **b, long int m, long int n) {
  for (long int j = 0; j < n; j++) {
    const realtype *a_col = a[j];
    realtype *b_col = b[j];
    for (long int i = 0; i < m; i++) b_col[i] = a_col[i];
  }
}

void denseScale(realtype c, realtype **a, long int m, long int n) {
  for (long int j = 0; j < n; j++) {
    realtype *col = a[j];
    for (long int i = 0; i < m; i++) col[i] *= c;
  }
}

void denseAddIdentity(realtype **a, long int n) {
  for (long int i = 0; i < n; i++) a[i][i] += 1.0;
}
