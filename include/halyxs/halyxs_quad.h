/*
 * Quadrature variables of the HALYXS integrator: integrals
 * q(t) = q(t0) + int_t0^t fQ(s, y(s)) ds of a user function of the state,
 * advanced with the state by the same method, order and step size and,
 * when asked for, under their own error control.
 */
#ifndef HALYXS_QUAD_H
#define HALYXS_QUAD_H

#include "halyxs/halyxs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Quadrature integrand: fills yQdot with fQ(t, y). Returns 0 on success,
 * a positive value for a recoverable failure (the step is retried with a
 * smaller step size) and a negative value for an unrecoverable one. */
typedef int (*HXQuadRhsFn)(realtype t, N_Vector y, N_Vector yQdot, void *user_data);

/* Switches quadratures on with the initial values yQ0, whose vectors are
 * cloned from it, before the first step after HalyxInit or HalyxReInit
 * (HX_ILL_INPUT later); a second call replaces the quadratures of the
 * first.
 * HalyxQuadReInit restarts them from new values and resets their counters,
 * keeping tolerances and the error-control setting. */
int HalyxQuadInit(void *halyx_mem, HXQuadRhsFn fQ, N_Vector yQ0);
int HalyxQuadReInit(void *halyx_mem, N_Vector yQ0);

/* Tolerances, needed only under quadrature error control (off by
 * default). */
int HalyxQuadSStolerances(void *halyx_mem, realtype reltolQ, realtype abstolQ);
int HalyxQuadSVtolerances(void *halyx_mem, realtype reltolQ, N_Vector abstolQ);
int HalyxSetQuadErrCon(void *halyx_mem, int errconQ);

/* Releases the quadratures; accepts a memory without any. Also called by
 * HalyxFree. */
void HalyxQuadFree(void *halyx_mem);

/* The quadratures at the last time returned by Halyx, and the k-th
 * derivative of their interpolating polynomial at a time t of the last
 * step. */
int HalyxGetQuad(void *halyx_mem, realtype *tret, N_Vector yQout);
int HalyxGetQuadDky(void *halyx_mem, realtype t, int k, N_Vector dkyQ);

/* Evaluations of fQ, quadrature error-test failures, and the quadrature
 * error weights (copied only under error control). */
int HalyxGetQuadNumRhsEvals(void *halyx_mem, long int *nfQevals);
int HalyxGetQuadNumErrTestFails(void *halyx_mem, long int *nQetfails);
int HalyxGetQuadErrWeights(void *halyx_mem, N_Vector eQweight);
int HalyxGetQuadStats(void *halyx_mem, long int *nfQevals, long int *nQetfails);

#ifdef __cplusplus
}
#endif

#endif
