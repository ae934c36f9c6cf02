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
#include "halyxs/halyxs_quadsens.h"
#include "halyxs/halyxs_sens.h"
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
#define HX_MSBP_DEFAULT 20      /* most steps between two Newton setups */
#define HX_CRSETUP_DEFAULT 1.0  /* rate estimate a Newton setup starts from */

/* Defaults of the step-selection settings (HXStepSelect). */
#define HX_STEP_THRESHOLD_DEFAULT 1.5
#define HX_ORDER_THRESHOLD_DEFAULT 1.5
#define HX_ETF_BIAS_DEFAULT 6.0
#define HX_CF_REDUCTION_DEFAULT 0.25
#define HX_DECREASE_THRESHOLD_DEFAULT 0.0
#define HX_QM1_BIAS_DEFAULT 6.0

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
#define MSGHX_NEG_MSBP "msbp < 0 illegal."
#define MSGHX_BAD_CRATE "crate outside (0, 1] illegal."
#define MSGHX_BAD_TSTOP \
  "The value tstop = %lg is behind current t = %lg in the direction of integration."
#define MSGHX_NO_ROOT "Rootfinding was not initialized."
#define MSGHX_NULL_ROOTDIR "rootdir = NULL illegal."
#define MSGHX_NULL_EFUN "efun = NULL illegal."
#define MSGHX_BAD_STEP_THRESHOLD "The step-change threshold is not in [1, 10]."
#define MSGHX_BAD_ORDER_THRESHOLD "The order-change threshold is not in [1, 10]."
#define MSGHX_BAD_ETF_BIAS "The error-test failure bias is not in [1, 100]."
#define MSGHX_BAD_CF_REDUCTION "The corrector-failure reduction is not in (0, 1)."
#define MSGHX_BAD_DECREASE_THRESHOLD "The step-decrease threshold is not in [0, 1]."
#define MSGHX_BAD_QM1_BIAS "The order-decrease bias is not in [1, 100]."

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

/* Non-negativity constraints. */
#define MSGHX_NNEG_MASK "mask has a component other than 0 or 1."
#define MSGHX_NNEG_STATE "At t = %lg, a component constrained to be non-negative is negative."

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

/* Messages of the quadrature set-up, outputs and first call. */
#define MSGHX_NO_QUAD "Quadrature integration not activated."
#define MSGHX_NULL_FQ "fQ = NULL illegal."
#define MSGHX_NULL_YQ0 "yQ0 = NULL illegal."
#define MSGHX_QUAD_STARTED \
  "Quadratures must be initialized before the first step; call HalyxReInit first."
#define MSGHX_BAD_RELTOLQ "reltolQ < 0 illegal."
#define MSGHX_BAD_ABSTOLQ "abstolQ has negative component(s) (illegal)."
#define MSGHX_NULL_ABSTOLQ "abstolQ = NULL illegal."
#define MSGHX_NO_TOLQ "No integration tolerances for quadrature variables have been specified."
#define MSGHX_BAD_EWTQ "Initial ewtQ has component(s) equal to zero (illegal)."
#define MSGHX_EWTQ_NOW_BAD "At t = %lg, a component of ewtQ has become <= 0."
#define MSGHX_QRHSFUNC_FIRST "The quadrature right-hand side routine failed at the first call."

/* Messages of the sensitivity set-up, outputs and first call. */
#define MSGHX_NO_SENSI "Forward sensitivity analysis not activated."
#define MSGHX_SENSINIT_2 "Sensitivity analysis already initialized."
#define MSGHX_BAD_NS "NS <= 0 illegal."
#define MSGHX_BAD_ISM_IFS "Illegal ism = HX_STAGGERED1 for HalyxSensInit."
#define MSGHX_BAD_ISM \
  "Illegal value for ism. Legal values are: HX_SIMULTANEOUS, HX_STAGGERED and HX_STAGGERED1."
#define MSGHX_NULL_YS0 "yS0 = NULL illegal."
#define MSGHX_SENS_STARTED \
  "Sensitivities must be initialized before the first step; call HalyxReInit first."
