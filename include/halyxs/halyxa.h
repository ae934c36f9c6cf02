/*
 * HALYXA: adjoint sensitivity analysis on top of the HALYXS integrator.
 *
 * A checkpointed forward pass (HalyxF) stores the integrator's complete
 * state every Nd steps; backward problems, each with an integrator of its
 * own, are then integrated from a final time toward the initial one
 * (HalyxB), while each checkpoint interval is re-integrated forward to
 * regenerate the data from which the forward solution is interpolated
 * (cubic Hermite or variable-degree polynomial). The checkpointing
 * scheme follows A. Griewank, "Achieving logarithmic growth of
 * temporal and spatial complexity in reverse automatic differentiation",
 * Optim. Methods Softw. 1 (1992).
 *
 * Every function takes the forward integrator memory. Backward problems
 * are named by the index ("which") that HalyxCreateB returns: 0, 1, 2 ...
 * in creation order.
 */
#ifndef HALYXA_H
#define HALYXA_H

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_direct.h"
#include "halyxs/halyxs_quad.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Backward right-hand side: yBdot = fB(t, y(t), yB), with y the
 * interpolated forward solution. Returns 0, > 0 recoverable, < 0 not. */
typedef int (*HXRhsFnB)(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *user_dataB);

/* Backward quadrature integrand: qBdot = fQB(t, y(t), yB), with y the
 * interpolated forward solution. Returns 0, > 0 recoverable, < 0 not. */
typedef int (*HXQuadRhsFnB)(realtype t, N_Vector y, N_Vector yB, N_Vector qBdot,
                            void *user_dataB);

/* The same two functions reading the interpolated forward sensitivities
 * yS[0..Ns-1] as well. */
typedef int (*HXRhsFnBS)(realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yBdot,
                         void *user_dataB);
typedef int (*HXQuadRhsFnBS)(realtype t, N_Vector y, N_Vector *yS, N_Vector yB,
                             N_Vector qBdot, void *user_dataB);

/* One checkpoint as the query reports it. */
typedef struct HXadjCheckPointRec {
  void *my_addr;    /* the checkpoint */
  void *next_addr;  /* the older checkpoint, NULL for the initial one */
  realtype t0;      /* start of its interval */
  realtype t1;      /* end of its interval */
  long int nstep;   /* forward steps taken before it */
  int order;        /* order of the forward method at it */
  realtype step;    /* step size at it (0 for the initial one) */
} HXadjCheckPointRec;

/* Adjoint memory: a checkpoint every steps (Nd) forward steps and the
 * interpolation HX_HERMITE or HX_POLYNOMIAL. */
int HalyxAdjInit(void *halyx_mem, long int steps, int interp);
/* Before the first HalyxF call: the data points do not keep the forward
 * sensitivities (less memory; no backward problem may read them). */
int HalyxSetAdjNoSensi(void *halyx_mem);
/* Drops the checkpoints for a new forward pass; keeps the backward
 * problems. */
int HalyxAdjReInit(void *halyx_mem);
/* Releases checkpoints, data points and backward problems; HalyxFree
 * calls it. */
void HalyxAdjFree(void *halyx_mem);

/* The checkpointed forward driver; *ncheckPtr receives the number of
 * checkpoints made after the initial one. */
int HalyxF(void *halyx_mem, realtype tout, N_Vector yout, realtype *tret, int itask,
           int *ncheckPtr);

/* Checkpoint queries. ckpnt must hold one record per checkpoint (the
 * number HalyxF reported, plus one); newest first, the initial one last. */
int HalyxGetAdjNumCheckPoints(void *halyx_mem, int *nckpnts);
int HalyxGetAdjCheckPointsInfo(void *halyx_mem, HXadjCheckPointRec *ckpnt);
int HalyxGetAdjCurrentCheckPoint(void *halyx_mem, void **addr);

/* The interpolated forward state at t, and the stored data points of the
 * current interval (which in 0 .. number stored - 1). */
