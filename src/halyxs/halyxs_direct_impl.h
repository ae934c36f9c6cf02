/*
 * Private part of the dense and band direct solvers: the record that the
 * integrator's hx_lmem points to while one of them is attached, the texts
 * of their messages, and the pieces both solvers share (attachment steps,
 * Jacobian selection and reuse, the setup and solve bodies, the
 * difference-quotient Jacobians).
 */
#ifndef HALYXS_DIRECT_IMPL_H
#define HALYXS_DIRECT_IMPL_H

#include "halyxs/halyxs_direct.h"
#include "halyxs_impl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Module tags of the reports. */
#define HXDLS_SET_MODULE "HXDLS"   /* the Set functions */
#define HXDLS_MODULE "HXSDLS"      /* the Get functions */
#define HXDENSE_MODULE "HXSDENSE"  /* the dense solver */
#define HXBAND_MODULE "HXSBAND"    /* the band solver */

/* Message texts. */
#define MSGD_HXMEM_NULL "Integrator memory is NULL."
#define MSGD_LMEM_NULL "Linear solver memory is NULL."
#define MSGD_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGD_BAD_SIZES "Illegal bandwidth parameter(s). Must have 0 <=  ml, mu <= N-1."
#define MSGD_MEM_FAIL "A memory request failed."
#define MSGD_JACFUNC_FAILED "The Jacobian routine failed in an unrecoverable manner."

/* Jacobian reuse: at most this many steps between evaluations ... */
#define HXDLS_MSBJ 50
/* ... and, after a convergence failure, reuse only when gamma changed by
 * at least this relative amount (the failure is then blamed on gamma). */
#define HXDLS_DGMAX 0.2

typedef struct HXDlsMemRec {
  int d_type;               /* DLS_DENSE or DLS_BAND */
  long int d_n;             /* problem size N */
  long int d_ml;            /* lower half-bandwidth (band) */
  long int d_mu;            /* upper half-bandwidth (band) */
  long int d_smu;           /* storage upper bandwidth of d_M: min(N-1, mu+ml) (band) */
  int d_jacDQ;              /* 1: difference-quotient Jacobian, 0: the user's */
  HXDlsDenseJacFn d_djac;   /* dense Jacobian routine in use */
  HXDlsBandJacFn d_bjac;    /* band Jacobian routine in use */
  void *d_J_data;           /* data of the Jacobian routine: integrator memory or hx_user_data */
  DlsMat d_M;               /* iteration matrix I - gamma J, factored in place */
  DlsMat d_savedJ;          /* last Jacobian, reused while judged current */
  long int *d_lpivots;      /* pivots of the LU factorization of d_M */
  long int d_nstlj;         /* hx_nst at the last Jacobian evaluation */
  long int d_nje;           /* Jacobian evaluations */
  long int d_nfeDQ;         /* rhs calls of the difference-quotient Jacobians */
  long int d_last_flag;     /* result of the last setup or solve */
} *HXDlsMem;

/* The slot tables of the two solvers, defined beside them. */
extern const HXLinSolSlots hxDenseSlots;
extern const HXLinSolSlots hxBandSlots;

/* Attachment, first half: checks the memory and the template vector
 * (with N_VSetArrayPointer too when needSetArray), releases the solver
 * attached before and allocates a record of the given type and size with
 * the difference-quotient Jacobian selected. Returns the record, or NULL
 * with the failure reported and its code in *flag. */
HXDlsMem hxDlsAttachBegin(void *halyx_mem, int type, long int N, int needSetArray,
                          const char *module, const char *fname, int *flag);

/* Attachment, second half: with d_M, d_savedJ and d_lpivots allocated,
 * attaches d with the given slots; if one of them is missing, fails as
 * hxDlsAttachFail does with HXDLS_MEM_FAIL. */
int hxDlsAttachEnd(HalyxMem hx_mem, HXDlsMem d, const HXLinSolSlots *slots, const char *module,
                   const char *fname);

/* A failed attachment: reports msg with code, releases d and whatever it
 * holds, leaves no solver attached and returns code. */
int hxDlsAttachFail(HalyxMem hx_mem, HXDlsMem d, int code, const char *module,
                    const char *fname, const char *msg);

/* The bodies of the init, setup, solve and free slots of both kinds. */
int hxDlsInit(HalyxMem hx_mem);
int hxDlsSetup(HalyxMem hx_mem, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
               N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3, const char *module,
               const char *fname);
int hxDlsSolve(HalyxMem hx_mem, N_Vector b);
void hxDlsFree(HalyxMem hx_mem);

/* Difference-quotient Jacobians; data is the integrator memory. */
int hxDlsDenseDQJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                    N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);
int hxDlsBandDQJac(long int N, long int mupper, long int mlower, realtype t, N_Vector y,
                   N_Vector fy, DlsMat J, void *data, N_Vector tmp1, N_Vector tmp2,
                   N_Vector tmp3);

#ifdef __cplusplus
}
#endif

#endif
