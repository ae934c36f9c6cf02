## -*- texinfo -*-
## @deftypefn {} {} hxg_list_options (@var{title}, @var{rows})
## Print the options of @var{rows} (rows of the module's option table) with
## their defaults under @var{title}.
## @end deftypefn
function hxg_list_options (title, rows)
  printf ("%s\n", title);
  ## The defaults line up after the longest name.
  w = max ([16, cellfun(@numel, {rows.name})]);
  for r = rows
    d = r.default;
    if (isempty (d))
      printf ("  %s\n", r.name);
    elseif (ischar (d))
      printf ("  %-*s default \"%s\"\n", w, r.name, d);
    elseif (islogical (d))
      printf ("  %-*s default %s\n", w, r.name, {"false", "true"}{d + 1});
    else
      printf ("  %-*s default %g\n", w, r.name, d);
    endif
  endfor
endfunction
