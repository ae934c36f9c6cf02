/*
 * Private layout of the integrator memory, the internal functions shared
 * between the sources of the core, its internal constants and the texts
 * of its messages. Only the integrator, its optional features and the
 * linear-solver modules include this header.
 */
#ifndef HALYXS_IMPL_H
#define HALYXS_IMPL_H

#include <stdarg.h>
#include <stdio.h>

#include "halyxs/halyxs.h"
#include "quandris/quandris_math.h"
#include "quandris/quandris_nvector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the history arrays. */
#define ADAMS_Q_MAX 12          /* highest Adams order */
#define BDF_Q_MAX 5             /* highest BDF order */
#define Q_MAX ADAMS_Q_MAX       /* highest order of either method */
#define L_MAX (Q_MAX + 1)       /* history vectors at the highest order */
#define NUM_TESTS 5             /* error-test quantities tq[1..5] */

/* Words the record counts for itself in the workspace totals. */
#define HX_RECORD_LRW 96
#define HX_RECORD_LIW 52

/* Defaults of the optional inputs. */
#define HX_MXSTEP_DEFAULT 500
#define HX_MXHNIL_DEFAULT 10
#define HX_NLSCOEF_DEFAULT 0.1
#define HX_MAXCOR_DEFAULT 3
#define HX_MAXNEF_DEFAULT 7
#define HX_MAXNCF_DEFAULT 10

/* Module tag of every report of the core. */
#define HX_MODULE "HALYXS"

/* Internal result flags of the corrector and the step controller. */
#define HX_NLS_OK 0
#define HX_STEP_TO_ERROR_TEST 2
#define HX_STEP_REPREDICT 3
#define HX_NLS_NOT_CONVERGED 4
#define HX_STEP_RETRY 5
#define HX_NLS_FIRST_TRY 6
#define HX_NLS_AFTER_CONV_FAIL 7
#define HX_NLS_AFTER_ERR_FAIL 8
#define HX_RHS_RECOVERABLE 9
#define HX_QRHS_RECOVERABLE 11
#define HX_SRHS_RECOVERABLE 12
#define HX_QSRHS_RECOVERABLE 13

/* Result of a root check that found a root. */
#define HX_RT_FOUND 1

/* Message texts of the core, all in one place. Numbers print with %lg. */
#define MSGHX_NO_MEM "halyx_mem = NULL illegal."
#define MSGHX_MEM_FAIL "A memory request failed."
#define MSGHX_NO_MALLOC "Attempt to call before HalyxInit."
#define MSGHX_BAD_LMM "Illegal value for lmm. The legal values are HX_ADAMS and HX_BDF."
#define MSGHX_BAD_ITER "Illegal value for iter. The legal values are HX_FUNCTIONAL and HX_NEWTON."
#define MSGHX_HXMEM_FAIL "Allocation of halyx_mem failed."
#define MSGHX_NULL_Y0 "y0 = NULL illegal."
#define MSGHX_NULL_F "f = NULL illegal."
#define MSGHX_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGHX_ALREADY_INIT "HalyxInit was already called for this memory; use HalyxReInit."
#define MSGHX_BAD_RELTOL "reltol < 0 illegal."
#define MSGHX_BAD_ABSTOL "abstol has negative component(s) (illegal)."
#define MSGHX_NULL_ABSTOL "abstol = NULL illegal."
#define MSGHX_NEG_MAXORD "maxord <= 0 illegal."
#define MSGHX_BAD_MAXORD "Illegal attempt to increase maximum method order."
#define MSGHX_SET_SLDET "Attempt to use stability limit detection with the HX_ADAMS method illegal."
#define MSGHX_NEG_HMIN "hmin < 0 illegal."
#define MSGHX_NEG_HMAX "hmax < 0 illegal."
#define MSGHX_BAD_HMIN_HMAX "Inconsistent step size limits: hmin > hmax."
#define MSGHX_BAD_TSTOP \
  "The value tstop = %lg is behind current t = %lg in the direction of integration."
#define MSGHX_NO_ROOT "Rootfinding was not initialized."
#define MSGHX_NULL_ROOTDIR "rootdir = NULL illegal."
#define MSGHX_NULL_EFUN "efun = NULL illegal."

#define MSGHX_BAD_K "Illegal value for k."
#define MSGHX_NULL_DKY "dky = NULL illegal."
#define MSGHX_BAD_T "Illegal value for t.t = %lg is not between tcur - hu = %lg and tcur = %lg."
#define MSGHX_NULL_VECTOR_OUT "The output vector is NULL (illegal)."

