/*
 * The dense direct linear solver of the Newton corrector: the iteration
 * matrix M = I - gamma J is held as a full N by N matrix and factored by
 * LU with partial pivoting. Its Jacobian routine, statistics and codes are
 * those of halyxs_direct.h.
 */
#ifndef HALYXS_DENSE_H
#define HALYXS_DENSE_H

#include "halyxs/halyxs_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches the dense solver for a system of size N, releasing any solver
 * attached before. Returns HXDLS_SUCCESS, HXDLS_MEM_NULL, HXDLS_ILL_INPUT
 * (the vectors lack N_VGetArrayPointer or N_VSetArrayPointer) or
 * HXDLS_MEM_FAIL (also for N <= 0). */
int HXDense(void *halyx_mem, long int N);

#ifdef __cplusplus
}
#endif

#endif
