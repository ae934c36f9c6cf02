/*
 * HALYXS: variable-order, variable-step integrator for y' = f(t, y),
 * y(t0) = y0, with Adams-Moulton (orders 1-12) and BDF (orders 1-5)
 * formulas in Nordsieck form and a functional or Newton corrector.
 *
 * This header is the public C interface of the integrator core: its
 * constants and return codes, the user function types, creation,
 * initialization, tolerances, optional inputs, the driver, dense output
 * and the optional outputs. The memory is an opaque handle (void*).
 */
#ifndef HALYXS_H
#define HALYXS_H

#include <stdio.h>

#include "quandris/quandris_nvector.h"
#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Linear multistep method. */
#define HX_ADAMS 1
#define HX_BDF 2

/* Corrector iteration. */
#define HX_FUNCTIONAL 1
#define HX_NEWTON 2

/* Task of the driver. */
#define HX_NORMAL 1
#define HX_ONE_STEP 2

/* Tolerance kinds; HX_EE is used only by sensitivity tolerances. */
#define HX_SS 1
#define HX_SV 2
#define HX_WF 3
#define HX_EE 4

/* Sensitivity corrector strategies and difference-quotient kinds. */
#define HX_SIMULTANEOUS 1
#define HX_STAGGERED 2
#define HX_STAGGERED1 3
#define HX_CENTERED 1
#define HX_FORWARD 2

/* Interpolation kinds of the adjoint module. */
#define HX_HERMITE 1
#define HX_POLYNOMIAL 2

/* Hints passed to a linear solver's setup routine. */
#define HX_CONVFAIL_NONE 0  /* no corrector trouble known */
#define HX_CONVFAIL_BAD_J 1 /* corrector failed with stale Jacobian data */
#define HX_CONVFAIL_OTHER 2 /* retry after a corrector failure, or forced */

/* Return codes of the integrator. */
#define HX_SUCCESS 0
#define HX_TSTOP_RETURN 1
#define HX_ROOT_RETURN 2
#define HX_WARNING 99

#define HX_TOO_MUCH_WORK -1
#define HX_TOO_MUCH_ACC -2
#define HX_ERR_FAILURE -3
#define HX_CONV_FAILURE -4
#define HX_LINIT_FAIL -5
#define HX_LSETUP_FAIL -6
#define HX_LSOLVE_FAIL -7
#define HX_RHSFUNC_FAIL -8
#define HX_FIRST_RHSFUNC_ERR -9
#define HX_REPTD_RHSFUNC_ERR -10
#define HX_UNREC_RHSFUNC_ERR -11
#define HX_RTFUNC_FAIL -12

#define HX_MEM_FAIL -20
#define HX_MEM_NULL -21
#define HX_ILL_INPUT -22
#define HX_NO_MALLOC -23
#define HX_BAD_K -24
#define HX_BAD_T -25
#define HX_BAD_DKY -26
#define HX_TOO_CLOSE -27

#define HX_NO_QUAD -30
#define HX_QRHSFUNC_FAIL -31
#define HX_FIRST_QRHSFUNC_ERR -32
#define HX_REPTD_QRHSFUNC_ERR -33
#define HX_UNREC_QRHSFUNC_ERR -34

#define HX_NO_SENS -40
#define HX_SRHSFUNC_FAIL -41
#define HX_FIRST_SRHSFUNC_ERR -42
#define HX_REPTD_SRHSFUNC_ERR -43
#define HX_UNREC_SRHSFUNC_ERR -44
#define HX_BAD_IS -45

#define HX_NO_QUADSENS -50
#define HX_QSRHSFUNC_FAIL -51
#define HX_FIRST_QSRHSFUNC_ERR -52
#define HX_REPTD_QSRHSFUNC_ERR -53
#define HX_UNREC_QSRHSFUNC_ERR -54

#define HX_NO_ADJ -101
#define HX_NO_FWD -102
#define HX_NO_BCK -103
#define HX_BAD_TB0 -104
#define HX_REIFWD_FAIL -105
#define HX_FWD_FAIL -106
#define HX_GETY_BADT -107

