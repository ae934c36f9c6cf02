/*
 * Private part of the dense and band direct solvers: the record that the
 * integrator's hx_lmem points to while one of them is attached, the
 * per-kind table through which the common code reaches the dense or band
 * specifics, the texts of their messages, the common attachment steps and
 * slot bodies, and the difference-quotient Jacobians (which a module
 * without a direct-solver record may call too).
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

typedef struct HXDlsKindRec HXDlsKind;

typedef struct HXDlsMemRec {
  int d_type;               /* DLS_DENSE or DLS_BAND */
  const HXDlsKind *d_kind;  /* the specifics of d_type */
  long int d_n;             /* problem size N */
  long int d_ml;            /* lower half-bandwidth (band) */
  long int d_mu;            /* upper half-bandwidth (band) */
  long int d_smu;           /* storage upper bandwidth of d_M: min(N-1, mu+ml) (band) */
  int d_jacDQ;              /* 1: difference-quotient Jacobian, 0: the user's */
  HXDlsDenseJacFn d_djac;   /* user dense Jacobian, or NULL */
  HXDlsBandJacFn d_bjac;    /* user band Jacobian, or NULL */
  DlsMat d_M;               /* iteration matrix I - gamma J, factored in place */
  DlsMat d_savedJ;          /* last Jacobian, reused while judged current */
  long int *d_lpivots;      /* pivots of the LU factorization of d_M */
  long int d_nstlj;         /* hx_nst at the last Jacobian evaluation */
  long int d_nje;           /* Jacobian evaluations */
  long int d_nfeDQ;         /* rhs calls of the difference-quotient Jacobians */
  long int d_last_flag;     /* result of the last setup or solve */
} *HXDlsMem;

/* What differs between the dense and the band solver. One row per kind,
 * defined in halyxs_dense.cpp and halyxs_band.cpp. */
struct HXDlsKindRec {
  int type;                 /* DLS_DENSE or DLS_BAND */
  int lskind;               /* HX_LS_DENSE or HX_LS_BAND */
  const char *module;       /* module tag of the solver's reports */
  const char *setupName;    /* function named in the reports of the setup */
  /* d_M, d_savedJ and d_lpivots for the sizes in d; leaves null what it
   * could not make. */
  void (*allocate)(HXDlsMem d);
  /* J at (t, y), fy = f(t, y), into d_M (zero on entry): the user's
   * routine or the difference quotient; 0, > 0 recoverable, < 0 not. */
  int (*jac)(HalyxMem hx_mem, HXDlsMem d, realtype t, N_Vector y, N_Vector fy, N_Vector tmp1,
             N_Vector tmp2, N_Vector tmp3);
  /* Copies the Jacobian part of one matrix of the record into another. */
  void (*copy)(HXDlsMem d, DlsMat from, DlsMat to);
  /* The matrix kernels: A = c A; LU factors of A in place, 0 or the
   * 1-based zero pivot; b = A^-1 b with those factors. */
  void (*scale)(realtype c, DlsMat A);
  long int (*factor)(DlsMat A, long int *p);
  void (*solve)(DlsMat A, long int *p, realtype *b);
  /* Words of d_M, d_savedJ and d_lpivots. */
  void (*workspace)(HXDlsMem d, long int *lenrw, long int *leniw);
};

extern const HXDlsKind hxDenseKind;
extern const HXDlsKind hxBandKind;

/* Attachment, first half: checks the memory and the template vector
 * (with N_VSetArrayPointer too when needSetArray), releases the solver
 * attached before and allocates a record of the given kind and size with
 * the difference-quotient Jacobian selected. Returns the record, or NULL
 * with the failure reported and its code in *flag. */
HXDlsMem hxDlsAttachBegin(void *halyx_mem, const HXDlsKind *kind, long int N, int needSetArray,
                          const char *fname, int *flag);

/* Attachment, second half: with the sizes in d set, allocates the storage
 * of its kind and attaches d with the common slots; if an allocation
 * fails, fails as hxDlsAttachFail does with HXDLS_MEM_FAIL. */
int hxDlsAttachEnd(HalyxMem hx_mem, HXDlsMem d, const char *fname);

/* A failed attachment: reports msg with code under the module of d's kind,
 * releases d and whatever it holds, leaves no solver attached and returns
 * code. */
int hxDlsAttachFail(HalyxMem hx_mem, HXDlsMem d, int code, const char *fname, const char *msg);

/* Increments of the difference quotients:
 *   inc_j = max(sqrt(uround) |y_j|, minInc / ewt_j),
 *   minInc = 1000 |h| uround N ||fy||_wrms  (1 when fy = 0). */
typedef struct HXDqScale {
  realtype srur;            /* sqrt(uround) */
  realtype minInc;          /* smallest increment in the weighted norm */
} HXDqScale;
HXDqScale hxDqScale(HalyxMem hx_mem, long int N, N_Vector fy);
realtype hxDqIncrement(const HXDqScale *s, realtype yj, realtype ewtj);

/* Difference-quotient Jacobians of hx_f at (t, y) with fy = f(t, y), the
 * weights hx_ewt and the step hx_h of the integrator; every rhs call is
 * counted in *nfeDQ, a failed one too. y is restored before they return;
 * the dense one lends the columns of J to tmp2 and gives tmp2 its own
 * array back. Returns 0 or the first non-zero result of f. */
int hxDlsDenseDQJac(HalyxMem hx_mem, long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J,
                    long int *nfeDQ, N_Vector tmp1, N_Vector tmp2);
int hxDlsBandDQJac(HalyxMem hx_mem, long int N, long int mupper, long int mlower, realtype t,
                   N_Vector y, N_Vector fy, DlsMat J, long int *nfeDQ, N_Vector tmp1,
                   N_Vector tmp2);

#ifdef __cplusplus
}
#endif

#endif
