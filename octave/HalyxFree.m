## -*- texinfo -*-
## @deftypefn {} {} HalyxFree ()
## Release the current HALYXS problem and everything the module holds.
##
## A running monitor gets its final call first.  Afterwards the module
## accepts only @code{HalyxInit}; a call without a problem does nothing.
##
## Example:
## @example
## HalyxInit (@@(t, y) -y, "Adams", "Functional", 0, 1);
## [~, t, y] = Halyx (1);
## HalyxFree ();
## HalyxFree ();                    # nothing left: does nothing
## @end example
## @seealso{HalyxInit}
## @end deftypefn
function HalyxFree ()
  if (nargin != 0)
    hxg_usage ("HalyxFree");
  endif
  persistent free = hxg_mode ("Free");
  try
    hxg (free);
  catch err
    ## Nothing to release: the work is already done.
    if (! strcmp (err.message, "hxg: HALYXS - Illegal attempt to call before HalyxInit."))
      hxg_rethrow ("HalyxFree", err);
    endif
  end_try_catch
endfunction

%!test
%! ## The example; afterwards the module is unlocked and holds no problem.
%! HalyxInit (@(t, y) -y, "Adams", "Functional", 0, 1);
%! [~, t, y] = Halyx (1);
%! HalyxFree ();
%! HalyxFree ();
%! assert (mislocked ("hxg"), false);
%! try
%!   Halyx (1);
%!   error ("no error");
%! catch err
%!   assert ({err.identifier, err.message}, {"halyxs:Halyx", "HALYXS - Illegal attempt to call before HalyxInit."});
%! end_try_catch
