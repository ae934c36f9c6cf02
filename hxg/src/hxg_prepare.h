/*
 * The front end's option structures and set-up inputs, completed by the
 * module: the work that the option setters and the set-up functions would
 * otherwise do in interpreted code on every call. Both modes need no
 * registry and change nothing. They answer a cell of their results; where
 * an input is not as they expect they answer [] and the front end does the
 * work itself (and reports what is wrong), so that every message stays the
 * front end's.
 *
 * Works with the interpreter's own values and so does not include the MEX
 * header (see hxg_octcall.h): mxArray is void there, and these are
 * operations of the mode table all the same.
 */
#ifndef HXG_PREPARE_H
#define HXG_PREPARE_H

/* {options} = hxg (51, structures, ...): the option setters' structure from
 * NAME, VALUE pairs, optionally after an old structure, with one field per
 * row of the option table that belongs to one of structures (a cell of
 * their names), in the table's order, empty when not set; names are
 * matched without regard to case. */
enum { HXG_SET_OPTIONS_MODE = 51 };
int HXG_SetOptions(int action, int nlhs, void *plhs[], int nin, const void *in[]);

/* {options, t0, y0[, fun]} = hxg (52, who, structures, options, values[,
 * fun, what]): the inputs of a set-up by who in the form the set-up modes
 * read: the options with their user functions in the dispatchers' form
 * (completed as above when asked for alone; otherwise only the options
 * that are set, since the set-up modes take a missing option and an empty
 * one alike), the initial time and values (a column), and the user
 * function fun, given as what (a calling convention), when one is passed.
 * values is {t0, y0}, both finite; or {v}, a vector of initial values of
 * another kind (quadratures), not checked for finite values, which comes
 * back as y0 (t0 is then empty); or {}, for the options alone. */
enum { HXG_PREPARE_MODE = 52 };
int HXG_Prepare(int action, int nlhs, void *plhs[], int nin, const void *in[]);

/* [status, done] = hxg (53, who, structures, options, values, fun, what,
 * lmm, nls): mode 1 in one call with mode 52, for HalyxInit: the entry
 * prepares the inputs of mode 1 (fun, lmm, nls, t0, y0, options) from
 * those of mode 52 and lmm, nls as given, and runs mode 1 on them. Where
 * mode 52 would give up it answers [] and false with nothing changed. */
enum { HXG_PREPARED_INIT_MODE = 53 };

/* Mode 1's inputs made by hxgPrepareInit; what it made is released with
 * the record, also when an error report ends the call. */
struct hxgPreparedInit {
  const void *in[6] = {};
  void *made[4] = {};
  hxgPreparedInit() = default;
  ~hxgPreparedInit();
  hxgPreparedInit(const hxgPreparedInit &) = delete;
  hxgPreparedInit &operator=(const hxgPreparedInit &) = delete;
};
bool hxgPrepareInit(int nin, const void *in[], hxgPreparedInit *out);

#endif
