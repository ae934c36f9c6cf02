/*
 * The dispatchers that the module calls back by name: each receives the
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
 *
 * Compiled rather than interpreted: one interpreted dispatcher call costs
 * more than the user's own function; a compiled one adds about a
 * microsecond. The same object is installed under each dispatcher's name
 * (hxg_rhs.oct, hxg_root.oct, ...), and Octave takes from each file the
 * function of that name.
 */
#include <string>

#include <octave/interpreter.h>
#include <octave/oct.h>
#include <octave/parse.h>

namespace {

/* Errors of a dispatcher carry the identifier halyxs:<dispatcher>. */
std::string identifier(const char *who) { return std::string("halyxs:") + who; }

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

hxgUserFunction unpack(const char *who, const octave_value &fct, int fallback) {
  if (fct.iscell()) {
    Cell c = fct.cell_value();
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

/* Calls the user function with the first nargs arguments of args, then
 * the data when there is some; of these, as many as it takes. */
octave_value_list callUser(const hxgUserFunction &u, const octave_value_list &args, int nargs,
                           const octave_value &data, int nout) {
  bool with_data = !data.isempty();
  int count = nargs + (with_data ? 1 : 0);
  if (u.nin >= 0 && u.nin < count) count = u.nin;
  octave_value_list in(count);
  for (int k = 0; k < count; k++) in(k) = k < nargs ? args(k) : data;
  return octave::feval(u.fn, in, nout);
}

/* The common dispatcher: args holds nargs user arguments, then the user
 * function, then the user data. */
void checkInputs(const char *who, const octave_value_list &args, int nargs) {
  if (args.length() != nargs + 2)
    error_with_id(identifier(who).c_str(), "%s: called with %d inputs, %d expected", who,
                  static_cast<int>(args.length()), nargs + 2);
}

/* Calls the user function fct with the nargs arguments of user_args and
 * the data, and returns [result, flag, new_data]. */
octave_value_list callForResult(const char *who, const octave_value &fct,
                                const octave_value_list &user_args, int nargs,
                                const octave_value &data) {
  hxgUserFunction u = unpack(who, fct, 1);
  int nout = u.nout < 1 ? 1 : (u.nout > 3 ? 3 : u.nout);
  octave_value_list r = callUser(u, user_args, nargs, data, nout);

  octave_value_list out(3);
  out(0) = r.length() > 0 && r(0).is_defined() ? r(0) : octave_value(Matrix());
  if (out(0).issparse()) out(0) = out(0).full_value();
  out(1) = r.length() > 1 && r(1).is_defined() ? r(1) : octave_value(0.0);
  out(2) = r.length() > 2 && r(2).is_defined() ? r(2) : octave_value(Matrix());
  return out;
}

octave_value_list dispatch(const char *who, const octave_value_list &args, int nargs) {
  checkInputs(who, args, nargs);
  return callForResult(who, args(nargs), args, nargs, args(nargs + 1));
}

/* As dispatch for a function without a result of its own: it returns
 * [flag, new_data]. */
octave_value_list dispatchStatus(const char *who, const octave_value_list &args, int nargs) {
  checkInputs(who, args, nargs);
  hxgUserFunction u = unpack(who, args(nargs), 1);
  int nout = u.nout < 0 ? 0 : (u.nout > 2 ? 2 : u.nout);
  octave_value_list r = callUser(u, args, nargs, args(nargs + 1), nout);

  octave_value_list out(2);
  out(0) = r.length() > 0 && r(0).is_defined() ? r(0) : octave_value(0.0);
  out(1) = r.length() > 1 && r(1).is_defined() ? r(1) : octave_value(Matrix());
  return out;
}

}  // namespace

DEFUN_DLD(hxg_rhs, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{ydot}, @var{flag}, @var{new_data}] =} hxg_rhs (@var{t}, @var{y}, @var{fct}, @var{data})\n\
Call the user's right-hand side for the HALYXS module.\n\
\n\
Calls @code{@var{fct} (@var{t}, @var{y})}, or\n\
@code{@var{fct} (@var{t}, @var{y}, @var{data})} when @var{data} is not\n\
empty, and returns its outputs; @var{flag} is 0 and @var{new_data} empty\n\
when the user function does not return them.  @var{fct} is a function\n\
handle, a function name, or a cell @code{@{fun, nout@}} with the number of\n\
outputs to request.  The module calls this function; users do not.\n\
\n\
The user function returns @var{ydot} = f(t, y) (a column of the length of\n\
@var{y}), optionally a @var{flag} (0 success, positive: recoverable\n\
failure, the step is retried with a smaller step; negative: the\n\
integration stops) and new user data that replaces @var{data} for all\n\
later calls.\n\
\n\
Example of a user function with data:\n\
@example\n\
function [ydot, flag, data] = decay (t, y, data)\n\
  ydot = -data.k * y;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxInit, hxg_root, hxg_djac, hxg_bjac, hxg_monitor}\n\
@end deftypefn") {
  return dispatch("hxg_rhs", args, 2);
}

