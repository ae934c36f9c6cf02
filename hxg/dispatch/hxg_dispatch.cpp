/*
 * The dispatchers that the module calls back by name, with their help
 * texts: each receives the arguments of a user function, the user
 * function itself and the user data, calls the function and returns
 * [result, flag, new_data]. What each does is in hxg_dispatchers.cpp,
 * which the module also runs in process when Octave finds these very
 * functions under their names.
 *
 * Compiled rather than interpreted: one interpreted dispatcher call costs
 * more than the user's own function; a compiled one adds about a
 * microsecond. The same object is installed under each dispatcher's name
 * (hxg_rhs.oct, hxg_root.oct, ...), and Octave takes from each file the
 * function of that name.
 */
#include <octave/oct.h>

#include "hxg_dispatchers.h"

namespace {

octave_value_list run(const char *name, const octave_value_list &args) {
  hxgDispatchLists lists;
  hxgDispatcherRun(hxgDispatcherNamed(name), args, lists);
  return lists.out;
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
  return run("hxg_rhs", args);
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
  return run("hxg_rhsQ", args);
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
  return run("hxg_root", args);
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
  return run("hxg_djac", args);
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
  return run("hxg_bjac", args);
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
  return run("hxg_gloc", args);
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
  return run("hxg_gcom", args);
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
  return run("hxg_monitor", args);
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
  return run("hxg_jtv", args);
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
  return run("hxg_pset", args);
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
  return run("hxg_psol", args);
}

DEFUN_DLD(hxg_jtvB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{JvB}, @var{flag}, @var{new_data}] =} hxg_jtvB (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{vB}, @var{fct}, @var{data})\n\
Call the user's backward Jacobian-vector product for the HALYXS module.\n\
\n\
With a Krylov linear solver the \"JacobianFn\" of a backward problem is\n\
called as @code{@var{JvB} = fun (@var{t}, @var{y}, @var{yB}, @var{fyB},\n\
@var{vB})} (with @var{data} last when the problem has user data), where\n\
@var{y} is the interpolated forward solution and @var{fyB} =\n\
fB(t, y, yB), and returns the product of dfB/dyB with the column\n\
@var{vB}.  The module calls this function; users do not.\n\
\n\
Example, for fB = -A' yB:\n\
@example\n\
jtvB = @@(t, y, yB, fyB, vB) -A' * vB;\n\
@end example\n\
@seealso{HalyxInitB, hxg_psetB, hxg_psolB, hxg_jtv}\n\
@end deftypefn") {
  return run("hxg_jtvB", args);
}

DEFUN_DLD(hxg_psetB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{jcur}, @var{flag}, @var{new_data}] =} hxg_psetB (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{jok}, @var{gamma}, @var{fct}, @var{data})\n\
Call the user's backward preconditioner setup for the HALYXS module.\n\
\n\
The \"PrecSetupFn\" of a backward problem is called as\n\
@code{@var{jcur} = fun (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{jok},\n\
@var{gamma})} (with @var{data} last when the problem has user data), with\n\
@var{y} the interpolated forward solution, and prepares a preconditioner\n\
for I - gamma dfB/dyB as @code{hxg_pset} does for a forward problem.  The\n\
module calls this function; users do not.\n\
\n\
Example, for fB = -A' yB with a diagonal preconditioner:\n\
@example\n\
function [jcur, flag, data] = psetB (t, y, yB, fyB, jok, gamma, data)\n\
  data.P = 1 + gamma * diag (A);\n\
  jcur = true;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxInitB, hxg_psolB, hxg_pset}\n\
@end deftypefn") {
  return run("hxg_psetB", args);
}

DEFUN_DLD(hxg_psolB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{zB}, @var{flag}, @var{new_data}] =} hxg_psolB (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{rB}, @var{fct}, @var{data})\n\
Call the user's backward preconditioner solve for the HALYXS module.\n\
\n\
The \"PrecSolveFn\" of a backward problem is called as\n\
@code{@var{zB} = fun (@var{t}, @var{y}, @var{yB}, @var{fyB}, @var{rB})}\n\
(with @var{data} last when the problem has user data) and returns the\n\
solution of P zB = rB with the preconditioner that the setup prepared.\n\
The module calls this function; users do not.\n\
\n\
Example, with the diagonal preconditioner of @code{hxg_psetB}:\n\
@example\n\
psolB = @@(t, y, yB, fyB, rB, data) rB ./ data.P;\n\
@end example\n\
@seealso{HalyxInitB, hxg_psetB, hxg_psol}\n\
@end deftypefn") {
  return run("hxg_psolB", args);
}

DEFUN_DLD(hxg_glocB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{gB}, @var{flag}, @var{new_data}] =} hxg_glocB (@var{t}, @var{y}, @var{yB}, @var{fct}, @var{data})\n\
Call the user's backward local function of the band-block-diagonal\n\
preconditioner for the HALYXS module.\n\
\n\
The \"GlocalFn\" of a backward problem is called as\n\
@code{@var{gB} = fun (@var{t}, @var{y}, @var{yB})} (with @var{data} last\n\
when the problem has user data), with @var{y} the interpolated forward\n\
solution, and returns an approximation of fB(t, y, yB), often fB itself.\n\
The module calls this function; users do not.\n\
\n\
Example, for fB = -A' yB:\n\
@example\n\
glocB = @@(t, y, yB) -A' * yB;\n\
@end example\n\
@seealso{HalyxInitB, hxg_gcomB, hxg_gloc}\n\
@end deftypefn") {
  return run("hxg_glocB", args);
}

