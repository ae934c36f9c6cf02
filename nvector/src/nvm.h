/*
 * Moving data between host arrays (plain arrays of doubles) and the
 * vectors of the integrator. The gateway creates all of its state vectors
 * here; every other vector is cloned from them.
 */
#ifndef NVM_H
#define NVM_H

#include "quandris/quandris_nvector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the vector module; nothing to do for serial vectors. */
void InitVectors(void);

/* A new vector of length n with its own data. */
N_Vector NewVector(long int n);

/* Copies the first n values of data into v. */
void PutData(N_Vector v, const double *data, long int n);

/* Copies the first n values of v into data. */
void GetData(N_Vector v, double *data, long int n);

#ifdef __cplusplus
}
#endif

#endif
