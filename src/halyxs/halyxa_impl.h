/*
 * Private layout of the adjoint module: the adjoint record hung on the
 * forward integrator memory, its checkpoints and data points, the
 * interpolation module's table, the backward-problem record, the texts of
 * its messages and the internal functions shared by its sources.
 */
#ifndef HALYXA_IMPL_H
#define HALYXA_IMPL_H

#include "halyxs/halyxa.h"
#include "halyxs_impl.h"

/* Module tag of every report of the adjoint module. */
#define HXA_MODULE "HALYXA"

#define MSGAM_NULL_HXMEM "halyx_mem = NULL illegal."
#define MSGAM_NO_ADJ "Illegal attempt to call before calling HalyxAdjMalloc."
#define MSGAM_BAD_STEPS "Steps nonpositive illegal."
#define MSGAM_BAD_INTERP "Illegal value for interp."
#define MSGAM_MEM_FAIL "A memory request failed."
#define MSGAM_NULL_YOUT "yout = NULL illegal."
#define MSGAM_NULL_TRET "tret = NULL illegal."
#define MSGAM_BAD_ITASK "Illegal value for itask."
#define MSGAM_BAD_WHICH "Illegal value for which."
#define MSGAM_NO_FWD "Illegal attempt to call before calling HalyxF."
#define MSGAM_NO_BCK "No backward problems have been defined yet."
#define MSGAM_BAD_TB0 \
  "The initial time tB0 for problem %d is outside the interval over which the forward problem was solved."
#define MSGAM_BAD_TBOUT \
  "The final time tBout is outside the interval over which the forward problem was solved."
#define MSGAM_BAD_ITASKB \
  "Illegal value for itaskB. Legal values are HX_NORMAL and HX_ONE_STEP."
#define MSGAM_BAD_T "Bad t = %g for interpolation."
#define MSGAM_BCK_FAIL "Error occured while integrating backward problem # %d"
#define MSGAM_WRONG_INTERP "This function cannot be called for the specified interp type."
#define MSGAM_BAD_POINT "Illegal value for which: no such stored data point."
#define MSGAM_NULL_YB "yB = NULL illegal."
#define MSGAM_NULL_WHICH "which = NULL illegal."
#define MSGAM_NULL_FB "fB = NULL illegal."
#define MSGAM_NULL_FQB "fQB = NULL illegal."
#define MSGAM_NULL_QB "qB = NULL illegal."
#define MSGAM_SENSI_NOT_STORED \
  "At least one backward problem requires sensitivities, but they were not stored for interpolation."
#define MSGAM_NULL_CKPNT "ckpnt = NULL illegal."
#define MSGAM_NO_INITB "The backward problem has not been initialized with HalyxInitB."
#define MSGAM_FWD_OVERRUN \
  "The re-integration of the interval starting at t = %g took more steps than the forward pass."

typedef struct HXadjMemRec *HXadjMem;
typedef struct DtpntMemRec DtpntMemRec;

/* The stored histories of one family of the integrator (state,
 * quadratures, sensitivities, quadrature sensitivities). */
typedef struct HXaCkFamily {
  int nhist;                    /* members stored; 0 when the family is not kept */
  N_Vector (*zn)[L_MAX];        /* zn[i][j]: column j of member i; 0..ck_q and ck_zqm */
} HXaCkFamily;

/* A checkpoint: what restarts the forward integrator at ck_t0 exactly as
 * the forward pass continued from there. */
typedef struct CkpntMemRec {
  realtype ck_t0;               /* start of the interval: the checkpoint time */
  realtype ck_t1;               /* end of the interval */
  HXaCkFamily ck_fam[HX_NUM_FAMILIES]; /* the kept histories, by family */
  int ck_zqm;                   /* hx_qmax when its column (the kept correction) is stored */
  long int ck_nst;              /* hx_nst */
  realtype ck_tretlast;         /* hx_tretlast */
  int ck_q;                     /* order */
  int ck_qprime;                /* order of the next step */
  int ck_qwait;                 /* steps before an order change */
  int ck_L;                     /* ck_q + 1 */
  realtype ck_gammap;           /* gamma at the last setup */
  realtype ck_h;                /* step size (0 at the initial checkpoint) */
  realtype ck_hprime;           /* step size of the next step */
  realtype ck_hscale;           /* step size by which ck_zn is scaled */
  realtype ck_eta;              /* hprime / h */
  realtype ck_etamax;           /* largest step ratio at the next change */
  realtype ck_tau[L_MAX + 1];   /* recent step sizes */
  realtype ck_tq[NUM_TESTS + 1]; /* error-test quantities */
  realtype ck_l[L_MAX];         /* corrector coefficients, 0..ck_q */
  realtype ck_saved_tq5;        /* tq[5] when the correction was kept */
  struct CkpntMemRec *ck_next;  /* the older checkpoint; NULL for the initial one */
} CkpntMemRec;

