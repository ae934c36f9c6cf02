/*
 * Calls from the gateway into interpreted host functions, made while an
 * integrator call may be in the middle of a step.
 *
 * A host function that raises an error (or is interrupted) unwinds the C++
 * stack; letting that pass through the integrator would leave it half-way
 * through a step. Every call into the host therefore goes through
 * hxgCallHost, which catches the host's own exception types only, keeps
 * the error as the pending host error of the current module call, and
 * reports failure so that the wrapper can hand the integrator an
 * unrecoverable flag. The integrator then returns cleanly (its reports are
 * suppressed meanwhile, see hxgErrHandler), and the operation raises the
 * pending error with hxgRaisePendingHostError. A result of the wrong shape
 * or type becomes a pending error of the same kind, with a message that
 * names the user function. The dispatcher calls themselves are made with
 * Octave's own values (hxgHostCall, hxg_octcall.h).
 */
#ifndef HXG_HOSTCALL_H
#define HXG_HOSTCALL_H

#include "hxg.h"
#include "hxg_octcall.h"

/* Runs the host function name with nin inputs and nout results. Returns
 * true on success; on a host error or interrupt returns false with the
 * error pending and every result cleared. Refuses (false) while an error
 * is already pending, without calling the host. */
bool hxgCallHost(int nout, mxArray *out[], int nin, mxArray *in[], const char *name);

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
 * a value that the host itself returned is passed by reference. Falls
 * back to mxDuplicateArray should the host refuse. */
mxArray *hxgShareHostValue(const mxArray *value);

#endif
