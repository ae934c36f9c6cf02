/*
 * Quadrature sensitivities of the HALYXS integrator: the derivatives
 * dq/dp_i of the quadrature variables, advanced beside the quadratures
 * and the sensitivities, with a user right-hand side or difference
 * quotients of the quadrature integrand.
 */
#ifndef HALYXS_QUADSENS_H
#define HALYXS_QUADSENS_H

#include "halyxs/halyxs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills yQSdot[i], i = 0..Ns-1, from y, the sensitivities yS and
 * yQdot = fQ(t, y); tmp (state-shaped) and tmpQ (quadrature-shaped) are
 * work vectors. Returns 0, a positive value for a recoverable and a
 * negative value for an unrecoverable failure. */
typedef int (*HXQuadSensRhsFn)(int Ns, realtype t, N_Vector y, N_Vector *yS, N_Vector yQdot,
                               N_Vector *yQSdot, void *user_data, N_Vector tmp, N_Vector tmpQ);

/* Activation with the initial values yQS0[0..Ns-1] once sensitivities are
 * active, before the first step; a null function selects the difference
 * quotients of fQ. HalyxQuadSensReInit restarts them from new values. */
int HalyxQuadSensInit(void *halyx_mem, HXQuadSensRhsFn fQS, N_Vector *yQS0);
int HalyxQuadSensReInit(void *halyx_mem, N_Vector *yQS0);

/* Tolerances, needed only under their error control (off by default). */
int HalyxQuadSensSStolerances(void *halyx_mem, realtype reltolQS, realtype *abstolQS);
int HalyxQuadSensSVtolerances(void *halyx_mem, realtype reltolQS, N_Vector *abstolQS);
int HalyxQuadSensEEtolerances(void *halyx_mem);
int HalyxSetQuadSensErrCon(void *halyx_mem, int errconQS);

/* Releases them; accepts a memory without any. Also called by HalyxFree. */
void HalyxQuadSensFree(void *halyx_mem);

/* Values at the last returned time and derivatives inside the last step. */
int HalyxGetQuadSens(void *halyx_mem, realtype *tret, N_Vector *yQSout);
int HalyxGetQuadSens1(void *halyx_mem, realtype *tret, int is, N_Vector yQSout);
int HalyxGetQuadSensDky(void *halyx_mem, realtype t, int k, N_Vector *dkyQS_all);
int HalyxGetQuadSensDky1(void *halyx_mem, realtype t, int k, int is, N_Vector dkyQS);

/* Calls of the right-hand side, error-test failures, weights (copied only
 * under error control). */
int HalyxGetQuadSensNumRhsEvals(void *halyx_mem, long int *nfQSevals);
int HalyxGetQuadSensNumErrTestFails(void *halyx_mem, long int *nQSetfails);
int HalyxGetQuadSensErrWeights(void *halyx_mem, N_Vector *eQSweight);
int HalyxGetQuadSensStats(void *halyx_mem, long int *nfQSevals, long int *nQSetfails);

#ifdef __cplusplus
}
#endif

#endif
