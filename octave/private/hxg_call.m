## -*- texinfo -*-
## @deftypefn {} {[@dots{}] =} hxg_call (@var{mode}, @dots{})
## Call the HALYXS module and pass its errors on without the module prefix.
##
## Errors raised by @file{hxg.mex} carry the prefix @qcode{"hxg: "}; the
## front-end functions remove it, so that a report reads
## @qcode{"Error using ==> Halyx@backslashchar{}n@dots{}"} and an error
## raised by a user function reaches the caller with its own message and
## identifier.
## @end deftypefn
function varargout = hxg_call (varargin)
  try
    if (nargout == 0)
      hxg (varargin{:});
    else
      [varargout{1:nargout}] = hxg (varargin{:});
    endif
  catch err
    msg = err.message;
    if (strncmp (msg, "hxg: ", 5))
      msg = msg(6:end);
    endif
    rethrow (struct ("message", msg, "identifier", err.identifier,
                     "stack", err.stack));
  end_try_catch
endfunction
