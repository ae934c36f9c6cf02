/*
 * Building blocks of the Krylov solvers: the preconditioner and
 * Gram-Schmidt selectors, the callback types through which a solver reaches
 * the matrix and the preconditioner, two Gram-Schmidt variants that extend
 * an orthonormal basis by one vector while filling one Hessenberg column,
 * and the Givens QR factorization of an upper Hessenberg matrix with its
 * least-squares solve. Vectors are generic; matrices are arrays of row
 * pointers (h[i][j] is row i, column j).
 */
#ifndef QUANDRIS_ITERATIVE_H
#define QUANDRIS_ITERATIVE_H

#include "quandris/quandris_nvector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Where a preconditioner is applied; any other value means none. */
enum { PREC_NONE = 0, PREC_LEFT = 1, PREC_RIGHT = 2, PREC_BOTH = 3 };

/* Gram-Schmidt variant of SPGMR; any value but CLASSICAL_GS is modified. */
enum { MODIFIED_GS = 1, CLASSICAL_GS = 2 };

/* z = A v. Returns 0 on success, > 0 for a recoverable failure, < 0 for an
 * unrecoverable one. */
typedef int (*ATimesFn)(void *A_data, N_Vector v, N_Vector z);

/* Solves P z = r with the left (lr = 1) or right (lr = 2) preconditioner;
 * same result convention as ATimesFn. */
typedef int (*PSolveFn)(void *P_data, N_Vector r, N_Vector z, int lr);

/* Orthogonalizes v[k] against v[max(k - p, 0)] .. v[k - 1] (orthonormal),
 * storing the coefficients in column k - 1 of h and the new norm of v[k]
 * in *new_vk_norm; one more pass when the norm collapses. Returns 0. */
int ModifiedGS(N_Vector *v, realtype **h, int k, int p, realtype *new_vk_norm);

/* The same with all products taken against the unchanged v[k]; temp is a
 * work vector and s a work array of at least k values. Returns 0. */
int ClassicalGS(N_Vector *v, realtype **h, int k, int p, realtype *new_vk_norm, N_Vector temp,
                realtype *s);

/* Givens QR of the (n + 1) by n upper Hessenberg h: R overwrites its upper
 * triangle, the rotations (c, s) go to q[2k], q[2k + 1]. job = 0 factors
 * all n columns; any other job adds column n - 1 to a factorization of the
 * first n - 1. Returns 0, or the 1-based column of a zero diagonal of R
 * (the last one for job = 0, n in update mode). */
int QRfact(int n, realtype **h, realtype *q, int job);

/* Least-squares solve with the factors of QRfact: b (n + 1 values) becomes
 * the solution in its first n entries, b[n] the rotated residual. Returns
 * 0, or k + 1 when R(k, k) is zero. */
int QRsol(int n, realtype **h, realtype *q, realtype *b);

#ifdef __cplusplus
}
#endif

#endif
