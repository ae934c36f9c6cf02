/*
 * The pending host error of a module call. A user function that raises an
 * error (or is interrupted) inside a dispatcher call, or returns a result
 * of the wrong shape or type, does not unwind through the integrator: the
 * dispatcher call (hxgHostCall, hxg_octcall.h) keeps the error here as the
 * pending error and hands the integrator an unrecoverable flag. The
 * integrator then returns cleanly (its reports are suppressed meanwhile,
 * see hxgErrHandler), and the operation raises the pending error with
 * hxgRaisePendingHostError.
 */
#ifndef HXG_HOSTCALL_H
#define HXG_HOSTCALL_H

#include "hxg.h"
#include "hxg_octcall.h"

/* True while a host error or a bad result waits to be raised
 * (hxgHostErrorPending). A bad result of a user function is recorded with
 * hxgSetBadResult, a caught host error with hxgKeepHostError, an interrupt
 * with hxgKeepInterrupt (declared in hxg_octcall.h); the first one is
 * kept. */

/* Forgets a pending error; used at the start of every module call. */
void hxgClearPendingHostError(void);

/* Raises the pending error, if any, and clears it: the user's own error
 * with its identifier and message, an interrupt, or a bad result reported
 * through hxgErrHandler with the given function name (which returns when
 * error messages are off). Returns true when an error was pending. */
bool hxgRaisePendingHostError(const char *function);

/* A new host array equal to value that hands its data to later host calls
 * without a copy. Arrays built by the MEX interface (duplicates among
 * them) are copied element by element every time they are passed to the
 * host, which for large user data costs more than the user's function;
 * the new array wraps the host's own value, which later calls pass by
 * reference. */
mxArray *hxgShareHostValue(const mxArray *value);

#endif
