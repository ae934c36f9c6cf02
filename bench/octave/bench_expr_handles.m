## -*- texinfo -*-
## @deftypefn {} {[@var{f_ty}, @var{f_yt}, @var{f_tyf}] =} bench_expr_handles (@var{expr})
## Turn one expression in @code{t} and @code{y} into function handles
## with the argument orders the solvers call: @code{@@(t, y) expr},
## @code{@@(y, t) expr} and @code{@@(t, y, fy) expr}.
##
## Octave's solvers disagree on the arguments (lsode calls f (y, t), the
## others f (t, y); a HALYXS Jacobian is called as J (t, y, fy)).
## Building every handle from the same text gives each solver the function
## in the form it calls, so no solver pays for an extra adapter call in
## the timings.
## @end deftypefn
function [f_ty, f_yt, f_tyf] = bench_expr_handles (expr)
  f_ty = str2func (["@(t, y) " expr]);
  f_yt = str2func (["@(y, t) " expr]);
  f_tyf = str2func (["@(t, y, fy) " expr]);
endfunction
