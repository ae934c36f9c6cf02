## -*- texinfo -*-
## @deftypefn  {} {@var{qopts} =} HalyxSetQuadOptions ()
## @deftypefnx {} {@var{qopts} =} HalyxSetQuadOptions (@var{name}, @var{value}, @dots{})
## @deftypefnx {} {@var{qopts} =} HalyxSetQuadOptions (@var{old}, @var{name}, @var{value}, @dots{})
## @deftypefnx {} {} HalyxSetQuadOptions ()
## Create or change the option structure of the quadratures of a HALYXS problem.
##
## The structure holds every quadrature option; options that are not set
## are empty and take their defaults.  Names are matched without regard to
## case.  With @var{old}, a structure of options (all or some of the
## fields), its values are kept unless changed.  Called with no input and
## no output, the function lists the options with their defaults.  Values
## are checked when the structure is used by @code{HalyxQuadInit} or
## @code{HalyxQuadReInit}.
##
## @table @asis
## @item "ErrControl"
## @code{true} makes the quadratures take part in the local error test and
## in the choice of step size and order (default @code{false}: they are
## integrated with the steps the state needs, without control of their
## accuracy).
## @item "RelTol", "AbsTol"
## Under error control: relative tolerance (default 1e-4); absolute
## tolerance, a scalar or a vector with one value per quadrature (default
## 1e-6).  Without error control they are not read.
## @item "SensDependent"
## Reserved for backward problems.
## @end table
##
## Example:
## @example
## qopts = HalyxSetQuadOptions ("ErrControl", true, "RelTol", 1e-8, "AbsTol", 1e-10);
## HalyxInit (@@(t, y) -y, "Adams", "Functional", 0, 1);
## HalyxQuadInit (@@(t, y) y, 0, qopts);
## [status, t, y, yQ] = Halyx (2);   # yQ is close to 1 - exp (-2)
## HalyxFree ();
## @end example
## @seealso{HalyxQuadInit, HalyxQuadReInit, HalyxSetOptions}
## @end deftypefn
function qopts = HalyxSetQuadOptions (varargin)
  rows = hxg_option_table ("quadrature");
  if (nargin == 0 && nargout == 0)
    hxg_list_options ("HALYXS quadrature options:", rows);
    return;
  endif
  qopts = hxg_set_options ("HalyxSetQuadOptions", {"quadrature"}, varargin{:});
endfunction
