/*
 * The work of the dispatchers (see hxg_dispatchers.h): each receives the
 * arguments of a user function, the user function itself and the user
 * data, calls the function and returns [result, flag, new_data].
 *
 * A user function follows one convention:
 *     [result, flag, new_data] = fun (t, y, ..., data)
 * data is passed only when the problem has user data (it is not empty);
 * the function may return only result (flag 0, data unchanged), or two or
 * three outputs. The front-end functions hand the module each function as
 * a cell {fun, nout, nin} with the number of outputs to request and the
 * number of inputs it takes (negative: all that the convention passes),
 * worked out once when the problem is set up; a function that takes fewer
 * gets the leading ones. {fun, nout}, a bare handle or a name are accepted
 * too; the last two are asked for their number of outputs on every call.
 */
#include <cstring>
#include <list>
#include <string>

#include <octave/interpreter.h>
#include <octave/oct.h>
#include <octave/ov-cell.h>
#include <octave/ov-re-mat.h>
#include <octave/parse.h>

#include "hxg_dispatchers.h"

namespace {

/* Errors of a dispatcher carry the identifier halyxs:<dispatcher>. */
std::string identifier(const char *who) { return std::string("halyxs:") + who; }

/* The module passes Ns columns of sensitivities as one column; the user
 * gets them as columns (no change for Ns < 1). */
octave_value asColumns(const octave_value &column, int ns) {
  if (ns < 1) return column;
  return column.reshape(dim_vector(column.numel() / ns, ns));
}

/* A user function, the number of outputs to ask it for and the number of
 * inputs it takes (negative: all). */
struct hxgUserFunction {
  octave_value fn;
  int nout;
  int nin;
};

/* Outputs of a function whose count Octave cannot tell (anonymous
 * functions, varargout, built-ins) fall back to fallback. */
int declaredOutputs(const octave_value &fn, int fallback) {
  octave_value_list r;
  try {
    r = octave::feval("nargout", octave_value_list(fn), 1);
  } catch (const octave::execution_exception &) {
    octave::interpreter::the_interpreter()->recover_from_exception();
    return fallback;
  }
  int n = r.length() > 0 ? r(0).int_value() : -1;
  return n < 0 ? fallback : n;
}

/* The cell of a value for which iscell is true (an octave_cell), read in
 * place: a copy of a cell, even of its dimensions, allocates, and a
 * dispatcher unpacks one at every call. */
const Cell &cellOf(const octave_value &v) {
  return static_cast<const octave_cell &>(v.get_rep()).matrix_ref();
}

hxgUserFunction unpack(const char *who, const octave_value &fct, int fallback) {
  if (fct.iscell()) {
    const Cell &c = cellOf(fct);
    if ((c.numel() != 2 && c.numel() != 3) || !c(1).is_real_scalar() ||
        (c.numel() == 3 && !c(2).is_real_scalar()))
      error_with_id(identifier(who).c_str(),
                    "%s: a user function cell must be {fun, nout} or {fun, nout, nin}", who);
    return {c(0), c(1).int_value(), c.numel() == 3 ? c(2).int_value() : -1};
  }
  if (!fct.is_function_handle() && !fct.is_string())
    error_with_id(identifier(who).c_str(),
                  "%s: the user function must be a function handle or a function name", who);
  return {fct, declaredOutputs(fct, fallback), -1};
}

/* The inputs of a user function, count of them, in the index list of a
 * call of its handle; let go when the call ends, also when it fails, for
 * a list kept for the next call would keep the module from refilling
 * them. */
class hxgUserInputs {
 public:
  hxgUserInputs(std::list<octave_value_list> &index, int count) : index_(index) {
    if (index_.empty()) index_.emplace_back();
    index_.front().resize(count);
  }
  ~hxgUserInputs() {
    octave_value_list &in = index_.front();
    for (octave_idx_type k = 0; k < in.length(); k++) in(k) = octave_value();
  }
  hxgUserInputs(const hxgUserInputs &) = delete;
  hxgUserInputs &operator=(const hxgUserInputs &) = delete;

  octave_value_list &list() { return index_.front(); }
  const std::list<octave_value_list> &index() const { return index_; }