/* One stored forward point; content is the interpolation module's record. */
struct DtpntMemRec {
  realtype t;                   /* time of the point */
  void *content;                /* the interpolation module's record of the point */
};

/* The interpolation module: make and release its storage, store the
 * forward integrator's current point, interpolate at t. */
typedef int (*hxaIMMallocFn)(HalyxMem hx_mem);
typedef void (*hxaIMFreeFn)(HalyxMem hx_mem);
typedef int (*hxaIMStorePntFn)(HalyxMem hx_mem, DtpntMemRec *d);
typedef int (*hxaIMGetYFn)(HalyxMem hx_mem, realtype t, N_Vector y, N_Vector *yS);

typedef struct HXaIMKind {
  int type;                     /* HX_HERMITE or HX_POLYNOMIAL */
  hxaIMMallocFn malloc;         /* 1 on success, 0 with nothing kept */
  hxaIMFreeFn free;             /* accepts storage never made */
  hxaIMStorePntFn store;        /* 0 */
  hxaIMGetYFn get;              /* 0 or HX_GETY_BADT */
} HXaIMKind;

extern const HXaIMKind hxaHermiteKind;
extern const HXaIMKind hxaPolynomialKind;

/* The backward direct solver's own record: the user's backward Jacobian,
 * which the wrapper installed in the backward integrator calls. */
typedef struct HXDlsMemRecB {
  int d_typeB;                  /* DLS_DENSE or DLS_BAND */
  HXDlsDenseJacFnB d_djacB;     /* user dense backward Jacobian, or NULL */
  HXDlsBandJacFnB d_bjacB;      /* user band backward Jacobian, or NULL */
} HXDlsMemRecB;

/* One backward problem. */
typedef struct HalyxBMemRec {
  int hx_index;                 /* "which": 0, 1, 2 ... in creation order */
  realtype hx_t0;               /* tB0 of the last initialization */
  void *hx_mem;                 /* its own integrator memory; owned */
  HXRhsFnB hx_f;                /* user backward right-hand side */
  HXQuadRhsFnB hx_fQ;           /* user backward quadrature integrand, or NULL */
  int hx_f_withSensi;           /* the right-hand side is hx_fs, which reads yS */
  int hx_fQ_withSensi;          /* the integrand is hx_fQs, which reads yS */
  HXRhsFnBS hx_fs;              /* user backward right-hand side of (t, y, yS, yB) */
  HXQuadRhsFnBS hx_fQs;         /* user backward integrand of (t, y, yS, yB) */
  void *hx_user_data;           /* data of the user backward functions */
  void *hx_lmem;                /* backward record of the attached linear solver */
  void (*hx_lfree)(struct HalyxBMemRec *bck); /* releases hx_lmem */
  void *hx_pmem;                /* backward record of the attached preconditioner */
  void (*hx_pfree)(struct HalyxBMemRec *bck); /* releases hx_pmem */
  realtype hx_tout;             /* time reached by its last backward integration */
  N_Vector hx_y;                /* the backward solution at hx_tout; owned */
  struct HalyxBMemRec *hx_next; /* the older problem */
} HalyxBMemRec;

/* The adjoint record. */
struct HXadjMemRec {
  realtype ca_tinitial;         /* forward time at the first HalyxF call */
  realtype ca_tfinal;           /* time returned by the last forward step */
  int ca_firstHalyxFcall;       /* 1 until HalyxF is called */
  int ca_tstopHalyxFcall;       /* 1 when a stop time was set during a HalyxF call */
  realtype ca_tstopHalyxF;      /* that stop time */

  HalyxBMemRec *hxB_mem;        /* backward problems, newest first */
  int ca_nbckpbs;               /* number of backward problems */
  HalyxBMemRec *ca_bckpbCrt;    /* the problem being integrated */
  int ca_firstHalyxBcall;       /* 1 until HalyxB is called */