#define MSGHX_YOUT_NULL "yout = NULL illegal."
#define MSGHX_TRET_NULL "tret = NULL illegal."
#define MSGHX_BAD_ITASK "Illegal value for itask."
#define MSGHX_NO_TOLS "No integration tolerances have been specified."
#define MSGHX_BAD_EWT "Initial ewt has component(s) equal to zero (illegal)."
#define MSGHX_FAIL_EWT "The user-provide EwtSet function failed."
#define MSGHX_LSOLVE_NULL "The linear solver's solve routine is NULL."
#define MSGHX_LINIT_FAIL "The linear solver's init routine failed."
#define MSGHX_RHSFUNC_FIRST "The right-hand side routine failed at the first call."
#define MSGHX_BAD_H0 "h0 and tout - t0 inconsistent."
#define MSGHX_BAD_TOUT \
  "Trouble interpolating at tout = %lg. tout too far back in direction of integration"
#define MSGHX_EWT_NOW_FAIL "At t = %lg, the user-provide EwtSet function failed."
#define MSGHX_EWT_NOW_BAD "At t = %lg, a component of ewt has become <= 0."
#define MSGHX_MAX_STEPS "At t = %lg, mxstep steps taken before reaching tout."
#define MSGHX_TOO_MUCH_ACC "At t = %lg, too much accuracy requested."
#define MSGHX_HNIL \
  "Internal t = %lg and h = %lg are such that t + h = t on the next step. The solver will continue anyway."
#define MSGHX_HNIL_DONE \
  "The above warning has been issued mxhnil times and will not be issued again for this problem."

/* Failures of a step or of the initial-step estimate, reported by the
 * driver; every one of them is formatted with (tn, h). */
#define MSGHX_ERR_FAILS \
  "At t = %lg and h = %lg, the error test failed repeatedly or with |h| = hmin."
#define MSGHX_CONV_FAILS \
  "At t = %lg and h = %lg, the corrector convergence test failed repeatedly or with |h| = hmin."
#define MSGHX_SETUP_FAILED "At t = %lg, the setup routine failed in an unrecoverable manner."
#define MSGHX_SOLVE_FAILED "At t = %lg, the solve routine failed in an unrecoverable manner."
#define MSGHX_RHSFUNC_FAILED \
  "At t = %lg, the right-hand side routine failed in an unrecoverable manner."
#define MSGHX_RHSFUNC_REPTD "At t = %lg repeated recoverable right-hand side function errors."
#define MSGHX_RHSFUNC_UNREC \
  "At t = %lg, the right-hand side failed in a recoverable manner, but no recovery is possible."
#define MSGHX_RTFUNC_FAILED \
  "At t = %lg, the rootfinding routine failed in an unrecoverable manner."
#define MSGHX_TOO_CLOSE "tout too close to t0 to start integration."
#define MSGHX_QRHSFUNC_FAILED \
  "At t = %lg, the quadrature right-hand side routine failed in an unrecoverable manner."
#define MSGHX_QRHSFUNC_REPTD \
  "At t = %lg repeated recoverable quadrature right-hand side function errors."
#define MSGHX_QRHSFUNC_UNREC \
  "At t = %lg, the quadrature right-hand side failed in a recoverable manner, but no recovery is possible."
#define MSGHX_SRHSFUNC_FAILED \
  "At t = %lg, the sensitivity right-hand side routine failed in an unrecoverable manner."
#define MSGHX_SRHSFUNC_REPTD \
  "At t = %lg repeated recoverable sensitivity right-hand side function errors."
#define MSGHX_SRHSFUNC_UNREC \
  "At t = %lg, the sensitivity right-hand side failed in a recoverable manner, but no recovery is possible."
#define MSGHX_QSRHSFUNC_FAILED \
  "At t = %lg, the quadrature sensitivity right-hand side routine failed in an unrecoverable manner."
#define MSGHX_QSRHSFUNC_REPTD \
  "At t = %lg repeated recoverable quadrature sensitivity right-hand side function errors."
#define MSGHX_QSRHSFUNC_UNREC \
  "At t = %lg, the quadrature sensitivity right-hand side failed in a recoverable manner, but no recovery is possible."

typedef struct HalyxMemRec *HalyxMem;