DEFUN_DLD(hxg_rhsQ, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{yQd}, @var{flag}, @var{new_data}] =} hxg_rhsQ (@var{t}, @var{y}, @var{fct}, @var{data})\n\
Call the user's quadrature integrand for the HALYXS module.\n\
\n\
The user function is called as @code{@var{yQd} = fun (@var{t}, @var{y})}\n\
(with @var{data} last when the problem has user data) and returns the\n\
integrands of the quadratures set up by @code{HalyxQuadInit}, one per\n\
quadrature; optionally a @var{flag} (0 success, positive: recoverable\n\
failure, negative: stop) and new user data.  The module calls this\n\
function; users do not.\n\
\n\
Example, the integrals of y(1) and of y(1)^2:\n\
@example\n\
fQ = @@(t, y) [y(1); y(1)^2];\n\
@end example\n\
@seealso{HalyxQuadInit, hxg_rhs}\n\
@end deftypefn") {
  return dispatch("hxg_rhsQ", args, 2);
}

DEFUN_DLD(hxg_root, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{g}, @var{flag}, @var{new_data}] =} hxg_root (@var{t}, @var{y}, @var{fct}, @var{data})\n\
Call the user's root (event) functions for the HALYXS module.\n\
\n\
The user function is called as @code{@var{g} = fun (@var{t}, @var{y})}\n\
(with @var{data} last when the problem has user data) and returns the\n\
values of the \"NumRoots\" event functions; the integration stops where\n\
one of them changes sign.  A non-zero @var{flag} stops the integration\n\
with an error.  The module calls this function; users do not.\n\
\n\
Example:\n\
@example\n\
g = @@(t, y) y(1);     # stop where y(1) crosses zero\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_rhs}\n\
@end deftypefn") {
  return dispatch("hxg_root", args, 2);
}

DEFUN_DLD(hxg_djac, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{J}, @var{flag}, @var{new_data}] =} hxg_djac (@var{t}, @var{y}, @var{fy}, @var{fct}, @var{data})\n\
Call the user's dense Jacobian for the HALYXS module.\n\
\n\
The user function is called as @code{@var{J} = fun (@var{t}, @var{y},\n\
@var{fy})} (with @var{data} last when the problem has user data), where\n\
@var{fy} = f(t, y), and returns the N-by-N matrix df/dy (full or sparse).\n\
The module calls this function; users do not.\n\
\n\
Example:\n\
@example\n\
jac = @@(t, y, fy) [-1, 0; y(2), -2*y(1)];\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_bjac, hxg_rhs}\n\
@end deftypefn") {
  return dispatch("hxg_djac", args, 3);
}

DEFUN_DLD(hxg_bjac, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{Jb}, @var{flag}, @var{new_data}] =} hxg_bjac (@var{t}, @var{y}, @var{fy}, @var{fct}, @var{data})\n\
Call the user's band Jacobian for the HALYXS module.\n\
\n\
The user function is called as @code{@var{Jb} = fun (@var{t}, @var{y},\n\
@var{fy})} (with @var{data} last when the problem has user data) and\n\
returns the band of df/dy as a (mu+ml+1)-by-N matrix, mu and ml being\n\
\"UpperBwidth\" and \"LowerBwidth\": column j holds rows j-mu to j+ml of\n\
column j of the Jacobian, so that @code{@var{Jb}(mu+1+i-j, j)} is\n\
J(i, j).  Entries that fall outside the matrix are ignored.  The module\n\
calls this function; users do not.\n\
\n\
Example, for J = tridiag (1, -2, 1) with mu = ml = 1:\n\
@example\n\
bjac = @@(t, y, fy) repmat ([1; -2; 1], 1, numel (y));\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_djac, hxg_rhs}\n\
@end deftypefn") {
  return dispatch("hxg_bjac", args, 3);
}

