## -*- texinfo -*-
## @deftypefn {} {@var{c} =} hxg_corpus_mutate (@var{c}, @var{values})
## Make one bad call out of the well-formed call @var{c}: drop trailing
## inputs, add inputs, put one of @var{values} in place of an input (of a
## field of an option structure, or of the structure itself), turn an
## option structure into a structure array, or request another number of
## outputs.  Uses @code{rand}, whose state the caller sets.
## @end deftypefn
function c = hxg_corpus_mutate (c, values)
  pick = @(n) min (n, 1 + floor (rand () * n));
  value = @() pick_value (values, c.raw, pick);
  nargs = numel (c.args);
  ## The mode of a direct call, and the key or option name that a front-end
  ## function takes first, are replaced less often than the inputs after
  ## them: a bad one ends the call at once (and a front-end function then
  ## formats its usage text, which takes Octave half a second).
  first = 1 + (nargs >= 1 && (c.raw || ischar (c.args{1})) && rand () < 0.85);
  kind = pick (6);
  ## Likewise a wrong number of inputs of a front-end function: a few such
  ## calls show that it is refused.
  if (! c.raw && kind <= 2 && rand () < 0.9)
    kind = 5;
  endif
  if (kind == 1 && nargs > 0)
    c.args = c.args(1:nargs - pick (nargs));
  elseif (kind == 2)
    extra = cell (1, pick (3));
    for k = 1:numel (extra)
      extra{k} = value ();
    endfor
    c.args = [c.args, extra];
  elseif (kind == 3 && any (cellfun (@isstruct, c.args)))
    k = find (cellfun (@isstruct, c.args), 1, "last");
    s = c.args{k};
    names = [field_names(c, s), {"Foo", "reltol"}];
    if (numel (s) != 1)
      s = value ();
    elseif (rand () < 0.1)
      s = [s, s];
    elseif (strcmp (c.name, "hxode"))
      ## hxode reads its options itself, as a front-end function reads
      ## its inputs.
      s.(names{pick(numel (names))}) = pick_value (values, false, pick);
    else
      s.(names{pick(numel (names))}) = values{pick(numel (values))};
    endif
    c.args{k} = s;
  elseif (kind == 4)
    c.nout = pick (7) - 1;
  elseif (nargs >= first)
    c.args{first - 1 + pick(nargs - first + 1)} = value ();
  else
    c.args{end+1} = value ();
  endif
endfunction

## A front-end function turns its inputs into full matrices, and Octave
## cannot make a full matrix of a sparse one with 1e15 elements (under the
## sanitizer it cannot even fail cleanly): such a value goes only to the
## module itself or into an option structure.
function v = pick_value (values, raw, pick)
  do
    v = values{pick(numel (values))};
  until (raw || ! (issparse (v) && numel (v) > 1e6))
endfunction

## The fields that the structure S of the call C may hold: HALYXS options,
## those of odeset and hxode's own for hxode, or a solution's fields.
function names = field_names (c, s)
  if (! strcmp (c.name, "hxode"))
    names = fieldnames (HalyxSetOptions ())';
  elseif (isfield (s, "solver"))
    names = fieldnames (s)';
  else
    names = [fieldnames(odeset ())', hxode_only_options()];
  endif
endfunction