/* The four slots a linear solver fills for the Newton corrector. */
typedef int (*HXLinitFn)(HalyxMem hx_mem);
typedef int (*HXLsetupFn)(HalyxMem hx_mem, int convfail, N_Vector ypred, N_Vector fpred,
                          int *jcurPtr, N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3);
typedef int (*HXLsolveFn)(HalyxMem hx_mem, N_Vector b, N_Vector weight, N_Vector ycur,
                          N_Vector fcur);
typedef void (*HXLfreeFn)(HalyxMem hx_mem);

/* Kind tag of the attached linear solver (hx_lskind). A module reads the
 * solver memory hx_lmem as its own record only under its own kind. */
enum {
  HX_LS_NONE = 0,    /* nothing attached */
  HX_LS_DENSE = 1,   /* dense direct solver */
  HX_LS_BAND = 2,    /* band direct solver */
  HX_LS_DIAG = 3,    /* diagonal approximate Jacobian */
  HX_LS_SPGMR = 4,   /* Krylov: GMRES */
  HX_LS_SPBCG = 5,   /* Krylov: Bi-CGStab */
  HX_LS_SPTFQMR = 6, /* Krylov: TFQMR */
  HX_LS_CUSTOM = 7   /* a solver from outside the library (test rigs) */
};

/* What a linear-solver module hands to hxAttachLinearSolver: its kind and
 * its four slots. linit and lsetup may be null; a null lsetup means the
 * corrector never calls a setup. */
typedef struct HXLinSolSlots {
  int kind;
  HXLinitFn linit;
  HXLsetupFn lsetup;
  HXLsolveFn lsolve;
  HXLfreeFn lfree;
} HXLinSolSlots;

/* One Nordsieck history array and the vectors the step pairs with it.
 * The history owns its columns; acor and ewt belong to whoever set them
 * (for the state: hx_acor and hx_ewt of the record). */
typedef struct HXHistoryRec {
  N_Vector zn[L_MAX];      /* zn[j] = h^j y^(j)(tn) / j!, j = 0..qmax_alloc */
  int qmax_alloc;          /* highest column allocated */
  N_Vector acor;           /* correction of the current step */
  N_Vector ewt;            /* weights of its error norm */
} HXHistory;

/* A family: histories of one kind of quantity that every step predicts,
 * corrects, rescales and reorders together. A family of nhist members
 * (one per sensitivity parameter, say) keeps them in hist[0..nhist-1]. */
typedef struct HXFamilyRec {
  int active;              /* 1 while the step advances the family */
  int nhist;               /* number of histories */
  HXHistory *hist;         /* the histories; for the state &hx_stateHist */
} HXFamily;

/* Index of each family in hx_fam; the step visits them in this order. */
enum {
  HX_FAMILY_STATE = 0,     /* the state y, one history: hx_stateHist */
  HX_NUM_FAMILIES = 1
};

/* The integrator memory. */
struct HalyxMemRec {
  realtype hx_uround;      /* unit roundoff, 2^-52 */

  /* The problem and its tolerances. */
  HXRhsFn hx_f;            /* right-hand side */
  void *hx_user_data;      /* pointer passed to the user functions */
  int hx_lmm;              /* HX_ADAMS or HX_BDF */
  int hx_iter;             /* HX_FUNCTIONAL or HX_NEWTON */
  int hx_itol;             /* tolerance kind: 0, HX_SS, HX_SV or HX_WF */
  realtype hx_reltol;      /* scalar relative tolerance */
  realtype hx_Sabstol;     /* scalar absolute tolerance (HX_SS) */
  N_Vector hx_Vabstol;     /* vector of absolute tolerances (HX_SV), owned */
  int hx_user_efun;        /* 1 when the error-weight function is the user's */
  HXEwtFn hx_efun;         /* the error-weight function in use */

  /* Histories. hx_zn names the state's columns. */
  HXHistory hx_stateHist;  /* Nordsieck history array of the state */
  HXFamily hx_fam[HX_NUM_FAMILIES]; /* the families the step advances */

  /* Vectors of the state. */
  N_Vector hx_ewt;         /* error weights */
  N_Vector hx_y;           /* caller's output vector; iterate during a step */
  N_Vector hx_acor;        /* accumulated correction; local error after a step */
  N_Vector hx_tempv;       /* work vector */
  N_Vector hx_ftemp;       /* work vector for right-hand side values */

