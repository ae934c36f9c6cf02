## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxQuadInit (@var{fQ}, @var{yQ0})
## @deftypefnx {} {@var{status} =} HalyxQuadInit (@var{fQ}, @var{yQ0}, @var{qopts})
## Add quadrature variables, integrals of a function of the solution, to the current HALYXS problem.
##
## The quadratures q(t) = yQ0 + integral from t0 to t of fQ(s, y(s)) ds
## are integrated together with the state; @code{Halyx} then returns them
## as its fourth output.  Call it after @code{HalyxInit} or
## @code{HalyxReInit} and before the first @code{Halyx}; quadratures set up
## before are replaced.
##
## Inputs:
## @table @var
## @item fQ
## The integrand: a function handle or a function name, called as
## @code{yQd = fQ (t, y)}, or @code{fQ (t, y, data)} when the problem has
## user data ("UserData" of @code{HalyxSetOptions}).  It returns one value
## per quadrature and may also return a @var{flag} (0 success, positive:
## recoverable failure, negative: stop) and new user data:
## @code{[yQd, flag, new_data] = fQ (@dots{})}.
## @item yQ0
## The values of the quadratures at t0 (a vector; its length is the
## number of quadratures).
## @item qopts
## A structure from @code{HalyxSetQuadOptions}; defaults when omitted.
## @end table
##
## Output: @var{status} is 0 on success.  Errors end the call with a message
## @qcode{"Error using ==> FUNCTION@backslashchar{}nMESSAGE"}, or give
## @var{status} -1 with the problem's "ErrorMessages" @code{false}.
##
## Example: the energy integral of an oscillator, which is t.
## @example
## HalyxInit (@@(t, y) [y(2); -y(1)], "Adams", "Functional", 0, [1; 0],
##            HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## HalyxQuadInit (@@(t, y) y' * y, 0);
## [status, t, y, yQ] = Halyx ([1 2 3]);   # yQ is close to [1 2 3]
## HalyxGetStats ().QuadInfo
## HalyxFree ();
## @end example
## @seealso{HalyxSetQuadOptions, HalyxQuadReInit, Halyx, HalyxInit}
## @end deftypefn
function status = HalyxQuadInit (fQ, yQ0, qopts)
  if (nargin < 2 || nargin > 3)
    hxg_usage ("HalyxQuadInit");
  endif
  if (nargin < 3)
    qopts = [];
  endif
  fun = hxg_callable (fQ, "HalyxQuadInit", "FQ", 1);
  if (isempty (fun))
    hxg_fail ("HalyxQuadInit", "FQ must be a function handle or the name of a function");
  endif
  qopts = hxg_prepare_options (qopts, "HalyxQuadInit", @HalyxSetQuadOptions, {"quadrature"});
  yQ0 = hxg_real_vector (yQ0, "YQ0", "HalyxQuadInit");
  status = hxg_call ("HalyxQuadInit", "QuadInit", fun, yQ0, qopts);
endfunction