#define MSGHX_BAD_RELTOLS "reltolS < 0 illegal."
#define MSGHX_NULL_ABSTOLS "abstolS = NULL illegal."
#define MSGHX_BAD_ABSTOLS "abstolS has negative component(s) (illegal)."
#define MSGHX_BAD_PBAR "pbar has zero component(s) (illegal)."
#define MSGHX_BAD_PLIST "plist has negative component(s) (illegal)."
#define MSGHX_BAD_DQTYPE "Illegal value for DQtype. Legal values are: HX_CENTERED and HX_FORWARD."
#define MSGHX_BAD_DQRHO "DQrhomax < 0 illegal."
#define MSGHX_BAD_IS "Illegal value for is."
#define MSGHX_NULL_DKYA "dkyA = NULL illegal."
#define MSGHX_NO_TOLS_S "No integration tolerances for sensitivity variables have been specified."
#define MSGHX_NULL_P "p = NULL when using internal DQ for sensitivity RHS illegal."
#define MSGHX_BAD_EWTS "Initial ewtS has component(s) equal to zero (illegal)."
#define MSGHX_EWTS_NOW_BAD "At t = %lg, a component of ewtS has become <= 0."
#define MSGHX_SRHSFUNC_FIRST "The sensitivity right-hand side routine failed at the first call."

/* Messages of the quadrature sensitivities. */
#define MSGHX_NO_QUADSENSI "Forward sensitivity analysis for quadrature variables not activated."
#define MSGHX_NULL_YQS0 "yQS0 = NULL illegal."
#define MSGHX_BAD_RELTOLQS "reltolQS < 0 illegal."
#define MSGHX_NULL_ABSTOLQS "abstolQS = NULL illegal."
#define MSGHX_BAD_ABSTOLQS "abstolQS has negative component(s) (illegal)."
#define MSGHX_QSENSI_NO_QUAD \
  "HALYXS is expected to use DQ to evaluate the RHS of quad. sensi., but quadratures were not initialized."
#define MSGHX_QSENS_STARTED \
  "Quadrature sensitivities must be initialized before the first step; call HalyxReInit first."
#define MSGHX_QSENSI_NEEDS_QUAD \
  "Quadrature sensitivities need the quadrature variables; call HalyxQuadInit first."
#define MSGHX_NO_TOLS_QS \
  "No integration tolerances for quadrature sensitivity variables have been specified."
#define MSGHX_BAD_EWTQS "Initial ewtQS has component(s) equal to zero (illegal)."
#define MSGHX_EWTQS_NOW_BAD "At t = %lg, a component of ewtQS has become <= 0."
#define MSGHX_QSRHSFUNC_FIRST \
  "The quadrature sensitivity right-hand side routine failed at the first call."

typedef struct HalyxMemRec *HalyxMem;
struct HXadjMemRec;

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
  N_Vector tempv;          /* scratch of its own shape for the step selection */
} HXHistory;

/* A family: histories of one kind of quantity that every step predicts,
 * corrects, rescales and reorders together. A family of nhist members
 * (one per sensitivity parameter, say) keeps them in hist[0..nhist-1]. */
typedef struct HXFamilyRec {
  int active;              /* 1 while the step advances the family */
  int nhist;               /* number of histories */
  HXHistory *hist;         /* the histories; for the state &hx_stateHist */
  const int *errcon;       /* its error-control switch; null: always (the state) */
} HXFamily;

/* Index of each family in hx_fam; the step visits them in this order. */
enum {
  HX_FAMILY_STATE = 0,     /* the state y, one history: hx_stateHist */
  HX_FAMILY_QUAD = 1,      /* the quadratures, one history: hx_quadHist */
  HX_FAMILY_SENS = 2,      /* the sensitivities, Ns histories: hx_sensHist */
  HX_FAMILY_QUADSENS = 3,  /* the quadrature sensitivities, Ns: hx_quadSensHist */
  HX_NUM_FAMILIES = 4
};

/* The constants of the step-size and order selection that a caller may
 * change (HalyxSetStepChangeThreshold and its siblings); the defaults are
 * the classical values. */