  /* Stop time. */
  int hx_tstopset;         /* 1 when a stop time is set */
  realtype hx_tstop;       /* the stop time */

  /* Step data. */
  int hx_q;                /* current order */
  int hx_qprime;           /* order for the next step */
  int hx_next_q;           /* order the next step will try (reported) */
  int hx_qwait;            /* steps to wait before an order change */
  int hx_L;                /* hx_q + 1 */
  realtype hx_hin;         /* initial step requested; 0 estimates it */
  realtype hx_h;           /* current step size */
  realtype hx_hprime;      /* step size for the next step */
  realtype hx_next_h;      /* step size the next step will try (reported) */
  realtype hx_eta;         /* hx_hprime / hx_h */
  realtype hx_hscale;      /* step size by which hx_zn is scaled */
  realtype hx_tn;          /* current internal time */
  realtype hx_tretlast;    /* last time returned to the caller */
  realtype hx_tau[L_MAX + 1]; /* recent step sizes, tau[1] the newest */
  realtype hx_tq[NUM_TESTS + 1]; /* error-test quantities tq[1..5] */
  realtype hx_l[L_MAX];    /* corrector polynomial coefficients */
  realtype hx_rl1;         /* 1 / l[1] */
  realtype hx_gamma;       /* h * rl1, scalar of the Newton matrix */
  realtype hx_gammap;      /* hx_gamma at the last setup */
  realtype hx_gamrat;      /* hx_gamma / hx_gammap */
  realtype hx_crate;       /* estimated corrector convergence rate */
  realtype hx_acnrm;       /* WRMS norm of hx_acor */
  realtype hx_nlscoef;     /* coefficient of the corrector convergence test */
  int hx_mnewt;            /* index of the current Newton iteration */

  /* Limits. */
  int hx_qmax;             /* maximum order */
  long int hx_mxstep;      /* maximum internal steps per driver call */
  int hx_maxcor;           /* maximum corrector iterations */
  int hx_mxhnil;           /* maximum warnings that t + h = t */
  int hx_maxnef;           /* maximum error-test failures in one step */
  int hx_maxncf;           /* maximum corrector failures in one step */
  realtype hx_hmin;        /* minimum absolute step size */
  realtype hx_hmax_inv;    /* 1 / maximum absolute step size; 0: none */
  realtype hx_etamax;      /* largest step ratio at the next change */

  /* Counters. */
  long int hx_nst;         /* internal steps taken */
  long int hx_nfe;         /* right-hand side evaluations */
  long int hx_ncfn;        /* corrector convergence failures */
  long int hx_nni;         /* corrector iterations */
  long int hx_netf;        /* error-test failures */
  long int hx_nsetups;     /* linear-solver setup calls */
  int hx_nhnil;            /* steps on which t + h = t held */

  /* Workspace. */
  long int hx_lrw1;        /* realtype words of one state vector */
  long int hx_liw1;        /* integer words of one state vector */
  long int hx_lrw;         /* realtype workspace of the integrator */
  long int hx_liw;         /* integer workspace of the integrator */

  /* Step ratios proposed for the orders q-1, q, q+1. */
  realtype hx_etaqm1;
  realtype hx_etaq;
  realtype hx_etaqp1;

  /* Linear solver, attached and detached only by hxAttachLinearSolver
   * and hxDetachLinearSolver. */
  int hx_lskind;           /* HX_LS_* kind of the attached solver */
  HXLinitFn hx_linit;      /* init slot, may be null */
  HXLsetupFn hx_lsetup;    /* setup slot, null only when hx_setupNonNull is 0 */
  HXLsolveFn hx_lsolve;    /* solve slot */
  HXLfreeFn hx_lfree;      /* release slot */
  void *hx_lmem;           /* the solver's own memory, owned by the solver */
  int hx_forceSetup;       /* 1: the next Newton solve calls the setup */

  /* Saved values. */
  int hx_qu;               /* order of the last successful step */
  long int hx_nstlp;       /* hx_nst at the last setup */
  realtype hx_h0u;         /* initial step actually used */
  realtype hx_hu;          /* step size of the last successful step */
  realtype hx_saved_tq5;   /* tq[5] when the correction was kept */
  int hx_jcur;             /* 1 when the solver's Jacobian data are current */
  realtype hx_tolsf;       /* tolerance scale factor */
  int hx_qmax_alloc;       /* highest history column allocated: the bound of hx_qmax */
  int hx_indx_acor;        /* history index holding the kept correction */
  int hx_setupNonNull;     /* 1 when the setup slot must be called */

