## -*- texinfo -*-
## @deftypefn  {} {@var{fsaopts} =} HalyxSetFSAOptions ()
## @deftypefnx {} {@var{fsaopts} =} HalyxSetFSAOptions (@var{name}, @var{value}, @dots{})
## @deftypefnx {} {@var{fsaopts} =} HalyxSetFSAOptions (@var{old}, @var{name}, @var{value}, @dots{})
## @deftypefnx {} {} HalyxSetFSAOptions ()
## Create or change the option structure of the forward sensitivities of a HALYXS problem.
##
## The structure holds every sensitivity option; options that are not set
## are empty and take their defaults.  Names are matched without regard to
## case.  With @var{old}, a structure of options (all or some of the
## fields), its values are kept unless changed.  Called with no input and
## no output, the function lists the options with their defaults.  Values
## are checked when the structure is used by @code{HalyxSensInit} or
## @code{HalyxSensReInit}.
##
## @table @asis
## @item "method"
## How the sensitivities are corrected in each step: "Staggered" (default:
## after the state has converged) or "Simultaneous" (together with the
## state).
## @item "ParamField"
## The name of the field of the user data ("UserData" of
## @code{HalyxSetOptions}) that holds the parameter vector p.  Required
## when the sensitivity right-hand sides are formed by difference
## quotients (@code{HalyxSensInit} without @var{fS}): the module perturbs
## the elements of that field, and the right-hand side must read its
## parameters from it.
## @item "ParamList"
## Which parameters the Ns sensitivities are taken for: Ns indices into p,
## from 1 (default: 1 to Ns).
## @item "ParamScales"
## Ns scales of the parameters, nonzero, typically their magnitudes
## (default: all 1); they size the perturbations of the difference
## quotients and, with estimated tolerances, the error weights.
## @item "DQtype", "DQparam"
## Difference quotients "Centered" (default) or "Forward"; "DQparam" (default
## 0) chooses between perturbing state and parameter together (0, or a
## ratio of their increments up to "DQparam") and separately.
## @item "ErrControl"
## @code{true} (default) makes the sensitivities take part in the local
## error test and the choice of step size and order.
## @item "RelTol", "AbsTol"
## Tolerances of the sensitivities: a relative tolerance and either one
## absolute tolerance per sensitivity (a 1-by-Ns row) or one per component
## and sensitivity (an N-by-Ns matrix).  Without "RelTol" they are
## estimated from the state's tolerances and "ParamScales", and "AbsTol"
## is not read.
## @end table
##
## Example: dy/dk of y' = -k y, by difference quotients on the field "k".
## @example
## HalyxInit (@@(t, y, d) -d.k * y, "BDF", "Newton", 0, 1,
##            HalyxSetOptions ("UserData", struct ("k", 2), "RelTol", 1e-8, "AbsTol", 1e-10));
## fsaopts = HalyxSetFSAOptions ("ParamField", "k", "ParamScales", 2);
## HalyxSensInit (1, [], 0, fsaopts);
## [status, t, y, yS] = Halyx (1);   # yS is close to -t * exp (-2 * t)
## HalyxFree ();
## @end example
## @seealso{HalyxSensInit, HalyxSensReInit, HalyxSetOptions}
## @end deftypefn
function fsaopts = HalyxSetFSAOptions (varargin)
  rows = hxg_option_table ("sensitivity");
  if (nargin == 0 && nargout == 0)
    hxg_list_options ("HALYXS sensitivity options:", rows);
    return;
  endif
  fsaopts = hxg_set_options ("HalyxSetFSAOptions", {"sensitivity"}, varargin{:});
endfunction

%!test
%! ## The example: dy/dk = -t exp (-k t).
%! HalyxInit (@(t, y, d) -d.k * y, "BDF", "Newton", 0, 1,
%!            HalyxSetOptions ("UserData", struct ("k", 2), "RelTol", 1e-8, "AbsTol", 1e-10));
%! HalyxSensInit (1, [], 0, HalyxSetFSAOptions ("ParamField", "k", "ParamScales", 2));
%! [status, t, y, yS] = Halyx (1);
%! HalyxFree ();
%! assert (status, 0);
%! assert (yS, -exp (-2), 1e-6);

%!test
%! ## Every option is a field, empty when not set; old values are kept.
%! o = HalyxSetFSAOptions ("dqtype", "Forward");
%! assert (fieldnames (o)', {"method", "ParamField", "ParamList", "ParamScales", "DQtype", ...
%!                           "DQparam", "ErrControl", "RelTol", "AbsTol"});
%! o = HalyxSetFSAOptions (o, "ParamList", [2 3]);
%! assert ({o.DQtype, o.ParamList, o.method}, {"Forward", [2 3], []});

%!error <unknown option 'Foo'; valid options are:\n  method, ParamField, ParamList, ParamScales, DQtype, DQparam, ErrControl, RelTol, AbsTol> HalyxSetFSAOptions ("Foo", 1)
