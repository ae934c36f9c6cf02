/*
 * The diagonal approximate-Jacobian linear solver of the Newton corrector.
 * J is approximated by its diagonal, estimated from one extra right-hand
 * side call along the predicted correction; the solver keeps the inverse
 * of the diagonal of M = I - gamma J as a vector and solves M x = b by a
 * componentwise product. It needs no matrix and no user Jacobian, and
 * suits problems whose Jacobian is dominated by its diagonal.
 */
#ifndef HALYXS_DIAG_H
#define HALYXS_DIAG_H

#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the diagonal solver. */
#define HXDIAG_SUCCESS 0
#define HXDIAG_MEM_NULL -1          /* integrator memory is NULL */
#define HXDIAG_LMEM_NULL -2         /* no diagonal solver attached */
#define HXDIAG_ILL_INPUT -3         /* a vector operation is missing, or a bad which */
#define HXDIAG_MEM_FAIL -4          /* a memory allocation failed */
#define HXDIAG_INV_FAIL -5          /* a diagonal entry of M is zero */
#define HXDIAG_RHSFUNC_UNRECVR -6   /* the right-hand side failed unrecoverably */
#define HXDIAG_RHSFUNC_RECVR -7     /* the right-hand side failed recoverably */
#define HXDIAG_NO_ADJ -101          /* backward call before the adjoint module exists */

/* Attaches the diagonal solver, releasing any solver attached before.
 * Call it after HalyxInit. Returns HXDIAG_SUCCESS, HXDIAG_MEM_NULL,
 * HXDIAG_ILL_INPUT (no vectors yet, or they lack N_VCompare or
 * N_VInvTest) or HXDIAG_MEM_FAIL. */
int HXDiag(void *halyx_mem);

/* Optional outputs. The workspace (three state vectors, in realtype and
 * integer words) needs only an initialized integrator memory; the rhs
 * evaluations are those of the diagonal estimate, not counted by the
 * integrator; the last flag is that of the last setup or solve. */
int HXDiagGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS);
int HXDiagGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS);
int HXDiagGetLastFlag(void *halyx_mem, long int *flag);

/* Name of a code HXDIAG_* in a new string that the caller releases with
 * free(); "NONE" for any other value. */
char *HXDiagGetReturnFlagName(long int flag);

/* Attaches the diagonal solver to backward problem which of the forward
 * memory halyx_mem (halyxa.h); its estimate uses the problem's fB. Also
 * HXDIAG_NO_ADJ, and HXDIAG_ILL_INPUT for a bad which. */
int HXDiagB(void *halyx_mem, int which);

#ifdef __cplusplus
}
#endif

#endif
