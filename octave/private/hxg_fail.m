## -*- texinfo -*-
## @deftypefn {} {} hxg_fail (@var{who}, @var{template}, @dots{})
## Raise the error "WHO: MESSAGE" of the front-end function @var{who} with
## the identifier @code{halyxs:@var{who}}; @var{template} and the further
## inputs are formatted as by @code{sprintf}.
## @end deftypefn
function hxg_fail (who, template, varargin)
  error (["halyxs:" who], "%s: %s", who, sprintf (template, varargin{:}));
endfunction
