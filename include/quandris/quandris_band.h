/*
 * Kernels on band matrices: LU factorization with partial pivoting
 * restricted to the band and its solve, copy, scale and add-identity. Each
 * DlsMat function forwards the record's fields to the column-array function
 * of the same name with a small first letter. No argument is checked.
 */
#ifndef QUANDRIS_BAND_H
#define QUANDRIS_BAND_H

#include "quandris/quandris_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

/* In-place LU of a band matrix of order n; smu must be at least
 * min(n - 1, mu + ml) to hold the fill-in. p receives the n pivot rows.
 * Returns 0, or k + 1 when the pivot of column k is zero. */
long int BandGBTRF(DlsMat A, long int *p);
long int bandGBTRF(realtype **a, long int n, long int mu, long int ml, long int smu,
                   long int *p);

/* Solves A x = b with the factors of GBTRF; b becomes x. */
void BandGBTRS(DlsMat A, long int *p, realtype *b);
void bandGBTRS(realtype **a, long int n, long int smu, long int ml, long int *p,
               realtype *b);

/* Copies the diagonals -copyml to copymu of A into B; both of order n,
 * their storage upper bandwidths may differ. */
void BandCopy(DlsMat A, DlsMat B, long int copymu, long int copyml);
void bandCopy(realtype **a, realtype **b, long int n, long int a_smu, long int b_smu,
              long int copymu, long int copyml);

/* Multiplies the band entries by c; the fill-in room is not touched. */
void BandScale(realtype c, DlsMat A);
void bandScale(realtype c, realtype **a, long int n, long int mu, long int ml,
               long int smu);

/* Adds 1 to the diagonal entry (storage index smu) of each of n columns. */
void bandAddIdentity(realtype **a, long int n, long int smu);

#ifdef __cplusplus
}
#endif

#endif
