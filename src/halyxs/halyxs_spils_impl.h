/*
 * Private part of the Krylov linear solvers: the record that the
 * integrator's hx_lmem points to while one of them is attached, the texts
 * of their messages, and the attachment and release that the three
 * solvers share.
 */
#ifndef HALYXS_SPILS_IMPL_H
#define HALYXS_SPILS_IMPL_H

#include "halyxs/halyxs_spils.h"
#include "halyxs_impl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Module tag of the interface's reports. */
#define HXSPILS_MODULE "HXSPILS"

/* Kinds of Krylov solver (s_type). */
#define SPILS_SPGMR 1
#define SPILS_SPBCG 2
#define SPILS_SPTFQMR 3

/* Defaults. */
#define HXSPILS_MAXL 5     /* Krylov dimension or iteration limit */
#define HXSPILS_EPLIN 0.05 /* factor of the linear convergence test */

/* Preconditioner reuse: at most this many steps between evaluations ... */
#define HXSPILS_MSBPRE 50
/* ... and, after a convergence failure, reuse only when gamma changed by
 * at least this relative amount. */
#define HXSPILS_DGMAX 0.2

/* Message texts. */
#define MSGS_HXMEM_NULL "Integrator memory is NULL."
#define MSGS_LMEM_NULL "Linear solver memory is NULL."
#define MSGS_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGS_MEM_FAIL "A memory request failed."
#define MSGS_BAD_PRETYPE \
  "Illegal value for pretype. Legal values are PREC_NONE, PREC_LEFT, PREC_RIGHT, and PREC_BOTH."
#define MSGS_BAD_GSTYPE "Illegal value for gstype. Legal values are MODIFIED_GS and CLASSICAL_GS."
#define MSGS_BAD_LSTYPE "Incompatible linear solver type."
#define MSGS_BAD_EPLIN "eplifac < 0 illegal."
#define MSGS_PSOLVE_REQ "pretype != PREC_NONE, but PSOLVE = NULL is illegal."
#define MSGS_PSET_FAILED "The preconditioner setup routine failed in an unrecoverable manner."
#define MSGS_PSOLVE_FAILED "The preconditioner solve routine failed in an unrecoverable manner."
#define MSGS_JTIMES_FAILED "The Jacobian x vector routine failed in an unrecoverable manner."

typedef void (*HXSpilsPrecFreeFn)(HalyxMem hx_mem);

typedef struct HXSpilsMemRec {
  int s_type;                 /* SPILS_SPGMR, SPILS_SPBCG or SPILS_SPTFQMR */
  int s_pretype;              /* PREC_NONE, PREC_LEFT, PREC_RIGHT or PREC_BOTH */
  int s_gstype;               /* MODIFIED_GS or CLASSICAL_GS (SPGMR) */
  realtype s_sqrtN;           /* sqrt(N): 2-norm of a vector of ones */
  realtype s_eplifac;         /* factor of the linear convergence test */
  realtype s_deltar;          /* tolerance of a solve, weighted RMS norm */
  realtype s_delta;           /* the same in the kernel's 2-norm */
  int s_maxl;                 /* Krylov dimension (SPGMR) or iteration limit */
  long int s_nstlpre;         /* hx_nst at the last preconditioner evaluation */
  long int s_npe;             /* preconditioner evaluations */
  long int s_nli;             /* linear iterations */
  long int s_nps;             /* preconditioner solves */
  long int s_ncfl;            /* linear convergence failures */
  long int s_njtimes;         /* Jacobian-vector products */
  long int s_nfes;            /* rhs calls of the difference-quotient product */
  N_Vector s_ytemp;           /* temporary of the user routines */
  N_Vector s_x;               /* solution vector of the kernel */
  N_Vector s_ycur;            /* current iterate, from the solve call */
  N_Vector s_fcur;            /* f(t, s_ycur), from the solve call */
  void *s_spils_mem;          /* the kernel's memory */
  HXSpilsPrecSetupFn s_pset;  /* preconditioner setup, or NULL */
  HXSpilsPrecSolveFn s_psolve; /* preconditioner solve, or NULL */
  HXSpilsPrecFreeFn s_pfree;  /* releases a preconditioner module's data, or NULL */
  void *s_P_data;             /* data of the preconditioner routines */
  int s_jtimesDQ;             /* 1: difference-quotient product in use */
  HXSpilsJacTimesVecFn s_jtimes; /* Jacobian-vector routine in use */
  void *s_j_data;             /* its data: integrator memory or hx_user_data */
  long int s_last_flag;       /* result of the last setup or solve */
} *HXSpilsMem;

