## -*- texinfo -*-
## @deftypefn {} {} hxg_rethrow (@var{who}, @var{err})
## Raise the error @var{err} of a call of the HALYXS module in the form
## users read, for the front-end function @var{who}.
##
## An error of the module itself loses the prefix @qcode{"hxg: "} and gets
## the identifier @code{halyxs:@var{who}}; where it names an illegal
## value, a line with the valid values follows.  An error raised by a user
## function is raised with its own message and identifier.  Front-end
## functions that call the module on every solve set-up call it from their
## own @code{catch} (a call through @code{hxg_call} costs one more
## interpreted function call).
## @end deftypefn
function hxg_rethrow (who, err)
  msg = err.message;
  if (strncmp (msg, "hxg: ", 5))
    msg = msg(6:end);
  endif
  id = err.identifier;
  if (strcmp (id, "halyxs:hxg"))
    id = ["halyxs:" who];
    msg = [msg, hxg_valid_values(msg)];
  endif
  rethrow (struct ("message", msg, "identifier", id, "stack", err.stack));
endfunction
