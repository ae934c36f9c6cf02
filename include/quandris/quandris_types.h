/*
 * Shared scalar types of the integrator, its kernels and its vectors.
 * Reals are 64-bit doubles; counts and sizes are long int (64-bit on
 * x86-64 Linux); booleans are int with 1 true and 0 false.
 */
#ifndef QUANDRIS_TYPES_H
#define QUANDRIS_TYPES_H

#include <float.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double realtype;
typedef int booleantype;

#define RCONST(x) (x)
#define BIG_REAL DBL_MAX
#define SMALL_REAL DBL_MIN
#define UNIT_ROUNDOFF DBL_EPSILON

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifdef __cplusplus
}
#endif

#endif
