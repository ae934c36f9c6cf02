## -*- texinfo -*-
## @deftypefn {} {@var{opts} =} hxg_prepare_options (@var{options}, @var{who})
## Complete an option structure and put its user functions into the form
## that the module's dispatchers call.
##
## @var{options} is a structure from @code{HalyxSetOptions} or one with some
## of its fields (names are matched without regard to case); every field is
## present in the result, empty when not set.
## @end deftypefn
function opts = hxg_prepare_options (options, who)
  if (isempty (options))
    options = struct ();
  elseif (! isstruct (options) || ! isscalar (options))
    error ("%s: OPTIONS must be a structure (see HalyxSetOptions)", who);
  endif
  opts = HalyxSetOptions (options);
  ## The monitor is called for no output unless it declares one; every
  ## other function for its first output at least.
  functions = {"MonitorFn", 0; "RootsFn", 1; "JacobianFn", 1; "PrecSetupFn", 1;
               "PrecSolveFn", 1; "GlocalFn", 1; "GcommFn", 1};
  for k = 1:rows (functions)
    name = functions{k, 1};
    opts.(name) = hxg_callable (opts.(name), who, name, functions{k, 2});
  endfor
endfunction