/* Right-hand side: fills ydot with f(t, y). Returns 0 on success, a
 * positive value for a recoverable failure (the step is retried with a
 * smaller step size) and a negative value for an unrecoverable one. */
typedef int (*HXRhsFn)(realtype t, N_Vector y, N_Vector ydot, void *user_data);

/* Error-weight function: fills ewt with positive weights for y; returns 0
 * on success and non-zero on failure. */
typedef int (*HXEwtFn)(N_Vector y, N_Vector ewt, void *e_data);

/* Error handler: receives every report of the integrator. */
typedef void (*HXErrHandlerFn)(int error_code, const char *module, const char *function,
                               char *msg, void *eh_data);

/* Root functions: fill gout[0..nrtfn-1] with g_i(t, y); 0 on success. */
typedef int (*HXRootFn)(realtype t, N_Vector y, realtype *gout, void *user_data);

/* Creation, initialization, tolerances and release. */
void *HalyxCreate(int lmm, int iter);
int HalyxInit(void *halyx_mem, HXRhsFn f, realtype t0, N_Vector y0);
int HalyxReInit(void *halyx_mem, realtype t0, N_Vector y0);
int HalyxSStolerances(void *halyx_mem, realtype reltol, realtype abstol);
int HalyxSVtolerances(void *halyx_mem, realtype reltol, N_Vector abstol);
int HalyxWFtolerances(void *halyx_mem, HXEwtFn efun);
void HalyxFree(void **halyx_mem);

/* Optional inputs. */
int HalyxSetErrHandlerFn(void *halyx_mem, HXErrHandlerFn ehfun, void *eh_data);
int HalyxSetErrFile(void *halyx_mem, FILE *errfp);
int HalyxSetIterType(void *halyx_mem, int iter);
int HalyxSetUserData(void *halyx_mem, void *user_data);
int HalyxSetMaxOrd(void *halyx_mem, int maxord);
int HalyxSetMaxNumSteps(void *halyx_mem, long int mxsteps);
int HalyxSetMaxHnilWarns(void *halyx_mem, int mxhnil);
int HalyxSetStabLimDet(void *halyx_mem, int sldet);
int HalyxSetInitStep(void *halyx_mem, realtype hin);
int HalyxSetMinStep(void *halyx_mem, realtype hmin);
int HalyxSetMaxStep(void *halyx_mem, realtype hmax);
int HalyxSetStopTime(void *halyx_mem, realtype tstop);
int HalyxSetMaxErrTestFails(void *halyx_mem, int maxnef);
int HalyxSetMaxConvFails(void *halyx_mem, int maxncf);
int HalyxSetMaxNonlinIters(void *halyx_mem, int maxcor);
int HalyxSetNonlinConvCoef(void *halyx_mem, realtype nlscoef);

/* Step-size and order selection; never called, the classical values stay.
 * After a successful step a proposed step ratio below the step-change
 * threshold (1 to 10, default 1.5) keeps the step, and the order changes
 * only when the best ratio of the orders q-1, q, q+1 reaches the
 * order-change threshold (1 to 10, default 1.5); an order change takes
 * effect only with a step change. Milder thresholds (1.2 to 1.3) follow
 * the error more closely: at the same tolerance the error is smaller for
 * about the same work. After an error-test failure the step is retried at
 * 1 / (bias * e)^(1/(q+1)) times its size, e the failed step's error
 * over the tolerance (bias 1 to 100, default 6; the retry is at least a
 * tenth of the step); after a corrector failure at the reduction (0 to 1,
 * both excluded, default 0.25). Out-of-range values are refused with HX_ILL_INPUT. */
int HalyxSetStepChangeThreshold(void *halyx_mem, realtype threshold);
int HalyxSetOrderChangeThreshold(void *halyx_mem, realtype threshold);
int HalyxSetErrTestFailBias(void *halyx_mem, realtype bias);
int HalyxSetConvFailReduction(void *halyx_mem, realtype eta);

/* After a successful step the step size only shrinks when the ratio the
 * error allows is below this threshold (0 to 1, default 0: never, the
 * step waits for a failure to shrink). With 1 the step follows a growing
 * error at once instead of failing first and then being cut by a fixed
 * factor; the shrunk step is never below hmin. Pays with functional
 * iteration; with Newton iteration every change of the step may force a
 * set-up. Out-of-range values are refused with HX_ILL_INPUT. */
