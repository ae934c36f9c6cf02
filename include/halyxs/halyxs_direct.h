/*
 * The interface shared by the dense and band direct linear solvers of the
 * Newton corrector: their return codes, the types of user Jacobian
 * routines, the choice between a user Jacobian and a difference-quotient
 * approximation, and the solvers' optional outputs.
 *
 * A dense Jacobian routine fills J column by column, element (i, j) being
 * DENSE_ELEM(J, i, j); a band routine fills the elements of rows
 * j - mupper to j + mlower of each column j, BAND_ELEM(J, i, j). J is zero
 * on entry. Every routine returns 0 on success, a positive value for a
 * recoverable failure (the integrator retries with a smaller step) and a
 * negative value for an unrecoverable one.
 */
#ifndef HALYXS_DIRECT_H
#define HALYXS_DIRECT_H

#include "quandris/quandris_direct.h"
#include "quandris/quandris_nvector.h"
#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the direct solvers. */
#define HXDLS_SUCCESS 0
#define HXDLS_MEM_NULL -1         /* integrator memory is NULL */
#define HXDLS_LMEM_NULL -2        /* no direct linear solver attached */
#define HXDLS_ILL_INPUT -3        /* missing vector operation, bad bandwidth, bad which */
#define HXDLS_MEM_FAIL -4         /* a memory allocation failed */
#define HXDLS_JACFUNC_UNRECVR -5  /* the Jacobian routine failed unrecoverably */
#define HXDLS_JACFUNC_RECVR -6    /* the Jacobian routine failed recoverably */
#define HXDLS_NO_ADJ -101         /* backward call before the adjoint module exists */
#define HXDLS_LMEMB_NULL -102     /* the backward problem has no direct solver */

/* J = df/dy at (t, y), with fy = f(t, y); tmp1..tmp3 are work vectors. */
typedef int (*HXDlsDenseJacFn)(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J,
                               void *user_data, N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);

typedef int (*HXDlsBandJacFn)(long int N, long int mupper, long int mlower, realtype t,
                              N_Vector y, N_Vector fy, DlsMat J, void *user_data,
                              N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);

/* Backward-problem Jacobians: y is the forward solution at t, JB the
 * Jacobian of the backward right-hand side with respect to yB. */
typedef int (*HXDlsDenseJacFnB)(long int NeqB, realtype t, N_Vector y, N_Vector yB,
                                N_Vector fyB, DlsMat JB, void *user_dataB, N_Vector tmp1B,
                                N_Vector tmp2B, N_Vector tmp3B);

typedef int (*HXDlsBandJacFnB)(long int NeqB, long int mupperB, long int mlowerB, realtype t,
                               N_Vector y, N_Vector yB, N_Vector fyB, DlsMat JB,
                               void *user_dataB, N_Vector tmp1B, N_Vector tmp2B,
                               N_Vector tmp3B);

/* A user Jacobian routine, or NULL for the difference-quotient one. */
int HXDlsSetDenseJacFn(void *halyx_mem, HXDlsDenseJacFn jac);
int HXDlsSetBandJacFn(void *halyx_mem, HXDlsBandJacFn jac);

/* The most steps a Jacobian is kept before a new one is evaluated (50
 * unless set; reset by every attach). 0 evaluates a new Jacobian at every
 * setup, which pays when the Jacobian costs about as much as a right-hand
 * side call. HXDLS_ILL_INPUT for a negative age. */
int HXDlsSetJacMaxAge(void *halyx_mem, long int maxAge);

/* Optional outputs. The workspace is counted in realtype and integer
 * words; the rhs evaluations are those of the difference-quotient
 * Jacobian, not counted by the integrator. */
int HXDlsGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS);
int HXDlsGetNumJacEvals(void *halyx_mem, long int *njevals);
int HXDlsGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS);
int HXDlsGetLastFlag(void *halyx_mem, long int *flag);

/* Name of a code HXDLS_SUCCESS .. HXDLS_JACFUNC_RECVR in a new string that
 * the caller releases with free(); "NONE" for any other value. */
char *HXDlsGetReturnFlagName(long int flag);

#ifdef __cplusplus
}
#endif

#endif
