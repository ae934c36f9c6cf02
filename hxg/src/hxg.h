/*
 * The Octave gateway: the problem registry kept between calls, the
 * per-problem records, and the routines shared by the gateway's
 * operations. One registry exists at a time, reached through hxgData.
 */
#ifndef HXG_H
#define HXG_H

#include <mex.h>

#include "quandris/quandris_nvector.h"

/* Linear solver choices of a problem record. */
enum { HXG_LS_NONE = 0, HXG_LS_DENSE = 1, HXG_LS_DIAG = 2, HXG_LS_BAND = 3,
       HXG_LS_SPGMR = 4, HXG_LS_SPBCG = 5, HXG_LS_SPTFQMR = 6 };

/* Preconditioner modules of the Krylov solvers. */
enum { HXG_PM_NONE = 0, HXG_PM_BANDPRE = 1, HXG_PM_BBDPRE = 2 };

/* Codes with which the gateway reports its own errors and warnings. */
enum { HXG_ERROR = -999, HXG_WARNING = 999 };

struct hxgSensParams;

/* One problem: the forward problem or one backward problem. */
typedef struct hxgPbData_ {
  long int n;                 /* number of state components */
  N_Vector Y;                 /* state vector (y, or yB) */
  int Quadr;                  /* 1 when quadratures are active */
  long int nq;                /* number of quadrature variables */
  N_Vector YQ;                /* quadrature vector */
  int Fsa;                    /* 1 when forward sensitivities are active */
  int ns;                     /* number of sensitivity vectors */
  N_Vector *YS;               /* the ns sensitivity vectors */
  struct hxgSensParams *sensp; /* forward record: the parameters of the sensitivity
                                  difference quotients (hxg_sens.h); none until the
                                  sensitivity set-up */
  int RootSet;                /* 1 when rootfinding is active */
  int ng;                     /* number of root functions */
  int TstopSet;               /* 1 when a stop time was given */
  int LS;                     /* linear solver, HXG_LS_* */
  int PM;                     /* preconditioner module, HXG_PM_* */
  int Mon;                    /* 1 when a monitor function is active */
  mxArray *RHSfct;            /* right-hand side function */
  mxArray *QUADfct;           /* quadrature right-hand side function */
  mxArray *JACfct;            /* dense, band or Jacobian-times-vector function */
  mxArray *PSETfct;           /* preconditioner setup function */
  mxArray *PSOLfct;           /* preconditioner solve function */
  mxArray *GLOCfct;           /* local function of the BBD preconditioner */
  mxArray *GCOMfct;           /* communication function of the BBD preconditioner */
  mxArray *Gfct;              /* root function */
  mxArray *SRHSfct;           /* sensitivity right-hand side function */
  mxArray *MONfct;            /* monitor function */
  mxArray *MONdata;           /* monitor data, replaced by the monitor's result */
  mxArray *mtlb_data;         /* user data, replaced by the third result of user functions */
  struct hxgPbData_ *fwd;     /* backward record: the forward record; else none */
  int index;                  /* backward record: its idxB; 0 for the forward record */
  int lmm, iter;              /* backward record: method and iteration of its first
                                 initialization */
  int readyB;                 /* backward record: 1 once its last (re-)initialization
                                 completed; a failed one leaves it half set up */
  struct hxgPbData_ *next;    /* next record of the backward list */
} *hxgPbData;

/* The registry. */
typedef struct hxgInterfaceData_ {
  void *halyx_mem;            /* the integrator memory, none until the first initialization */
  int asa;                    /* 1 once the adjoint module is initialized */
  int Nd;                     /* steps between two checkpoints */
  int Nc;                     /* number of checkpoints */
  hxgPbData fwdPb;            /* the forward problem */
  hxgPbData bckPb;            /* head of the backward list, newest first */
  int NbckPb;                 /* number of backward problems created */
  int errMsg;                 /* 1: errors and warnings reach the host; 0: suppressed */
  int lmm;                    /* method of the forward problem, kept for re-initializations */
  int iter;                   /* its corrector iteration, likewise */
  long int mxsteps;           /* steps allowed per output time ("MaxNumSteps"); the
                                 monitored solve, which steps one at a time, counts them */
  int ready;                  /* 1 once a forward (re-)initialization has completed; a
                                 failed one clears it and solves are refused until
                                 the next one succeeds */
} *hxgInterfaceData;

extern hxgInterfaceData hxgData;

/* Registry and records (hxg_registry.cpp). */
void hxgInitHALYXSdata(void);
void hxgInitPbData(hxgPbData pb);
hxgPbData hxgNewPbData(void);
void hxgPersistPbData(hxgPbData pb);
void hxgPersistHALYXSdata(void);
void hxgFinalPbData(hxgPbData pb);
void hxgFinalHALYXSdata(void);
void HXG_Free(void);
void hxgStoreHostValue(mxArray **field, const mxArray *value);

/* Reports (hxg_report.cpp). */
void hxgErrHandler(int error_code, const char *module, const char *function, char *msg,
                   void *eh_data);
void hxgReport(int error_code, const char *function, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* Ends the host call with the module's own error: report is the whole
 * message, raised with the module's identifier. Does not return. */
void hxgRaise(const char *report);

/* Outputs: writes slot k of plhs when the host provided it, else discards
 * the value. The host always provides at least one slot. */
void hxgSetOutput(int nlhs, mxArray *plhs[], int k, mxArray *value);
void hxgSetStatus(int nlhs, mxArray *plhs[], int k, double status);

#endif
