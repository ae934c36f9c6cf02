## -*- texinfo -*-
## @deftypefn {} {@var{options} =} hxg_set_options (@var{who}, @var{structures}, @dots{})
## Build an option structure with one field per row of the module's option
## table that belongs to one of @var{structures} (a cell of their names),
## empty when not set.
##
## The further inputs are those of the option setters: NAME, VALUE pairs,
## optionally after a structure whose values are kept unless changed.
## Names are matched without regard to case; @var{who} names the setter in
## error messages.
## @end deftypefn
function options = hxg_set_options (who, structures, varargin)
  ## The module builds the structure from the usual inputs; for any others
  ## it answers [] and the interpreted code builds it or says what is wrong.
  persistent mode = hxg_module_mode ("SetOptions");
  options = hxg (mode, structures, varargin{:});
  if (iscell (options))
    options = options{1};
  else
    options = hxg_build_options (who, structures, varargin{:});
  endif
endfunction
