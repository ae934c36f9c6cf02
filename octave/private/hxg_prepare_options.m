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
  ## Each function option is called for the outputs it declares, or for
  ## its row's number of results (the monitor for none, the others for
  ## their first output) when Octave cannot tell.
  rows = hxg_option_table ("integrator", "linear solver");
  for r = rows(strcmp ({rows.kind}, "function"))
    opts.(r.name) = hxg_callable (opts.(r.name), who, r.name, r.results);
  endfor
endfunction
