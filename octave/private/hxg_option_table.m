## -*- texinfo -*-
## @deftypefn {} {[@var{rows}, @var{names}, @var{blank}, @var{lookup}, @var{functions}] =} hxg_option_table (@var{structure}, @dots{})
## The options of the given option structures ("integrator", "linear
## solver"), in the order of the module's option table.
##
## Each element of @var{rows} has the fields "name", "kind", "default"
## (empty when the option has no fixed default), "structure", "problems"
## and "results" (for a function: the outputs to request when the function
## does not declare them).  @var{names} are their names, @var{blank} a
## structure with each of them empty, @var{lookup} gives the name for
## its lower-case form, and @var{functions} are the indices of the rows of
## kind "function".  The table is asked from the module once and kept.
## @end deftypefn
function [rows, names, blank, lookup, functions] = hxg_option_table (varargin)
  persistent table;
  ## The answer to the last query, kept since every set-up asks the same.
  persistent asked = {};
  persistent answer;
  if (isempty (table))
    table = hxg (hxg_module_mode ("OptionTable"));
  endif
  if (numel (varargin) != numel (asked) || ! all (strcmp (varargin, asked)))
    answer.rows = table(ismember ({table.structure}, varargin));
    answer.names = {answer.rows.name};
    answer.blank = cell2struct (cell (numel (answer.names), 1), answer.names, 1);
    answer.lookup = cell2struct (answer.names(:), lower (answer.names(:)), 1);
    answer.functions = find (strcmp ({answer.rows.kind}, "function"));
    asked = varargin;
  endif
  rows = answer.rows;
  names = answer.names;
  blank = answer.blank;
  lookup = answer.lookup;
  functions = answer.functions;
endfunction
