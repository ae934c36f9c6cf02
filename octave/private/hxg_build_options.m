## -*- texinfo -*-
## @deftypefn {} {@var{options} =} hxg_build_options (@var{who}, @var{structures}, @dots{})
## The interpreted form of @code{hxg_set_options}, for the inputs that the
## module leaves to it: builds the same structure or fails with the
## setter's message.
## @end deftypefn
function options = hxg_build_options (who, structures, varargin)
  [~, names, options, lookup] = hxg_option_table (structures{:});
  args = varargin;
  if (! isempty (args) && isstruct (args{1}))
    old = args{1};
    ## A structure made here has every name already, in the table's order
    ## (and is no odeset structure).
    if (hxg_is_option_structure (old, names))
      options = old;
    else
      hxg_refuse_odeset (old, who);
      if (! isscalar (old))
        hxg_fail (who, "OLD must be a scalar structure");
      endif
      for [value, field] = old
        options.(canonical_name (field, names, lookup, who)) = value;
      endfor
    endif
    args(1) = [];
  endif
  if (mod (numel (args), 2) != 0)
    hxg_fail (who, "options must be given as NAME, VALUE pairs");
  endif
  ## All names are checked at once; the first bad one is reported.
  given = args(1:2:end);
  text = (cellfun ("isclass", given, "char") & cellfun ("ndims", given) == 2
          & cellfun ("size", given, 1) == 1);
  keys = cell (size (given));
  keys(text) = lower (given(text));
  known = false (size (given));
  known(text) = isfield (lookup, keys(text));
  bad = find (! known, 1);
  if (! isempty (bad))
    if (! text(bad))
      hxg_fail (who, "option names must be strings");
    endif
    unknown_option (given{bad}, names, who);
  endif
  for k = 1:numel (given)
    options.(lookup.(keys{k})) = args{2*k};
  endfor
endfunction

function name = canonical_name (name, names, lookup, who)
  key = lower (name);
  if (! isfield (lookup, key))
    unknown_option (name, names, who);
  endif
  name = lookup.(key);
endfunction

function unknown_option (name, names, who)
  hxg_fail (who, "unknown option '%s'; valid options are:\n  %s", name, strjoin (names, ", "));
endfunction