typedef struct HXStepSelectRec {
  realtype step_threshold;   /* smallest ratio that changes the step size */
  realtype order_threshold;  /* smallest best ratio that changes the order */
  realtype etf_bias;         /* error bias of the reduction after an error-test failure */
  realtype cf_reduction;     /* step ratio after a corrector failure */
  realtype decrease_threshold; /* ratios below it shrink the step after a success */
  realtype qm1_bias;           /* error bias of the ratio of order q-1 */
} HXStepSelect;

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
  long int hx_msbp;        /* most steps between two Newton setups */
  realtype hx_crsetup;     /* rate estimate that a Newton setup starts from */
  int hx_mnewt;            /* index of the current Newton iteration */

  /* Limits. */
  int hx_qmax;             /* maximum order */
  long int hx_mxstep;      /* maximum internal steps per driver call */
  int hx_maxcor;           /* maximum corrector iterations */
  int hx_mxhnil;           /* maximum warnings that t + h = t */
  int hx_maxnef;           /* maximum error-test failures in one step */
  int hx_qfail;            /* order at the first error-test failure of the step */
  int hx_maxncf;           /* maximum corrector failures in one step */
  realtype hx_hmin;        /* minimum absolute step size */
  realtype hx_hmax_inv;    /* 1 / maximum absolute step size; 0: none */
  realtype hx_etamax;      /* largest step ratio at the next change */
  HXStepSelect hx_select;  /* step-selection settings */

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

  /* Non-negativity constraints (halyxs_nonneg.cpp); off while hx_nonneg
   * is null. */
  N_Vector hx_nonneg;      /* 1 for a component kept >= 0, else 0 */
  N_Vector hx_nnviol;      /* 1 where the tested solution is negative */
  int hx_nnmoved;          /* 1 when the accepted step moved components onto 0 */
  long int hx_nnegf;       /* attempts retried for a negative component */

  /* Quadrature variables (halyxs_quad.cpp). hx_znQ names the columns of
   * hx_quadHist, whose acor and ewt are hx_acorQ and hx_ewtQ. */
  int hx_quadr;            /* 1: quadratures are integrated */
  HXQuadRhsFn hx_fQ;       /* the quadrature integrand */
  int hx_errconQ;          /* 1: quadratures take part in error control */
  int hx_itolQ;            /* tolerance kind: 0 (none yet), HX_SS or HX_SV */
  realtype hx_reltolQ;     /* scalar relative tolerance */
  realtype hx_SabstolQ;    /* scalar absolute tolerance (HX_SS) */
  N_Vector hx_VabstolQ;    /* vector of absolute tolerances (HX_SV), owned */
  HXHistory hx_quadHist;   /* Nordsieck history array of the quadratures */
  N_Vector hx_ewtQ;        /* error weights */
  N_Vector hx_yQ;          /* corrected quadratures of the current step */
  N_Vector hx_acorQ;       /* correction; local error estimate after a step */
  N_Vector hx_tempvQ;      /* work vector */
  realtype hx_acnrmQ;      /* WRMS norm of hx_acorQ */
  long int hx_nfQe;        /* evaluations of fQ */
  long int hx_netfQ;       /* quadrature error-test failures */
  long int hx_lrw1Q;       /* realtype words of one quadrature vector */
  long int hx_liw1Q;       /* integer words of one quadrature vector */
  int hx_VabstolQMallocDone; /* hx_VabstolQ exists */
  int hx_QuadMallocDone;   /* HalyxQuadInit completed: the vectors exist */

  /* Forward sensitivities (halyxs_sens*.cpp). Sensitivity i has the
   * history hx_sensHist[i]; hx_znS[j][i] is its column j (borrowed), and
   * its acor and ewt are hx_acorS[i] and hx_ewtS[i]. */
  int hx_sensi;            /* 1: sensitivities are integrated */
  int hx_Ns;               /* number of sensitivities */
  int hx_ism;              /* HX_SIMULTANEOUS, HX_STAGGERED or HX_STAGGERED1 */
  HXSensRhsFn hx_fS;       /* all-at-once right-hand side */
  HXSensRhs1Fn hx_fS1;     /* one-at-a-time right-hand side */
  void *hx_fS_data;        /* user data at activation, or the record for the DQ */
  int hx_fSDQ;             /* 1: the right-hand side is the difference quotient */
  int hx_ifS;              /* HX_ONESENS or HX_ALLSENS */
  realtype *hx_p;          /* the caller's parameters, not copied */
  realtype *hx_pbar;       /* Ns positive scaling factors, owned */
  int *hx_plist;           /* Ns parameter indices, owned */
  int hx_DQtype;           /* HX_CENTERED or HX_FORWARD */
  realtype hx_DQrhomax;    /* 0: joint perturbation; else the ratio threshold */
  int hx_errconS;          /* 1: sensitivities take part in error control */
  int hx_itolS;            /* 0, HX_SS, HX_SV or HX_EE */
  realtype hx_reltolS;     /* relative tolerance of every sensitivity */
  realtype *hx_SabstolS;   /* Ns scalar absolute tolerances (HX_SS), owned */
  N_Vector *hx_VabstolS;   /* Ns absolute-tolerance vectors (HX_SV), owned */
  HXHistory *hx_sensHist;  /* Ns histories, owned */
  N_Vector *hx_znS[L_MAX]; /* hx_znS[j][i]: column j of sensitivity i */
  N_Vector *hx_ewtS;       /* Ns error weights */
  N_Vector *hx_yS;         /* Ns corrected sensitivities of the current step */
  N_Vector *hx_acorS;      /* Ns corrections; local errors after a step */
  N_Vector *hx_tempvS;     /* Ns work vectors */
  N_Vector *hx_ftempS;     /* Ns work vectors for right-hand side values */
  int hx_stgr1alloc;       /* the three per-sensitivity counter arrays exist */
  int *hx_ncfS1;           /* HX_STAGGERED1: convergence failures in this step */
  long int *hx_ncfnS1;     /* HX_STAGGERED1: convergence failures */
  long int *hx_nniS1;      /* HX_STAGGERED1: corrector iterations */
  realtype hx_crateS;      /* convergence rate of the staggered correctors */
  realtype hx_acnrmS;      /* norm of the staggered error test */
  int hx_maxcorS;          /* iterations of a staggered corrector */
  long int hx_nfSe;        /* calls of the sensitivity right-hand side */
  long int hx_nfeS;        /* evaluations of f by the difference quotients */
  long int hx_ncfnS;       /* staggered convergence failures */
  long int hx_nniS;        /* staggered corrector iterations */
  long int hx_netfS;       /* sensitivity error-test failures */
  long int hx_nsetupsS;    /* setups made by the staggered correctors */
  int hx_qmax_allocS;      /* highest column of the sensitivity histories */
  int hx_VabstolSMallocDone; /* hx_VabstolS exists */
  int hx_SabstolSMallocDone; /* hx_SabstolS exists */
  int hx_SensMallocDone;   /* the sensitivity vectors exist */

  /* Quadrature sensitivities (halyxs_quadsens.cpp), laid out as the
   * sensitivities: history hx_quadSensHist[i], columns hx_znQS[j][i]. */
  int hx_quadr_sensi;      /* 1: quadrature sensitivities are integrated */
  HXQuadSensRhsFn hx_fQS;  /* their right-hand side */
  void *hx_fQS_data;       /* user data at activation, or the record for the DQ */
  int hx_fQSDQ;            /* 1: the right-hand side is the difference quotient */
  int hx_errconQS;         /* 1: they take part in error control */
  int hx_itolQS;           /* 0, HX_SS, HX_SV or HX_EE */
  realtype hx_reltolQS;    /* relative tolerance */
  realtype *hx_SabstolQS;  /* Ns scalar absolute tolerances, owned */
  N_Vector *hx_VabstolQS;  /* Ns absolute-tolerance vectors, owned */
  HXHistory *hx_quadSensHist; /* Ns histories, owned */
  N_Vector *hx_znQS[L_MAX]; /* hx_znQS[j][i]: column j of member i */
  N_Vector *hx_ewtQS;      /* Ns error weights */
  N_Vector *hx_yQS;        /* Ns corrected values of the current step */
  N_Vector *hx_acorQS;     /* Ns corrections; local errors after a step */
  N_Vector *hx_tempvQS;    /* Ns work vectors */
  N_Vector hx_ftempQ;      /* fQ at the corrected state of the current step */
  realtype hx_acnrmQS;     /* norm of their error test */
  long int hx_nfQSe;       /* calls of fQS */
  long int hx_nfQeS;       /* calls of fQ by the difference quotient */
  long int hx_netfQS;      /* their error-test failures */
  int hx_qmax_allocQS;     /* highest column of their histories */
  long int hx_lrwQS;       /* workspace counted for them: realtype */
  long int hx_liwQS;       /* and integer words */
  int hx_VabstolQSMallocDone; /* hx_VabstolQS exists */
  int hx_SabstolQSMallocDone; /* hx_SabstolQS exists */
  int hx_QuadSensMallocDone; /* their vectors exist */

  /* Adjoint module (halyxa.cpp); released by HalyxFree. */
  int hx_adj;              /* 1 once HalyxAdjInit succeeded */
  struct HXadjMemRec *hx_adj_mem; /* the adjoint record, owned */
  int hx_adjMallocDone;    /* hx_adj_mem exists */
};

