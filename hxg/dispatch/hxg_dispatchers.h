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

#include <list>

#include <octave/ov.h>
#include <octave/ovl.h>

struct hxgDispatcher;

/* The row of the dispatcher of this name, none for another name. */
__attribute__((visibility("hidden"))) const hxgDispatcher *hxgDispatcherNamed(const char *name);

/* The lists a dispatcher call works with. Kept from one call to the
 * next, they allocate nothing more. */
struct hxgDispatchLists {
  octave_value_list out;                    /* the results */
  std::list<octave_value_list> user_inputs;  /* the user function's inputs, as the
                                                index of its handle; emptied as
                                                each call ends */
};

/* Runs dispatcher d (not none) with the inputs the module passes it; its
 * results go to lists.out, which may hold those of an earlier call. Its
 * errors are raised as Octave errors. */
__attribute__((visibility("hidden"))) void hxgDispatcherRun(const hxgDispatcher *d,
                                                            const octave_value_list &args,
                                                            hxgDispatchLists &lists);

/* As v.isempty (), without copying the dimensions of a full double
 * matrix, which allocates. */
__attribute__((visibility("hidden"))) bool hxgIsEmptyValue(const octave_value &v);

#endif