/* The slots that differ between the Krylov solvers; the release slot is
 * hxSpilsFree for all of them. A Krylov record is recognised by the kind
 * tag hxSpilsAttach gives it (HX_LS_SPGMR, _SPBCG, _SPTFQMR). */
typedef struct HXSpilsSlots {
  HXLinitFn linit;
  HXLsetupFn lsetup;
  HXLsolveFn lsolve;
} HXSpilsSlots;

/* What tells the three Krylov solvers apart: a row per kind, in the
 * solver's own file (halyxs_spgmr.cpp, halyxs_spbcgs.cpp,
 * halyxs_sptfqmr.cpp); the slots shared by all three read it. */
typedef struct HXSpilsKind {
  int type;                   /* SPILS_SPGMR, SPILS_SPBCG or SPILS_SPTFQMR */
  int lskind;                 /* HX_LS_SPGMR, HX_LS_SPBCG or HX_LS_SPTFQMR */
  const char *module;         /* tag of the solver's own reports */
  const char *initName;       /* function names of the reports of the init, ... */
  const char *setupName;      /* ... the setup ... */
  const char *solveName;      /* ... and the solve */
  void *(*malloc)(int l_max, N_Vector tmpl); /* the kernel's memory */
  void (*free)(void *kernel_mem);
  void (*setLmax)(void *kernel_mem, int l_max); /* NULL: fixed at attach */
  /* One kernel solve of M x = b with the record's settings, the weight as
   * both scalings and the bridges as callbacks. */
  int (*solve)(HalyxMem hx_mem, HXSpilsMem s, N_Vector b, N_Vector weight, realtype *res_norm,
               int *nli, int *nps);
  long int vectors;           /* work vectors of a fixed-size kernel; 0: sized by maxl */
  int psetUnrecoverable;      /* s_last_flag after a failed setup ... */
  int psetRecoverable;        /* ... and after a recoverable one */
  int lastRecoverable;        /* kernel results 2 to this one are recoverable */
} HXSpilsKind;

extern const HXSpilsKind hxSpgmrKind;
extern const HXSpilsKind hxSpbcgKind;
extern const HXSpilsKind hxSptfqmrKind;

/* The row of a Krylov kind (s_type); NULL for an unknown one. */
const HXSpilsKind *hxSpilsKindOf(int type);

/* The shared slots: the counters and the routines in use (init), the
 * preconditioner-reuse decision and setup, and the kernel solve with its
 * result mapped onto the corrector's three outcomes. */
extern const HXSpilsSlots hxSpilsSlots;

/* Attaches a Krylov solver of the given kind through
 * hxAttachLinearSolver: checks the memory and the template vector,
 * releases the solver attached before, and allocates the record with its
 * defaults, its work vectors and the kernel memory for maxl (<= 0: 5).
 * Failures are reported with module and fname, leave no solver attached,
 * and return an HXSPILS_ code. */
int hxSpilsAttach(void *halyx_mem, int type, int pretype, int maxl, const HXSpilsSlots *slots,
                  const char *module, const char *fname);

/* The release slot of every Krylov solver: the work vectors, the kernel
 * memory, the preconditioner module's data and the record. */
void hxSpilsFree(HalyxMem hx_mem);

/* The Krylov record of an integrator memory, or NULL when another kind of
 * solver, or none, is attached. */
HXSpilsMem hxSpilsMemOf(HalyxMem hx_mem);

/* The Krylov record of a public function's memory; NULL after reporting
 * with module and fname when the memory ("Integrator memory is NULL.",
 * HXSPILS_MEM_NULL) or the record (lmem_msg, HXSPILS_LMEM_NULL) is
 * missing, with *flag the code. */
HXSpilsMem hxSpilsMemFor(void *halyx_mem, const char *module, const char *fname,
                         const char *lmem_msg, int *flag);

/* Installs the product in use with its data: the difference quotient with
 * the integrator memory, or the user's routine with the user data. */
void hxSpilsInstallJtimes(HalyxMem hx_mem, HXSpilsMem s);

/* The data of the preconditioner routines: a preconditioner module's own
 * record, else the user data as they are now. */
void *hxSpilsPrecData(HalyxMem hx_mem, HXSpilsMem s);

#ifdef __cplusplus
}
#endif

#endif
