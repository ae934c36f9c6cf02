/*
 * Non-negativity constraints of the HALYXS integrator: components declared
 * non-negative stay >= 0 at every internal step. A step whose solution has
 * such a component negative by more than the error tolerance of that
 * component is retried with a smaller step, as after a failed error test;
 * one negative within the tolerance is set to zero, with the history
 * corrected to match. Interpolated outputs of the driver are >= 0 in these
 * components too; HalyxGetDky returns the interpolating polynomial as it
 * is.
 */
#ifndef HALYXS_NONNEG_H
#define HALYXS_NONNEG_H

#include "halyxs/halyxs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the constrained components: mask holds one value per
 * component, 1 for a component kept non-negative and 0 for a free one.
 * The mask is copied; a null mask, or one of zeros only, switches the
 * constraints off. Call after HalyxInit; the setting holds through
 * HalyxReInit. A constrained component must not be negative in the
 * current state, nor in the initial value of a later HalyxReInit (the
 * first Halyx call reports that one). Returns HX_SUCCESS, HX_MEM_NULL,
 * HX_NO_MALLOC, HX_ILL_INPUT (a value other than 0 or 1, a negative
 * constrained component, or a vector without the operations the
 * constraints need; the previous setting is then kept) or HX_MEM_FAIL
 * (the constraints are then off). Constraining a component that the free
 * ones drive below zero makes the steps shrink until the integration
 * fails. */
int HalyxSetNonNegative(void *halyx_mem, N_Vector mask);

/* Step attempts retried because a constrained component went negative
 * beyond its tolerance, since HalyxInit or HalyxReInit. */
int HalyxGetNumNonNegFails(void *halyx_mem, long int *nnegfails);

#ifdef __cplusplus
}
#endif

#endif