/* The history columns of the state and of the quadratures under their
 * usual names. */
#define hx_zn hx_stateHist.zn
#define hx_znQ hx_quadHist.zn
#define hx_qmax_allocQ hx_quadHist.qmax_alloc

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
/* The record of a handle whose flag field ready is set; otherwise reports
 * (code, msg) for fname and returns null. *flag holds the code to
 * return. */
HalyxMem hxMemWith(void *halyx_mem, const char *fname, int HalyxMemRec::*ready, int code,
                   const char *msg, int *flag);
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
/* A family of n members (one per sensitivity parameter): fam->hist gets n
 * histories with columns 0..qmax cloned from tmpl and the vectors acor[i],
 * ewt[i], tempv[i]; cols[j][i] is column j of member i, j = 0..qmax. All
 * or nothing: 1 on success, 0 with nothing kept. The free accepts a
 * family never allocated. */
int hxMemberFamilyAlloc(HXFamily *fam, int n, N_Vector tmpl, int qmax, N_Vector *acor,
                        N_Vector *ewt, N_Vector *tempv, N_Vector *cols[]);
void hxMemberFamilyFree(HXFamily *fam, N_Vector *cols[]);
/* Clones count arrays of n vectors each from tmpl into *slots[k]; all or
 * nothing (1 or 0). The destroy accepts null arrays. */