  CkpntMemRec *ck_mem;          /* checkpoints, newest first */
  int ca_nckpnts;               /* checkpoints made after the initial one */
  CkpntMemRec *ca_ckpntData;    /* the checkpoint whose interval the data points hold */

  long int ca_nsteps;           /* Nd: steps between checkpoints */
  DtpntMemRec *dt_mem;          /* data points 0..Nd */
  long int ca_np;               /* data points stored for ca_ckpntData */

  const HXaIMKind *ca_IM;       /* the interpolation module */
  int ca_IMmallocDone;          /* its storage exists */
  int ca_IMnewData;             /* the data points changed since the last search */
  long int ca_ilast;            /* interval remembered by the search */
  long int ca_coefIndx;         /* interval the coefficients in ca_Y are for; -1 none */
  int ca_coefNmem;              /* members (state, then sensitivities) they were built for */
  int ca_nwork;                 /* work vectors in ca_Y */
  N_Vector ca_Y[L_MAX];         /* interpolation coefficients; owned */
  N_Vector *ca_YS[L_MAX];       /* the same for each stored sensitivity; owned */
  realtype ca_T[L_MAX];         /* times of the polynomial's points */
  N_Vector ca_ytmp;             /* interpolated state handed to backward functions */
  N_Vector *ca_yStmp;           /* interpolated sensitivities likewise; owned */
  int ca_IMstoreSensi;          /* the data points keep the sensitivities (1 by default) */
  int ca_IMinterpSensi;         /* a backward problem reads interpolated sensitivities */
  int ca_nsS;                   /* sensitivities the storage holds */
};

/* The adjoint record of a handle, or null with the failure (null handle,
 * no adjoint memory) reported for fname and its code in *flag. */
HXadjMem hxaMemOrReport(void *halyx_mem, const char *fname, int *flag);

/* The backward problem "which", or null when it does not exist. */
HalyxBMemRec *hxaFindBackward(HXadjMem ca, int which);

/* The backward problem "which" of a handle, or null with the failure (null
 * handle, no adjoint memory, which out of range) reported for fname and
 * its code in *flag. */
HalyxBMemRec *hxaBackwardOrReport(void *halyx_mem, int which, const char *fname, int *flag);

/* Calls set(backward integrator memory) for problem which, after the
 * common checks reported for fname. */
template <typename Set>
int hxaOnBackward(void *halyx_mem, int which, const char *fname, Set set) {
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, fname, &flag);
  if (b == nullptr) return flag;
  return set(b->hx_mem);
}

/* The problem being integrated, with the forward state at t in ca_ytmp;
 * null after the report "Bad t" for fname when there is none or no data
 * at t. */
const HalyxBMemRec *hxaInterpolateFor(HalyxMem m, realtype t, const char *fname);

/* The right-hand side installed in every backward integrator; its user
 * data is the forward integrator memory. */
extern "C" int HXArhs(realtype t, N_Vector yB, N_Vector yBdot, void *forward_mem);

/* The quadrature integrand installed by HalyxQuadInitB; its user data is
 * the forward integrator memory (halyxa_quad.cpp). */
extern "C" int HXArhsQ(realtype t, N_Vector yB, N_Vector qBdot, void *forward_mem);

/* Reports a failure of the adjoint function fname and returns code. */
int hxaFail(HalyxMem hx_mem, int code, const char *fname, const char *msg);

/* Releases one backward problem with everything it owns. */
void hxaBackwardDelete(HalyxBMemRec *bck);

/* Interval search over the stored points (halyxa_interp.cpp): indx >= 1
 * names [t_(indx-1), t_indx] holding t, indx 0 the first point;
 * *newpoint tells that the coefficients must be rebuilt. 0 or
 * HX_GETY_BADT. */
int hxaFindIndex(HalyxMem hx_mem, realtype t, long int *indx, int *newpoint);

/* What a stored data point holds (halyxa_interp.cpp). */
void hxaHermitePointData(const DtpntMemRec *d, N_Vector *y, N_Vector *yd);
void hxaPolynomialPointData(const DtpntMemRec *d, N_Vector *y, int *order);

/* Restores the forward integrator from ck and re-integrates its interval
 * to regenerate the data points (halyxa.cpp). */
int hxaCheckpointGet(HalyxMem hx_mem, CkpntMemRec *ck);
int hxaDataStore(HalyxMem hx_mem, CkpntMemRec *ck);

#endif
