/*
 * Private part of the band-block-diagonal preconditioner: its record,
 * which the attached Krylov solver holds as s_P_data, and the texts of its
 * messages.
 */
#ifndef HALYXS_BBDPRE_IMPL_H
#define HALYXS_BBDPRE_IMPL_H

#include "halyxs/halyxs_bbdpre.h"
#include "halyxs_spils_impl.h"
#include "quandris/quandris_direct.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HXBBDPRE_MODULE "HXBBDPRE"

#define MSGBBD_HXMEM_NULL "Integrator memory is NULL."
#define MSGBBD_LMEM_NULL \
  "Linear solver memory is NULL. One of the SPILS linear solvers must be attached."
#define MSGBBD_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGBBD_NO_GLOC "The local function gloc is NULL."
#define MSGBBD_MEM_FAIL "A memory request failed."
#define MSGBBD_PMEM_NULL "BBD peconditioner memory is NULL. HXBBDPrecInit must be called."
#define MSGBBD_FUNC_FAILED "The gloc or cfn routine failed in an unrecoverable manner."

typedef struct HXBBDPrecDataRec {
  long int mudq;       /* upper half-bandwidth grouping the difference quotients */
  long int mldq;       /* lower half-bandwidth grouping them */
  long int mukeep;     /* upper half-bandwidth of the stored band */
  long int mlkeep;     /* lower half-bandwidth of the stored band */
  realtype dqrely;     /* relative increment of the difference quotients */
  HXLocalFn gloc;      /* the local function g */
  HXCommFn cfn;        /* the communication function, or NULL */
  DlsMat savedJ;       /* saved band of dg/dy, storage upper bandwidth mukeep */
  DlsMat savedP;       /* P = I - gamma J and its LU factors, with fill-in room */
  long int *lpivots;   /* pivots of the band LU */
  long int n_local;    /* size of the local block */
  long int rpwsize;    /* real words of the matrices */
  long int ipwsize;    /* integer words of the pivots */
  long int nge;        /* calls of g */
  void *halyx_mem;     /* the integrator memory it belongs to */
} *HXBBDPrecData;

/* The release installed as the Krylov record's s_pfree. */
void hxBBDPrecFree(HalyxMem hx_mem);

/* Setup and solve, installed through HXSpilsSetPreconditioner. */
int hxBBDPrecSetup(realtype t, N_Vector y, N_Vector fy, booleantype jok, booleantype *jcurPtr,
                   realtype gamma, void *bbd_data, N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);
int hxBBDPrecSolve(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z,
                   realtype gamma, realtype delta, int lr, void *bbd_data, N_Vector tmp);

#ifdef __cplusplus
}
#endif

#endif