  /* Allocation flags. */
  int hx_VabstolMallocDone; /* hx_Vabstol exists */
  int hx_MallocDone;       /* HalyxInit completed */

  /* Error reporting. */
  HXErrHandlerFn hx_ehfun; /* error handler */
  void *hx_eh_data;        /* data passed to the handler */
  FILE *hx_errfp;          /* stream of the default handler; null: silent */

  /* Stability limit detection. */
  int hx_sldeton;          /* 1 when detection is on */
  realtype hx_ssdat[6][4]; /* scaled derivative data, rows 1..5, cols 1..3 */
  int hx_nscon;            /* consecutive steps at the current order and step */
  long int hx_nor;         /* order reductions made by the detection */

  /* Rootfinding. */
  HXRootFn hx_gfun;        /* root functions */
  int hx_nrtfn;            /* number of root functions; 0: off */
  int *hx_iroots;          /* per function: root found and its direction */
  int *hx_rootdir;         /* per function: direction filter */
  realtype hx_tlo;         /* left end of the search interval */
  realtype hx_thi;         /* right end of the search interval */
  realtype hx_trout;       /* root time, or end of the interval searched */
  realtype *hx_glo;        /* g at hx_tlo */
  realtype *hx_ghi;        /* g at hx_thi */
  realtype *hx_grout;      /* g at hx_trout */
  realtype hx_toutc;       /* output time of the current driver call */
  realtype hx_ttol;        /* root time tolerance */
  int hx_taskc;            /* task of the current driver call */
  int hx_irfnd;            /* 1 when the previous call returned a root */
  long int hx_nge;         /* root-function evaluations */
  int *hx_gactive;         /* per function: 1 when active */
  int hx_mxgnull;          /* 1: warn about functions still zero */
};

/* The state's history columns under their usual name. */
#define hx_zn hx_stateHist.zn

/* Error reporting (halyxs.cpp). hxMemOrReport returns the record of a
 * non-null handle, else reports the null handle for fname and returns
 * null. */
