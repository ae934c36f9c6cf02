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
    hxg_refuse_odeset (old, who);
    if (! isscalar (old))
      hxg_fail (who, "OLD must be a scalar structure");
    endif
    for [value, field] = old
      options.(canonical_name (field, names, who)) = value;
    endfor
    args(1) = [];
  endif
  if (mod (numel (args), 2) != 0)
    hxg_fail (who, "options must be given as NAME, VALUE pairs");
  endif
  for k = 1:2:numel (args)
    if (! ischar (args{k}) || ! isrow (args{k}))
      hxg_fail (who, "option names must be strings");
    endif
    options.(canonical_name (args{k}, names, who)) = args{k+1};
  endfor
endfunction

function name = canonical_name (name, names, who)
  k = find (strcmpi (name, names));
  if (isempty (k))
    hxg_fail (who, "unknown option '%s'; valid options are:\n  %s", name, strjoin (names, ", "));
  endif
  name = names{k};
endfunction
