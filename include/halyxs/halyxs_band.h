/*
 * The band direct linear solver of the Newton corrector: the iteration
 * matrix M = I - gamma J is held as a band matrix with half-bandwidths
 * mupper and mlower (plus room for the fill-in of pivoting) and factored by
 * banded LU with partial pivoting. Its Jacobian routine, statistics and
 * codes are those of halyxs_direct.h.
 */
#ifndef HALYXS_BAND_H
#define HALYXS_BAND_H

#include "halyxs/halyxs_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches the band solver for a system of size N, releasing any solver
 * attached before. Returns HXDLS_SUCCESS, HXDLS_MEM_NULL, HXDLS_ILL_INPUT
 * (the vectors lack N_VGetArrayPointer, or not 0 <= mlower, mupper <= N-1)
 * or HXDLS_MEM_FAIL. */
int HXBand(void *halyx_mem, long int N, long int mupper, long int mlower);

#ifdef __cplusplus
}
#endif

#endif