HalyxMem hxMemOrReport(void *halyx_mem, const char *fname);
void hxProcessError(HalyxMem hx_mem, int error_code, const char *module, const char *fname,
                    const char *msgfmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

/* Reports a failure of the integrator function fname through
 * hxProcessError and returns its code. */
int hxFail(HalyxMem mem, int code, const char *fname, const char *msg);
void hxErrHandler(int error_code, const char *module, const char *function, char *msg,
                  void *data);
int hxEwtSet(N_Vector ycur, N_Vector weight, void *data);
/* The data argument of hx_efun: the current user data for the user's
 * function, the record for the built-in one; read at every call, so that
 * HalyxSetUserData takes effect at once. */
void *hxEwtData(HalyxMem hx_mem);

/* Releases the six root arrays (made with malloc) and takes their words
 * out of the workspace totals; leaves hx_nrtfn alone. */
void hxRootFreeArrays(HalyxMem hx_mem);

/* Linear-solver attachment (halyxs_linsol.cpp). hxAttachLinearSolver
 * releases the solver attached before through its free slot, installs
 * slots->linit, lsetup, lsolve and lfree in hx_linit, hx_lsetup,
 * hx_lsolve and hx_lfree, lmem in hx_lmem and slots->kind in hx_lskind,
 * and sets hx_setupNonNull to 1 exactly when lsetup is not null. It
 * reports nothing: HX_MEM_NULL for a null memory, HX_ILL_INPUT for null
 * slots (the record is then left alone), else HX_SUCCESS.
 * hxDetachLinearSolver releases the attached solver the same way and
 * leaves the slots, hx_lmem and hx_setupNonNull cleared and hx_lskind
 * HX_LS_NONE; it accepts a memory without a solver. A free slot must
 * release hx_lmem and nothing else. */
int hxAttachLinearSolver(HalyxMem hx_mem, const HXLinSolSlots *slots, void *lmem);
void hxDetachLinearSolver(HalyxMem hx_mem);

/* Histories and families (halyxs_history.cpp). */

/* Clones columns 0..qmax of hist from tmpl; on a failed clone destroys
 * the columns made and returns 0, else 1. */
int hxHistoryAlloc(HXHistory *hist, N_Vector tmpl, int qmax);
/* Destroys the columns allocated; accepts a history without any. */
void hxHistoryFree(HXHistory *hist);
/* Every history of fam, all or none: 1 on success, 0 with nothing kept. */
int hxFamilyAlloc(HXFamily *fam, N_Vector tmpl, int qmax);
void hxFamilyFree(HXFamily *fam);
/* The state family: hx_stateHist with hx_acor and hx_ewt, columns
 * 0..hx_qmax; made active by the allocation, inactive by the release. The
 * workspace of the columns is counted in hx_lrw and hx_liw. */
int hxStateFamilyAlloc(HalyxMem hx_mem, N_Vector tmpl);
void hxStateFamilyFree(HalyxMem hx_mem);

/* The highest order every history can hold: hx_qmax_alloc, or less when
 * an active family was allocated with fewer columns. */
int hxQmaxAllocated(HalyxMem hx_mem);

/* Operations on one history at order q. */
void hxHistoryPredict(HXHistory *hist, int q);           /* zn <- zn P (Pascal) */
void hxHistoryRestore(HXHistory *hist, int q);           /* undoes hxHistoryPredict */
void hxHistoryRescale(HXHistory *hist, int q, realtype eta); /* zn[j] *= eta^j */
void hxHistoryCorrect(HXHistory *hist, int q, const realtype l[]); /* zn[j] += l[j] acor */
void hxHistoryKeepCorrection(HXHistory *hist, int col);  /* zn[col] = acor */
void hxHistoryCopyColumn(HXHistory *hist, int from, int to);
/* Lowering the order: zn[j] -= l[j] zn[q] for 2 <= j < q. */
void hxHistoryLowerOrder(HXHistory *hist, int q, const realtype l[]);
/* Raising the BDF order: zn[q+1] = a1 zn[from], then zn[j] += l[j] zn[q+1]
 * for 2 <= j <= q. */
void hxHistoryRaiseOrderBDF(HXHistory *hist, int q, realtype a1, int from, const realtype l[]);
/* Dense output of one history: the k-th derivative at t of the
 * interpolating polynomial of the last step, into dky. No checks: the
 * caller guarantees 0 <= k <= hx_q, hx_h != 0 and t within the last step. */
void hxGetDky(HalyxMem hx_mem, const HXHistory *hist, realtype t, int k, N_Vector dky);

/* History array and coefficients (halyxs_nordsieck.cpp); each routine
 * works on every history of every active family. */
void hxPredict(HalyxMem hx_mem);
void hxSet(HalyxMem hx_mem);
void hxRescale(HalyxMem hx_mem);
void hxRestore(HalyxMem hx_mem, realtype saved_t);
void hxAdjustOrder(HalyxMem hx_mem, int deltaq);
/* zn[hx_qmax] = acor in every history: the correction kept for the
 * order-increase test and the BDF order increase. */
void hxKeepCorrection(HalyxMem hx_mem);

/* Corrector (halyxs_nls.cpp). */
int hxNls(HalyxMem hx_mem, int nflag);

/* Step control (halyxs_step.cpp, halyxs_eta.cpp). */
int hxStep(HalyxMem hx_mem);
int hxHandleNFlag(HalyxMem hx_mem, int *nflagPtr, realtype saved_t, int *ncfPtr,
                  long int *ncfnPtr);
int hxDoErrorTest(HalyxMem hx_mem, int *nflagPtr, realtype saved_t, realtype acor_nrm,
                  int *nefPtr, long int *netfPtr, realtype *dsmPtr);
void hxCompleteStep(HalyxMem hx_mem);
void hxPrepareNextStep(HalyxMem hx_mem, realtype dsm);

/* Stability limit detection (halyxs_sldet.cpp). */
void hxBDFStab(HalyxMem hx_mem);
int hxSLdet(HalyxMem hx_mem);

/* Driver helpers (halyxs_driver.cpp, halyxs_hin.cpp). */
int hxInitialSetup(HalyxMem hx_mem);
int hxHin(HalyxMem hx_mem, realtype tout);
int hxHandleFailure(HalyxMem hx_mem, int flag);

#ifdef __cplusplus
}

/* Calls op(hist) for every history of every active family, in family
 * order. */
template <typename Op>
inline void hxForEachHistory(HalyxMem hx_mem, Op op) {
  for (HXFamily &fam : hx_mem->hx_fam) {
    if (!fam.active) continue;
    for (int i = 0; i < fam.nhist; i++) op(&fam.hist[i]);
  }
}
#endif

#endif