int hxCloneArrays(N_Vector **const slots[], int count, int n, N_Vector tmpl);
void hxDestroyArrays(N_Vector **const slots[], int count, int n);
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
/* The checks of the public dense outputs (dky null, k, t within the last
 * step), reported for fname; then the evaluation, which before the first
 * step gives zn[0] for k = 0. */
int hxDkyCheck(HalyxMem hx_mem, realtype t, int k, N_Vector dky, const char *fname);
void hxCheckedDky(HalyxMem hx_mem, const HXHistory *hist, realtype t, int k, N_Vector dky);
/* The same for member is of a family of ns, whose index is checked after
 * k (HX_BAD_IS). */
int hxDkyCheckMember(HalyxMem hx_mem, realtype t, int k, int is, int ns, N_Vector dky,
                     const char *fname);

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

/* Non-negativity constraints (halyxs_nonneg.cpp); each does nothing
 * while the constraints are off (mask null). hxNonNegCheckState reports,
 * for fname, a component of zn[0] that mask constrains and that is
 * negative (HX_ILL_INPUT). hxNonNegTest follows a passed
 * error test: a constrained component of hx_y that is negative beyond its
 * error weight fails the attempt as hxDoErrorTest does, counted in
 * hx_nnegf and in *nefPtr; one within it is moved onto zero through the
 * correction, and hxNonNegSettle, after hxCompleteStep, makes it exactly
 * zero in zn[0]. hxNonNegClipOutput zeroes the negative constrained
 * components of an interpolated output. */