int HalyxSetStepDecreaseThreshold(void *halyx_mem, realtype threshold);

/* The error bias of the step ratio that order q-1 allows (1 to 100,
 * default 6, as the bias of order q): a smaller bias lowers the order
 * more readily when the two orders' errors are alike. Out-of-range values
 * are refused with HX_ILL_INPUT. */
int HalyxSetOrderDecreaseBias(void *halyx_mem, realtype bias);

/* Set-up decisions of the Newton corrector. The iteration matrix is set
 * up again at least every msbp steps (default 20; 0 restores it, a
 * negative value is refused). After a set-up the convergence test assumes
 * the rate crate (default 1, in (0, 1]) until an iteration measures one: a
 * small value lets a first correction that the test would send into a
 * second iteration go to the error test instead, which pays when the
 * Jacobian is fresh at every set-up and cheap to evaluate. */
int HalyxSetNewtonSetupPeriod(void *halyx_mem, long int msbp);
int HalyxSetNewtonSetupRate(void *halyx_mem, realtype crate);
int HalyxSetRootDirection(void *halyx_mem, int *rootdir);
int HalyxSetNoInactiveRootWarn(void *halyx_mem);

/* The driver and dense output. */
int Halyx(void *halyx_mem, realtype tout, N_Vector yout, realtype *tret, int itask);
int HalyxGetDky(void *halyx_mem, realtype t, int k, N_Vector dky);

/* Optional outputs. */
int HalyxGetWorkSpace(void *halyx_mem, long int *lenrw, long int *leniw);
int HalyxGetNumSteps(void *halyx_mem, long int *nsteps);
int HalyxGetNumRhsEvals(void *halyx_mem, long int *nfevals);
int HalyxGetNumLinSolvSetups(void *halyx_mem, long int *nlinsetups);
int HalyxGetNumErrTestFails(void *halyx_mem, long int *netfails);
int HalyxGetLastOrder(void *halyx_mem, int *qlast);
int HalyxGetCurrentOrder(void *halyx_mem, int *qcur);
int HalyxGetNumStabLimOrderReds(void *halyx_mem, long int *nslred);
int HalyxGetActualInitStep(void *halyx_mem, realtype *hinused);
int HalyxGetLastStep(void *halyx_mem, realtype *hlast);
int HalyxGetCurrentStep(void *halyx_mem, realtype *hcur);
int HalyxGetCurrentTime(void *halyx_mem, realtype *tcur);
int HalyxGetTolScaleFactor(void *halyx_mem, realtype *tolsfact);
int HalyxGetErrWeights(void *halyx_mem, N_Vector eweight);
int HalyxGetEstLocalErrors(void *halyx_mem, N_Vector ele);
int HalyxGetIntegratorStats(void *halyx_mem, long int *nsteps, long int *nfevals,
                            long int *nlinsetups, long int *netfails, int *qlast, int *qcur,
                            realtype *hinused, realtype *hlast, realtype *hcur, realtype *tcur);
int HalyxGetNumGEvals(void *halyx_mem, long int *ngevals);
int HalyxGetRootInfo(void *halyx_mem, int *rootsfound);
int HalyxGetNumNonlinSolvIters(void *halyx_mem, long int *nniters);
int HalyxGetNumNonlinSolvConvFails(void *halyx_mem, long int *nncfails);
int HalyxGetNonlinSolvStats(void *halyx_mem, long int *nniters, long int *nncfails);

/* Name of a return code in a new 24-byte string that the caller releases
 * with free(); "NONE" for an unknown code. */
char *HalyxGetReturnFlagName(long int flag);

#ifdef __cplusplus
}
#endif

/* Rootfinding set-up, part of the same public interface. */
#include "halyxs/halyxs_root.h"
#include "halyxs/halyxs_quad.h"
#include "halyxs/halyxs_quadsens.h"
#include "halyxs/halyxs_sens.h"

/* Non-negativity constraints, part of the same public interface. */
#include "halyxs/halyxs_nonneg.h"

#endif
