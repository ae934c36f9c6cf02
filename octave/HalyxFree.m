## -*- texinfo -*-
## @deftypefn {} {} HalyxFree ()
## Release the current HALYXS problem and everything the module holds.
##
## A running monitor gets its final call first.  Afterwards the module
## accepts only @code{HalyxInit}.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "Adams", "Functional", 0, 1);
## [~, t, y] = Halyx (1);
## HalyxFree ();
## @end example
## @seealso{HalyxInit}
## @end deftypefn
function HalyxFree ()
  if (nargin != 0)
    print_usage ();
  endif
  hxg_call (40);
endfunction