int hxNonNegCheckState(HalyxMem hx_mem, N_Vector mask, const char *fname);
int hxNonNegTest(HalyxMem hx_mem, int *nflagPtr, realtype saved_t, int *nefPtr);
void hxNonNegSettle(HalyxMem hx_mem);
void hxNonNegClipOutput(HalyxMem hx_mem, N_Vector yout);
void hxNonNegFree(HalyxMem hx_mem);

/* Driver helpers (halyxs_driver.cpp, halyxs_hin.cpp). */
int hxInitialSetup(HalyxMem hx_mem);
int hxHin(HalyxMem hx_mem, realtype tout);
int hxHandleFailure(HalyxMem hx_mem, int flag);

/* Quadratures inside the driver and the step (halyxs_quad.cpp). Every
 * hook does nothing and succeeds while quadratures are off; those marked
 * "controlled" act only under quadrature error control. */
int hxQuadControlled(HalyxMem hx_mem);   /* quadratures on and controlled */
/* weightQ = 1 / (reltolQ |qcur| + abstolQ) by hx_itolQ, through
 * hx_tempvQ; -1 when a denominator is not positive (weightQ unwritten). */
int hxQuadEwtSet(HalyxMem hx_mem, N_Vector qcur, N_Vector weightQ);
/* First call: checks of tolerances and weights (controlled); fQ at t0 into
 * znQ[1]. Both report their failures. */
int hxQuadInitialSetup(HalyxMem hx_mem);
int hxQuadFirstDerivative(HalyxMem hx_mem);
/* Initial-step estimate (controlled): the quadratures' bound on 1/h0, and
 * fQ at the trial point hx_y, t0 + hg, into hx_tempvQ. */
realtype hxQuadUpperBoundInv(HalyxMem hx_mem, realtype hub_inv);
int hxQuadYddRhs(HalyxMem hx_mem, realtype hg);
/* Weights before a step (controlled; reports a failure). */
int hxQuadRefreshWeights(HalyxMem hx_mem);
/* max(nrm, WRMS(xQ, wQ)). */
realtype hxQuadUpdateNorm(HalyxMem hx_mem, realtype old_nrm, N_Vector xQ, N_Vector wQ);
/* The quadrature correction of a step once the state has passed its
 * tests: 0, HX_QRHS_RECOVERABLE or HX_QRHSFUNC_FAIL. */
int hxQuadNls(HalyxMem hx_mem);
/* zn[1] after an order-1 restart: HX_STEP_RETRY or a failure code. */
int hxQuadRestartOrderOne(HalyxMem hx_mem);


/* Forward sensitivities (halyxs_sens.cpp, halyxs_sens_dq.cpp,
 * halyxs_sens_step.cpp, halyxs_sens_simul.cpp). Every hook does nothing
 * and succeeds while sensitivities are off. */
void hxSensSetDefaults(HalyxMem hx_mem);
int hxSensControlled(HalyxMem hx_mem);    /* sensitivities on and controlled */
/* Weights of yScur into weightS by hx_itolS; -1 when one is not positive. */
int hxSensEwtSet(HalyxMem hx_mem, N_Vector *yScur, N_Vector *weightS);
/* The largest WRMS norm of xS[i] with wS[i]; max(old_nrm, that). */
realtype hxSensNorm(HalyxMem hx_mem, N_Vector *xS, N_Vector *wS);
realtype hxSensUpdateNorm(HalyxMem hx_mem, realtype old_nrm, N_Vector *xS, N_Vector *wS);
/* First call: checks of tolerances, parameters and weights; the right-hand
 * side at t0 into znS[1]. Both report their failures. */
int hxSensInitialSetup(HalyxMem hx_mem);
int hxSensFirstDerivative(HalyxMem hx_mem);
/* Initial-step estimate: the bound on 1/h0 (controlled) and the trial
 * point's yS and right-hand side into hx_tempvS. */
