/*
 * The wrappers that the integrator calls for the user functions of the
 * forward problem, and the monitor call made by the gateway itself. Each
 * calls a host dispatcher by name with the user's function and user data
 * of the record passed as user_data.
 */
#ifndef HXGWRAP_H
#define HXGWRAP_H

#include "hxg.h"

#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_direct.h"
#include "halyxs/halyxs_spils.h"

/* Integrator callbacks (forward problem). */
int mxW_HalyxRhs(realtype t, N_Vector y, N_Vector yd, void *user_data);
int mxW_HalyxQUADfct(realtype t, N_Vector y, N_Vector yQd, void *user_data);
int mxW_HalyxGfct(realtype t, N_Vector y, realtype *gout, void *user_data);
int mxW_HalyxDenseJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J,
                      void *user_data, N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);
int mxW_HalyxBandJac(long int N, long int mupper, long int mlower, realtype t, N_Vector y,
                     N_Vector fy, DlsMat J, void *user_data, N_Vector tmp1, N_Vector tmp2,
                     N_Vector tmp3);
int mxW_HalyxSpilsJac(N_Vector v, N_Vector Jv, realtype t, N_Vector y, N_Vector fy,
                      void *user_data, N_Vector tmp);
int mxW_HalyxSpilsPset(realtype t, N_Vector y, N_Vector fy, booleantype jok,
                       booleantype *jcurPtr, realtype gamma, void *user_data, N_Vector tmp1,
                       N_Vector tmp2, N_Vector tmp3);
int mxW_HalyxSpilsPsol(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z,
                       realtype gamma, realtype delta, int lr, void *user_data, N_Vector tmp);
int mxW_HalyxBBDgloc(long int Nlocal, realtype t, N_Vector y, N_Vector g, void *user_data);
int mxW_HalyxBBDgcom(long int Nlocal, realtype t, N_Vector y, void *user_data);

/* Monitor call codes. */
enum { HXG_MON_INIT = 0, HXG_MON_STEP = 1, HXG_MON_END = 2 };

/* The forward monitor: call code, time and, for HXG_MON_STEP, the state,
 * quadratures and sensitivities (any may be none and is then passed as
 * zeros of its size). Returns false when the host failed (the error is
 * pending, hxg_hostcall.h); monitoring is then off (Mon 0). */
bool mxW_HalyxMonitor(int call, double t, N_Vector y, N_Vector yQ, N_Vector *yS, hxgPbData pb);

/* Replace the record's user data or monitor data by a new host value that
 * the record takes over (it is made persistent at once, since the callback
 * runs inside a host call that would reclaim it). */
void UpdateUserData(mxArray *new_mtlb_data, hxgPbData pb);
void UpdateMonitorData(mxArray *new_mtlb_data, hxgPbData pb);

/* The results of a prepared call of a user function: a vector of n
 * values into out, an n-by-n Jacobian or a band Jacobian into J (n the
 * record's size). 0, or the flag the integrator gets. */
class hxgHostCall;
int hxgVectorInto(hxgHostCall &call, hxgPbData pb, N_Vector out, long int n, const char *what,
                  double t);
/* As hxgVectorInto for count vectors of n values, vector k from element
 * k*n of the result on. */
int hxgVectorsInto(hxgHostCall &call, hxgPbData pb, N_Vector *out, int count, long int n,
                   const char *what, double t);
int hxgDenseJacInto(hxgHostCall &call, hxgPbData pb, DlsMat J, double t);
int hxgBandJacInto(hxgHostCall &call, hxgPbData pb, long int mupper, long int mlower, DlsMat J,
                   double t);

/* Copy a host Jacobian: an n-by-n matrix column by column into a dense J,
 * or a (mupper+mlower+1)-by-n band layout (host element k of column j is
 * J(j-mupper+k, j)) into the band storage of J. */
void hxgCopyDenseJac(const double *host, DlsMat J, long int n);
void hxgCopyBandJac(const double *host, DlsMat J, long int n, long int mupper, long int mlower);

#endif