 private:
  std::list<octave_value_list> &index_;
};

/* Calls the user function with the first nargs arguments of args, then
 * the data when there is some; of these, as many as it takes. A handle
 * is called as feval calls one, by indexing it with the inputs, which are
 * put in the index list at once instead of being copied into it. */
octave_value_list callUser(const hxgUserFunction &u, const octave_value_list &args, int nargs,
                           const octave_value &data, int nout, hxgDispatchLists &io) {
  bool with_data = !hxgIsEmptyValue(data);
  int count = nargs + (with_data ? 1 : 0);
  if (u.nin >= 0 && u.nin < count) count = u.nin;
  hxgUserInputs inputs(io.user_inputs, count);
  octave_value_list &in = inputs.list();
  for (int k = 0; k < count; k++) in(k) = k < nargs ? args(k) : data;
  if (!u.fn.is_function_handle()) return octave::feval(u.fn, in, nout);
  octave_value fn = u.fn;
  return fn.subsref("(", inputs.index(), nout);
}

/* The common dispatcher: args holds nargs user arguments, then the user
 * function, then the user data. */
void checkInputs(const char *who, const octave_value_list &args, int nargs) {
  if (args.length() != nargs + 2)
    error_with_id(identifier(who).c_str(), "%s: called with %d inputs, %d expected", who,
                  static_cast<int>(args.length()), nargs + 2);
}

/* The results that a user function does not return: no new data, and
 * flag 0. Made once: Octave values are shared until written. */
const octave_value &noData() {
  static const octave_value none = Matrix();
  return none;
}

const octave_value &zeroFlag() {
  static const octave_value zero = 0.0;
  return zero;
}

/* Result k of r, or what stands for it when it is missing. */
const octave_value &resultOr(const octave_value_list &r, int k, const octave_value &missing) {
  return r.length() > k && r(k).is_defined() ? r(k) : missing;
}

/* Calls the user function fct with the nargs arguments of user_args and
 * the data; io.out is [result, flag, new_data]. */
void callForResult(const char *who, const octave_value &fct, const octave_value_list &user_args,
                   int nargs, const octave_value &data, hxgDispatchLists &io) {
  hxgUserFunction u = unpack(who, fct, 1);
  int nout = u.nout < 1 ? 1 : (u.nout > 3 ? 3 : u.nout);
  octave_value_list r = callUser(u, user_args, nargs, data, nout, io);

  io.out.resize(3);
  io.out(0) = resultOr(r, 0, noData());
  if (io.out(0).issparse()) io.out(0) = io.out(0).full_value();
  io.out(1) = resultOr(r, 1, zeroFlag());
  io.out(2) = resultOr(r, 2, noData());
}

void dispatch(const char *who, const octave_value_list &args, int nargs, hxgDispatchLists &io) {
  checkInputs(who, args, nargs);
  callForResult(who, args(nargs), args, nargs, args(nargs + 1), io);
}

/* As dispatch for a function without a result of its own: io.out is
 * [flag, new_data]. */
void dispatchStatus(const char *who, const octave_value_list &args, int nargs,
                    hxgDispatchLists &io) {
  checkInputs(who, args, nargs);
  hxgUserFunction u = unpack(who, args(nargs), 1);
  int nout = u.nout < 0 ? 0 : (u.nout > 2 ? 2 : u.nout);
  octave_value_list r = callUser(u, args, nargs, args(nargs + 1), nout, io);

  io.out.resize(2);
  io.out(0) = resultOr(r, 0, zeroFlag());
  io.out(1) = resultOr(r, 1, noData());
}

/* The new monitor data among the results r of a monitor called for nout
 * outputs, in out. Called for no output, a function still hands back its
 * first one; that is no data. */
void monitorResult(const octave_value_list &r, int nout, octave_value_list &out) {
  out.resize(1);
  out(0) = nout > 0 ? resultOr(r, 0, noData()) : noData();
}

/* A monitor whose nargs leading inputs go to the user function as they
 * are, followed by the function and the monitor data. */
void monitorCall(const char *who, const octave_value_list &args, int nargs,
                 hxgDispatchLists &io) {
  hxgUserFunction u = unpack(who, args(nargs), 0);
  int nout = u.nout < 1 ? 0 : 1;
  monitorResult(callUser(u, args, nargs, args(nargs + 1), nout, io), nout, io.out);
}

/* A backward right-hand side or quadrature integrand. The leading 0 or 1
 * tells whether the forward sensitivities follow:
 *     0, t, y, yB, fct, data            ->  fun (t, y, yB, data)
 *     1, t, y, Ns, yS, yB, fct, data    ->  fun (t, y, yS, yB, data)
 * with yS passed as one column of N*Ns values and given to the user as
 * an N-by-Ns matrix; nargs counts the user's inputs of the first form
 * (3). */
void dispatchBackward(const char *who, const octave_value_list &args, int nargs,
                      hxgDispatchLists &io) {
  if (args.length() < 1 || !args(0).is_real_scalar())
    error_with_id(identifier(who).c_str(), "%s: the first input must be 0 or 1", who);
  if (args(0).double_value() == 0) {
    dispatch(who, args.slice(1, args.length() - 1), nargs, io);
    return;
  }
  if (args.length() != nargs + 5)
    error_with_id(identifier(who).c_str(), "%s: called with %d inputs, %d expected", who,
                  static_cast<int>(args.length()), nargs + 5);
  octave_value_list in(6);
  in(0) = args(1);
  in(1) = args(2);
  in(2) = asColumns(args(4), args(3).int_value());
  in(3) = args(5);
  in(4) = args(6);
  in(5) = args(7);
  dispatch(who, in, nargs + 1, io);
}

/* The monitor of a forward problem:
 *     call, t, y, yQ, Ns, yS, fct, data  ->  fun (call, t, y, yQ, yS, data)
 * with yS passed as one column and given to the user as N-by-Ns; nargs
 * counts the user's inputs (5). */
void dispatchMonitor(const char *who, const octave_value_list &args, int nargs,
                     hxgDispatchLists &io) {
  if (args.length() != nargs + 3)
    error_with_id(identifier(who).c_str(), "%s: called with %d inputs, %d expected", who,
                  static_cast<int>(args.length()), nargs + 3);
  hxgUserFunction u = unpack(who, args(nargs + 1), 0);
  int nout = u.nout < 1 ? 0 : 1;

  octave_value_list user_args(nargs);
  for (int k = 0; k < 4; k++) user_args(k) = args(k);
  user_args(4) = asColumns(args(5), args(4).int_value());
  monitorResult(callUser(u, user_args, nargs, args(nargs + 2), nout, io), nout, io.out);
}

/* The monitor of a backward problem: its nargs inputs go to the user as
 * they are. */
void dispatchMonitorB(const char *who, const octave_value_list &args, int nargs,
                      hxgDispatchLists &io) {
  checkInputs(who, args, nargs);
  monitorCall(who, args, nargs, io);
}

/* The sensitivity right-hand side:
 *     t, y, yd, Ns, yS, fct, data  ->  fun (t, y, yd, yS, data)
 * with yS given to the user as N-by-Ns; nargs counts the inputs before
 * the function (5). */
void dispatchSens(const char *who, const octave_value_list &args, int nargs,
                  hxgDispatchLists &io) {
  checkInputs(who, args, nargs);
  octave_value_list user_args(4);
  user_args(0) = args(0);
  user_args(1) = args(1);
  user_args(2) = args(2);
  user_args(3) = asColumns(args(4), args(3).int_value());
  callForResult(who, args(nargs), user_args, 4, args(nargs + 1), io);
}

}  // namespace