realtype hxSensUpperBoundInv(HalyxMem hx_mem, realtype hub_inv);
int hxSensYddRhs(HalyxMem hx_mem, realtype hg);
/* Weights before a step (reports a failure). */
int hxSensRefreshWeights(HalyxMem hx_mem);
/* HX_STAGGERED1: hx_nniS and hx_ncfnS as sums of the per-sensitivity
 * counters, when the driver leaves its loop. */
void hxSensSumStgr1(HalyxMem hx_mem);
/* The right-hand sides of all sensitivities and of sensitivity is, with
 * fcur = f(time, ycur); both count the calls. */
int hxSensRhsWrapper(HalyxMem hx_mem, realtype time, N_Vector ycur, N_Vector fcur,
                     N_Vector *yScur, N_Vector *fScur, N_Vector temp1, N_Vector temp2);
int hxSensRhs1Wrapper(HalyxMem hx_mem, realtype time, N_Vector ycur, N_Vector fcur, int is,
                      N_Vector yScur, N_Vector fScur, N_Vector temp1, N_Vector temp2);
/* The difference quotients; their data pointer is the record. */
int hxSensRhsInternalDQ(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                        N_Vector *ySdot, void *halyx_mem, N_Vector ytemp, N_Vector ftemp);
int hxSensRhs1InternalDQ(int Ns, realtype t, N_Vector y, N_Vector ydot, int is, N_Vector yS,
                         N_Vector ySdot, void *halyx_mem, N_Vector ytemp, N_Vector ftemp);
/* The staggered phase of a step once the state (and the quadratures) have
 * passed: f at the corrected state, the staggered correctors and, under
 * error control, their error test; dsm becomes the larger measure.
 * Returns HX_SUCCESS, HX_STEP_RETRY or the failure that ends the step. */
int hxSensStage(HalyxMem hx_mem, int *nflagPtr, realtype saved_t, int *ncfPtr, int *ncfSPtr,
                int *nefSPtr, realtype *dsmPtr);
/* zn[1] of the sensitivities after an order-1 restart: HX_STEP_RETRY or
 * a failure code. */
int hxSensRestartOrderOne(HalyxMem hx_mem);
/* HX_STAGGERED1: clears the per-step failure counts at the start of a
 * step. */
void hxSensClearStepFailures(HalyxMem hx_mem);
/* The simultaneous corrector's additions to the state's iterations
 * (halyxs_sens_simul.cpp). hxSensSimRhs maps the wrapper's result to 0,
 * HX_SRHS_RECOVERABLE or HX_SRHSFUNC_FAIL. */
int hxSensSimultaneous(HalyxMem hx_mem);  /* sensitivities on, HX_SIMULTANEOUS */
int hxSensSimRhs(HalyxMem hx_mem, N_Vector y, N_Vector fy, N_Vector *yS, N_Vector *out,
                 N_Vector work1, N_Vector work2);
/* Zero corrections (and, for Newton, yS = znS[0]) at the start of a pass. */
void hxSensSimStart(HalyxMem hx_mem, bool newton);
/* Functional: the new corrections from hx_tempvS, their change against
 * hx_acorS, and yS; returns max(del, the norm of the change). */
realtype hxSensSimFunctionalUpdate(HalyxMem hx_mem, realtype del);
/* Newton: the sensitivity solves after the state's (0 or the first
 * non-zero result), then the update of acorS and yS, which returns
 * max(del, the norm of the increments). */
int hxSensSimNewtonSolve(HalyxMem hx_mem);
realtype hxSensSimNewtonUpdate(HalyxMem hx_mem, realtype del);
/* hx_acnrm on convergence at iteration m under sensitivity error
 * control: Del at m = 0, else raised to the norm of the corrections. */
void hxSensSimAcnrm(HalyxMem hx_mem, int m, realtype Del);
/* Result of a recoverable failure in a Newton iteration (halyxs_nls.cpp):
 * HX_STEP_RETRY when fresh Jacobian data can be made, else otherwise. */
int hxNewtonRecoverable(HalyxMem hx_mem, int otherwise);
/* The record after a call of the setup slot, whatever its result: one more
 * setup, gamma of the matrix and the step of the setup noted, and the rate
 * estimates of the state and the sensitivities restarted. */
