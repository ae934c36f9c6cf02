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
  [rows, names, ~, ~, functions] = hxg_option_table ("integrator", "linear solver");
  opts = options;
  if (! hxg_is_option_structure (options, names))
    opts = HalyxSetOptions (options);
  endif
  ## Each function option is called for the outputs it declares, or for
  ## its row's number of results (the monitor for none, the others for
  ## their first output) when Octave cannot tell.  An option not given
  ## stays the plain [] that it is.  The fields are in the table's order.
  values = struct2cell (opts)(functions);
  plain = (cellfun ("isclass", values, "double") & cellfun ("isreal", values)
           & cellfun ("ndims", values) == 2 & cellfun ("size", values, 1) == 0
           & cellfun ("size", values, 2) == 0 & ! cellfun ("issparse", values));
  for r = rows(functions(! plain))
    opts.(r.name) = hxg_callable (opts.(r.name), who, r.name, r.results);
  endfor
endfunction

