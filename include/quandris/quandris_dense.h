/*
 * Kernels on dense matrices: LU factorization with partial pivoting and its
 * solve, Cholesky factorization and its solve, Householder QR and the
 * application of Q, copy, scale and add-identity. Each DlsMat function
 * forwards the record's fields to the column-array function of the same
 * name with a small first letter. No argument is checked: the caller
 * guarantees the shapes noted below.
 */
#ifndef QUANDRIS_DENSE_H
#define QUANDRIS_DENSE_H

#include "quandris/quandris_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

/* In-place P A = L U of an m by n matrix, m >= n; p receives the n pivot
 * rows. Returns 0, or k + 1 when the pivot of column k is zero. */
long int DenseGETRF(DlsMat A, long int *p);
long int denseGETRF(realtype **a, long int m, long int n, long int *p);

/* Solves A x = b with the factors of GETRF (square); b becomes x. */
void DenseGETRS(DlsMat A, long int *p, realtype *b);
void denseGETRS(realtype **a, long int n, long int *p, realtype *b);

/* In-place A = L L^T of a symmetric positive definite matrix, lower
 * triangle only. Returns 0, or j + 1 when the pivot of column j is not
 * positive. */
long int DensePOTRF(DlsMat A);
long int densePOTRF(realtype **a, long int m);

/* Solves A x = b with the factor of POTRF; b becomes x. */
void DensePOTRS(DlsMat A, realtype *b);
void densePOTRS(realtype **a, long int m, realtype *b);

/* In-place Householder QR of an m by n matrix, m >= n: R on and above the
 * diagonal, the reflector vectors below it, their factors in beta (n
 * values); wrk/v is workspace of m values. Returns 0. */
int DenseGEQRF(DlsMat A, realtype *beta, realtype *wrk);
int denseGEQRF(realtype **a, long int m, long int n, realtype *beta, realtype *v);

/* vm (m values) = Q times vn (n values) extended by zeros, with the factors
 * of GEQRF; wrk/v is workspace of m values. Returns 0. */
int DenseORMQR(DlsMat A, realtype *beta, realtype *vn, realtype *vm, realtype *wrk);
int denseORMQR(realtype **a, long int m, long int n, realtype *beta, realtype *vn,
               realtype *vm, realtype *v);

/* B = A for two m by n matrices (A's dimensions are used). */
void DenseCopy(DlsMat A, DlsMat B);
void denseCopy(realtype **a, realtype **b, long int m, long int n);

/* A = c A. */
void DenseScale(realtype c, DlsMat A);
void denseScale(realtype c, realtype **a, long int m, long int n);

/* Adds 1 to (i, i) for i < n. */
void denseAddIdentity(realtype **a, long int n);

#ifdef __cplusplus
}
#endif

#endif