/* A dispatcher: its name, what it does, and the count of inputs that its
 * kind reads as described above. */
struct hxgDispatcher {
  const char *name;
  void (*run)(const char *who, const octave_value_list &args, int nargs, hxgDispatchLists &io);
  int nargs;
};

namespace {

const hxgDispatcher DISPATCHERS[] = {
    {"hxg_rhs", dispatch, 2},           {"hxg_rhsQ", dispatch, 2},
    {"hxg_root", dispatch, 2},          {"hxg_djac", dispatch, 3},
    {"hxg_bjac", dispatch, 3},          {"hxg_gloc", dispatch, 2},
    {"hxg_gcom", dispatchStatus, 2},    {"hxg_monitor", dispatchMonitor, 5},
    {"hxg_jtv", dispatch, 4},           {"hxg_pset", dispatch, 5},
    {"hxg_psol", dispatch, 4},          {"hxg_rhsS", dispatchSens, 5},
    {"hxg_jtvB", dispatch, 5},          {"hxg_psetB", dispatch, 6},
    {"hxg_psolB", dispatch, 5},         {"hxg_glocB", dispatch, 3},
    {"hxg_gcomB", dispatchStatus, 3},   {"hxg_rhsB", dispatchBackward, 3},
    {"hxg_rhsQB", dispatchBackward, 3}, {"hxg_monitorB", dispatchMonitorB, 5},
    {"hxg_djacB", dispatch, 4},         {"hxg_bjacB", dispatch, 4},
};

}  // namespace

bool hxgIsEmptyValue(const octave_value &v) {
  if (v.type_id() != octave_matrix::static_type_id()) return v.isempty();
  return static_cast<const octave_matrix &>(v.get_rep()).matrix_ref().isempty();
}

const hxgDispatcher *hxgDispatcherNamed(const char *name) {
  for (const hxgDispatcher &d : DISPATCHERS)
    if (std::strcmp(d.name, name) == 0) return &d;
  return nullptr;
}

void hxgDispatcherRun(const hxgDispatcher *d, const octave_value_list &args,
                      hxgDispatchLists &io) {
  d->run(d->name, args, d->nargs, io);
}
