## -*- texinfo -*-
## @deftypefn  {} {@var{opts} =} hxg_prepare_options (@var{options}, @var{who})
## @deftypefnx {} {@var{opts} =} hxg_prepare_options (@var{options}, @var{who}, @var{setter}, @var{structures})
## Complete an option structure and put its user functions into the form
## that the module's dispatchers call.
##
## @var{options} is a structure from @code{HalyxSetOptions} or one with some
## of its fields (names are matched without regard to case); every field is
## present in the result, empty when not set.  For the options of another
## structure, @var{setter} is its setter (such as
## @code{@@HalyxSetQuadOptions}) and @var{structures} the names of its
## structures in the option table.
## @end deftypefn
function opts = hxg_prepare_options (options, who, setter, structures)
  if (nargin < 3)
    setter = @HalyxSetOptions;
    structures = {"integrator", "linear solver"};
  endif
  ## The module completes the usual structures in one call; for any others
  ## it answers [] and the code below does the work or says what is wrong.
  persistent prepare = hxg_module_mode ("Prepare");
  p = hxg (prepare, who, structures, options, {});
  if (iscell (p))
    opts = p{1};
    return;
  endif
  if (isempty (options))
    options = struct ();
  elseif (! isstruct (options) || ! isscalar (options))
    hxg_fail (who, "OPTIONS must be a structure (see %s)", func2str (setter));
  endif
  [rows, names, ~, ~, functions] = hxg_option_table (structures{:});
  opts = options;
  if (! hxg_is_option_structure (options, names))
    opts = setter (options);
  endif
  krylov = isfield (opts, "LinearSolver") ...
           && any (strcmp (opts.LinearSolver, {"GMRES", "BiCGStab", "TFQMR"}));
  ## Each function option is called for the outputs it declares, or for
  ## its row's number of results (the monitor for none, the others for
  ## their first output) when Octave cannot tell.  An option not given
  ## stays the plain [] that it is.  The fields are in the table's order.
  values = struct2cell (opts)(functions);
  plain = (cellfun ("isclass", values, "double") & cellfun ("isreal", values)
           & cellfun ("ndims", values) == 2 & cellfun ("size", values, 1) == 0
           & cellfun ("size", values, 2) == 0 & ! cellfun ("issparse", values));
  for r = rows(functions(! plain))
    opts.(r.name) = hxg_callable (opts.(r.name), who, r.name, r.results, krylov);
  endfor
endfunction