int HalyxGetAdjY(void *halyx_mem, realtype t, N_Vector y);
int HalyxGetAdjDataPointHermite(void *halyx_mem, int which, realtype *t, N_Vector y,
                                N_Vector yd);
int HalyxGetAdjDataPointPolynomial(void *halyx_mem, int which, realtype *t, int *order,
                                   N_Vector y);

/* Backward problems: creation, initialization and tolerances. */
int HalyxCreateB(void *halyx_mem, int lmmB, int iterB, int *which);
int HalyxInitB(void *halyx_mem, int which, HXRhsFnB fB, realtype tB0, N_Vector yB0);
/* A backward problem whose right-hand side reads the forward
 * sensitivities, which the forward pass must have stored. */
int HalyxInitBS(void *halyx_mem, int which, HXRhsFnBS fBs, realtype tB0, N_Vector yB0);
int HalyxReInitB(void *halyx_mem, int which, realtype tB0, N_Vector yB0);
int HalyxSStolerancesB(void *halyx_mem, int which, realtype reltolB, realtype abstolB);
int HalyxSVtolerancesB(void *halyx_mem, int which, realtype reltolB, N_Vector abstolB);

/* Optional inputs of a backward problem. */
int HalyxSetUserDataB(void *halyx_mem, int which, void *user_dataB);
int HalyxSetIterTypeB(void *halyx_mem, int which, int iterB);
int HalyxSetMaxOrdB(void *halyx_mem, int which, int maxordB);
int HalyxSetMaxNumStepsB(void *halyx_mem, int which, long int mxstepsB);
int HalyxSetStabLimDetB(void *halyx_mem, int which, int stldetB);
int HalyxSetInitStepB(void *halyx_mem, int which, realtype hinB);
int HalyxSetMinStepB(void *halyx_mem, int which, realtype hminB);
int HalyxSetMaxStepB(void *halyx_mem, int which, realtype hmaxB);

/* Quadratures of a backward problem: integrals of fQB along the backward
 * solution, advanced by the problem's own integrator (halyxs_quad.h on
 * it); set up after HalyxInitB and before its first backward step. */
int HalyxQuadInitB(void *halyx_mem, int which, HXQuadRhsFnB fQB, N_Vector yQB0);
int HalyxQuadInitBS(void *halyx_mem, int which, HXQuadRhsFnBS fQBs, N_Vector yQB0);
int HalyxQuadReInitB(void *halyx_mem, int which, N_Vector yQB0);
int HalyxQuadSStolerancesB(void *halyx_mem, int which, realtype reltolQB, realtype abstolQB);
int HalyxQuadSVtolerancesB(void *halyx_mem, int which, realtype reltolQB, N_Vector abstolQB);
int HalyxSetQuadErrConB(void *halyx_mem, int which, int errconQB);
/* The quadratures at the time the problem reached; before its first step
 * their initial values. */
int HalyxGetQuadB(void *halyx_mem, int which, realtype *tret, N_Vector qB);

/* The backward integrator memory of a problem (for its statistics and
 * linear solver), NULL on a failed check. */
void *HalyxGetAdjHalyxBmem(void *halyx_mem, int which);

/* The backward driver over the checkpoints, and the solution of one
 * problem at the time it reached. */
int HalyxB(void *halyx_mem, realtype tBout, int itaskB);
int HalyxGetB(void *halyx_mem, int which, realtype *tret, N_Vector yB);

/* Dense and band direct solvers for a backward problem, and its Jacobian
 * routine (NULL: difference quotients). Codes HXDLS_*. */
int HXDenseB(void *halyx_mem, int which, long int nB);
int HXBandB(void *halyx_mem, int which, long int nB, long int mupperB, long int mlowerB);
int HXDlsSetDenseJacFnB(void *halyx_mem, int which, HXDlsDenseJacFnB jacB);
int HXDlsSetBandJacFnB(void *halyx_mem, int which, HXDlsBandJacFnB jacB);

#ifdef __cplusplus
}
#endif

#endif