DEFUN_DLD(hxg_gcomB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {[@var{flag}, @var{new_data}] =} hxg_gcomB (@var{t}, @var{y}, @var{yB}, @var{fct}, @var{data})\n\
Call the user's backward communication function of the\n\
band-block-diagonal preconditioner for the HALYXS module.\n\
\n\
The \"GcommFn\" of a backward problem is called as\n\
@code{@var{flag} = fun (@var{t}, @var{y}, @var{yB})} (with @var{data}\n\
last when the problem has user data) once before the calls of its\n\
\"GlocalFn\" at each preconditioner update; it returns only a @var{flag}\n\
and optionally new user data.  The module calls this function; users do\n\
not.\n\
\n\
Example:\n\
@example\n\
function [flag, data] = gcomB (t, y, yB, data)\n\
  data.yBsaved = yB;\n\
  flag = 0;\n\
endfunction\n\
@end example\n\
@seealso{HalyxInitB, hxg_glocB, hxg_gcom}\n\
@end deftypefn") {
  return run("hxg_gcomB", args);
}

DEFUN_DLD(hxg_rhsB, args, ,
          "-*- texinfo -*-\n\
@deftypefn  {} {[@var{yBd}, @var{flag}, @var{new_data}] =} hxg_rhsB (0, @var{t}, @var{y}, @var{yB}, @var{fct}, @var{data})\n\
@deftypefnx {} {[@var{yBd}, @var{flag}, @var{new_data}] =} hxg_rhsB (1, @var{t}, @var{y}, @var{Ns}, @var{yS}, @var{yB}, @var{fct}, @var{data})\n\
Call the user's backward right-hand side for the HALYXS module.\n\
\n\
The function given to @code{HalyxInitB} is called as\n\
@code{@var{yBd} = fB (@var{t}, @var{y}, @var{yB})} (with @var{data} last\n\
when the backward problem has user data), where @var{y} is the forward\n\
solution at @var{t}, interpolated from the checkpointed forward pass, and\n\
returns dyB/dt; optionally a @var{flag} (0 success, positive: recoverable\n\
failure, negative: stop) and new user data.  With a leading 1 (option\n\
\"SensDependent\") it is called as @code{fB (@var{t}, @var{y}, @var{yS},\n\
@var{yB})}, @var{yS} being the N-by-Ns forward sensitivities.  The module\n\
calls this function; users do not.\n\
\n\
Example, the adjoint of y' = A y, for which yB' = -A' yB:\n\
@example\n\
fB = @@(t, y, yB) -A' * yB;\n\
@end example\n\
@seealso{HalyxInitB, HalyxB, hxg_rhsQB, hxg_djacB, hxg_bjacB}\n\
@end deftypefn") {
  return run("hxg_rhsB", args);
}

DEFUN_DLD(hxg_rhsQB, args, ,
          "-*- texinfo -*-\n\
@deftypefn  {} {[@var{yQBd}, @var{flag}, @var{new_data}] =} hxg_rhsQB (0, @var{t}, @var{y}, @var{yB}, @var{fct}, @var{data})\n\
@deftypefnx {} {[@var{yQBd}, @var{flag}, @var{new_data}] =} hxg_rhsQB (1, @var{t}, @var{y}, @var{Ns}, @var{yS}, @var{yB}, @var{fct}, @var{data})\n\
Call the user's backward quadrature integrand for the HALYXS module.\n\
\n\
The function given to @code{HalyxQuadInitB} is called as\n\
@code{@var{yQBd} = fQB (@var{t}, @var{y}, @var{yB})} (with @var{data}\n\
last when the backward problem has user data), @var{y} being the\n\
interpolated forward solution, and returns one value per backward\n\
quadrature; optionally a @var{flag} and new user data.  With a leading 1\n\
(\"SensDependent\") it gets the N-by-Ns forward sensitivities @var{yS}\n\
before @var{yB}.  The module calls this function; users do not.\n\
\n\
Example: for y' = -p y the integrand -yB' * df/dp, whose integral from\n\
tB0 down to t0 is the gradient with respect to p:\n\
@example\n\
fQB = @@(t, y, yB) yB' * y;\n\
@end example\n\
@seealso{HalyxQuadInitB, HalyxB, hxg_rhsB}\n\
@end deftypefn") {
  return run("hxg_rhsQB", args);
}

DEFUN_DLD(hxg_monitorB, args, ,
          "-*- texinfo -*-\n\
@deftypefn {} {@var{new_data} =} hxg_monitorB (@var{call}, @var{idxB}, @var{t}, @var{yB}, @var{yQB}, @var{fct}, @var{data})\n\
Call the user's monitor function of a backward problem for the HALYXS module.\n\
\n\
The \"MonitorFn\" given to @code{HalyxInitB} is called as\n\
@code{fun (@var{call}, @var{idxB}, @var{t}, @var{yB}, @var{yQB})}, with\n\
\"MonitorData\" last when it was given: after every internal backward\n\
step (@var{call} 1, with the step's time, state and quadratures), once\n\
at initialization (@var{call} 0, time tB0) and once at the end of\n\
monitoring (@var{call} 2); for codes 0 and 2 the arrays hold zeros.\n\
If the function returns a non-empty value, it replaces the monitor\n\
data.  The module calls this function; users do not.\n\
\n\
Example:\n\
@example\n\
function data = monB (call, idxB, t, yB, yQB, data)\n\
  if (call == 1)\n\
    data.t(end+1) = t;\n\
  endif\n\
endfunction\n\
@end example\n\
@seealso{HalyxInitB, hxg_monitor}\n\
@end deftypefn") {
  return run("hxg_monitorB", args);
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
  return run("hxg_djacB", args);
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
  return run("hxg_bjacB", args);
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
  return run("hxg_rhsS", args);
}
