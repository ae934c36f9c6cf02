## -*- texinfo -*-
## @deftypefn {} {@var{rows} =} hxg_option_table (@var{structure}, @dots{})
## The options of the given option structures ("integrator", "linear
## solver"), in the order of the module's option table.
##
## Each element of @var{rows} has the fields "name", "kind", "default"
## (empty when the option has no fixed default), "structure", "problems"
## and "results" (for a function: the outputs to request when the function
## does not declare them).  The table is asked from the module once and
## kept.
## @end deftypefn
function rows = hxg_option_table (varargin)
  persistent table;
  if (isempty (table))
    if (exist ("hxg") != 3)
      error ("HALYXS: the module hxg is not on the path (see halyxs_setup)");
    endif
    table = hxg (50);
  endif
  rows = table(ismember ({table.structure}, varargin));
endfunction