void hxNewtonSetupDone(HalyxMem hx_mem);

/* Tolerances of a member family (halyxs_sens_tol.cpp): the row of its
 * fields. The SS and SV functions run after the family's own checks of
 * the record, reltol and a null abstol; the vectors of SV are cloned from
 * shape. hxMemberTolFree releases both kinds with their workspace;
 * hxMemberTolWeights computes the weights of SS or SV through scratch
 * (-1 when a denominator is not positive). */
struct HXMemberTols {
  int HalyxMemRec::*itol;
  realtype HalyxMemRec::*reltol;
  realtype *HalyxMemRec::*Sabstol;
  int HalyxMemRec::*SabstolDone;
  N_Vector *HalyxMemRec::*Vabstol;
  int HalyxMemRec::*VabstolDone;
  N_Vector HalyxMemRec::*shape;
  const char *badAbstol;   /* message of a negative component */
};
int hxMemberSStolerances(HalyxMem hx_mem, const HXMemberTols *t, const char *fname,
                         realtype reltol, const realtype *abstol);
int hxMemberSVtolerances(HalyxMem hx_mem, const HXMemberTols *t, const char *fname,
                         realtype reltol, N_Vector *abstol);
void hxMemberTolFree(HalyxMem hx_mem, const HXMemberTols *t);
int hxMemberTolWeights(HalyxMem hx_mem, const HXMemberTols *t, N_Vector *xcur, N_Vector *weight,
                       N_Vector scratch);

/* Quadrature sensitivities (halyxs_quadsens.cpp); hooks as above. */
void hxQuadSensSetActive(HalyxMem hx_mem, int on);
int hxQuadSensControlled(HalyxMem hx_mem);
int hxQuadSensInitialSetup(HalyxMem hx_mem);
int hxQuadSensFirstDerivative(HalyxMem hx_mem);
realtype hxQuadSensUpperBoundInv(HalyxMem hx_mem, realtype hub_inv);
int hxQuadSensYddRhs(HalyxMem hx_mem, realtype hg);
int hxQuadSensRefreshWeights(HalyxMem hx_mem);
/* The quadrature-sensitivity phase of a step, as hxSensStage. */
int hxQuadSensStage(HalyxMem hx_mem, int *nflagPtr, realtype saved_t, int *ncfPtr,
                    int *nefQSPtr, realtype *dsmPtr);
int hxQuadSensRestartOrderOne(HalyxMem hx_mem);
realtype hxQuadSensNorm(HalyxMem hx_mem, N_Vector *xQS, N_Vector *wQS);
int hxQuadSensRhsInternalDQ(int Ns, realtype t, N_Vector y, N_Vector *yS, N_Vector yQdot,
                            N_Vector *yQSdot, void *halyx_mem, N_Vector tmp, N_Vector tmpQ);

/* Initial-step bound of one history: max_i |zn1_i| / (0.1 |zn0_i| + 1/w_i)
 * with the weights in w (overwritten) and scratch as work (halyxs_hin.cpp). */
realtype hxHinBoundInv(N_Vector zn0, N_Vector zn1, N_Vector w, N_Vector scratch);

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

/* The same for the families under error control: the state always, the
 * others while their switch is on. */
template <typename Op>
inline void hxForEachControlledHistory(HalyxMem hx_mem, Op op) {
  for (HXFamily &fam : hx_mem->hx_fam) {
    if (!fam.active || (fam.errcon != nullptr && !*fam.errcon)) continue;
    for (int i = 0; i < fam.nhist; i++) op(&fam.hist[i]);
  }
}

/* The largest WRMS norm of column(hist) with the history's weights over
 * the controlled histories: the norm that step and order selection and
 * the tolerance scale factor use. */
template <typename Column>
inline realtype hxControlledNorm(HalyxMem hx_mem, Column column) {
  realtype nrm = 0.0;
  hxForEachControlledHistory(hx_mem, [&nrm, &column](HXHistory *hist) {
    const realtype h_nrm = N_VWrmsNorm(column(hist), hist->ewt);
    nrm = MAX(nrm, h_nrm);
  });
  return nrm;
}
#endif

#endif
