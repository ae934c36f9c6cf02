## -*- texinfo -*-
## @deftypefn {} {} hxg_usage (@var{who})
## Raise Octave's report of an invalid call of the front-end function
## @var{who}, with the identifier @code{halyxs:@var{who}}.
## @end deftypefn
function hxg_usage (who)
  try
    print_usage (who);
  catch err
    error (["halyxs:" who], "%s", err.message);
  end_try_catch
endfunction
