/*
 * Internal interface of rootfinding: the three checks the driver runs
 * (at the start of an integration, after a returned root, after each
 * step), the root location on the last step, the glue that turns their
 * results into driver returns, and the texts of their messages.
 */
#ifndef HALYXS_ROOT_IMPL_H
#define HALYXS_ROOT_IMPL_H

#include "halyxs_impl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result of hxRcheck2 when a function is zero both at the returned root
 * and just past it (besides HX_SUCCESS, HX_RT_FOUND, HX_RTFUNC_FAIL). */
#define HX_CLOSE_ROOTS 3

#define MSGHX_NULL_G "g = NULL illegal."
#define MSGHX_CLOSE_ROOTS "Root found at and very near t = %lg."
#define MSGHX_INACTIVE_ROOTS \
  "At the end of the first step, there are still some root functions identically 0. This warning will not be issued again."

/* The checks; each returns HX_SUCCESS (no root), HX_RT_FOUND or
 * HX_RTFUNC_FAIL, and hxRcheck2 also HX_CLOSE_ROOTS. None reports. */
int hxRcheck1(HalyxMem hx_mem);
int hxRcheck2(HalyxMem hx_mem);
int hxRcheck3(HalyxMem hx_mem);

/* Locates the first root on (hx_tlo, hx_thi]; HX_SUCCESS when there is
 * none, HX_RT_FOUND with hx_trout and hx_iroots set, or HX_RTFUNC_FAIL. */
int hxRootFind(HalyxMem hx_mem);

/* Driver glue. Each does nothing without root functions and reports its
 * failures under the name of the check that failed.
 *
 * hxRootFirstCall: the initial check of the first driver call, once h is
 * known and zn[1] is scaled; HX_SUCCESS or HX_RTFUNC_FAIL.
 *
 * hxRootBeforeStep: the checks of a later call before stepping; returns 1
 * with *istate set when the call ends there (a root, its step end in
 * one-step mode, a failure), else 0.
 *
 * hxRootAfterStep: the search over the step just taken and the warning
 * about functions still zero after the first step; returns 1 with *istate
 * set when the call ends there, else 0. */
int hxRootFirstCall(HalyxMem hx_mem);
int hxRootBeforeStep(HalyxMem hx_mem, realtype troundoff, N_Vector yout, realtype *tret,
                     int itask, int *istate);
int hxRootAfterStep(HalyxMem hx_mem, realtype *tret, int *istate);

#ifdef __cplusplus
}
#endif

#endif
