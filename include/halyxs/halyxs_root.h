/*
 * Rootfinding set-up of the HALYXS integrator: the user event functions
 * g_i(t, y) whose sign changes stop the driver with HX_ROOT_RETURN. The
 * function type HXRootFn, the direction filter, the inactive-function
 * warning switch and the root outputs are declared in halyxs.h.
 */
#ifndef HALYXS_ROOT_H
#define HALYXS_ROOT_H

#include "halyxs/halyxs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Watches nrtfn functions g during integration; nrtfn <= 0 switches
 * rootfinding off. May be called at any time after HalyxCreate; with the
 * same count the arrays and the direction settings are kept. Returns
 * HX_SUCCESS, HX_MEM_NULL, HX_ILL_INPUT (g null) or HX_MEM_FAIL; after a
 * failure rootfinding is off. */
int HalyxRootInit(void *halyx_mem, int nrtfn, HXRootFn g);

#ifdef __cplusplus
}
#endif

#endif
