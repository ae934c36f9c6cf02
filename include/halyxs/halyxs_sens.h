/*
 * Forward sensitivity analysis of the HALYXS integrator: beside the state
 * y(t) of y' = f(t, y, p), the Ns sensitivities s_i = dy/dp_i, which obey
 * s_i' = (df/dy) s_i + df/dp_i, are advanced by the same method, order and
 * step size. Their right-hand sides come from the user (all at once or one
 * at a time) or from difference quotients of f with p perturbed in place.
 */
#ifndef HALYXS_SENS_H
#define HALYXS_SENS_H

#include "halyxs/halyxs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Form of the sensitivity right-hand side. */
#define HX_ONESENS 1 /* one sensitivity per call (HXSensRhs1Fn) */
#define HX_ALLSENS 2 /* all sensitivities in one call (HXSensRhsFn) */

/* All sensitivities at once: fills ySdot[i], i = 0..Ns-1, from y,
 * ydot = f(t, y) and yS[i]; tmp1 and tmp2 are work vectors. Returns 0, a
 * positive value for a recoverable and a negative value for an
 * unrecoverable failure. */
typedef int (*HXSensRhsFn)(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                           N_Vector *ySdot, void *user_data, N_Vector tmp1, N_Vector tmp2);

/* Sensitivity is alone: fills ySdot from y, ydot and yS. */
typedef int (*HXSensRhs1Fn)(int Ns, realtype t, N_Vector y, N_Vector ydot, int is, N_Vector yS,
                            N_Vector ySdot, void *user_data, N_Vector tmp1, N_Vector tmp2);

/* Activation with the corrector ism (HX_SIMULTANEOUS, HX_STAGGERED, and
 * for the one-at-a-time form HX_STAGGERED1) and the initial sensitivities
 * yS0[0..Ns-1], before the first step after HalyxInit or HalyxReInit. A
 * null function selects the difference quotients, which need
 * HalyxSetSensParams. HalyxSensReInit restarts with new values and may
 * change the corrector; parameters, tolerances and error control stay. */
int HalyxSensInit(void *halyx_mem, int Ns, int ism, HXSensRhsFn fS, N_Vector *yS0);
int HalyxSensInit1(void *halyx_mem, int Ns, int ism, HXSensRhs1Fn fS1, N_Vector *yS0);
int HalyxSensReInit(void *halyx_mem, int ism, N_Vector *yS0);

/* Tolerances, required whenever sensitivities are integrated: scalar
 * absolute tolerances per sensitivity, vectors per sensitivity, or
 * estimated from the state's weights of pbar[i] s_i. */
int HalyxSensSStolerances(void *halyx_mem, realtype reltolS, realtype *abstolS);
int HalyxSensSVtolerances(void *halyx_mem, realtype reltolS, N_Vector *abstolS);
int HalyxSensEEtolerances(void *halyx_mem);

/* The parameter array (not copied; it must outlive the integration), the
 * Ns scaling factors (null: 1) and the parameter index of each
 * sensitivity (null: 0..Ns-1). */
int HalyxSetSensParams(void *halyx_mem, realtype *p, realtype *pbar, int *plist);
/* Difference-quotient kind (HX_CENTERED, HX_FORWARD) and the ratio
 * threshold above which state and parameter are perturbed separately
 * (0: always together). */
int HalyxSetSensDQMethod(void *halyx_mem, int DQtype, realtype DQrhomax);
int HalyxSetSensErrCon(void *halyx_mem, int errconS);
int HalyxSetSensMaxNonlinIters(void *halyx_mem, int maxcorS);

/* Stops integrating sensitivities (and quadrature sensitivities) and
 * keeps their memory for HalyxSensReInit. */
int HalyxSensToggleOff(void *halyx_mem);
/* Releases the sensitivities; accepts a memory without any. Also called
 * by HalyxFree. */
void HalyxSensFree(void *halyx_mem);

/* The sensitivities at the last time returned by Halyx, and the k-th
 * derivative of their interpolating polynomial at a time t of the last
 * step; the 1-forms give sensitivity is alone. */
int HalyxGetSens(void *halyx_mem, realtype *tret, N_Vector *ySout);
int HalyxGetSens1(void *halyx_mem, realtype *tret, int is, N_Vector ySout);
int HalyxGetSensDky(void *halyx_mem, realtype t, int k, N_Vector *dkyS);
int HalyxGetSensDky1(void *halyx_mem, realtype t, int k, int is, N_Vector dkyS);

/* Statistics: calls of the sensitivity right-hand side, evaluations of f
 * made by the difference quotients, sensitivity error-test failures,
 * setups made by the staggered correctors, the sensitivity weights, and
 * the iterations and convergence failures of the staggered correctors
 * (per sensitivity for HX_STAGGERED1; otherwise the arrays are left
 * alone). */
int HalyxGetSensNumRhsEvals(void *halyx_mem, long int *nfSevals);
int HalyxGetNumRhsEvalsSens(void *halyx_mem, long int *nfevalsS);
int HalyxGetSensNumErrTestFails(void *halyx_mem, long int *nSetfails);
int HalyxGetSensNumLinSolvSetups(void *halyx_mem, long int *nlinsetupsS);
int HalyxGetSensErrWeights(void *halyx_mem, N_Vector *eSweight);
int HalyxGetSensStats(void *halyx_mem, long int *nfSevals, long int *nfevalsS,
                      long int *nSetfails, long int *nlinsetupsS);
int HalyxGetSensNumNonlinSolvIters(void *halyx_mem, long int *nSniters);
int HalyxGetSensNumNonlinSolvConvFails(void *halyx_mem, long int *nSncfails);
int HalyxGetSensNonlinSolvStats(void *halyx_mem, long int *nSniters, long int *nSncfails);
int HalyxGetStgrSensNumNonlinSolvIters(void *halyx_mem, long int *nSTGR1niters);
int HalyxGetStgrSensNumNonlinSolvConvFails(void *halyx_mem, long int *nSTGR1ncfails);

#ifdef __cplusplus
}
#endif

#endif
