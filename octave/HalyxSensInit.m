## -*- texinfo -*-
## @deftypefn  {} {@var{status} =} HalyxSensInit (@var{Ns}, @var{fS}, @var{yS0})
## @deftypefnx {} {@var{status} =} HalyxSensInit (@var{Ns}, @var{fS}, @var{yS0}, @var{fsaopts})
## Add forward sensitivities, the derivatives dy/dp of the solution with respect to parameters, to the current HALYXS problem.
##
## The Ns sensitivities s_i = dy/dp_i obey s_i' = df/dy s_i + df/dp_i and
## are integrated together with the state; @code{Halyx} then returns them
## as its last output, an N-by-Ns-by-Ntout array.  Call it after
## @code{HalyxInit} and before the first @code{Halyx}.
##
## Inputs:
## @table @var
## @item Ns
## The number of sensitivities (a positive integer).
## @item fS
## The sensitivity right-hand side, a function handle or a function name
## called as @code{ySd = fS (t, y, yd, yS)}, or @code{fS (t, y, yd, yS,
## data)} when the problem has user data, with @var{yd} = f(t, y) and
## @var{yS} the N-by-Ns matrix of the sensitivities; it returns the N-by-Ns
## matrix df/dy * yS + df/dp and may also return a @var{flag} (0 success,
## positive: recoverable failure, negative: stop) and new user data:
## @code{[ySd, flag, new_data] = fS (@dots{})}.  Empty (@code{[]}): the
## module forms them by difference quotients of the right-hand side, which
## then must read its parameters from the field "ParamField" of the user
## data (see @code{HalyxSetFSAOptions}).
## @item yS0
## The sensitivities at t0, an N-by-Ns matrix (zeros when y0 does not
## depend on the parameters).
## @item fsaopts
## A structure from @code{HalyxSetFSAOptions}; defaults when omitted.
## @end table
##
## Output: @var{status} is 0 on success.  Errors end the call with a message
## @qcode{"Error using ==> FUNCTION@backslashchar{}nMESSAGE"}, or give
## @var{status} -1 with the problem's "ErrorMessages" @code{false}.
##
## Example: y' = -p y, whose sensitivity dy/dp = -t y(0) exp (-p t), with
## its own sensitivity function.
## @example
## HalyxInit (@@(t, y) -0.5 * y, "BDF", "Newton", 0, 2,
##            HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
## HalyxSensInit (1, @@(t, y, yd, yS) -0.5 * yS - y, 0);
## [status, t, y, yS] = Halyx ([1 2]);   # yS close to -2 * t .* exp (-t / 2)
## HalyxGetStats ().FSAInfo
## HalyxFree ();
## @end example
## @seealso{HalyxSetFSAOptions, HalyxSensReInit, HalyxSensToggleOff, Halyx}
## @end deftypefn
function status = HalyxSensInit (Ns, fS, yS0, fsaopts)
  if (nargin < 3 || nargin > 4)
    hxg_usage ("HalyxSensInit");
  endif
  if (nargin < 4)
    fsaopts = [];
  endif
  if (! isreal (Ns) || ! isscalar (Ns) || ! isnumeric (Ns) || Ns != fix (Ns) || Ns < 1)
    hxg_fail ("HalyxSensInit", "NS must be a positive integer");
  endif
  fun = hxg_callable (fS, "HalyxSensInit", "FS", 1);
  fsaopts = hxg_prepare_options (fsaopts, "HalyxSensInit", @HalyxSetFSAOptions, {"sensitivity"});
  yS0 = hxg_sens_values (yS0, "HalyxSensInit");
  status = hxg_call ("HalyxSensInit", "SensInit", double (Ns), fun, yS0, fsaopts);
endfunction

%!test
%! ## The example.
%! HalyxInit (@(t, y) -0.5 * y, "BDF", "Newton", 0, 2,
%!            HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
%! HalyxSensInit (1, @(t, y, yd, yS) -0.5 * yS - y, 0);
%! [status, t, y, yS] = Halyx ([1 2]);
%! st = HalyxGetStats ();
%! HalyxFree ();
%! assert (status, 0);
%! assert (size (yS), [1 1 2]);
%! assert (yS(:)', -2 * t .* exp (-t / 2), 1e-6);
%! assert (st.FSAInfo.nfSe > 0);

%!error <NS must be a positive integer> HalyxSensInit (0, [], 0)
%!error <FS must be a function handle or the name of a function> HalyxSensInit (1, 3, 0)
