## -*- texinfo -*-
## @deftypefn {} {@var{options} =} hxg_set_options (@var{who}, @var{rows}, @dots{})
## Build an option structure with one field per row of the module's option
## table in @var{rows}, empty when not set.
##
## The further inputs are those of the option setters: NAME, VALUE pairs,
## optionally after a structure whose values are kept unless changed.
## Names are matched without regard to case; @var{who} names the setter in
## error messages.  Called with @var{who} and @var{rows} only and no
## output, it lists the options with their defaults under the title
## @var{who}.
## @end deftypefn
function options = hxg_set_options (who, rows, varargin)
  names = {rows.name};
  options = cell2struct (cell (numel (names), 1), names, 1);
  args = varargin;
  if (! isempty (args) && isstruct (args{1}))
    old = args{1};
    if (! isscalar (old))
      error ("%s: OLD must be a scalar structure", who);
    endif
    for [value, field] = old
      options.(canonical_name (field, names, who)) = value;
    endfor
    args(1) = [];
  endif
  if (mod (numel (args), 2) != 0)
    error ("%s: options must be given as NAME, VALUE pairs", who);
  endif
  for k = 1:2:numel (args)
    if (! ischar (args{k}) || ! isrow (args{k}))
      error ("%s: option names must be strings", who);
    endif
    options.(canonical_name (args{k}, names, who)) = args{k+1};
  endfor
endfunction

function name = canonical_name (name, names, who)
  k = find (strcmpi (name, names));
  if (isempty (k))
    error ("%s: unknown option '%s'; valid options are:\n  %s", who, name,
           strjoin (names, ", "));
  endif
  name = names{k};
endfunction
