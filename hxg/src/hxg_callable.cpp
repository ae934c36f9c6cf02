/*
 * The dispatchers' form of a user function and the calling conventions
 * (see hxg_callable.h). What Octave reports about a function (nargin,
 * nargout, func2str, exist) is asked from its built-ins, so that the
 * answers are those the interpreted front end gets; which names are user
 * functions is asked of the symbol table.
 */
#include <cstring>
#include <string>

#include <octave/oct.h>
#include <octave/mxarray.h>
#include <octave/mexproto.h>
#include <octave/interpreter.h>
#include <octave/parse.h>

#include "hxg_callable.h"
#include "hxg_interp.h"

namespace {

/* A user function's calling convention: the arguments it is passed before
 * the user data, the fewest it must take, and the call as messages show
 * it. */
struct hxgConvention {
  const char *key;
  int passed;
  int needed;
  const char *signature;
};

const hxgConvention CONVENTIONS[] = {
    {"ODEFUN", 2, 2, "[ydot, flag, new_data] = odefun (t, y, data)"},
    {"RootsFn", 2, 2, "[g, flag, new_data] = fun (t, y, data)"},
    {"FQ", 2, 2, "[yQd, flag, new_data] = fQ (t, y, data)"},
    {"FS", 4, 4, "[ySd, flag, new_data] = fS (t, y, yd, yS, data)"},
    {"JacobianFn", 3, 2, "[J, flag, new_data] = fun (t, y, fy, data)"},
    {"JacTimesVec", 4, 4, "[Jv, flag, new_data] = jtv (t, y, fy, v, data)"},
    {"PrecSetupFn", 5, 5, "[jcur, flag, new_data] = pset (t, y, fy, jok, gamma, data)"},
    {"PrecSolveFn", 4, 4, "[z, flag, new_data] = psol (t, y, fy, r, data)"},
    {"GlocalFn", 2, 2, "[g, flag, new_data] = gloc (t, y, data)"},
    {"GcommFn", 2, 2, "[flag, new_data] = gcom (t, y, data)"},
    {"MonitorFn", 5, 3, "new_data = fun (call, t, y, yQ, yS, data)"},
    {"FB", 3, 3, "[yBd, flag, new_data] = fB (t, y, yB, data)"},
    {"JacobianFnB", 4, 3, "[JB, flag, new_data] = fun (t, y, yB, fyB, data)"},
    {"FQB", 3, 3, "[yQBd, flag, new_data] = fQB (t, y, yB, data)"},
    {"FBS", 4, 4, "[yBd, flag, new_data] = fB (t, y, yS, yB, data)"},
    {"FQBS", 4, 4, "[yQBd, flag, new_data] = fQB (t, y, yS, yB, data)"},
    {"MonitorFnB", 5, 3, "new_data = fun (call, idxB, t, yB, yQB, data)"},
    {"JacTimesVecB", 5, 5, "[JvB, flag, new_data] = jtvB (t, y, yB, fyB, vB, data)"},
    {"PrecSetupFnB", 6, 6, "[jcur, flag, new_data] = psetB (t, y, yB, fyB, jok, gamma, data)"},
    {"PrecSolveFnB", 5, 5, "[zB, flag, new_data] = psolB (t, y, yB, fyB, rB, data)"},
    {"GlocalFnB", 3, 3, "[gB, flag, new_data] = glocB (t, y, yB, data)"},
    {"GcommFnB", 3, 3, "[flag, new_data] = gcomB (t, y, yB, data)"},
};
constexpr int N_CONVENTIONS = sizeof CONVENTIONS / sizeof CONVENTIONS[0];

const hxgConvention *findConvention(const char *key) {
  for (const hxgConvention &c : CONVENTIONS)
    if (std::strcmp(c.key, key) == 0) return &c;
  return nullptr;
}

/* Calls the built-in function of that name with arg; false where it
 * raises an error. Found among the built-ins alone: a lookup by name would
 * first search the load path for functions and classes of the name. */
bool callBuiltin(const char *builtin, const octave_value &arg, octave_value_list *r) {
  octave::interpreter *interp = octave::interpreter::the_interpreter();
  if (interp == nullptr) return false;
  octave_value fcn = interp->get_symbol_table().find_built_in_function(builtin);
  if (!fcn.is_function()) return false;
  try {
    *r = octave::feval(fcn.function_value(), octave_value_list(arg), 1);
    return true;
  } catch (const octave::execution_exception &) {
    hxgRecoverInterpreter();
    return false;
  }
}

/* The first answer of a built-in asked about arg, as a double; fails
 * (false) where the built-in raises an error, as nargin does for
 * built-in functions. */
bool askBuiltin(const char *builtin, const octave_value &arg, double *answer) {
  octave_value_list r;
  if (!callBuiltin(builtin, arg, &r) || r.length() < 1 || !r(0).is_real_scalar()) return false;
  *answer = r(0).double_value();
  return true;
}

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/* For the text of an anonymous function that only calls a named
 * function, @(params) name (...), its parameters and the name. */
bool splitWrapper(const std::string &s, std::string *params, std::string *name) {
  if (s.compare(0, 2, "@(") != 0) return false;
  size_t close = s.find(')', 2);
  if (close == std::string::npos) return false;
  *params = s.substr(2, close - 2);
  size_t i = close + 1;
  while (i < s.size() && isBlank(s[i])) i++;
  if (i >= s.size() || !((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z')))
    return false;
  size_t j = i;
  while (j < s.size() && isWordChar(s[j])) j++;
  *name = s.substr(i, j - i);
  while (j < s.size() && isBlank(s[j])) j++;
  return j + 1 < s.size() && s[j] == '(' && s.back() == ')';
}

bool isParameter(const std::string &params, const std::string &name) {
  size_t i = 0;
  while (i < params.size()) {
    while (i < params.size() && !isWordChar(params[i])) i++;
    size_t j = i;
    while (j < params.size() && isWordChar(params[j])) j++;
    if (j > i && params.compare(i, j - i, name) == 0 && j - i == name.size()) return true;
    i = j;
  }
  return false;
}

/* A function file on the load path or a command-line function, the only
 * functions whose outputs are counted; other files of that name give no
 * count either. Asked of the symbol table: exist would search every
 * folder of the path for a file of the name, which costs more than a
 * whole set-up. */
bool isUserFunction(const std::string &name) {
  octave::interpreter *interp = octave::interpreter::the_interpreter();
  if (interp == nullptr) return false;
  octave::symbol_table &symtab = interp->get_symbol_table();
  octave_value fcn = symtab.find_cmdline_function(name);
  if (!fcn.is_defined()) fcn = symtab.find_user_function(name);
  return fcn.is_defined() && fcn.is_user_function();
}

/* The outputs of an anonymous function that wraps a named function: those
 * the named one declares (at most 3), else fallback. */
double wrappedOutputs(const octave_value &fh, int fallback) {
  octave_value_list text;
  std::string params, name;
  if (!callBuiltin("func2str", fh, &text) || text.length() < 1 || !text(0).is_string() ||
      !splitWrapper(text(0).string_value(), &params, &name) || isParameter(params, name))
    return fallback;
  if (!isUserFunction(name)) return fallback;
  double declared = 0;
  if (!askBuiltin("nargout", octave_value(name), &declared) || !(declared > 0)) return fallback;
  return declared < 3 ? declared : 3;
}

/* The convention of what given to who. */
std::string conventionKey(const char *who, const char *what, bool krylov) {
  std::string key = what;
  if (krylov && key == "JacobianFn") key = "JacTimesVec";
  const bool backward = std::strcmp(who, "HalyxInitB") == 0 || std::strcmp(who, "HalyxReInitB") == 0;
  /* Backward functions also get yB (and a backward monitor idxB). */
  static const char *const WITH_B[] = {"JacobianFn", "JacTimesVec", "PrecSetupFn", "PrecSolveFn",
                                       "GlocalFn",   "GcommFn",     "MonitorFn"};
  if (backward)
    for (const char *name : WITH_B)
      if (key == name) return key + "B";
  return key;
}

/* The inputs fh takes: -1 for all that its convention passes; false when
 * it takes too few. */
bool inputsTaken(const octave_value &fh, const char *key, double *nin) {
  *nin = -1;
  const hxgConvention *c = findConvention(key);
  double declared = -1;
  if (c == nullptr || !askBuiltin("nargin", fh, &declared) || declared < 0 ||
      declared > c->passed)
    return true;
  if (declared < c->needed) return false;
  *nin = declared;
  return true;
}

}  // namespace

void *hxgConventionTable(void) {
  mxArray *t = mxCreateCellMatrix(N_CONVENTIONS, 4);
  for (int k = 0; k < N_CONVENTIONS; k++) {
    const hxgConvention &c = CONVENTIONS[k];
    mxSetCell(t, k, mxCreateString(c.key));
    mxSetCell(t, k + N_CONVENTIONS, mxCreateDoubleScalar(c.passed));
    mxSetCell(t, k + 2 * N_CONVENTIONS, mxCreateDoubleScalar(c.needed));
    mxSetCell(t, k + 3 * N_CONVENTIONS, mxCreateString(c.signature));
  }
  return t;
}

bool hxgCallableOf(const octave_value &fun, const char *who, const char *what, int fallback,
                   bool krylov, octave_value *out) {
  bool handle = fun.is_function_handle();
  if (fun.isempty() && !handle) {
    *out = Matrix();
    return true;
  }
  if (!handle) return false;
  double nout = -1;
  if (!askBuiltin("nargout", fun, &nout) || nout < 0) nout = wrappedOutputs(fun, fallback);
  double nin = -1;
  if (!inputsTaken(fun, conventionKey(who, what, krylov).c_str(), &nin)) return false;
  Cell c(1, 3);
  c(0) = fun;
  c(1) = octave_value(nout);
  c(2) = octave_value(nin);
  *out = octave_value(c);
  return true;
}
