/*
 * The DlsMat record and the column arrays behind it: constructors,
 * destroyers, plain array allocators and the whole-matrix utilities
 * (add identity, zero, print). Everything comes from the ordinary heap;
 * a matrix is one block of values plus one array of column pointers.
 */
#include "quandris/quandris_direct.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "quandris/quandris_band.h"
#include "quandris/quandris_dense.h"

namespace {

/* n uninitialized values of type T, or NULL when n is not positive, when
 * n values do not fit in a byte count, or when the heap refuses. */
template <typename T>
T *allocArray(long int n) {
  if (n <= 0) return nullptr;
  if (static_cast<unsigned long>(n) > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T *>(std::malloc(static_cast<size_t>(n) * sizeof(T)));
}

/* n column pointers into one block of n * ldim values (a[j] = a[0] + j * ldim);
 * NULL for non-positive or overflowing sizes and on allocation failure, in
 * which case nothing stays allocated. */
realtype **newColumnArray(long int n, long int ldim) {
  if (n <= 0 || ldim <= 0) return nullptr;
  if (ldim > LONG_MAX / n) return nullptr;

  realtype *block = allocArray<realtype>(n * ldim);
  if (block == nullptr) return nullptr;
  realtype **a = allocArray<realtype *>(n);
  if (a == nullptr) {
    std::free(block);
    return nullptr;
  }
  for (long int j = 0; j < n; j++) a[j] = block + j * ldim;
  return a;
}

/* A record around the column array cols (n columns of ldim values); frees
 * cols when the record itself cannot be had. */
DlsMat wrapColumns(realtype **cols, int type, long int M, long int N, long int ldim) {
  if (cols == nullptr) return nullptr;
  DlsMat A = allocArray<struct _DlsMat>(1);
  if (A == nullptr) {
    destroyMat(cols);
    return nullptr;
  }
  A->type = type;
  A->M = M;
  A->N = N;
  A->ldim = ldim;
  A->mu = 0; /* the band fields mean nothing for a dense matrix */
  A->ml = 0;
  A->s_mu = 0;
  A->data = cols[0];
  A->ldata = N * ldim;
  A->cols = cols;
  return A;
}

void printDense(DlsMat A) {
  std::printf("\n");
  for (long int i = 0; i < A->M; i++) {
    for (long int j = 0; j < A->N; j++) std::printf("%12lg  ", A->cols[j][i]);
    std::printf("\n");
  }
  std::printf("\n");
}

/* Row by row; columns left of the band get a blank cell of the same width
 * so that the diagonals line up. */
void printBand(DlsMat A) {
  const long int N = A->N;
  std::printf("\n");
  for (long int i = 0; i < N; i++) {
    const long int first = (i - A->ml > 0) ? i - A->ml : 0;
    const long int last = (i + A->mu < N - 1) ? i + A->mu : N - 1;
    for (long int j = 0; j < first; j++) std::printf("%12s  ", "");
    for (long int j = first; j <= last; j++) std::printf("%12lg  ", A->cols[j][i - j + A->s_mu]);
    std::printf("\n");
  }
  std::printf("\n");
}

}  // namespace

/* ---- matrix layer ---- */

DlsMat NewDenseMat(long int M, long int N) {
  if (M <= 0 || N <= 0) return nullptr;
  return wrapColumns(newColumnArray(N, M), DLS_DENSE, M, N, M);
}

DlsMat NewBandMat(long int N, long int mu, long int ml, long int smu) {
  if (N <= 0) return nullptr;
  const long int colSize = smu + ml + 1;
  DlsMat A = wrapColumns(newColumnArray(N, colSize), DLS_BAND, N, N, colSize);
  if (A == nullptr) return nullptr;
  A->mu = mu;
  A->ml = ml;
  A->s_mu = smu;
  return A;
}

void DestroyMat(DlsMat A) {
  if (A == nullptr) return;
  std::free(A->data);
  A->data = nullptr;
  std::free(A->cols);
  std::free(A);
}

int *NewIntArray(long int N) { return newIntArray(N); }
long int *NewLintArray(long int N) { return newLintArray(N); }
realtype *NewRealArray(long int N) { return newRealArray(N); }
void DestroyArray(void *V) { destroyArray(V); }

void AddIdentity(DlsMat A) {
  switch (A->type) {
    case DLS_DENSE:
      /* Only the square part has a diagonal. */
      denseAddIdentity(A->cols, (A->M < A->N) ? A->M : A->N);
      break;
    case DLS_BAND:
      bandAddIdentity(A->cols, A->M, A->s_mu);
      break;
    default:
      break;
  }
}

void SetToZero(DlsMat A) {
  switch (A->type) {
    case DLS_DENSE:
      for (long int j = 0; j < A->N; j++) {
        realtype *col = A->cols[j];
        for (long int i = 0; i < A->M; i++) col[i] = 0.0;
      }
      break;
    case DLS_BAND:
      /* The fill-in room (indices below s_mu - mu) belongs to the factorization. */
      for (long int j = 0; j < A->M; j++) {
        realtype *col = A->cols[j];
        for (long int i = A->s_mu - A->mu; i <= A->s_mu + A->ml; i++) col[i] = 0.0;
      }
      break;
    default:
      break;
  }
}

void PrintMat(DlsMat A) {
  switch (A->type) {
    case DLS_DENSE:
      printDense(A);
      break;
    case DLS_BAND:
      printBand(A);
      break;
    default:
      break;
  }
}

/* ---- column-array layer ---- */

realtype **newDenseMat(long int m, long int n) {
  if (m <= 0 || n <= 0) return nullptr;
  return newColumnArray(n, m);
}

realtype **newBandMat(long int n, long int smu, long int ml) {
  if (n <= 0) return nullptr;
  return newColumnArray(n, smu + ml + 1);
}

void destroyMat(realtype **a) {
  if (a == nullptr) return;
  std::free(a[0]);
  std::free(a);
}

int *newIntArray(long int n) { return allocArray<int>(n); }
long int *newLintArray(long int n) { return allocArray<long int>(n); }
realtype *newRealArray(long int m) { return allocArray<realtype>(m); }
void destroyArray(void *v) { std::free(v); }
