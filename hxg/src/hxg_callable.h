/*
 * User functions in the form the dispatchers call: the cell {fun, nout,
 * nin} with the number of outputs to ask for and the number of inputs the
 * function takes (negative: all that its convention passes), and the table
 * of the calling conventions that the front end's checks and messages use.
 *
 * Works with the interpreter's own values and so does not include the MEX
 * header (see hxg_octcall.h); a host array is typed void here.
 */
#ifndef HXG_CALLABLE_H
#define HXG_CALLABLE_H

class octave_value;

/* The conventions as a host cell array (an mxArray), one row per
 * convention: the key ("ODEFUN", "JacobianFn", ...), the arguments passed
 * before the data, the fewest the function must take, and the call as the
 * messages show it. */
void *hxgConventionTable(void);

/* The dispatchers' form of fun, the user function given as what (a key of
 * the conventions or an option name) to who, into *out: [] for an empty
 * value that is no function handle, else {fun, nout, nin}; fallback is the
 * number of outputs when the function does not declare them. krylov: a
 * "JacobianFn" is the product J v. Returns false, leaving *out alone,
 * when fun is anything but a function handle or an empty value, or when it
 * cannot take what it would be given: the front end then works it out
 * and says what is wrong. Calls no user function. */
bool hxgCallableOf(const octave_value &fun, const char *who, const char *what, int fallback,
                   bool krylov, octave_value *out);

#endif
