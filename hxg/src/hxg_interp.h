/*
 * The one call into Octave's interpreter class that the gateway needs.
 * Octave's interpreter header declares its own mxArray class, which clashes
 * with the opaque one of the MEX header, so it is kept in a source file of
 * its own that does not include mex.h.
 */
#ifndef HXG_INTERP_H
#define HXG_INTERP_H

/* After an error of a host function has been caught: lets the interpreter
 * clear its error state, as its own try/catch does. */
void hxgRecoverInterpreter(void);

#endif
