## -*- texinfo -*-
## @deftypefn {} {[@dots{}] =} hxg_call (@var{who}, @var{mode}, @dots{})
## Call the operation @var{mode} (a name, see @code{hxg_mode}, or the
## number it stands for) of the HALYXS module for the front-end function @var{who}, and pass its errors on in
## the form users read.
##
## An error of the module itself loses the prefix @qcode{"hxg: "} and gets
## the identifier @code{halyxs:@var{who}}, so that it reads
## @qcode{"Error using ==> Halyx@backslashchar{}n@dots{}"}; where it names
## an illegal value, a line with the valid values follows.  An error
## raised by a user function reaches the caller with its own message and
## identifier.
## @end deftypefn
function varargout = hxg_call (who, mode, varargin)
  if (ischar (mode))
    mode = hxg_mode (mode);
  endif
  try
    if (nargout == 0)
      hxg (mode, varargin{:});
    else
      [varargout{1:nargout}] = hxg (mode, varargin{:});
    endif
  catch err
    hxg_rethrow (who, err);
  end_try_catch
endfunction
