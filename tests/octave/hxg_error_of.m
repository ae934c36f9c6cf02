## -*- texinfo -*-
## @deftypefn {} {[@var{msg}, @var{id}] =} hxg_error_of (@var{f})
## Call @var{f} with no inputs and return the message and identifier of the
## error it raised, both "" when it raised none.
## @end deftypefn
function [msg, id] = hxg_error_of (f)
  msg = "";
  id = "";
  try
    f ();
  catch err
    msg = err.message;
    id = err.identifier;
  end_try_catch
endfunction
