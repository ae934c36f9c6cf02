/*
 * Private part of the band preconditioner: its record, which the attached
 * Krylov solver holds as s_P_data, and the texts of its messages.
 */
#ifndef HALYXS_BANDPRE_IMPL_H
#define HALYXS_BANDPRE_IMPL_H

#include "halyxs/halyxs_bandpre.h"
#include "halyxs_spils_impl.h"
#include "quandris/quandris_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXBANDPRE_MODULE "HXBANDPRE"

#define MSGBP_HXMEM_NULL "Integrator memory is NULL."
#define MSGBP_LMEM_NULL \
  "Linear solver memory is NULL. One of the SPILS linear solvers must be attached."
#define MSGBP_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGBP_MEM_FAIL "A memory request failed."
#define MSGBP_PMEM_NULL "Band preconditioner memory is NULL. HXBandPrecInit must be called."
#define MSGBP_RHSFUNC_FAILED "The right-hand side routine failed in an unrecoverable manner."

typedef struct HXBandPrecDataRec {
  long int N;          /* problem size */
  long int ml;         /* lower half-bandwidth, 0 to N - 1 */
  long int mu;         /* upper half-bandwidth, 0 to N - 1 */
  DlsMat savedJ;       /* the saved band Jacobian, storage upper bandwidth mu */
  DlsMat savedP;       /* P = I - gamma J and its LU factors, with fill-in room */
  long int *lpivots;   /* pivots of the band LU */
  long int nfeBP;      /* rhs calls of the difference quotients */
  void *halyx_mem;     /* the integrator memory it belongs to */
} *HXBandPrecData;

/* The release installed as the Krylov record's s_pfree. */
void hxBandPrecFree(HalyxMem hx_mem);

/* Shared with the band-block-diagonal preconditioner: P = I - gamma J
 * from the saved band J (mu upper, ml lower diagonals) and its LU factors,
 * returning 1 on a zero pivot, else 0; and z = P^-1 r with those factors. */
int hxBandPrecFactor(DlsMat savedJ, DlsMat savedP, long int mu, long int ml, realtype gamma,
                     long int *lpivots);
void hxBandPrecBackSolve(DlsMat savedP, long int *lpivots, N_Vector r, N_Vector z);

/* The record of the preconditioner module whose release is pfree, for its
 * Get and re-init functions; NULL with *flag set and the failure reported
 * under module (lmem_msg without a Krylov solver, pmem_msg when the
 * Krylov record holds no record of that module: s_P_data is the user's
 * data then). */
void *hxPrecModuleData(void *halyx_mem, HXSpilsPrecFreeFn pfree, const char *module,
                       const char *fname, const char *lmem_msg, const char *pmem_msg,
                       int *flag);

/* Setup and solve, installed through HXSpilsSetPreconditioner. */
int hxBandPrecSetup(realtype t, N_Vector y, N_Vector fy, booleantype jok, booleantype *jcurPtr,
                    realtype gamma, void *bp_data, N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);
int hxBandPrecSolve(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z,
                    realtype gamma, realtype delta, int lr, void *bp_data, N_Vector tmp);

#ifdef __cplusplus
}
#endif

#endif
