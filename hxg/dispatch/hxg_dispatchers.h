/*
 * The work of the dispatchers, one row per dispatcher name. Compiled into
 * the dispatcher object (hxg_dispatch.cpp, installed as hxg_rhs.oct, ...)
 * and into the module, which runs a dispatcher in process when the
 * function that Octave finds by its name is this object's own (see
 * hxg_octcall.cpp): both then run the same code, so results, errors and
 * their identifiers are the same by construction.
 *
 * Hidden: the two shared objects each keep their own copy, and neither
 * must bind to the other's.
 */
#ifndef HXG_DISPATCHERS_H
#define HXG_DISPATCHERS_H

#include <octave/ov.h>
#include <octave/ovl.h>

struct hxgDispatcher;

/* The row of the dispatcher of this name, none for another name. */
__attribute__((visibility("hidden"))) const hxgDispatcher *hxgDispatcherNamed(const char *name);

/* Runs dispatcher d (not none) with the inputs the module passes it;
 * its results go to out, which may hold those of an earlier call (a list
 * kept between calls allocates nothing more). Its errors are raised as
 * Octave errors. */
__attribute__((visibility("hidden"))) void hxgDispatcherRun(const hxgDispatcher *d,
                                                            const octave_value_list &args,
                                                            octave_value_list &out);

/* As v.isempty (), without copying the dimensions of a full double
 * matrix, which allocates. */
__attribute__((visibility("hidden"))) bool hxgIsEmptyValue(const octave_value &v);

#endif
