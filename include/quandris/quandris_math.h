/*
 * Small mathematical helpers on realtype used throughout the library.
 */
#ifndef QUANDRIS_MATH_H
#define QUANDRIS_MATH_H

#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MIN(A, B) ((A) < (B) ? (A) : (B))
#define MAX(A, B) ((A) > (B) ? (A) : (B))
#define SQR(A) ((A) * (A))

/* base^exponent by repeated multiplication; 1 for exponent 0, also when
 * base is 0; the reciprocal for a negative exponent. */
realtype RPowerI(realtype base, int exponent);

/* pow(base, exponent) for base > 0, else 0. */
realtype RPowerR(realtype base, realtype exponent);

/* Square root of x for x > 0, else 0. */
realtype RSqrt(realtype x);

/* Absolute value. */
realtype RAbs(realtype x);

/* exp(x). */
realtype RExp(realtype x);

#ifdef __cplusplus
}
#endif

#endif
