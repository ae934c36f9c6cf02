/*
 * Dense and band matrices for the direct linear solvers and the banded
 * preconditioners: the DlsMat record, its constructors and destroyer, plain
 * array allocators, and the utilities that work on a whole record (zero,
 * add identity, print). The factorization kernels are declared in
 * quandris_dense.h and quandris_band.h.
 *
 * Storage is column-major with one pointer per column, so that any column
 * can be handed to vector code as a contiguous array.
 *   dense: element (i, j) is cols[j][i], 0 <= i < M, 0 <= j < N;
 *   band (square, order N): element (i, j) is cols[j][i - j + s_mu], part of
 *     the matrix for j - mu <= i <= j + ml. Each column stores, from index 0:
 *     s_mu - mu positions of room for the fill-in of pivoting, the mu
 *     super-diagonals, the diagonal (index s_mu), the ml sub-diagonals.
 *
 * Two layers exist: functions with a capital first letter take a DlsMat;
 * those with a small first letter take the column pointers (realtype **)
 * and the dimensions separately.
 */
#ifndef QUANDRIS_DIRECT_H
#define QUANDRIS_DIRECT_H

#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Values of the type field. */
#define DLS_DENSE 1
#define DLS_BAND 2

typedef struct _DlsMat {
  int type;         /* DLS_DENSE or DLS_BAND */
  long int M;       /* number of rows */
  long int N;       /* number of columns */
  long int ldim;    /* stored values per column: M (dense), s_mu + ml + 1 (band) */
  long int mu;      /* upper half-bandwidth (band only) */
  long int ml;      /* lower half-bandwidth (band only) */
  long int s_mu;    /* storage upper bandwidth, >= mu (band only) */
  realtype *data;   /* one contiguous block of ldata values */
  long int ldata;   /* values in data: M * N (dense), N * ldim (band) */
  realtype **cols;  /* N column pointers, cols[j] = data + j * ldim */
} *DlsMat;

/* Element access. For a band matrix, BAND_COL(A, j) points at the diagonal
 * of column j, so that BAND_COL_ELEM(col_j, i, j) reads element (i, j). */
#define DENSE_COL(A, j) ((A)->cols[j])
#define DENSE_ELEM(A, i, j) ((A)->cols[j][i])
#define BAND_COL(A, j) (((A)->cols[j]) + (A)->s_mu)
#define BAND_COL_ELEM(col_j, i, j) (col_j[(i) - (j)])
#define BAND_ELEM(A, i, j) ((A)->cols[j][(i) - (j) + (A)->s_mu])

/* ---- matrix layer ---- */

/* M by N dense matrix, values not initialized; NULL for M <= 0, N <= 0 or
 * when an allocation fails. */
DlsMat NewDenseMat(long int M, long int N);

/* Band matrix of order N with half-bandwidths mu, ml and storage upper
 * bandwidth smu (at least min(N - 1, mu + ml) if it is to be factored);
 * values not initialized; NULL for N <= 0 or when an allocation fails. */
DlsMat NewBandMat(long int N, long int mu, long int ml, long int smu);

/* Frees data, cols and the record; NULL is accepted. */
void DestroyMat(DlsMat A);

/* Uninitialized arrays of length N; NULL for N <= 0 or on failure. */
int *NewIntArray(long int N);
long int *NewLintArray(long int N);
realtype *NewRealArray(long int N);
void DestroyArray(void *V);

/* A += I (on the diagonal of a dense or band matrix); other types: nothing. */
void AddIdentity(DlsMat A);

/* Dense: every entry 0. Band: the mu + ml + 1 band entries of every column 0,
 * the fill-in room left as it is. Other types: nothing. */
void SetToZero(DlsMat A);

/* Writes the matrix to standard output, one row per line. */
void PrintMat(DlsMat A);

/* ---- column-array layer ---- */

/* n columns of m values in one block, a[j] = a[0] + j * m; NULL for
 * m <= 0, n <= 0 or on failure. */
realtype **newDenseMat(long int m, long int n);

/* n columns of smu + ml + 1 values in one block; NULL for n <= 0 or on
 * failure. */
realtype **newBandMat(long int n, long int smu, long int ml);

/* Frees the block a[0], then a; NULL is accepted. */
void destroyMat(realtype **a);

int *newIntArray(long int n);
long int *newLintArray(long int n);
realtype *newRealArray(long int m);
void destroyArray(void *v);

#ifdef __cplusplus
}
#endif

#endif