DEFUN_DLD(hxg_gloc, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{g}, @var{flag}, @var{new_data}] =} hxg_gloc (@var{t}, @var{y}, @var{fct}, @var{data})\n\
Call the user's local function of the band-block-diagonal preconditioner\n\
for the HALYXS module.\n\
\n\
The \"GlocalFn\" is called as @code{@var{g} = fun (@var{t}, @var{y})} (with\n\
@var{data} last when the problem has user data) and returns an\n\
approximation g(t, y) of the right-hand side whose Jacobian the\n\
preconditioner approximates by difference quotients; often the\n\
right-hand side itself, or its cheaper local part.  The module calls this\n\
function; users do not.\n\
\n\
Example, the reaction terms alone of a reaction-diffusion system:\n\
@example\n\
gloc = @@(t, y) reactions (y);\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_gcom, hxg_psol}\n\
@end deftypefn") {
  return dispatch("hxg_gloc", args, 2);
}

DEFUN_DLD(hxg_gcom, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{flag}, @var{new_data}] =} hxg_gcom (@var{t}, @var{y}, @var{fct}, @var{data})\n\
Call the user's communication function of the band-block-diagonal\n\
preconditioner for the HALYXS module.\n\
\n\
The \"GcommFn\" is called as @code{@var{flag} = fun (@var{t}, @var{y})}\n\
(with @var{data} last when the problem has user data) once before the\n\
calls of the \"GlocalFn\" of each preconditioner update, with the\n\
unperturbed @var{y}; it prepares in the user data what the local function\n\
needs.  It returns only a @var{flag} (0 success, positive: recoverable\n\
failure, negative: stop) and optionally new user data.  The module calls\n\
this function; users do not.\n\
\n\
Example, saving y for the local function:\n\
@example\n\
function [flag, data] = gcom (t, y, data)\n\
  data.ysaved = y;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_gloc}\n\
@end deftypefn") {
  return dispatchStatus("hxg_gcom", args, 2);
}

DEFUN_DLD(hxg_monitor, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {@var{new_data} =} hxg_monitor (@var{call}, @var{t}, @var{y}, @var{yQ}, @var{Ns}, @var{yS}, @var{fct}, @var{data})\n\
Call the user's monitor function for the HALYXS module.\n\
\n\
The user function is called as @code{fun (@var{call}, @var{t}, @var{y},\n\
@var{yQ}, @var{yS})}, with \"MonitorData\" last when it was given, after\n\
every internal step (@var{call} 1, with the step's time and state), once\n\
at initialization (@var{call} 0, time t0) and once at the end of\n\
monitoring (@var{call} 2); for codes 0 and 2 the arrays hold zeros.\n\
@var{yS} has one column per sensitivity.  If the function returns a\n\
non-empty value, it replaces the monitor data.  The module calls this\n\
function; users do not.\n\
\n\
Example:\n\
@example\n\
function data = mon (call, t, y, yQ, yS, data)\n\
  if (call == 1)\n\
    data.t(end+1) = t;\n\
  endif\n\
endfunction\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_rhs}\n\
@end deftypefn") {
  const char *who = "hxg_monitor";
  if (args.length() != 8)
    error_with_id(identifier(who).c_str(), "%s: called with %d inputs, 8 expected", who,
                  static_cast<int>(args.length()));
  hxgUserFunction u = unpack(who, args(6), 0);
  int nout = u.nout < 1 ? 0 : 1;

  octave_value_list user_args(5);
  user_args(0) = args(0);
  user_args(1) = args(1);
  user_args(2) = args(2);
  user_args(3) = args(3);
  octave_value ys = args(5);
  int ns = args(4).int_value();
  if (ns > 0) ys = ys.reshape(dim_vector(ys.numel() / ns, ns));
  user_args(4) = ys;

  octave_value_list r = callUser(u, user_args, 5, args(7), nout);
  /* Called for no output, a function still hands back its first one;
   * that is no data. */
  bool data = nout > 0 && r.length() > 0 && r(0).is_defined();
  return ovl(data ? r(0) : octave_value(Matrix()));
}

DEFUN_DLD(hxg_jtv, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{Jv}, @var{flag}, @var{new_data}] =} hxg_jtv (@var{t}, @var{y}, @var{fy}, @var{v}, @var{fct}, @var{data})\n\
Call the user's Jacobian-vector product for the HALYXS module.\n\
\n\
With a Krylov linear solver (\"GMRES\", \"BiCGStab\", \"TFQMR\") the\n\
\"JacobianFn\" is called as @code{@var{Jv} = fun (@var{t}, @var{y},\n\
@var{fy}, @var{v})} (with @var{data} last when the problem has user\n\
data), where @var{fy} = f(t, y), and returns the product of df/dy with\n\
the column @var{v}.  The module calls this function; users do not.\n\
\n\
Example, for f(t, y) = A * y:\n\
@example\n\
jtv = @@(t, y, fy, v) A * v;\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_pset, hxg_psol, hxg_rhs}\n\
@end deftypefn") {
  return dispatch("hxg_jtv", args, 4);
}

DEFUN_DLD(hxg_pset, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{jcur}, @var{flag}, @var{new_data}] =} hxg_pset (@var{t}, @var{y}, @var{fy}, @var{jok}, @var{gamma}, @var{fct}, @var{data})\n\
Call the user's preconditioner setup for the HALYXS module.\n\
\n\
The \"PrecSetupFn\" is called as @code{@var{jcur} = fun (@var{t}, @var{y},\n\
@var{fy}, @var{jok}, @var{gamma})} (with @var{data} last when the problem\n\
has user data) and prepares a preconditioner P for M = I - gamma J,\n\
J = df/dy.  When the logical @var{jok} is true it may reuse the Jacobian\n\
data it saved earlier; @var{jcur} is @code{true} when it evaluated them\n\
anew.  What it prepares is kept in the user data it returns (third\n\
output).  The module calls this function; users do not.\n\
\n\
Example, for f(t, y) = -2 y, the exact P kept in the user data:\n\
@example\n\
function [jcur, flag, data] = pset (t, y, fy, jok, gamma, data)\n\
  data.P = 1 + 2 * gamma;\n\
  jcur = true;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_psol, hxg_jtv}\n\
@end deftypefn") {
  return dispatch("hxg_pset", args, 5);
}

DEFUN_DLD(hxg_psol, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{z}, @var{flag}, @var{new_data}] =} hxg_psol (@var{t}, @var{y}, @var{fy}, @var{r}, @var{fct}, @var{data})\n\
Call the user's preconditioner solve for the HALYXS module.\n\
\n\
The \"PrecSolveFn\" is called as @code{@var{z} = fun (@var{t}, @var{y},\n\
@var{fy}, @var{r})} (with @var{data} last when the problem has user data)\n\
and returns the solution @var{z} of P z = r with the preconditioner that\n\
the setup prepared.  The module calls this function; users do not.\n\
\n\
Example, with the diagonal preconditioner of @code{hxg_pset}:\n\
@example\n\
function [z, flag] = psol (t, y, fy, r, data)\n\
  z = r ./ data.P;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxSetOptions, hxg_pset, hxg_jtv}\n\
@end deftypefn") {
  return dispatch("hxg_psol", args, 4);
}

DEFUN_DLD(hxg_rhsB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{yBd}, @var{flag}, @var{new_data}] =} hxg_rhsB (@var{t}, @var{y}, @var{yB}, @var{fct}, @var{data})\n\
Call the user's backward right-hand side for the HALYXS module.\n\
\n\
The function given to @code{HalyxInitB} is called as\n\
@code{@var{yBd} = fB (@var{t}, @var{y}, @var{yB})} (with @var{data} last\n\
when the backward problem has user data), where @var{y} is the forward\n\
solution at @var{t}, interpolated from the checkpointed forward pass, and\n\
returns dyB/dt; optionally a @var{flag} (0 success, positive: recoverable\n\
failure, negative: stop) and new user data.  The module calls this\n\
function; users do not.\n\
\n\
Example, the adjoint of y' = A y, for which yB' = -A' yB:\n\
@example\n\
fB = @@(t, y, yB) -A' * yB;\n\
@end example\n\
@seealso{HalyxInitB, HalyxB, hxg_djacB, hxg_bjacB}\n\
@end deftypefn") {
  return dispatch("hxg_rhsB", args, 3);
}

DEFUN_DLD(hxg_djacB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{JB}, @var{flag}, @var{new_data}] =} hxg_djacB (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{fct}, @var{data})\n\
Call the user's dense backward Jacobian for the HALYXS module.\n\
\n\
The \"JacobianFn\" of a backward problem is called as\n\
@code{@var{JB} = fun (@var{t}, @var{y}, @var{yB}, @var{fyB})} (with\n\
@var{data} last when the problem has user data), where @var{fyB} =\n\
fB(t, y, yB), and returns the nB-by-nB matrix dfB/dyB.  The module calls\n\
this function; users do not.\n\
\n\
Example, for fB = -A' yB:\n\
@example\n\
jacB = @@(t, y, yB, fyB) -A';\n\
@end example\n\
@seealso{HalyxInitB, hxg_rhsB, hxg_bjacB}\n\
@end deftypefn") {
  return dispatch("hxg_djacB", args, 4);
}

DEFUN_DLD(hxg_bjacB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{JBb}, @var{flag}, @var{new_data}] =} hxg_bjacB (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{fct}, @var{data})\n\
Call the user's band backward Jacobian for the HALYXS module.\n\
\n\
The \"JacobianFn\" of a backward problem with the band solver is called\n\
as @code{@var{JBb} = fun (@var{t}, @var{y}, @var{yB}, @var{fyB})} (with\n\
@var{data} last when the problem has user data) and returns the band of\n\
dfB/dyB in the layout of @code{hxg_bjac}: a (mu+ml+1)-by-nB matrix whose\n\
element (mu+1+i-j, j) is JB(i, j).  The module calls this function; users\n\
do not.\n\
\n\
Example, for JB = tridiag (1, -2, 1) with mu = ml = 1:\n\
@example\n\
bjacB = @@(t, y, yB, fyB) repmat ([1; -2; 1], 1, numel (yB));\n\
@end example\n\
@seealso{HalyxInitB, hxg_rhsB, hxg_djacB}\n\
@end deftypefn") {
  return dispatch("hxg_bjacB", args, 4);
}

DEFUN_DLD(hxg_rhsS, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{ySd}, @var{flag}, @var{new_data}] =} hxg_rhsS (@var{t}, @var{y}, @var{yd}, @var{Ns}, @var{yS}, @var{fct}, @var{data})\n\
Call the user's sensitivity right-hand side for the HALYXS module.\n\
\n\
The function given to @code{HalyxSensInit} is called as\n\
@code{@var{ySd} = fS (@var{t}, @var{y}, @var{yd}, @var{yS})} (with\n\
@var{data} last when the problem has user data), where @var{yd} =\n\
f(t, y) and @var{yS} is the N-by-Ns matrix of the sensitivities dy/dp,\n\
one column per parameter (the module passes them as one column, which is\n\
reshaped here).  It returns the N-by-Ns matrix of their derivatives,\n\
df/dy * yS + df/dp; optionally a @var{flag} (0 success, positive:\n\
recoverable failure, negative: stop) and new user data.  The module calls\n\
this function; users do not.\n\
\n\
Example, for f(t, y) = -p y with one parameter p held in the user data:\n\
@example\n\
fS = @@(t, y, yd, yS, data) -data.p * yS - y;\n\
@end example\n\
@seealso{HalyxSensInit, hxg_rhs}\n\
@end deftypefn") {
  const char *who = "hxg_rhsS";
  checkInputs(who, args, 5);
  octave_value_list user_args(4);
  user_args(0) = args(0);
  user_args(1) = args(1);
  user_args(2) = args(2);
  int ns = args(3).int_value();
  octave_value ys = args(4);
  if (ns > 0) ys = ys.reshape(dim_vector(ys.numel() / ns, ns));
  user_args(3) = ys;
  return callForResult(who, args(5), user_args, 4, args(6));
}
